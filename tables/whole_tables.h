#pragma once
// 收文登记表 and 传阅登记表 whole, as the spreadsheet export writes them: every row with
// every column, in the order of 登记号.
#include <QString>

class Connection;
class RowStream;

namespace WholeTables {

// The rows of `table` (0 when it cannot be counted). Counted apart, and first:
// counting the ordered statement itself would sort the whole table a second time, in
// memory, while the rows are being read.
int rowCount(Connection &db, const QString &table);
// Opens every row of `table`, by 登记号, in `rows`, read one at a time.
bool openByNumber(RowStream &rows, const QString &table);

} // namespace WholeTables
