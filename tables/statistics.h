#pragma once
// Counts of the register for a period of arrival (来文时间, both days included), one
// grouped statement per grouping, the same on both engines: the statements use only
// what both understand (grouping, count, sum, substr, CAST, CASE) on dates kept as
// "YYYY-MM-DD HH:MM:SS" text. What a grouping adds to the engine's rows (empty
// months, the sender units past the first twenty, the order) is done here, after
// the statement.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class Connection;

namespace Statistics {

enum class Grouping { Month, SenderUnit, State, Source, Secrecy, Reader };

// The groupings as the window offers them, in the order of Grouping.
QStringList groupingNames();

struct Period {
    QDate from;
    QDate to;
};

struct Group {
    QString label;
    qint64 count = 0;    // documents; hand-overs in the grouping by reader
    qint64 stillOut = 0; // hand-overs not yet returned (grouping by reader only)
};

struct Table {
    Grouping grouping = Grouping::Month;
    QVector<Group> groups;
    qint64 total = 0;
    qint64 totalStillOut = 0;
    // The title of the count column and of the label column.
    QString labelTitle() const;
    QString countTitle() const;
    bool hasStillOut() const { return grouping == Grouping::Reader; }
};

// The grouped statement of a grouping: its rows are the label and the count (and the
// hand-overs still out, by reader), in no particular order.
QString groupedStatement(Grouping grouping, const Period &period);

// The counts of the period, ready to show: months from the first to the last month of
// the period, each once, those without documents too; the twenty sender units with
// the most documents and one row for the rest; the others by the order their values
// have in the register, then the rest in the register's text order.
Table count(Connection &db, Grouping grouping, const Period &period);

// Rows the grouped statement gave, before count() shapes them (label, count, still
// out); a null or empty label comes back as empty text.
QVector<Group> groupedRows(Connection &db, const QString &statement, bool withStillOut);
// count()'s shaping of the statement's rows.
Table shape(Grouping grouping, const Period &period, QVector<Group> rows);

// Averages over the documents of the period, in calendar days; `counted` says how
// many values there were (0: no average).
struct Average {
    double days = 0;
    qint64 counted = 0;
};
// From 来文时间 to 存档时间, over the documents with a 存档时间.
Average daysToArchive(Connection &db, const Period &period);
// From 传阅时间 to 返回时间, over the returned hand-overs of the period's documents.
Average daysToReturn(Connection &db, const Period &period);

// The label of the row that gathers the sender units past the first twenty, and of
// an empty value.
inline const QString kOtherUnits = QStringLiteral("其他单位");
inline const QString kNotFilled = QStringLiteral("（未填写）");
inline constexpr int kTopUnits = 20;

} // namespace Statistics
