#pragma once
// 报表信息: the one row of report settings; its 处理笺标题 heads the circulation sheet.
#include "tables/logged_change.h"

#include <QString>

class Connection;

namespace ReportInfo {

// What the program reads of the row.
struct Sheet {
    QString title; // 处理笺标题
};

// The first row; an empty title when the table has no row.
Sheet read(Connection &db);

// Writes the title into the first row, adding the row when the table has none.
bool write(Connection &db, const Sheet &sheet, Logged::Within within = Logged::Within::OwnTransaction);

} // namespace ReportInfo
