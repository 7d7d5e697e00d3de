#pragma once
// The columns of a server result as the records layer shows them, and its values read
// as the embedded engine gives them.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

typedef struct pg_result PGresult;

namespace records {

class PgEngine;

// Type oids of the server's catalog that read as numbers or bytes.
namespace PgType {
enum : unsigned { kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700 };
}

struct PgColumns {
    QVector<int> at;      // the result column of each shown column
    QStringList names;
    QStringList declared; // the declared type of the table column, empty when computed

    // The columns of `described` (a description or any result with rows) but the
    // hidden row identity; declared types are asked of `engine`.
    static PgColumns of(PgEngine *engine, const PGresult *described);
    // Column `column` of row `row` of `result`: null, qint64, double, QString or QByteArray.
    static QVariant value(const PGresult *result, int row, int column);
};

} // namespace records
