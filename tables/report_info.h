#pragma once
// 报表信息: the one row of report settings; its 处理笺标题 heads the circulation sheet.
#include <QString>

class Recordset;

namespace ReportInfo {

// 处理笺标题 of the first row; empty when the table has no row.
QString sheetTitle(Recordset &rs);

// Writes 处理笺标题 into the first row, adding the row when the table has none.
bool setSheetTitle(Recordset &rs, const QString &title);

} // namespace ReportInfo
