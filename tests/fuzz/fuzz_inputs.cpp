// Writes the inputs the fuzzing harnesses start from, with the tests' own writers:
//
//   fuzz_inputs FOLDER
//
// FOLDER/corpus/{xlsx,xls,access}/: seeds. Workbooks written by libxlsxwriter (shared
// strings as the benchmarks write them, inline strings as the export writes them), by
// the tests' .xls writer (shared strings going on in CONTINUE records among them), and
// the importer's fixtures; Access files written by the tests' Jet writer in both
// versions, every column type, long values in all three forms, with a password, with
// encoded pages, with property blobs.
// FOLDER/regressions/{xlsx,xls,access}/: the inputs that once broke a reader, made
// from good files by the one change that did.
// Nothing here reads what it writes: a reader that breaks on a seed is for the fuzzing
// to report, naming the seed, not for this program to stop at.
#include "tests/fuzz/fuzz_inputs.h"
#include "tests/support/jet_writer.h"
#include "tests/support/xls_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

using JetWriter::Type;

QString fixture(const QString &name) { return QStringLiteral(FIXTURES "/") + name; }

bool fail(const QString &what)
{
    std::fprintf(stderr, "fuzz_inputs: %s\n", qPrintable(what));
    return false;
}

// ---- .xlsx ----

// A table as the import reads one: a title row, column names, then rows of texts,
// numbers, dates and booleans with a few cells left empty. `inlineStrings` writes
// it as the export does (libxlsxwriter's constant-memory mode).
bool writeWorkbook(const QString &path, bool inlineStrings)
{
    lxw_workbook_options options = {};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, "收文");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "yyyy/m/d h:mm:ss");
    lxw_format *text = workbook_add_format(wb);
    format_set_num_format_index(text, 49);
    const char *names[] = {"登记号", "来文标题", "来文时间", "发文时间", "来文份数", "秘级", "附件说明", "存档"};
    worksheet_write_string(ws, 0, 0, "收文登记表", nullptr);
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(ws, 1, lxw_col_t(c), names[c], nullptr);
    for (int r = 2; r < 6; ++r) {
        worksheet_write_string(ws, r, 0, QByteArray::number(202600000 + r).constData(), text);
        if (r != 3)
            worksheet_write_string(ws, r, 1, QStringLiteral("关于第%1份的通知 \"引号\" 'x'").arg(r).toUtf8().constData(), nullptr);
        lxw_datetime day = {2024, r, 1 + r, 0, 0, 0};
        worksheet_write_datetime(ws, r, 2, &day, date);
        lxw_datetime moment = {2025, 12, 31, r, 30, 15};
        worksheet_write_datetime(ws, r, 3, &moment, dateTime);
        worksheet_write_number(ws, r, 4, r * 1.25, nullptr);
        worksheet_write_boolean(ws, r, 5, r % 2, nullptr);
        worksheet_write_formula_num(ws, r, 6, "=E3*2", nullptr, r * 2.5);
        if (r == 5)
            worksheet_write_blank(ws, r, 7, text);
    }
    // A cell far out, so the used range is wide and tall.
    worksheet_write_string(ws, 40, 27, "AB41", nullptr);
    return workbook_close(wb) == LXW_NO_ERROR;
}

// A copy of a fixture whose part `name` holds `content` instead.
bool withPart(const QString &from, const QString &path, const char *name, const QByteArray &content)
{
    QFile::remove(path);
    if (!QFile::copy(from, path) || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), 0, nullptr);
    if (!archive)
        return false;
    zip_source_t *source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
    const zip_int64_t index = zip_name_locate(archive, name, 0);
    const bool replaced = source && index >= 0 && zip_file_replace(archive, zip_uint64_t(index), source, 0) == 0;
    if (!replaced)
        zip_source_free(source);
    return zip_close(archive) == 0 && replaced;
}

QByteArray relationships(const char *type, const char *target)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships/") +
           type + "\" Target=\"" + target + "\"/></Relationships>";
}

bool xlsxSeeds(const QDir &dir)
{
    for (const bool inlineStrings : {false, true}) {
        const QString path = dir.filePath(inlineStrings ? QStringLiteral("inline_strings.xlsx") : QStringLiteral("shared_strings.xlsx"));
        if (!writeWorkbook(path, inlineStrings))
            return fail(QStringLiteral("libxlsxwriter could not write ") + path);
    }
    return true;
}

// The relationship targets that climbed above the archive's root and crashed the
// reader in resolving them: from the package's relationships, and from the
// workbook's (its worksheet's target).
bool xlsxRegressions(const QDir &dir)
{
    const QString base = fixture(QStringLiteral("documents.xlsx"));
    return withPart(base, dir.filePath(QStringLiteral("package_target_above_root.xlsx")), "_rels/.rels",
                    relationships("officeDocument", "../a")) &&
           withPart(base, dir.filePath(QStringLiteral("sheet_target_above_root.xlsx")), "xl/_rels/workbook.xml.rels",
                    relationships("worksheet", "../../a"));
}

// ---- .xls ----

