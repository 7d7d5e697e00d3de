// The administration's table modules on a real register: accounts (signing in, the
// password that never comes back out), sender units and the sheet title.
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"
#include "tables/accounts.h"
#include "tables/report_info.h"
#include "tables/sender_units.h"
#include "tests/support/test_support.h"

#include <QtTest>

namespace {

// Runs the account, sender unit and sheet title modules against a register opened through
// RecordStore, and checks what they store by reading it back through the same modules. Each test
// builds its own Register, so no test relies on rows another one left. Accounts and units are
// changed by number, so a test first looks the number up by name in the statement that fills the
// grid, then passes it to load, change, rename or remove. In Register the folder is declared
// before the connection, so it exists before connect runs and is destroyed only after the
// connection.
struct Register {
    ProgramFolder folder;
    Connection db;
    Register() { RecordStore::connect(db); }
};

// The number (first column) of the row named `name` among the rows a grid shows.
QString idOf(Connection &db, const QString &gridStatement, const QString &name)
{
    // The statement has to give the number in column 0 and the name in column 1. The first exact
    // match wins; with no match the result is an empty string, which callers have to tell from a
    // number.
    Recordset rs;
    rs.bind(&db);
    rs.open(gridStatement);
    for (rs.moveFirst(); !rs.atEnd(); rs.moveNext())
        if (rs.text(1) == name)
            return rs.text(0);
    return {};
}

QString accountId(Connection &db, const QString &name) { return idOf(db, Accounts::listQuery(), name); }

} // namespace

// The expected result travels through the test table as a Qt metatype. The macro must stand
// outside any namespace, hence its place after the anonymous one closes.
Q_DECLARE_METATYPE(Accounts::SignIn)

class AdminTablesTest : public QObject {
    Q_OBJECT
private slots:
    void signIn_data();
    void signIn();
    void storedAccountsNeverGiveTheirPassword();
    void administratorIsKept();
    void senderUnits();
    void sheetTitle();
};

// Qt Test pairs this with signIn by name and runs signIn once for each row. The rows assume the
// single account that signIn stores, 王明 with the password Se'cret.
void AdminTablesTest::signIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<Accounts::SignIn>("expected");
    QTest::newRow("right password") << "王明" << "Se'cret" << Accounts::SignIn::SignedIn;
    QTest::newRow("wrong password") << "王明" << "secret" << Accounts::SignIn::WrongPassword;
    QTest::newRow("empty password") << "王明" << "" << Accounts::SignIn::WrongPassword;
    // The beginning of a stored name: a lookup matching prefixes would find 王明 here.
    QTest::newRow("unknown name") << "王" << "Se'cret" << Accounts::SignIn::NoSuchName;
    // Pasted unescaped into a quoted SQL literal, this name would end the literal and add a
    // condition that is true for every row. NoSuchName shows it is compared as plain text.
    QTest::newRow("name with a quote") << "王明' or '1'='1" << "Se'cret" << Accounts::SignIn::NoSuchName;
}

// Only the right name and password sign in, and only then are the account's fields
// given back.
void AdminTablesTest::signIn()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(Accounts::SignIn, expected);
    // Built anew for each row: a second add of 王明 to the same register would give NameTaken
    // instead of Stored.
    Register r;
    QCOMPARE(Accounts::add(r.db, {QStringLiteral("王明"), QStringLiteral("Se'cret"), QStringLiteral("市政府"),
                                  QStringLiteral("秘书科")}),
             Accounts::Saved::Stored);
    // The marker shows whether a refused sign-in wrote to the caller's account.
    Accounts::Account account{QStringLiteral("untouched"), {}, {}, {}};
    QCOMPARE(Accounts::signIn(r.db, name, password, account), expected);
    if (expected == Accounts::SignIn::SignedIn) {
        QCOMPARE(account.name, QStringLiteral("王明"));
        QCOMPARE(account.unit, QStringLiteral("市政府"));
        QCOMPARE(account.department, QStringLiteral("秘书科"));
        QVERIFY(account.password.isEmpty());
    } else {
        QCOMPARE(account.name, QStringLiteral("untouched"));
    }
}

