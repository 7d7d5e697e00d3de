// The keyword search through the keyword pairs on both engines: the indexed statements
// give exactly the rows, in the order, of the list's own LIKE, for every searched
// column, both search modes and keywords of every awkward kind; and the file's pairs,
// due after writes by another client or a bulk load, never cost a row.
#include "records/connection.h"
#include "records/engine.h"
#include "records/list_request.h"
#include "records/schema/keyword_pairs.h"
#include "records/text/sql_text.h"
#include "tests/support/private_server.h"
#include "tests/support/register_fixture.h"
#include "tools/shipped_database.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QStringList kEngines = {QStringLiteral("embedded"), QStringLiteral("server")};

QStringList engineColumn(Connection &db, const QString &translated)
{
    QStringList out;
    auto st = db.engine()->prepare(translated);
    while (st && st->step())
        out << (st->value(0).isNull() ? QStringLiteral("<null>") : st->value(0).toString());
    return st ? out : QStringList{QStringLiteral("<refused>")};
}

// Texts for every searched column: Chinese without spaces, wildcards and brackets
// taken literally, quotes, letter case, full-width letters, one character.
const QStringList kTexts = {
    QStringLiteral("关于召开会议的通知"), QStringLiteral("会议纪要"),      QStringLiteral("通知"),
    QStringLiteral("知"),                 QStringLiteral("完成100%任务"),   QStringLiteral("a_b规定"),
    QStringLiteral("axb规定"),            QStringLiteral("[急]请示"),       QStringLiteral("O'Neil来函"),
    QStringLiteral("ＡＢＣ公司"),         QStringLiteral("ａｂｃ公司"),     QStringLiteral("ABC报告"),
    QStringLiteral("abc报告"),            QStringLiteral("甲局"),           QStringLiteral("乙局办公室"),
    QStringLiteral("^上报^"),             QStringLiteral("财政局〔2024〕7号"), QString()};

QString textOf(int document, int column) { return kTexts[(document * 5 + column * 3) % kTexts.size()]; }

ListRequest keywordList(int view, ListSearch mode, const QString &column, const QString &keyword, const QString &sort)
{
    ListRequest list;
    list.view = view;
    list.mode = mode;
    list.sortColumn = sort;
    list.direction = QStringLiteral("DESC");
    list.keywordColumn = column;
    list.keyword = SqlText::escapeKeyword(keyword);
    list.dateColumn = QStringLiteral("来文时间");
    list.rangeStart = QStringLiteral("2024-1-1");
    list.rangeEnd = QStringLiteral("2024-6-30");
    return list;
}

// Each of the list's statements (whole, counted, windows) against the rows of its own
// LIKE; `indexed` says whether the statements must ask the pairs.
void compareWithLike(Connection &db, const ListRequest &list, bool indexed, int *found = nullptr)
{
    const QString text = ListStatements::accessText(list);
    const QStringList expected = engineColumn(db, db.engine()->translate(text));
    const QString statement = db.engine()->listStatement(list);
    const QString what = db.engine()->translate(QStringLiteral("select 1")) + QLatin1Char(' ') + statement;
    QVERIFY2(expected.value(0) != QLatin1String("<refused>"), qPrintable(text));
    // The file's table of pairs, or the server's indexes of them.
    const bool asksPairs = statement.contains(KeywordPairs::pairTable()) || statement.contains(QStringLiteral("velmora_pairs("));
    QVERIFY2(asksPairs == indexed, qPrintable(what));
    QCOMPARE(engineColumn(db, statement), expected);
    QCOMPARE(engineColumn(db, db.engine()->listCount(list)), QStringList{QString::number(expected.size())});
    QCOMPARE(engineColumn(db, db.engine()->listWindow(list, 0, 50, expected.size())), expected.mid(0, 50));
    QCOMPARE(engineColumn(db, db.engine()->listWindow(list, 1, 2, expected.size())), expected.mid(1, 2));
    if (found)
        *found += expected.size();
}

void update(Connection &db, const QString &sql) { QVERIFY2(db.engine()->run(db.engine()->translate(sql)), qPrintable(sql)); }

} // namespace

class KeywordSearchTest : public QObject {
    Q_OBJECT

    PrivateServer server_;
    QTemporaryDir files_;
    int made_ = 0;
    QString lastFile_;