// The import's kind of sheet, and one of many texts: its shared strings no longer fit
// one record and go on in CONTINUE records.
bool xlsSeeds(const QDir &dir)
{
    QList<QVariantList> documents = {{QStringLiteral("登记号"), QStringLiteral("来文标题"), QStringLiteral("来文时间"),
                                      QStringLiteral("来文份数"), QStringLiteral("金额")}};
    for (int r = 1; r <= 5; ++r)
        documents << QVariantList{QStringLiteral("2026%1").arg(r, 5, 10, QLatin1Char('0')),
                                  r == 3 ? QVariant() : QVariant(QStringLiteral("关于第%1份的通知 'x'").arg(r)),
                                  QDate(2024, r, 28), r, r * 1234567.25};
    QList<QVariantList> texts;
    for (int r = 0; r < 700; ++r)
        texts << QVariantList{QStringLiteral("文本%1").arg(r), QStringLiteral("text %1").arg(r * 7)};
    return (XlsWriter::write(dir.filePath(QStringLiteral("documents_written.xls")), XlsWriter::sheet(documents, QStringLiteral("收文"))) &&
            XlsWriter::write(dir.filePath(QStringLiteral("many_strings.xls")), XlsWriter::sheet(texts))) ||
           fail(QStringLiteral("the .xls writer could not write its seeds"));
}

// ---- Access ----

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// One table of every column type: values at their edges, nulls, text that is
// compressed and text that cannot be.
JetWriter::Table everyType()
{
    const QList<JetWriter::Column> columns = {
        {QStringLiteral("是否"), Type::YesNo},   {QStringLiteral("字节"), Type::Byte},
        {QStringLiteral("整数"), Type::Integer}, {QStringLiteral("长整数"), Type::Long},
        {QStringLiteral("货币"), Type::Currency}, {QStringLiteral("单精度"), Type::Single},
        {QStringLiteral("双精度"), Type::Double}, {QStringLiteral("日期"), Type::DateTime},
        {QStringLiteral("文本"), Type::Text},    {QStringLiteral("对象"), Type::Ole},
        {QStringLiteral("备注"), Type::Memo},    {QStringLiteral("小数"), Type::Numeric},
    };
    const QVariant null;
    return JetWriter::table(QStringLiteral("类型"), columns,
        {{true, 255, -32768, qint64(2147483647), 922337203685477.0, 3.5, -1e300, utc(1899, 12, 30),
          QStringLiteral("plain ascii"), QByteArray("\x00\x01\xff", 3), QStringLiteral("备注〔2024〕"), 12345.6789},
         {false, 0, 0, qint64(-2147483647) - 1, -0.0001, 0.0, 0.0, utc(100, 1, 1), QStringLiteral("〔〕“”中文"),
          QByteArray(), QString(), -0.0001},
         {null, null, null, null, null, null, null, null, null, null, null, null},
         {true, 7, 42, 7, 1.5, 1.5, 2.25, utc(1940, 6, 3, 12, 30, 1), QStringLiteral("一混合ab"),
          QByteArray(150, 'o'), QString(300, QChar(0x4e2d)), 1e20}});
}

// Long values in all three forms: inline, one long-value row, a chain of pages.
JetWriter::Table longValues()
{
    return JetWriter::table(QStringLiteral("长值"),
        {{QStringLiteral("编号"), Type::Long}, {QStringLiteral("摘要"), Type::Memo}, {QStringLiteral("扫描"), Type::Ole}},
        {{1, QStringLiteral("短"), QByteArray(10, 'a')},
         {2, QStringLiteral("摘要").repeated(200), QByteArray(3000, 'b')},
         {3, QStringLiteral("长摘要").repeated(3000), QByteArray(9000, 'c')}});
}

