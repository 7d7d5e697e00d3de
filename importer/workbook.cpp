/*
 * Picks the reader for a workbook from the first bytes of the file and turns problems into user
 * messages. open rules out missing and unreadable paths first, then passes zip files to the .xlsx
 * reader and compound files to the .xls reader, after checking the latter for encryption. Failures
 * found here come back as a null workbook with a Problem.
 */
#include "importer/workbook.h"

#include "importer/xls_apart.h"
#include "importer/xlsx_workbook.h"

#include <QFile>
#include <QFileInfo>

namespace Spreadsheet {

QString messageFor(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::Missing:
        return QStringLiteral("找不到指定的EXCEL表格文件，请重新选择！");
    case Problem::NotWorkbook:
        return QStringLiteral("指定的文件不是EXCEL表格（.xls或.xlsx），请重新选择！");
    case Problem::Protected:
        return QStringLiteral("指定的EXCEL表格设有打开密码，请先在EXCEL中取消密码后再导入！");
    case Problem::Damaged:
        return QStringLiteral("指定的EXCEL表格已损坏或不完整，无法读取！");
    case Problem::TooLarge:
        return QStringLiteral("指定的EXCEL表格解压后的数据异常庞大，不像正常的EXCEL表格，已停止读取！");
    }
    return {};
}

namespace {

enum class Kind { Zip, Compound, Other };

Kind kindOf(QFile &file)
{
    // Eight bytes cover the longest signature, that of compound files; zip files are told by their
    // first four. A file too short for either counts as Other.
    const QByteArray head = file.read(8);
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return Kind::Zip;
    if (head == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        return Kind::Compound;
    return Kind::Other;
}

// A workbook saved with an opening password is a compound file holding the encrypted
// package under this stream name.
bool isEncryptedPackage(QFile &file)
{
    static const QByteArray name = QByteArray::fromHex("45006e0063007200790070007400650064005000610063006b00610067006500");
    // kindOf has already moved the position past the signature, so the search goes back to the
    // start.
    file.seek(0);
    QByteArray carry;
    while (!file.atEnd()) {
        const QByteArray chunk = carry + file.read(1 << 20);
        if (chunk.contains(name))
            return true;
        // The tail is put before the next chunk, so a name split across two 1 MiB reads is still
        // found.
        carry = chunk.right(name.size());
    }
    return false;
}

} // namespace

Opened open(const QString &path, const Limits &limits)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {nullptr, Problem::Missing};
    QFile file(path);
    // An existing path that is a folder or cannot be opened is reported as not being a workbook,
    // not as missing.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return {nullptr, Problem::NotWorkbook};
    switch (kindOf(file)) {
    case Kind::Zip:
        file.close();
        return XlsxWorkbook::open(path, limits);
    case Kind::Compound:
        if (isEncryptedPackage(file))
            return {nullptr, Problem::Protected};
        file.close();
        return XlsApartWorkbook::open(path);
    case Kind::Other:
        break;
    }
    return {nullptr, Problem::NotWorkbook};
}

} // namespace Spreadsheet