// What is read back never holds the password; a change without one keeps it, a change
// with one replaces it, and another account's name is refused.
void AdminTablesTest::storedAccountsNeverGiveTheirPassword()
{
    Register r;
    QCOMPARE(Accounts::add(r.db, {QStringLiteral("李华"), QStringLiteral("pw1"), QStringLiteral("U"), QStringLiteral("D")}),
             Accounts::Saved::Stored);
    QCOMPARE(Accounts::add(r.db, {QStringLiteral("李华"), QStringLiteral("x"), {}, {}}), Accounts::Saved::NameTaken);
    const QString id = accountId(r.db, QStringLiteral("李华"));
    QVERIFY(!id.isEmpty());
    Accounts::Account read;
    QVERIFY(Accounts::load(r.db, id, read));
    QCOMPARE(read.unit, QStringLiteral("U"));
    QVERIFY(read.password.isEmpty());

    Accounts::Account signedIn;
    // The null password means "keep the old one". Signing in with pw1 below proves it was kept,
    // and D2 that the other fields were still written.
    QCOMPARE(Accounts::change(r.db, id, {QStringLiteral("李华"), QString(), QStringLiteral("U2"), QStringLiteral("D2")}),
             Accounts::Saved::Stored);
    QCOMPARE(Accounts::signIn(r.db, QStringLiteral("李华"), QStringLiteral("pw1"), signedIn), Accounts::SignIn::SignedIn);
    QCOMPARE(signedIn.department, QStringLiteral("D2"));
    QCOMPARE(Accounts::change(r.db, id, {QStringLiteral("李华"), QStringLiteral("pw2"), {}, {}}), Accounts::Saved::Stored);
    QCOMPARE(Accounts::signIn(r.db, QStringLiteral("李华"), QStringLiteral("pw1"), signedIn), Accounts::SignIn::WrongPassword);
    QCOMPARE(Accounts::signIn(r.db, QStringLiteral("李华"), QStringLiteral("pw2"), signedIn), Accounts::SignIn::SignedIn);
    // The register comes with an account named admin, so this name belongs to another row.
    QCOMPARE(Accounts::change(r.db, id, {QStringLiteral("admin"), {}, {}, {}}), Accounts::Saved::NameTaken);
    QCOMPARE(Accounts::change(r.db, QStringLiteral("999"), {QStringLiteral("新"), {}, {}, {}}), Accounts::Saved::NoSuchAccount);
    // Used as a bare SQL condition, this text would match every account; it has to count as a
    // number no account has.
    QCOMPARE(Accounts::change(r.db, QStringLiteral("1 or 1=1"), {QStringLiteral("新"), {}, {}, {}}),
             Accounts::Saved::NoSuchAccount);
}

// The administrator can neither be renamed nor deleted; another account can be deleted.
void AdminTablesTest::administratorIsKept()
{
    Register r;
    const QString admin = accountId(r.db, QStringLiteral("admin"));
    // Stored is reported although the new name is dropped: the list below still holds admin alone,
    // while the unit U is saved.
    QCOMPARE(Accounts::change(r.db, admin, {QStringLiteral("root"), {}, QStringLiteral("U"), {}}), Accounts::Saved::Stored);
    QVERIFY(!Accounts::remove(r.db, admin));
    QCOMPARE(Accounts::names(r.db), QStringList{QStringLiteral("admin")});
    Accounts::Account a;
    QVERIFY(Accounts::load(r.db, admin, a));
    QCOMPARE(a.unit, QStringLiteral("U"));

    // Shows that remove's refusal concerns the administrator and not accounts in general.
    QCOMPARE(Accounts::add(r.db, {QStringLiteral("张三"), QStringLiteral("p"), {}, {}}), Accounts::Saved::Stored);
    QVERIFY(Accounts::remove(r.db, accountId(r.db, QStringLiteral("张三"))));
    QCOMPARE(Accounts::names(r.db), QStringList{QStringLiteral("admin")});
}

// Units come back sorted by name (pinyin order), and are renamed by their number.
void AdminTablesTest::senderUnits()
{
    Register r;
    // Added in the reverse of the expected order, so a list in insertion order fails. Plain code
    // point order fails too: it puts 上 (U+4E0A) before 北 (U+5317), whereas pinyin puts Beijing
    // before Shanghai.
    for (const char *name : {"上海市教委", "北京市财政局", "o'neil"})
        QVERIFY(SenderUnits::add(r.db, {QString(), QString::fromUtf8(name)}));
    QCOMPARE(SenderUnits::namesByName(r.db),
             (QStringList{QStringLiteral("o'neil"), QStringLiteral("北京市财政局"), QStringLiteral("上海市教委")}));
    SenderUnits::SenderUnit first;
    QVERIFY(SenderUnits::load(r.db, idOf(r.db, SenderUnits::listQuery(), QStringLiteral("上海市教委")), first));
    QCOMPARE(first.name, QStringLiteral("上海市教委"));
    QVERIFY(SenderUnits::rename(r.db, {first.id, QStringLiteral("安徽省教育厅")}));
    // The renamed unit moves from index 2 to 1, since Anhui sorts before Beijing but after the
    // Latin name. By code point 安 (U+5B89) would follow 北 and stay at 2.
    QCOMPARE(SenderUnits::namesByName(r.db).at(1), QStringLiteral("安徽省教育厅"));
    QVERIFY(!SenderUnits::rename(r.db, {QStringLiteral("99"), QStringLiteral("x")}));
    QVERIFY(!SenderUnits::load(r.db, QStringLiteral("x"), first));
}

// The title is written into the one row, which is made when the table has none.
void AdminTablesTest::sheetTitle()
{
    Register r;
    QCOMPARE(ReportInfo::read(r.db).title, QStringLiteral("收文处理笺"));
    QVERIFY(ReportInfo::write(r.db, {QStringLiteral("市政府'收文处理笺")}));
    QCOMPARE(ReportInfo::read(r.db).title, QStringLiteral("市政府'收文处理笺"));
    // With the row gone, read gives an empty title rather than the one a new register starts with,
    // and the next write has to insert instead of update.
    QVERIFY(r.db.execute(QStringLiteral("delete from 报表信息")));
    QCOMPARE(ReportInfo::read(r.db).title, QString());
    QVERIFY(ReportInfo::write(r.db, {QStringLiteral("新标题")}));
    QCOMPARE(ReportInfo::read(r.db).title, QStringLiteral("新标题"));
}

QTEST_MAIN(AdminTablesTest)
#include "tst_admin_tables.moc"
