// The two engines behind the records layer, the embedded file and the PostgreSQL
// server (a private one started for these tests), given the same Access-dialect
// texts: they must return the same rows in the same order, report the same column
// kinds, and refuse the same statements.
#include "records/ado_types.h"
#include "records/connection.h"
#include "records/connection_text.h"
#include "records/engine.h"
#include "records/list_request.h"
#include "records/record_store.h"
#include "records/text/date_text.h"
#include "records/recordset.h"
#include "records/text/sql_text.h"
#include "records/text/text_rules.h"
#include "tests/support/private_server.h"
#include "tests/support/register_fixture.h"
#include "tools/server_database.h"
#include "tools/shipped_database.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

const QStringList kEngines = {QStringLiteral("embedded"), QStringLiteral("server")};

QStringList firstColumn(Connection &db, const QString &sql)
{
    Recordset rs;
    rs.bind(&db);
    rs.open(sql);
    QStringList out;
    for (int i = rs.recordCount(); i > 0; --i, rs.moveNext())
        out << (rs.value(0).isNull() ? QStringLiteral("<null>") : rs.text(0));
    return out;
}

void addTitled(Connection &db, const QString &number, const QString &title)
{
    FixtureDocument d;
    d.number = number;
    d.title = title;
    d.arrived = QStringLiteral("2024-03-07");
    addDocument(db, d);
}

// The first column of an engine's own statement (already translated), every row.
QStringList engineColumn(Connection &db, const QString &translated)
{
    QStringList out;
    auto st = db.engine()->prepare(translated);
    while (st && st->step())
        out << (st->value(0).isNull() ? QStringLiteral("<null>") : st->value(0).toString());
    return st ? out : QStringList{QStringLiteral("<refused>")};
}

bool bytesOrder(const QString &a, const QString &b)
{
    return TextRules::compareCp936(a.toStdString(), b.toStdString()) < 0;
}

// The 登记号 of the i-th of forty documents of 2024, out of the order of their adding.
QString numberOfARange(int i) { return QStringLiteral("2024%1").arg((i * 17) % 40, 3, 10, QLatin1Char('0')); }

// The i-th of forty documents of 2024: days shared, one day past the range from
// 2024-1-1 to 2024-6-30, and one empty.
FixtureDocument documentOfARange(int i)
{
    FixtureDocument d;
    d.number = numberOfARange(i);
    d.arrived = i % 9 == 0 ? QString() : i % 7 == 0 ? QStringLiteral("2024-08-01")
                                                    : QStringLiteral("2024-0%1-1%2").arg(1 + i % 5).arg(i % 3);
    return d;
}

// A list of view `view` within the range of dates `dateColumn` from `start` to `end`,
// sorted by `sort`; with `keyword`, searched for it in `keywordColumn` too.
ListRequest listInRange(int view, const QString &sort, const QString &direction, const QString &dateColumn,
                        const QString &start, const QString &end, const QString &keywordColumn = {},
                        const QString &keyword = {})
{
    ListRequest list;
    list.view = view;
    list.mode = keyword.isEmpty() ? ListSearch::DateRange : ListSearch::KeywordAndDateRange;
    list.sortColumn = sort;
    list.direction = direction;
    list.dateColumn = dateColumn;
    list.rangeStart = start;
    list.rangeEnd = end;
    list.keywordColumn = keywordColumn;
    list.keyword = keyword;
    return list;
}

// Windows of `list` at its start, in its middle and past its end each hold the rows
// the whole list has there; their text shows `marker`, the sign of the form read in
// two steps, when `twoSteps` says so, and only then.
void compareWindows(Connection &db, const QString &engine, const ListRequest &list, const QString &marker,
                    bool twoSteps)
{
    const QString whole = db.engine()->listStatement(list);
    const QStringList all = engineColumn(db, whole);
    QVERIFY2(all.size() > 5 && all.first() != QLatin1String("<refused>"), qPrintable(engine + " " + whole));
    for (const QPair<int, int> &w : {qMakePair(0, 4), qMakePair(3, 5), qMakePair(int(all.size()) - 2, 5)}) {
        const QString window = db.engine()->listWindow(list, w.first, w.second, all.size());
        QCOMPARE(window.contains(marker), twoSteps);
        QVERIFY2(engineColumn(db, window) == all.mid(w.first, w.second), qPrintable(engine + " " + window));
    }
}

} // namespace

class EnginesTest : public QObject {
    Q_OBJECT

    PrivateServer server_;
    QTemporaryDir files_;
    int made_ = 0;

    // A new register of the shipped layout on `engine`, `db` connected to it.
    bool fresh(const QString &engine, Connection &db)
    {
        const QString name = QStringLiteral("register%1").arg(++made_);
        if (engine == QLatin1String("server"))
            return server_.createRegister(name) && db.connectServer(server_.settings(name));
        const QString file = files_.filePath(name + QStringLiteral(".mdb"));
        return ShippedDatabase::create(file, QStringLiteral("pw")) && db.connect(file, QStringLiteral("pw"));
    }

private slots:
    void initTestCase() { QVERIFY2(server_.start(), qPrintable(server_.error())); }

