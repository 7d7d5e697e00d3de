#pragma once
// Text given for a field (an imported cell, for one) turned into the value the field's
// column stores.
#include <QString>
#include <QVariant>

namespace FieldText {

// Converts `text` for a field of ADO type `adoType`. Number fields take a decimal
// number; whole-number fields store it as the nearest whole number (a half to the even
// neighbour) and refuse one that does not fit the field;
// date fields the date text form or 2024-3-5 / 2024/3/5 with an optional time; yes/no
// fields 真/假, true/false, -1/1/0. Text fields take any text. False when the text does
// not fit the field; `out` is then left alone.
bool toValue(int adoType, const QString &text, QVariant *out);

// What a field of that type holds, in words for a message: "整数", "数字", "日期", ...
QString kindName(int adoType);

} // namespace FieldText