    bool fresh(const QString &engine, Connection &db)
    {
        const QString name = QStringLiteral("register%1").arg(++made_);
        if (engine == QLatin1String("server"))
            return server_.createRegister(name) && db.connectServer(server_.settings(name));
        lastFile_ = files_.filePath(name + QStringLiteral(".mdb"));
        return ShippedDatabase::create(lastFile_, QStringLiteral("pw")) && db.connect(lastFile_, QStringLiteral("pw"));
    }

    // Forty documents over every view, with hand-overs, their searched columns filled
    // from kTexts.
    void addDocuments(Connection &db)
    {
        const QStringList states = {"新登记", "已签拟办", "传阅中", "传阅结束", "已存档"};
        for (int i = 0; i < 40; ++i) {
            FixtureDocument d;
            d.number = QStringLiteral("2024%1").arg((i * 17) % 40, 3, 10, QLatin1Char('0'));
            d.arrived = i % 7 == 0 ? QStringLiteral("2024-08-01") : QStringLiteral("2024-0%1-1%2").arg(1 + i % 5).arg(i % 3);
            d.state = states[i % states.size()];
            d.unit = textOf(i, 1);
            d.reference = textOf(i, 2);
            d.title = textOf(i, 3);
            d.archiveNumber = textOf(i, 4);
            d.archivePlace = textOf(i, 5);
            addDocument(db, d);
            const QString source = textOf(i, 6);
            if (!source.isEmpty())
                update(db, QStringLiteral("update 收文登记表 set 来源途径='%1' where 登记号='%2'")
                               .arg(SqlText::quoteInner(source), d.number));
            for (int h = 0; h < i % 3; ++h)
                addHandOver(db, {d.number, QString::number(h + 1), QStringLiteral("2024-07-0%1 0%2:00").arg(1 + h).arg(h),
                                 QStringLiteral("张三")});
        }
    }

    // Runs `script` through the plain SQLCipher command line on the last file made.
    bool plainClient(const QString &script)
    {
        const QString client = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
        if (client.isEmpty())
            return false;
        QProcess p;
        p.start(client, {lastFile_});
        if (!p.waitForStarted())
            return false;
        p.write((QStringLiteral("PRAGMA key='pw';\n") + script).toUtf8());
        p.closeWriteChannel();
        return p.waitForFinished(60000) && p.exitCode() == 0 && p.readAllStandardError().trimmed().isEmpty();
    }

private slots:
    void initTestCase() { QVERIFY2(server_.start(), qPrintable(server_.error())); }