    // Access LIKE on both engines against the one rule of the records layer: % _ and
    // bracket sets are wildcards, everything else (* ? # . \ ^ $ quotes, letter case)
    // matches itself only.
    void likePatterns()
    {
        const QStringList texts = {
            QStringLiteral("50%的文件"), QStringLiteral("a_b"),      QStringLiteral("axb"),   QStringLiteral("[密]通知"),
            QStringLiteral("x^y"),       QStringLiteral("星*号"),    QStringLiteral("问?号"), QStringLiteral("#3号"),
            QStringLiteral("a.c"),       QStringLiteral("abc"),      QStringLiteral("ABC"),   QStringLiteral("back\\slash"),
            QStringLiteral("it's"),      QStringLiteral("财政局通知"), QStringLiteral(""),     QStringLiteral("$100"),
            QStringLiteral("b]"),        QStringLiteral("(x)"),      QStringLiteral("!a"),    QStringLiteral("-"),
            QStringLiteral("行\n二"),     QStringLiteral("😀表情")};
        const QStringList patterns = {
            QStringLiteral("%"),          QStringLiteral("%[%]%"),   QStringLiteral("%[_]%"),   QStringLiteral("%[[]%"),
            QStringLiteral("%[^]%"),      QStringLiteral("%*%"),     QStringLiteral("%?%"),     QStringLiteral("#%"),
            QStringLiteral("a_c"),        QStringLiteral("a.c"),     QStringLiteral("[a-b]%"),  QStringLiteral("[!a]%"),
            QStringLiteral("[c-a]%"),     QStringLiteral("A%"),      QStringLiteral("%\\%"),    QStringLiteral("%'%"),
            QStringLiteral("%通知"),       QStringLiteral("___"),     QStringLiteral("$%"),      QStringLiteral("%]"),
            QStringLiteral("[]]%"),       QStringLiteral("(%)"),     QStringLiteral("[!]%"),    QStringLiteral("[-]"),
            QStringLiteral("行_二"),       QStringLiteral("_表情"),    QStringLiteral("[a-]%"),   QStringLiteral("%[密"),
            QStringLiteral("%^%"),        QStringLiteral("%$"),      QStringLiteral("[a-c][_]b")};
        for (const QString &engine : kEngines) {
            Connection db;
            QVERIFY2(fresh(engine, db), qPrintable(engine + QLatin1Char(' ') + server_.error()));
            for (int i = 0; i < texts.size(); ++i)
                addTitled(db, QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')), texts[i]);
            for (const QString &pattern : patterns) {
                QStringList expected;
                for (int i = 0; i < texts.size(); ++i)
                    if (TextRules::likeMatches(pattern.toStdU32String(), texts[i].toStdU32String()))
                        expected << QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0'));
                const QStringList got = firstColumn(
                    db, QStringLiteral("select 登记号 from 收文登记表 where 来文标题 like ") + SqlText::quoted(pattern) +
                            QStringLiteral(" ORDER BY 登记号 ASC"));
                QVERIFY2(got == expected, qPrintable(engine + QStringLiteral(" ") + pattern + QStringLiteral(": ") +
                                                     got.join(QLatin1Char(',')) + QStringLiteral(" / ") +
                                                     expected.join(QLatin1Char(','))));
            }
            // The keyword search's own escaping finds the typed text literally.
            const QStringList found = firstColumn(
                db, QStringLiteral("select 登记号 from 收文登记表 where 来文标题 like '%") +
                        SqlText::escapeKeyword(QStringLiteral("%的")) + QStringLiteral("%' ORDER BY 登记号"));
            QCOMPARE(found, QStringList{QStringLiteral("N00")});
            const QStringList notFound = firstColumn(
                db, QStringLiteral("select 登记号 from 收文登记表 where 来文标题 not like '%[_]%' and 登记号 like 'N0_'"));
            QCOMPARE(notFound.size(), 9);
        }
    }

    // ORDER BY gives code page 936 byte order (common Chinese characters in pinyin
    // order, characters the code page lacks after all it has), nulls first ascending
    // and last descending, on either engine.
    void orderByCodePage936()
    {
        QStringList titles = {QStringLiteral("中国"), QStringLiteral("阿里"),     QStringLiteral("八路"),
                                    QStringLiteral("Zeta"), QStringLiteral("alpha"),    QStringLiteral("1号"),
                                    QStringLiteral("😀"),   QStringLiteral("𠀀字"),     QStringLiteral("中"),
                                    QStringLiteral("€"),    QStringLiteral("張三"),     QStringLiteral("张三"),
                                    QStringLiteral("丂"),   QStringLiteral("ｱ"),        QStringLiteral("")};
        // Long titles alike in their first hundred characters, which the server's index
        // key holds, are told apart by the rest.
        const QString hundred = QString(100, QChar(0x7532)); // 甲
        titles << hundred + QStringLiteral("乙") << hundred << hundred + QStringLiteral("a") << hundred + QStringLiteral("😀");
        QStringList ascending = titles;
        std::sort(ascending.begin(), ascending.end(), bytesOrder);
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        ascending.prepend(QStringLiteral("<null>"));
        descending.append(QStringLiteral("<null>"));
        QVERIFY(ascending.indexOf(QStringLiteral("阿里")) < ascending.indexOf(QStringLiteral("八路")));
        QVERIFY(ascending.indexOf(QStringLiteral("八路")) < ascending.indexOf(QStringLiteral("中")));
        for (const QString &engine : kEngines) {
            Connection db;
            QVERIFY2(fresh(engine, db), qPrintable(engine + QLatin1Char(' ') + server_.error()));
            for (int i = 0; i < titles.size(); ++i)
                addTitled(db, QStringLiteral("T%1").arg(i), titles[i]);
            FixtureDocument untitled;
            untitled.number = QStringLiteral("T-null");
            addDocument(db, untitled);
            QVERIFY(db.execute(QStringLiteral("update 收文登记表 set 来文标题=null where 登记号='T-null'")));
            QCOMPARE(firstColumn(db, QStringLiteral("select 来文标题 from 收文登记表 ORDER BY 来文标题 ASC")), ascending);
            QCOMPARE(firstColumn(db, QStringLiteral("select A.来文标题 from 收文登记表 as A ORDER BY A.来文标题 DESC")),
                     descending);
            if (engine == QLatin1String("server")) {
                // A large register gets parallel plans; the order must hold there too.
                QVERIFY(db.engine()->run(QStringLiteral("SET force_parallel_mode = on")));
                QCOMPARE(firstColumn(db, QStringLiteral("select 来文标题 from 收文登记表 ORDER BY 来文标题 ASC")),
                         ascending);
                QVERIFY(db.engine()->run(QStringLiteral("SET force_parallel_mode = off")));
            }
            // Whole numbers keep their number order; a term by column number stays.
            QCOMPARE(firstColumn(db, QStringLiteral("select 来文份数 from 收文登记表 where 登记号 in ('T1','T2') "
                                                     "ORDER BY 来文份数 DESC, 登记号")).size(), 2);
            QCOMPARE(firstColumn(db, QStringLiteral("select 登记号 from 收文登记表 where 登记号 in ('T1','T2') ORDER BY 1 DESC")),
                     (QStringList{QStringLiteral("T2"), QStringLiteral("T1")}));
        }
    }

    // Rows alike in the sort column come in the order they were added, ascending and
    // descending, from a table read alone.
    void tiesInTheOrderRowsWereAdded()
    {
        const QList<QPair<QString, QString>> rows = {{"Z5", "乙"}, {"Z1", "甲"}, {"Z3", "乙"}, {"Z2", "甲"}, {"Z4", "乙"}};
        for (const QString &engine : kEngines) {
            Connection db;
            QVERIFY2(fresh(engine, db), qPrintable(engine + QLatin1Char(' ') + server_.error()));
            for (const auto &r : rows)
                addTitled(db, r.first, r.second);
            QVERIFY(db.execute(QStringLiteral("update 收文登记表 set 来文标题='乙' where 登记号='Z5'")));
            QCOMPARE(firstColumn(db, QStringLiteral("select 登记号 from 收文登记表 ORDER BY 来文标题 ASC")),
                     (QStringList{"Z1", "Z2", "Z5", "Z3", "Z4"}));
            QCOMPARE(firstColumn(db, QStringLiteral("select 登记号 from 收文登记表 as A ORDER BY A.来文标题 DESC")),
                     (QStringList{"Z5", "Z3", "Z4", "Z1", "Z2"}));
        }
    }

    // A window of a range of dates is found by its rows' identities first: each window
    // holds the rows the whole list has there, in its order, ties and empty dates
    // included. A list without a range is read at once, and is as right.
    void windowsOfARangeOfDates()
    {
        const QString arrived = QStringLiteral("来文时间"), from = QStringLiteral("2024-1-1"),
                      to = QStringLiteral("2024-6-30"), asc = QStringLiteral("ASC"), desc = QStringLiteral("DESC");
        const QString number = QStringLiteral("登记号");
        ListRequest byKeyword = listInRange(ListView::AllDocuments, number, asc, arrived, from, to,
                                            QStringLiteral("来文标题"), QStringLiteral("通知"));
        byKeyword.mode = ListSearch::Keyword;
        const QList<QPair<ListRequest, bool>> lists = {
            {listInRange(ListView::AllDocuments, number, asc, arrived, from, to), true},
            {listInRange(ListView::AllDocuments, number, desc, arrived, from, to), true},
            {listInRange(ListView::NewlyRegistered, number, asc, arrived, from, to), true},
            {listInRange(ListView::NewlyRegistered, arrived, desc, arrived, from, to), true},
            {listInRange(ListView::NewlyRegistered, QStringLiteral("来文单位"), asc, arrived, from, to), true},
            {listInRange(ListView::NewlyRegistered, number, asc, arrived, from, to, QStringLiteral("来文标题"),
                         QStringLiteral("通知")), true},
            {listInRange(ListView::AllDocuments, QStringLiteral("来文单位"), desc, QStringLiteral("存档时间"), from,
                         QStringLiteral("2024-12-31")), true},
            {byKeyword, false},
        };
        const QStringList states = {"新登记", "已签拟办", "新登记", "已存档"};
        const QStringList units = {"乙局", "甲局", "ABC", "乙局", "丙处"};
        for (const QString &engine : kEngines) {
            Connection db;
            QVERIFY2(fresh(engine, db), qPrintable(engine + QLatin1Char(' ') + server_.error()));
            for (int i = 0; i < 40; ++i) {
                FixtureDocument d = documentOfARange(i);
                d.state = states[i % states.size()];
                if (i % 4 == 3) {
                    d.archiveNumber = QStringLiteral("档%1").arg(i);
                    d.archived = d.arrived;
                }
                d.unit = units[i % units.size()];
                d.title = i % 3 ? QStringLiteral("会议通知") : QStringLiteral("报告");
                d.copies = i % 3;
                addDocument(db, d);
            }
            for (const auto &list : lists)
                compareWindows(db, engine, list.first, QStringLiteral("rowid IN (SELECT"), list.second);
        }
    }

    // A window of a circulation list (each document with its latest hand-over) with a
    // range of dates holds the rows the whole list has there, in its order; in the file
    // it finds the window's documents first. A list without a range is read at once. The
    // server reads each document's latest hand-over by a lateral join, every window.
    void windowsOfACirculationList()
    {
        const QString arrived = QStringLiteral("来文时间"), from = QStringLiteral("2024-1-1"),
                      to = QStringLiteral("2024-6-30"), asc = QStringLiteral("ASC"), number = QStringLiteral("登记号");
        ListRequest withoutRange = listInRange(ListView::InCirculation, number, asc, arrived, from, to);
        withoutRange.mode = ListSearch::None;
        const QList<QPair<ListRequest, bool>> lists = {
            {listInRange(ListView::InCirculation, number, asc, arrived, from, to), true},
            {listInRange(ListView::InCirculation, number, QStringLiteral("DESC"), arrived, from, to), true},
            {listInRange(ListView::InCirculation, QStringLiteral("来文单位"), asc, arrived, from, to,
                         QStringLiteral("来文单位"), QStringLiteral("局")), true},
            {withoutRange, false},
        };
        const QStringList units = {"乙局", "甲局", "ABC", "丙处"};
        const QStringList readers = {"王静", "杨洋", "徐静"};
        for (const QString &engine : kEngines) {
            Connection db;
            QVERIFY2(fresh(engine, db), qPrintable(engine + QLatin1Char(' ') + server_.error()));
            // Up to three hand-overs each, added out of turn, and some documents with none.
            for (int i = 0; i < 40; ++i) {
                FixtureDocument d = documentOfARange(i);
                d.state = i % 6 == 5 ? QStringLiteral("新登记") : QStringLiteral("传阅中");
                d.unit = units[i % units.size()];
                addDocument(db, d);
            }
            for (int round = 0; round < 3; ++round)
                for (int i = 39 - round; i >= 0; i -= 1 + round) {
                    if (i % 8 == 4)
                        continue;
                    addHandOver(db, {numberOfARange(i), QString::number(round + 1),
                                     QStringLiteral("2024-07-0%1 0%2:00").arg(1 + (i + round) % 3).arg(round),
                                     readers[(i + round) % readers.size()]});
                }
            const bool server = engine == QLatin1String("server");
            for (const auto &list : lists) {
                compareWindows(db, engine, list.first, QStringLiteral("窗口行"), list.second && !server);
                QCOMPARE(db.engine()->listWindow(list.first, 0, 4, -1).contains(QStringLiteral("CROSS JOIN LATERAL")),
                         server);
            }
        }
    }

    // Each engine composes a list's statements from its request; they give the rows, in
    // the order, that the list's own text gives (the text the list report shows), in
    // every view and search mode, whole, counted and in windows.
    void listStatementsGiveTheRowsOfTheListsText()
    {
        const QStringList states = {"新登记", "已签拟办", "传阅中", "传阅结束", "已存档"};
        const QStringList units = {"乙局", "甲局", "ABC", "丙处"};
        for (const QString &engine : kEngines) {
            Connection db;
            QVERIFY2(fresh(engine, db), qPrintable(engine + QLatin1Char(' ') + server_.error()));
            for (int i = 0; i < 40; ++i) {
                FixtureDocument d = documentOfARange(i);
                d.state = states[i % states.size()];
                d.unit = units[i % units.size()];
                d.title = i % 3 ? QStringLiteral("会议通知") : QStringLiteral("报告");
                if (i % 5 == 4)
                    d.archived = d.arrived;
                addDocument(db, d);
                for (int h = 0; h < i % 3; ++h) // none, one or two hand-overs
                    addHandOver(db, {d.number, QString::number(h + 1),
                                     QStringLiteral("2024-07-0%1 0%2:00").arg(1 + (i + h) % 3).arg(h), units[h]});
            }
            int listed = 0;
            for (int view = 0; view < ListView::kCount; ++view)
                for (int mode = 0; mode < 4; ++mode)
                    for (const QString &sort : {QStringLiteral("登记号"), QStringLiteral("来文单位"), QStringLiteral("来文时间")}) {
                        ListRequest list = listInRange(view, sort, QStringLiteral("DESC"), QStringLiteral("来文时间"),
                                                       QStringLiteral("2024-1-1"), QStringLiteral("2024-6-30"),
                                                       QStringLiteral("来文标题"), QStringLiteral("通知"));
                        list.mode = ListSearch(mode);
                        const QString text = ListStatements::accessText(list);
                        const QStringList all = engineColumn(db, db.engine()->translate(text));
                        const QString what = engine + QLatin1Char(' ') + text;
                        QVERIFY2(all.value(0) != QLatin1String("<refused>"), qPrintable(what));
                        QCOMPARE(engineColumn(db, db.engine()->listStatement(list)), all);
                        QCOMPARE(engineColumn(db, db.engine()->listCount(list)), QStringList{QString::number(all.size())});
                        QCOMPARE(engineColumn(db, db.engine()->listWindow(list, 1, 3, all.size())), all.mid(1, 3));
                        listed += all.size();
                    }
            QVERIFY(listed > 200); // the lists are not all empty
        }
    }

    // Every character of the basic plane sorts on the server exactly as the embedded
    // engine's collation sorts it (the server's GBK table against the code page 936
    // table the embedded engine uses).
    void serverOrderOfEveryCharacter()
    {
        Connection db;
        QVERIFY2(fresh(QStringLiteral("server"), db), qPrintable(server_.error()));
        const QStringList got = firstColumn(
            db, QStringLiteral("select g from generate_series(128, 65535) as g where g < 55296 or g > 57343 "
                               "ORDER BY chr(g)"));
        QList<int> expected;
        for (int g = 128; g <= 65535; ++g)
            if (g < 0xD800 || g > 0xDFFF)
                expected << g;
        std::sort(expected.begin(), expected.end(),
                  [](int a, int b) { return bytesOrder(QString(QChar(a)), QString(QChar(b))); });
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(got[i].toInt() == expected[i],
                     qPrintable(QStringLiteral("at %1: U+%2, expected U+%3")
                                    .arg(i)
                                    .arg(got[i].toInt(), 4, 16, QLatin1Char('0'))
                                    .arg(expected[i], 4, 16, QLatin1Char('0'))));
    }

    // Date bounds written as #y-m-d# give the same rows; the empty date stays out of
    // ranges and reads back as the empty date; a date never written reads as a day
    // before 1900.
    void datesAndTheEmptyDate()
    {
        const QStringList days = {QStringLiteral("2024-03-06"), QStringLiteral("2024-03-07"), QStringLiteral("2024-03-08"),
                                  QStringLiteral("2024-03-09"), QStringLiteral("1999-12-31"), QString()};
        for (const QString &engine : kEngines) {
            Connection db;
            QVERIFY2(fresh(engine, db), qPrintable(engine + QLatin1Char(' ') + server_.error()));
            for (int i = 0; i < days.size(); ++i) {
                FixtureDocument d;
                d.number = QStringLiteral("D%1").arg(i);
                d.arrived = days[i];
                addDocument(db, d);
            }
            addHandOver(db, {QStringLiteral("D1"), QStringLiteral("1"), QStringLiteral("2024-03-08 09:30"), {}});
            QCOMPARE(firstColumn(db, QStringLiteral("select 登记号 from 收文登记表 where 来文时间>=#2024-3-7# AND "
                                                     "来文时间<=#2024-3-8# ORDER BY 登记号")),
                     (QStringList{QStringLiteral("D1"), QStringLiteral("D2")}));
            QCOMPARE(firstColumn(db, QStringLiteral("select 登记号 from 收文登记表 where 来文时间<#2000-1-1# ORDER BY 登记号")),
                     (QStringList{QStringLiteral("D4"), QStringLiteral("D5")}));
            // A time of day lies after the day's own bound and before the next day's.
            QCOMPARE(firstColumn(db, QStringLiteral("select 登记号 from 传阅登记表 where 传阅时间>#2024-3-8# and "
                                                     "传阅时间<=#2024-3-9#")),
                     QStringList{QStringLiteral("D1")});
            Recordset rs;
            rs.bind(&db);
            rs.open(QStringLiteral("select * from 收文登记表 where 登记号='D5'"));
            QCOMPARE(rs.date("来文时间"), DateText::emptyDate());
            QCOMPARE(rs.text("来文时间"), QStringLiteral("100年1月1日"));
            QVERIFY(rs.date("存档时间") < DateText::wallClock(QDate(1900, 1, 1)));
            QCOMPARE(rs.text("存档时间"), QString());
            rs.open(QStringLiteral("select * from 传阅登记表"));
            QCOMPARE(rs.date("传阅时间"), DateText::wallClock(QDate(2024, 3, 8), QTime(9, 30)));
        }
    }

    // The kinds of the columns as the ADO codes number them, for table columns, aliases
    // and computed columns.
    void typeCodes()
    {
        for (const QString &engine : kEngines) {
            Connection db;
            QVERIFY2(fresh(engine, db), qPrintable(engine + QLatin1Char(' ') + server_.error()));
            addTitled(db, QStringLiteral("C1"), QStringLiteral("标题"));
            Recordset rs;
            rs.bind(&db);
            rs.open(QStringLiteral("select 登记号,来文时间,来文份数 as 份数,来文摘要,(select count(*) from 传阅登记表 "
                                   "where 登记号=A.登记号) as 传阅人数 from 收文登记表 as A"));
            QCOMPARE(rs.fieldCount(), 5);
            const QList<int> expected = {AdoType::VarWChar, AdoType::Date, AdoType::Integer, AdoType::LongVarWChar,
                                         AdoType::Integer};
            for (int i = 0; i < expected.size(); ++i)
                QVERIFY2(rs.fieldType(i) == expected[i],
                         qPrintable(engine + QStringLiteral(" field %1: %2").arg(i).arg(rs.fieldType(i))));
            QCOMPARE(rs.fieldName(2), QStringLiteral("份数"));
            QCOMPARE(rs.integer("份数"), 1);
            QCOMPARE(rs.integer("传阅人数"), 0);
            // select * shows the table's own columns only, in the table's order.
            rs.open(QStringLiteral("select * from 传阅登记表"));
            QCOMPARE(rs.fieldCount(), 8);
            QCOMPARE(rs.fieldName(0), QStringLiteral("登记号"));
            QCOMPARE(rs.fieldName(7), QStringLiteral("记录顺序"));
            QCOMPARE(db.columnsOf(QStringLiteral("来文单位信息表")),
                     (QStringList{QStringLiteral("单位编号"), QStringLiteral("单位名称")}));
            QCOMPARE(db.tables().size(), 5);
        }
    }

    // A statement the engine refuses leaves an empty result and says why; the
    // connection goes on working.
    void refusedStatements()
    {
        const QStringList refused = {QStringLiteral("select * from 收文登记表 where 来文标题 like '%it's%'"),
                                     QStringLiteral("select 登记号 from 收文登记表 ORDER BY 传阅时间 ASC"),
                                     QStringLiteral("select * from 没有的表"),
                                     QStringLiteral("select * from 收文登记表 where 来文时间>=#2024-2-30#")};
        for (const QString &engine : kEngines) {
            Connection db;
            QVERIFY2(fresh(engine, db), qPrintable(engine + QLatin1Char(' ') + server_.error()));
            addTitled(db, QStringLiteral("R1"), QStringLiteral("x"));
            for (const QString &sql : refused) {
                Recordset rs;
                rs.bind(&db);
                QVERIFY2(!rs.open(sql), qPrintable(engine + QLatin1Char(' ') + sql));
                QCOMPARE(rs.fieldCount(), 0);
                QCOMPARE(rs.recordCount(), 0);
                QVERIFY(rs.text(0).isEmpty());
                QVERIFY(!db.lastError().isEmpty());
            }
            QCOMPARE(firstColumn(db, QStringLiteral("select 登记号 from 收文登记表")), QStringList{QStringLiteral("R1")});
        }
    }

    // Rows are written back through the recordset by their hidden identity: a row
    // changed twice, one deleted, all of a result deleted, and whole tables emptied
    // with "delete * from".
    void writingRows()
    {
        for (const QString &engine : kEngines) {
            Connection db;
            QVERIFY2(fresh(engine, db), qPrintable(engine + QLatin1Char(' ') + server_.error()));
            for (int i = 1; i <= 3; ++i)
                addHandOver(db, {QStringLiteral("W1"), QString::number(i), QStringLiteral("2024-03-08 09:30"),
                                 QStringLiteral("读者%1").arg(i)});
            Recordset rs;
            rs.bind(&db);
            rs.open(QStringLiteral("select * from 传阅登记表 where 传阅序号='2'"));
            rs.setText("阅文意见", QStringLiteral("同意"));
            QVERIFY(rs.update());
            rs.setText("备注", QStringLiteral("再改"));
            QVERIFY(rs.update());
            QCOMPARE(firstColumn(db, QStringLiteral("select 阅文意见 from 传阅登记表 where 备注='再改'")),
                     QStringList{QStringLiteral("同意")});
            // The auto number of a new row is there to read right after update.
            rs.open(QStringLiteral("select * from 传阅登记表"));
            rs.addNew();
            rs.setText("登记号", QStringLiteral("W2"));
            QVERIFY(rs.update());
            QCOMPARE(rs.integer("记录顺序"), 4);
            rs.open(QStringLiteral("select * from 传阅登记表 where 登记号='W1' and 传阅序号<>'2'"));
            QVERIFY(rs.remove(Recordset::AllRows));
            QCOMPARE(firstColumn(db, QStringLiteral("select 传阅序号 from 传阅登记表 where 登记号='W1'")),
                     QStringList{QStringLiteral("2")});
            QVERIFY(db.execute(QStringLiteral("delete * from 传阅登记表")));
            QCOMPARE(firstColumn(db, QStringLiteral("select count(*) from 传阅登记表")), QStringList{QStringLiteral("0")});
        }
    }

    // A result of more rows than one statement binds is deleted all or none: one row
    // the database refuses to delete keeps every row, in a transaction of the caller's
    // as without one; once it may go, all go.
    void deletingManyRows()
    {
        const QMap<QString, QStringList> refuseOne{
            {QStringLiteral("embedded"),
             {QStringLiteral("CREATE TRIGGER keep_one BEFORE DELETE ON 传阅登记表 WHEN old.传阅序号 = '1500' "
                             "BEGIN SELECT RAISE(ABORT, 'kept'); END")}},
            {QStringLiteral("server"),
             {QStringLiteral("CREATE FUNCTION keep_one() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                             "IF old.传阅序号 = '1500' THEN RAISE EXCEPTION 'kept'; END IF; RETURN old; END$$"),
              QStringLiteral("CREATE TRIGGER keep_one BEFORE DELETE ON 传阅登记表 FOR EACH ROW EXECUTE FUNCTION keep_one()")}}};
        const QMap<QString, QString> allowAll{{QStringLiteral("embedded"), QStringLiteral("DROP TRIGGER keep_one")},
                                              {QStringLiteral("server"), QStringLiteral("DROP TRIGGER keep_one ON 传阅登记表")}};
        constexpr int kRows = 2500;
        const QString all = QStringLiteral("select * from 传阅登记表 where 登记号='M1'");
        const QString count = QStringLiteral("select count(*) from 传阅登记表");
        for (const QString &engine : kEngines) {
            Connection db;
            QVERIFY2(fresh(engine, db), qPrintable(engine + QLatin1Char(' ') + server_.error()));
            QVERIFY(db.begin());
            for (int i = 1; i <= kRows; ++i)
                QVERIFY(db.engine()->run(QStringLiteral("INSERT INTO 传阅登记表 (登记号, 传阅序号) VALUES ('M1', ?)"),
                                         {QString::number(i)}));
            QVERIFY(db.commit());
            for (const QString &sql : refuseOne[engine])
                QVERIFY2(db.engine()->run(sql), qPrintable(engine + QLatin1Char(' ') + db.lastError()));
            Recordset rs;
            rs.bind(&db);
            rs.open(all);
            QVERIFY(!rs.remove(Recordset::AllRows));
            QVERIFY2(db.lastError().contains(QStringLiteral("kept")), qPrintable(engine + QLatin1Char(' ') + db.lastError()));
            QCOMPARE(firstColumn(db, count), QStringList{QString::number(kRows)});
            QVERIFY(db.begin());
            rs.open(all);
            QVERIFY(!rs.remove(Recordset::AllRows));
            QVERIFY(db.rollback());
            QCOMPARE(firstColumn(db, count), QStringList{QString::number(kRows)});
            QVERIFY(db.engine()->run(allowAll[engine]));
            rs.open(all);
            QCOMPARE(rs.recordCount(), kRows);
            QVERIFY2(rs.remove(Recordset::AllRows), qPrintable(engine + QLatin1Char(' ') + db.lastError()));
            QVERIFY(rs.atEnd());
            QCOMPARE(firstColumn(db, count), QStringList{QStringLiteral("0")});
        }
    }

    // The unique index on 登记号 refuses a second document with the same number.
    void uniqueNumber()
    {
        for (const QString &engine : kEngines) {
            Connection db;
            QVERIFY2(fresh(engine, db), qPrintable(engine + QLatin1Char(' ') + server_.error()));
            addTitled(db, QStringLiteral("U1"), QStringLiteral("a"));
            Recordset rs;
            rs.bind(&db);
            rs.open(QStringLiteral("select * from 收文登记表 where 登记号='U1'"));
            rs.addNew();
            rs.setText("登记号", QStringLiteral("U1"));
            QVERIFY(!rs.update());
            QVERIFY(!db.lastError().isEmpty());
            QCOMPARE(firstColumn(db, QStringLiteral("select count(*) from 收文登记表")), QStringList{QStringLiteral("1")});
        }
    }

    // On the server a transaction that met an error is rolled back at its commit, and
    // the commit says so instead of reporting success.
    void serverCommitAfterFailure()
    {
        Connection db;
        QVERIFY2(fresh(QStringLiteral("server"), db), qPrintable(server_.error()));
        QVERIFY(db.begin());
        addTitled(db, QStringLiteral("F1"), QStringLiteral("a"));
        QVERIFY(!db.execute(QStringLiteral("delete * from 没有的表")));
        QVERIFY(!db.commit());
        QVERIFY(!db.lastError().isEmpty());
        QCOMPARE(firstColumn(db, QStringLiteral("select count(*) from 收文登记表")), QStringList{QStringLiteral("0")});
    }

    // A server that cannot be reached, a database that is not there: no connection,
    // a reason, and never the password in it.
    void serverConnectionFailures()
    {
        ServerSettings wrong = server_.settings(QStringLiteral("no_such_register"));
        wrong.password = QStringLiteral("s3cret-pass");
        Connection db;
        QVERIFY(!db.connectServer(wrong));
        QVERIFY(!db.isConnected());
        QVERIFY(!db.lastError().isEmpty());
        QVERIFY(!db.lastError().contains(QStringLiteral("s3cret-pass")));
        ServerSettings down = wrong;
        down.host = files_.filePath(QStringLiteral("nowhere"));
        QVERIFY(!db.connectServer(down));
        QVERIFY(!db.lastError().contains(QStringLiteral("s3cret-pass")));
        Recordset rs;
        rs.bind(&db);
        QVERIFY(!rs.open(QStringLiteral("select * from 收文登记表")));
        QCOMPARE(rs.recordCount(), 0);
    }

    // With the register on the server, the connection routine and the report layer's
    // connection text (which names the program folder's file) both reach the server.
    void locationOnServer()
    {
        QVERIFY(server_.createRegister(QStringLiteral("located")));
        const QString folder = files_.path();
        const ServerSettings server = server_.settings(QStringLiteral("located"));
        RecordStore::setLocation([&] {
            return RecordStore::Location{folder, folder + QStringLiteral("/data/sw.MDB"), QStringLiteral("pw"), server};
        });
        Connection db, report;
        QVERIFY(RecordStore::connect(db));
        addTitled(db, QStringLiteral("L1"), QStringLiteral("在服务器上"));
        QVERIFY(ConnectionText::connect(report, RecordStore::reportConnectionText()));
        QCOMPARE(firstColumn(report, QStringLiteral("select 来文标题 from 收文登记表")),
                 QStringList{QStringLiteral("在服务器上")});
        RecordStore::setLocation({});
    }

    // A register laid out on a server before the lists' indexes gets them, and its
    // number index in the order the lists read it, when a program connects to the
    // register; a user who may not make indexes connects all the same, without them.
    void olderServerRegisterGetsIndexes()
    {
        QVERIFY(server_.createRegister(QStringLiteral("older")));
        const ServerSettings owner = server_.settings(QStringLiteral("older"));
        const QString catalogue = QStringLiteral(
            "select c.relname||' '||i.indoption::text from pg_index i join pg_class c on c.oid=i.indexrelid "
            "where c.relnamespace=current_schema()::regnamespace and not exists "
            "(select 1 from pg_constraint k where k.conindid=c.oid)");
        Connection db;
        QVERIFY(db.connectServer(owner));
        addTitled(db, QStringLiteral("202400001"), QStringLiteral("通知"));
        const auto indexes = [&catalogue](Connection &on) {
            QStringList all = firstColumn(on, catalogue);
            all.sort();
            return all;
        };
        const QStringList laidOut = indexes(db);
        QVERIFY(laidOut.contains(QStringLiteral("收文登记表_登记号 2")));
        for (const QString &index : laidOut)
            QVERIFY(db.engine()->run(QStringLiteral("DROP INDEX ") + index.section(QLatin1Char(' '), 0, 0)));
        QVERIFY(db.engine()->run(QStringLiteral("CREATE UNIQUE INDEX 收文登记表_登记号 ON 收文登记表 (登记号)")));
        QVERIFY(db.engine()->run(QStringLiteral("CREATE INDEX 传阅登记表_登记号 ON 传阅登记表 (登记号, 记录顺序)")));
        const QStringList older = indexes(db);
        QCOMPARE(older, (QStringList{QStringLiteral("传阅登记表_登记号 0 0"), QStringLiteral("收文登记表_登记号 0")}));
        QVERIFY(db.engine()->run(QStringLiteral("CREATE ROLE clerk LOGIN")));
        QVERIFY(db.engine()->run(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO clerk")));

        ServerSettings clerk = owner;
        clerk.user = QStringLiteral("clerk");
        Connection notOwner;
        QVERIFY2(notOwner.connectRegister(clerk), qPrintable(notOwner.lastError()));
        QCOMPARE(firstColumn(notOwner, QStringLiteral("select 来文标题 from 收文登记表 ORDER BY 来文标题")),
                 QStringList{QStringLiteral("通知")});
        QCOMPARE(indexes(db), older);

        Connection program;
        QVERIFY2(program.connectRegister(owner), qPrintable(program.lastError()));
        QCOMPARE(indexes(program), laidOut);
        QCOMPARE(firstColumn(program, QStringLiteral("select 来文标题 from 收文登记表 ORDER BY 来文标题")),
                 QStringList{QStringLiteral("通知")});

        // One index lost beside all the others (one of them named in capitals, which the
        // server keeps in small letters) comes back on the next connection.
        QVERIFY(program.engine()->run(QStringLiteral("DROP INDEX 收文登记表_来文标题")));
        Connection again;
        QVERIFY2(again.connectRegister(owner), qPrintable(again.lastError()));
        QCOMPARE(indexes(again), laidOut);
    }

    // The schema maker lays out an empty database only: a second run changes nothing.
    void schemaMakerOnlyOnEmptyDatabase()
    {
        QVERIFY(server_.createRegister(QStringLiteral("laid_out")));
        QString error;
        QVERIFY(!ServerDatabase::create(server_.settings(QStringLiteral("laid_out")), &error));
        QVERIFY(error.contains(QStringLiteral("already")));
        Connection db;
        QVERIFY(db.connectServer(server_.settings(QStringLiteral("laid_out"))));
        QCOMPARE(firstColumn(db, QStringLiteral("select 用户名称 from 用户信息表")), QStringList{QStringLiteral("admin")});
        QCOMPARE(firstColumn(db, QStringLiteral("select 处理笺标题 from 报表信息")), QStringList{QStringLiteral("收文处理笺")});
    }
};

QTEST_GUILESS_MAIN(EnginesTest)
#include "tst_engines.moc"
