#pragma once
// Registration numbers (登记号): the four-digit year followed by a running number of
// that year, padded with "0" to five digits (202600001); a running number of six or
// more digits is written in full.
#include <QString>

class Recordset;

namespace RegistrationNumber {

// The number that follows `greatest` in `year`: `greatest` is the greatest number of
// that year, or empty when the year has none.
QString following(const QString &greatest, int year);

// The greatest stored number of `year` (by its running number), empty when none.
// Numbers of other years, later ones included, are not looked at.
QString greatestOfYear(Recordset &recordset, int year);

// The number a new registration gets in `year`.
QString next(Recordset &recordset, int year);

// True when a row of 收文登记表 carries `number`.
bool isTaken(Recordset &recordset, const QString &number);

} // namespace RegistrationNumber