    void indexedRowsAreTheRowsOfTheLike_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("indexed");
        QTest::newRow("two characters") << QStringLiteral("通知") << true;
        QTest::newRow("one character") << QStringLiteral("知") << true;
        QTest::newRow("four characters") << QStringLiteral("召开会议") << true;
        QTest::newRow("the whole text") << QStringLiteral("关于召开会议的通知") << true;
        QTest::newRow("percent") << QStringLiteral("100%") << true;
        QTest::newRow("percent alone") << QStringLiteral("%") << true;
        QTest::newRow("underscore") << QStringLiteral("a_b") << true;
        QTest::newRow("bracket") << QStringLiteral("[急]") << true;
        QTest::newRow("open bracket alone") << QStringLiteral("[") << true;
        QTest::newRow("caret") << QStringLiteral("^上") << true;
        QTest::newRow("quote") << QStringLiteral("'") << true;
        QTest::newRow("quote inside") << QStringLiteral("O'Neil") << true;
        QTest::newRow("full-width letters") << QStringLiteral("ＡＢ") << true;
        QTest::newRow("full-width lower case") << QStringLiteral("ａｂｃ") << true;
        QTest::newRow("letter case") << QStringLiteral("abc") << true;
        QTest::newRow("digits") << QStringLiteral("2024") << true;
        QTest::newRow("one digit") << QStringLiteral("0") << true;
        QTest::newRow("Chinese brackets") << QStringLiteral("〔2024〕") << true;
        QTest::newRow("no hit") << QStringLiteral("不存在的词") << true;
        QTest::newRow("no hit, one character") << QStringLiteral("鑫") << true;
    }

    // For every searched column, both search modes, every view and a keyed and an
    // unkeyed order.
    void indexedRowsAreTheRowsOfTheLike()
    {
        QFETCH(QString, keyword);
        QFETCH(bool, indexed);
        for (const QString &engine : kEngines) {
            Connection db;
            QVERIFY2(fresh(engine, db), qPrintable(engine + QLatin1Char(' ') + server_.error()));
            addDocuments(db);
            int found = 0;
            for (const QString &column : KeywordPairs::columns())
                for (int view = 0; view < ListView::kCount; ++view)
                    for (ListSearch mode : {ListSearch::Keyword, ListSearch::KeywordAndDateRange})
                        for (const QString &sort : {QStringLiteral("登记号"), QStringLiteral("来文标题")}) {
                            compareWithLike(db, keywordList(view, mode, column, keyword, sort), indexed, &found);
                            if (QTest::currentTestFailed())
                                return;
                        }
            if (keyword != QStringLiteral("不存在的词") && keyword != QStringLiteral("鑫"))
                QVERIFY2(found > 0, qPrintable(engine)); // the keyword is found somewhere
            else
                QCOMPARE(found, 0);
        }
    }

    // A LIKE pattern of wildcards alone asks no pairs; its rows are the LIKE's.
    void patternWithoutLiteralsReadsEveryDocument()
    {
        for (const QString &engine : kEngines) {
            Connection db;
            QVERIFY2(fresh(engine, db), qPrintable(engine + QLatin1Char(' ') + server_.error()));
            addDocuments(db);
            ListRequest list = keywordList(ListView::AllDocuments, ListSearch::Keyword, QStringLiteral("来文标题"), {},
                                           QStringLiteral("登记号"));
            list.keyword = QStringLiteral("_[a-c]");
            compareWithLike(db, list, false);
        }
    }

    // Documents written by another client of the file, changed and deleted, are found
    // by their new texts only, before and after their pairs are computed; the pairs of
    // a deleted document go with it.
    void fileWrittenByThePlainClient()
    {
        Connection db;
        QVERIFY(fresh(QStringLiteral("embedded"), db));
        addDocuments(db);
        db.close();
        QVERIFY(plainClient(QStringLiteral(
            "INSERT INTO 收文登记表 (登记号,来文时间,来文标题,处理状态) VALUES ('2026001','2026-03-02 00:00:00','防汛通知','新登记');\n"
            "UPDATE 收文登记表 SET 来文标题='防汛值班安排' WHERE 来文标题='会议纪要';\n"
            "DELETE FROM 收文登记表 WHERE 来文标题='通知';\n")));
        QVERIFY(db.connect(lastFile_, QStringLiteral("pw")));
        for (const QString &keyword : {QStringLiteral("防汛"), QStringLiteral("会议"), QStringLiteral("通知"),
                                       QStringLiteral("汛"), QStringLiteral("纪要")})
            for (int view : {int(ListView::AllDocuments), int(ListView::NewlyRegistered)})
                compareWithLike(db, keywordList(view, ListSearch::Keyword, QStringLiteral("来文标题"), keyword,
                                                QStringLiteral("登记号")),
                                true);
        QCOMPARE(engineColumn(db, QStringLiteral("SELECT count(*) FROM 收文词对 WHERE 文档 NOT IN (SELECT rowid FROM 收文登记表)")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(engineColumn(db, QStringLiteral("SELECT count(*) FROM 收文词对待算")), QStringList{QStringLiteral("0")});
    }

    // A file another writer holds computes no pairs meanwhile: the documents due are
    // candidates all the same.
    void pairsDueWhileAnotherWriterHoldsTheFile()
    {
        Connection db;
        QVERIFY(fresh(QStringLiteral("embedded"), db));
        addDocuments(db);
        db.close();
        QVERIFY(plainClient(QStringLiteral(
            "INSERT INTO 收文登记表 (登记号,来文时间,来文标题,处理状态) VALUES ('2026001','2026-03-02 00:00:00','防汛通知','新登记');\n"
            "UPDATE 收文登记表 SET 来文标题='防汛值班安排' WHERE 来文标题='会议纪要';\n")));
        QVERIFY(db.connect(lastFile_, QStringLiteral("pw")));
        QProcess writer;
        writer.start(QStandardPaths::findExecutable(QStringLiteral("sqlcipher")), {lastFile_});
        QVERIFY(writer.waitForStarted());
        writer.write("PRAGMA key='pw';\nBEGIN IMMEDIATE;\nSELECT 'held';\n");
        while (!writer.readAllStandardOutput().contains("held"))
            QVERIFY(writer.waitForReadyRead(10000));
        for (const QString &keyword : {QStringLiteral("防汛"), QStringLiteral("纪要"), QStringLiteral("汛")}) {
            const ListRequest list = keywordList(ListView::AllDocuments, ListSearch::Keyword, QStringLiteral("来文标题"),
                                                 keyword, QStringLiteral("登记号"));
            QVERIFY(db.engine()->listStatement(list).contains(QStringLiteral("收文词对待算")));
            compareWithLike(db, list, true);
        }
        writer.write("ROLLBACK;\n");
        writer.closeWriteChannel();
        QVERIFY(writer.waitForFinished(10000));
    }

    // Thousands of documents loaded at once by another client leave their pairs due:
    // the search reads every document meanwhile, and asks the pairs again once the
    // preparation has computed them. The same for a file laid out before the pairs.
    void pairsDueAfterABulkLoad_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("bulk load") << QStringLiteral(
            "INSERT INTO 收文登记表 (登记号,来文时间,来文标题,来文单位,处理状态) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
            "SELECT i + 1 FROM n WHERE i < 3000) SELECT 'B' || i, '2024-02-01 00:00:00', '第' || i || '号防汛通知', "
            "'水利局' || (i % 7), '新登记' FROM n;\n");
        QTest::newRow("file laid out before the pairs") << QStringLiteral(
            "INSERT INTO 收文登记表 (登记号,来文时间,来文标题,来文单位,处理状态) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
            "SELECT i + 1 FROM n WHERE i < 3000) SELECT 'B' || i, '2024-02-01 00:00:00', '第' || i || '号防汛通知', "
            "'水利局' || (i % 7), '新登记' FROM n;\n"
            "DROP TRIGGER 收文词对_登记; DROP TRIGGER 收文词对_修改; DROP TRIGGER 收文词对_删除;\n"
            "DROP TABLE 收文词对; DROP TABLE 收文词对待算; DROP TABLE 收文词位;\n");
    }

    void pairsDueAfterABulkLoad()
    {
        QFETCH(QString, script);
        Connection db;
        QVERIFY(fresh(QStringLiteral("embedded"), db));
        addDocuments(db);
        db.close();
        QVERIFY(plainClient(script));
        QVERIFY(db.connect(lastFile_, QStringLiteral("pw")));
        const QList<ListRequest> lists = {
            keywordList(ListView::AllDocuments, ListSearch::Keyword, QStringLiteral("来文标题"), QStringLiteral("99号"),
                        QStringLiteral("登记号")),
            keywordList(ListView::NewlyRegistered, ListSearch::Keyword, QStringLiteral("来文单位"), QStringLiteral("局3"),
                        QStringLiteral("来文标题")),
            keywordList(ListView::NewlyRegistered, ListSearch::KeywordAndDateRange, QStringLiteral("来文标题"),
                        QStringLiteral("汛"), QStringLiteral("来文单位"))};
        for (const ListRequest &list : lists)
            compareWithLike(db, list, false);
        QVERIFY(db.engine()->computeOrderKeys({}));
        for (const ListRequest &list : lists)
            compareWithLike(db, list, true);
    }

    // The server keeps its pairs' indexes itself: changed and deleted documents are
    // found by their new texts only; a register laid out before them gets them when
    // its owner connects.
    void serverKeepsItsPairs()
    {
        Connection db;
        QVERIFY2(fresh(QStringLiteral("server"), db), qPrintable(server_.error()));
        addDocuments(db);
        update(db, QStringLiteral("update 收文登记表 set 来文标题='防汛值班安排' where 来文标题='会议纪要'"));
        update(db, QStringLiteral("delete from 收文登记表 where 来文标题='通知'"));
        const auto compareAll = [&db](bool indexed) {
            for (const QString &keyword : {QStringLiteral("防汛"), QStringLiteral("会议"), QStringLiteral("通知"),
                                           QStringLiteral("汛"), QStringLiteral("纪要")})
                for (int view : {int(ListView::AllDocuments), int(ListView::InCirculation)})
                    compareWithLike(db, keywordList(view, ListSearch::Keyword, QStringLiteral("来文标题"), keyword,
                                                    QStringLiteral("登记号")),
                                    indexed);
        };
        compareAll(true);
        QVERIFY(db.engine()->run(QStringLiteral("DROP INDEX 收文登记表_来文标题_词对")));
        QVERIFY(db.engine()->run(QStringLiteral("DROP FUNCTION velmora_pairs(text) CASCADE")));
        db.close();
        QVERIFY(db.connectServer(server_.settings(QStringLiteral("register%1").arg(made_))));
        compareAll(false); // a connection that lays nothing out searches without them
        db.close();
        QVERIFY(db.connectRegister(server_.settings(QStringLiteral("register%1").arg(made_))));
        compareAll(true);
    }
};

QTEST_GUILESS_MAIN(KeywordSearchTest)
#include "tst_keyword_search.moc"
