/*
 * Finds the first worksheet of an .xlsx package and loads the tables its cells refer to by number.
 * readLayout goes from the package's relationships to the workbook, and from the workbook's
 * relationships to the sheet, strings and styles; the part names it stores are what the two read
 * methods are later given. Each part is streamed through a ZipPartDevice into a QXmlStreamReader,
 * and the outcome comes back as a Problem, None meaning success. SharedStrings and DateStyles
 * append to what they hold, so an object is filled by one read and then queried by position.
 */
#include "importer/xlsx_parts.h"

#include "importer/cell_text.h"
#include "importer/zip_part.h"

#include <QHash>
#include <QXmlStreamReader>
#include <optional>

using Spreadsheet::Problem;

namespace Xlsx {

namespace {

// These are compared with the end of a relationship's Type URI, so the namespace in front may
// vary. The leading slash makes the whole last segment match, not just its tail.
const QLatin1StringView kOfficeDocument("/officeDocument");
const QLatin1StringView kWorksheet("/worksheet");
const QLatin1StringView kSharedStrings("/sharedStrings");
const QLatin1StringView kStyles("/styles");

// A reading that failed: the device's reason, or a damaged part.
Problem failure(const ZipPartDevice &device)
{
    // When the device stops a part halfway, the XML reader sees only a document that ends too
    // soon. The device is therefore asked first, and the XML is blamed only when the device has no
    // reason of its own.
    return device.problem() != Problem::None ? device.problem() : Problem::Damaged;
}

// The folder of a part, for resolving the relative targets of its relationships.
QString folderOf(const QString &part)
{
    // The slash is kept, so "xl/workbook.xml" gives "xl/" and a target can simply be appended; a
    // part at the root gives an empty folder.
    const int cut = part.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QString() : part.left(cut + 1);
}

// The part a relationship's target names; none when it climbs above the archive's
// root, which no workbook's relationships do.
std::optional<QString> resolve(const QString &folder, const QString &target)
{
    QStringList parts;
    // A target with a leading slash counts from the archive's root and ignores the folder:
    // "/xl/styles.xml", and "styles.xml" seen from "xl/", both become "xl/styles.xml".
    const QString full = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + target;
    for (const QString &p : full.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("..")) {
            // From "xl/", "../docProps/app.xml" drops "xl" and gives "docProps/app.xml", while
            // "../../a" finds nothing left to drop and fails.
            if (parts.isEmpty())
                return std::nullopt;
            parts.removeLast();
        } else if (p != QLatin1String(".")) {
            parts << p;
        }
    }
    return parts.join(QLatin1Char('/'));
}

QString relsOf(const QString &part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; an empty part gives "_rels/.rels",
    // which holds the relationships of the package itself.
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(folderOf(part).size()) + QStringLiteral(".rels");
}

// The target is already resolved to a name inside the archive, while the type is still the full
// URI.
struct Relationship {
    QString type;
    QString target;
};

// Keys the relationships by Id; a repeated Id keeps the last one read. One target that cannot be
// resolved fails the whole part.
Problem readRelationships(const ZipArchive &archive, const QString &part, const Spreadsheet::Limits &limits,
                          QHash<QString, Relationship> *out)
{
    ZipPartDevice device(archive, relsOf(part), limits);
    if (!device.ok())
        return device.problem();
    QXmlStreamReader xml(&device);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1StringView("Relationship"))
            continue;
        const auto a = xml.attributes();
        const std::optional<QString> target = resolve(folderOf(part), a.value(QStringLiteral("Target")).toString());
        if (!target)
            return Problem::Damaged;
        (*out)[a.value(QStringLiteral("Id")).toString()] = {a.value(QStringLiteral("Type")).toString(), *target};
    }
    return xml.hasError() ? failure(device) : Problem::None;
}

QString targetOfType(const QHash<QString, Relationship> &rels, QLatin1StringView typeEnd)
{
    // The hash has no order of its own, so the result is definite only when a single relationship
    // has the type.
    for (const auto &r : rels)
        if (r.type.endsWith(typeEnd))
            return r.target;
    return {};
}

// The first <sheet> of the workbook (tab order), and the date system.
Problem readWorkbook(const ZipArchive &archive, const QString &part, const Spreadsheet::Limits &limits,
                     QString *firstSheetId, bool *system1904)
{
    ZipPartDevice device(archive, part, limits);
    if (!device.ok())
        return failure(device);
    QXmlStreamReader xml(&device);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1StringView("workbookPr")) {
            // A workbookPr without the attribute gives an empty value here and so sets false.
            const auto v = xml.attributes().value(QStringLiteral("date1904"));
            *system1904 = v == QLatin1StringView("1") || v == QLatin1StringView("true");
        } else if (xml.name() == QLatin1StringView("sheet") && firstSheetId->isEmpty()) {
            // The attribute is matched by its local name, because it is written with a namespace
            // prefix, as in r:id. The neighbouring sheetId has a different local name and is not
            // taken for it.
            for (const auto &a : xml.attributes())
                if (a.name() == QLatin1StringView("id"))
                    *firstSheetId = a.value().toString();
        }
    }
    return xml.hasError() ? failure(device) : Problem::None;
}

} // namespace