// Tables shaped as the register's: texts, whole numbers, dates.
QList<JetWriter::Table> registerLike()
{
    QList<QVariantList> documents, readers;
    for (int i = 0; i < 6; ++i) {
        documents << QVariantList{QStringLiteral("2026%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("来文%1").arg(i),
                                  utc(2026, 1 + i, 1 + i, i), i % 3 ? QVariant(i) : QVariant()};
        readers << QVariantList{QStringLiteral("2026%1").arg(i / 2, 5, 10, QLatin1Char('0')), i, QStringLiteral("阅文人%1").arg(i)};
    }
    return {JetWriter::table(QStringLiteral("收文登记表"),
                             {{QStringLiteral("登记号"), Type::Text}, {QStringLiteral("来文标题"), Type::Text},
                              {QStringLiteral("来文时间"), Type::DateTime}, {QStringLiteral("来文份数"), Type::Long}},
                             documents),
            JetWriter::table(QStringLiteral("传阅登记表"),
                             {{QStringLiteral("登记号"), Type::Text}, {QStringLiteral("记录顺序"), Type::Long},
                              {QStringLiteral("阅文人员"), Type::Text}},
                             readers),
            JetWriter::table(QStringLiteral("空表"), {{QStringLiteral("名称"), Type::Text}}, {})};
}

bool writeAccess(const QString &path, const QList<JetWriter::Table> &tables, const JetWriter::Options &options = {})
{
    return JetWriter::write(path, tables, options) || fail(QStringLiteral("the Jet writer could not write ") + path);
}

// Jet 3 has no Numeric columns.
JetWriter::Table withoutNumeric(JetWriter::Table t)
{
    const qsizetype at = std::find_if(t.columns.begin(), t.columns.end(), [](const JetWriter::Column &c) {
                             return c.type == Type::Numeric;
                         }) - t.columns.begin();
    if (at == t.columns.size())
        return t;
    t.columns.removeAt(at);
    const auto row = t.row;
    t.row = [row, at](qint64 i) {
        QVariantList values = row(i);
        values.removeAt(at);
        return values;
    };
    return t;
}

bool accessSeeds(const QDir &dir)
{
    JetWriter::Options password, encoded, described, longDescription, jet3, jet3Password;
    jet3.version = jet3Password.version = JetWriter::Version::Jet3;
    password.password = jet3Password.password = QStringLiteral("35827146");
    encoded.encodingKey = 0x5a3c96e1;
    described.properties = JetWriter::propertyBlob(QStringLiteral("说明"));
    longDescription.properties = JetWriter::propertyBlob(QStringLiteral("收文登记表的说明").repeated(20));
    return writeAccess(dir.filePath(QStringLiteral("every_type.mdb")), {everyType()}) &&
           writeAccess(dir.filePath(QStringLiteral("long_values.mdb")), {longValues()}) &&
           writeAccess(dir.filePath(QStringLiteral("register.mdb")), registerLike()) &&
           writeAccess(dir.filePath(QStringLiteral("password.mdb")), registerLike(), password) &&
           writeAccess(dir.filePath(QStringLiteral("encoded.mdb")), {everyType()}, encoded) &&
           writeAccess(dir.filePath(QStringLiteral("described.mdb")), registerLike(), described) &&
           writeAccess(dir.filePath(QStringLiteral("long_description.mdb")), {everyType(), longValues()}, longDescription) &&
           writeAccess(dir.filePath(QStringLiteral("jet3_every_type.mdb")), {withoutNumeric(everyType()), longValues()}, jet3) &&
           writeAccess(dir.filePath(QStringLiteral("jet3_register.mdb")), registerLike(), jet3Password);
}

// The files that crashed libmdb: property blobs longer than its buffer for a catalog
// value (the one a name fits in, and its default one), and usage maps 0 bytes long.
bool accessRegressions(const QDir &dir)
{
    JetWriter::Options longer, longest, emptyMap, emptyCatalogMap;
    longer.properties = JetWriter::propertyBlob(QStringLiteral("收文登记表的说明").repeated(130 / 8));
    longest.properties = JetWriter::propertyBlob(QStringLiteral("收文登记表的说明").repeated(12000 / 8));
    emptyMap.emptyUsageMapOf = QStringLiteral("收文登记表");
    emptyCatalogMap.emptyUsageMapOf = QStringLiteral("MSysObjects");
    const QList<JetWriter::Table> tables = registerLike();
    return writeAccess(dir.filePath(QStringLiteral("properties_past_name_buffer.mdb")), tables, longer) &&
           writeAccess(dir.filePath(QStringLiteral("properties_past_value_buffer.mdb")), tables, longest) &&
           writeAccess(dir.filePath(QStringLiteral("table_usage_map_empty.mdb")), tables, emptyMap) &&
           writeAccess(dir.filePath(QStringLiteral("catalog_usage_map_empty.mdb")), tables, emptyCatalogMap);
}

// ---- the importer's fixtures ----

bool copyFixtures(const QDir &dir, const QString &pattern)
{
    const QDir fixtures(QStringLiteral(FIXTURES));
    for (const QString &name : fixtures.entryList({pattern}, QDir::Files))
        if (!QFile::copy(fixtures.filePath(name), dir.filePath(name)))
            return fail(QStringLiteral("could not copy the fixture ") + name);
    return true;
}

} // namespace

namespace FuzzInputs {

bool save(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace FuzzInputs

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_inputs FOLDER\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    auto folder = [&root](const char *kind, const char *reader) {
        const QString path = root.filePath(QString::fromLatin1(kind) + QLatin1Char('/') + QString::fromLatin1(reader));
        root.mkpath(path);
        return QDir(path);
    };
    const bool ok = copyFixtures(folder("corpus", "xlsx"), QStringLiteral("*.xlsx")) &&
                    copyFixtures(folder("corpus", "xls"), QStringLiteral("*.xls")) &&
                    xlsxSeeds(folder("corpus", "xlsx")) && xlsSeeds(folder("corpus", "xls")) &&
                    accessSeeds(folder("corpus", "access")) &&
                    xlsxRegressions(folder("regressions", "xlsx")) &&
                    FuzzInputs::writeXlsRegressions(folder("regressions", "xls").path()) &&
                    accessRegressions(folder("regressions", "access"));
    return ok ? 0 : 1;
}
