// The Chinese numerals of the printing day.
#include "output/print_dates.h"

#include <QtTest>

// Qt Test runs each test slot once for every row added by the slot of the same name ending in
// _data.
class PrintDatesTest : public QObject {
    Q_OBJECT
private slots:
    void yearDigits_data();
    void yearDigits();
    void dayNumber_data();
    void dayNumber();
};

void PrintDatesTest::yearDigits_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("numerals");
    QTest::newRow("2024") << QStringLiteral("2024") << QStringLiteral("二零二四");
    QTest::newRow("2000") << QStringLiteral("2000") << QStringLiteral("二零零零");
    QTest::newRow("1987") << QStringLiteral("1987") << QStringLiteral("一九八七");
    // Digits are converted one by one and everything else is skipped: 20a2-6 leaves 2, 0, 2, 6.
    // Input without digits, like abc below, gives an empty string.
    QTest::newRow("other characters dropped") << QStringLiteral("20a2-6") << QStringLiteral("二零二六");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("abc") << QStringLiteral("abc") << QString();
}

void PrintDatesTest::yearDigits()
{
    QFETCH(QString, year);
    QFETCH(QString, numerals);
    QCOMPARE(ChineseYearDigits(year), numerals);
}

void PrintDatesTest::dayNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("numerals");
    // Ten is written without a leading one, while 21 reads two, ten, one. Values above 31 give an
    // empty string, and so do 07, +5 and a 5 after a space, although a plain integer conversion
    // would accept them.
    const QList<QPair<const char *, const char *>> cases = {
        {"0", "零"},     {"1", "一"},     {"5", "五"},       {"9", "九"},     {"10", "十"},     {"11", "十一"},
        {"19", "十九"},  {"20", "二十"},  {"21", "二十一"},  {"29", "二十九"}, {"30", "三十"},  {"31", "三十一"},
        {"32", ""},      {"07", ""},      {"", ""},          {"abc", ""},     {"-1", ""},       {" 5", ""},
        {"+5", ""},      {"100", ""},
    };
    for (const auto &[in, out] : cases)
        QTest::newRow(qPrintable(QStringLiteral("\"%1\"").arg(QString::fromUtf8(in))))
            << QString::fromUtf8(in) << QString::fromUtf8(out);
}

void PrintDatesTest::dayNumber()
{
    QFETCH(QString, number);
    QFETCH(QString, numerals);
    QCOMPARE(ChineseDayNumber(number), numerals);
}

QTEST_MAIN(PrintDatesTest)
#include "tst_print_dates.moc"