Problem readLayout(const ZipArchive &archive, const Spreadsheet::Limits &limits, Layout *out)
{
    QHash<QString, Relationship> package, book;
    if (const Problem p = readRelationships(archive, QString(), limits, &package); p != Problem::None)
        return p;
    out->workbook = targetOfType(package, kOfficeDocument);
    // The relationship may name a part the archive does not hold, so both are checked before the
    // part is opened.
    if (out->workbook.isEmpty() || !archive.contains(out->workbook))
        return Problem::NotWorkbook;
    if (const Problem p = readRelationships(archive, out->workbook, limits, &book); p != Problem::None)
        return p;
    QString sheetId;
    if (const Problem p = readWorkbook(archive, out->workbook, limits, &sheetId, &out->system1904); p != Problem::None)
        return p;
    const auto sheet = book.constFind(sheetId);
    // A first tab that is a chart sheet has a type ending in "/chartsheet" and is refused here;
    // the search does not go on to the next tab.
    if (sheet == book.constEnd() || !sheet->type.endsWith(kWorksheet) || !archive.contains(sheet->target))
        return Problem::NotWorkbook;
    out->firstSheet = sheet->target;
    // These two parts are optional. Their presence in the archive is not checked here, so the
    // caller has to do that before reading them.
    out->sharedStrings = targetOfType(book, kSharedStrings);
    out->styles = targetOfType(book, kStyles);
    return Problem::None;
}

Problem SharedStrings::read(const ZipArchive &archive, const QString &part, const Spreadsheet::Limits &limits)
{
    ZipPartDevice device(archive, part, limits);
    if (!device.ok())
        return failure(device);
    QXmlStreamReader xml(&device);
    QString current;
    int phonetic = 0; // <rPh> runs carry a reading aid, not the text
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // Rich text splits one string over several <t> runs, so each run is appended and only
            // a new <si> clears the text. readElementText also consumes the closing tag, so </t>
            // never reaches the EndElement case.
            if (xml.name() == QLatin1StringView("si"))
                current.clear();
            else if (xml.name() == QLatin1StringView("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1StringView("t") && !phonetic)
                current += xml.readElementText();
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == QLatin1StringView("rPh"))
                --phonetic;
            else if (xml.name() == QLatin1StringView("si")) {
                // Cells name a string by its position, so an empty <si> must still add an offset
                // or later strings would shift. Offsets count UTF-8 bytes: "ab", "" and "é" leave
                // 0, 2, 2, 4.
                text_ += current.toUtf8();
                offsets_.append(text_.size());
            }
            break;
        default:
            break;
        }
    }
    return xml.hasError() ? failure(device) : Problem::None;
}

QString SharedStrings::at(int i) const
{
    // An index outside the table yields an empty text, not a failure of the sheet.
    if (i < 0 || i >= size())
        return {};
    // There is one offset more than there are strings, so i + 1 is valid for the last string too.
    return QString::fromUtf8(text_.constData() + offsets_[i], offsets_[i + 1] - offsets_[i]);
}

Problem DateStyles::read(const ZipArchive &archive, const QString &part, const Spreadsheet::Limits &limits)
{
    ZipPartDevice device(archive, part, limits);
    if (!device.ok())
        return failure(device);
    QXmlStreamReader xml(&device);
    QHash<int, QString> codes;
    // <xf> also occurs under cellStyleXfs. Counting those would shift the positions, and a cell's
    // style number is a position within cellXfs alone.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1StringView("cellXfs"))
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1StringView("numFmt"))
            codes[a.value(QStringLiteral("numFmtId")).toInt()] = a.value(QStringLiteral("formatCode")).toString();
        else if (xml.name() == QLatin1StringView("cellXfs"))
            inCellXfs = true;
        else if (inCellXfs && xml.name() == QLatin1StringView("xf")) {
            // Built-in formats have no numFmt element, so their code is empty and the id alone
            // must decide. Custom codes are complete by now, as numFmts precedes cellXfs in a
            // styles part.
            const int id = a.value(QStringLiteral("numFmtId")).toInt();
            dates_.append(CellText::isDateFormat(id, codes.value(id)));
        }
    }
    return xml.hasError() ? failure(device) : Problem::None;
}

} // namespace Xlsx
