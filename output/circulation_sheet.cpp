/*
 * Prints two sheets for one document, the circulation sheet and its details. Both read the
 * document first and end silently when there is none, then take a template's engine, fill its
 * controls by name and kind, report problems and deliver. A circulation sheet may be one of a
 * batch printed by one call per document; those calls share a flag, so that problems are reported
 * once for the batch.
 */
#include "output/circulation_sheet.h"

#include "output/print_dates.h"
#include "output/print_support.h"
#include "output/report/report_engine.h"
#include "platform/services.h"
#include "records/text/date_text.h"
#include "records/record_store.h"
#include "session/session.h"
#include "tables/hand_overs.h"

using Report::Kind;

namespace {

// The control is looked up by name and kind together, so both must agree with the template.
void fill(ReportEngine &e, const QString &name, Kind kind, const QString &text) { e.setText(e.control(name, kind), text); }

// Memo controls that show a column of the document as it is stored: control, column.
using MemoColumns = QVector<QPair<QString, QString>>;
// Used by both sheets. Control and column share a name except in one pair: the control 机密程度 shows
// the column 秘级.
const MemoColumns &headerMemos()
{
    static const MemoColumns memos = {{QStringLiteral("来文单位"), QStringLiteral("来文单位")},
                                      {QStringLiteral("来文字号"), QStringLiteral("来文字号")},
                                      {QStringLiteral("来文标题"), QStringLiteral("来文标题")},
                                      {QStringLiteral("机密程度"), QStringLiteral("秘级")},
                                      {QStringLiteral("缓急程度"), QStringLiteral("缓急程度")}};
    return memos;
}

void fillMemos(ReportEngine &e, const Document &d, const MemoColumns &memos)
{
    for (const auto &[control, column] : memos)
        fill(e, control, Kind::Memo, d.text(column));
}

void fillSheet(ReportEngine &e, const QString &number, const Document &d)
{
    fill(e, QStringLiteral("报表标题"), Kind::Static, Printing::sheetTitle());
    fill(e, QStringLiteral("收文编号"), Kind::Memo, number);
    fill(e, QStringLiteral("来文页数"), Kind::Memo, QString::number(d.integer(QStringLiteral("来文页数"))));
    fill(e, QStringLiteral("Barcode1"), Kind::Barcode, number);
    // Here the names differ too: 收文日期 on the sheet is the column 来文时间.
    fill(e, QStringLiteral("收文日期"), Kind::Memo, DateText::toDisplayText(d.date(QStringLiteral("来文时间"))));
    fill(e, QStringLiteral("发文日期"), Kind::Memo, DateText::toDisplayText(d.date(QStringLiteral("发文时间"))));
    fillMemos(e, d, headerMemos());
    fillMemos(e, d, {{QStringLiteral("来文摘要"), QStringLiteral("来文摘要")}, {QStringLiteral("拟办意见"), QStringLiteral("拟办意见")}});
    fill(e, QStringLiteral("拟办落款署名"), Kind::Memo, session().SignatureText);
    // The day of printing, not a date of the document, written in the session's date form.
    fill(e, QStringLiteral("拟办落款时间"), Kind::Memo, printingDayText(services().now().date(), session().DateForm));
    // Plain-code telegrams carry no secrecy mark; every other level keeps the template's.
    Report::Control *mark = e.control(QStringLiteral("密字"), Kind::Static);
    Report::Control *circle = e.control(QStringLiteral("密圆"), Kind::Shape);
    if (d.text(QStringLiteral("秘级")) == QStringLiteral("明电")) {
        e.setVisible(mark, false);
        e.setVisible(circle, false);
    }
}

void fillDetailsHeader(ReportEngine &e, const QString &number, const Document &d)
{
    fill(e, QStringLiteral("登记号"), Kind::Memo, number);
    fill(e, QStringLiteral("收文日期"), Kind::Memo, DateText::toDisplayText(d.date(QStringLiteral("来文时间"))));
    fillMemos(e, d, headerMemos());
}

// A batch reports what is wrong with the template, the font or the printer once, with
// the first sheet it gets as far as filling; the problems are the same for every sheet.
// The batch is the ticked list, printed from its first entry on.
bool firstFilledOfBatch(const QString &number, const QStringList &ticked, bool filled)
{
    // Lives on between calls, as each sheet of a batch is a call of its own. With A, B and C
    // ticked and A not found, A clears the flag, B returns true and sets it, and C returns false.
    static bool reported = false;
    if (number == ticked.value(0))
        reported = false;
    if (!filled || reported)
        return false;
    reported = true;
    return true;
}

} // namespace

void PrintCirculationSheet(const QString &number, const QStringList &ticked)
{
    const bool batch = ticked.size() > 1;
    const std::optional<Document> row = Printing::readDocument(number);
    const bool found = row.has_value();
    // Must run before the return below: a first document that is not found still has to clear the
    // flag left by an earlier batch. A single sheet counts as first whatever the flag says.
    const bool firstOfBatch = firstFilledOfBatch(number, ticked, found) || !batch;
    if (!found)
        return;
    const auto kept = Printing::engineWithTemplate(QStringLiteral("cyd.grf"));
    // The session holds the engine beyond this call, until the next circulation sheet puts its own
    // in its place.
    session().CirculationSheetEngine = kept;
    ReportEngine &engine = *kept;
    engine.setJobName(QStringLiteral("传阅单 ") + number);
    fillSheet(engine, number, *row);
    if (firstOfBatch)
        Printing::reportProblems(engine);
    // The two flags are true, false for a single sheet, false, false for the sheet that reported
    // for its batch, and false, true for the batch's later sheets.
    Printing::deliver(engine, !batch, !firstOfBatch);
}

void PrintCirculationDetails(const QString &number)
{
    const std::optional<Document> row = Printing::readDocument(number);
    if (!row)
        return;
    // The detail sheet's engine lives for this one print.
    const auto engine = Printing::engineWithTemplate(QStringLiteral("cymx.grf"));
    engine->setJobName(QStringLiteral("传阅明细单 ") + number);
    fillDetailsHeader(*engine, number, *row);
    // Only the header is filled from the document read above; the detail rows come from this query
    // over this connection, so both are set before the sheet is delivered.
    engine->setDetailConnection(RecordStore::reportConnectionText());
    engine->setDetailQuery(HandOvers::allRowsQuery(number));
    Printing::reportProblems(*engine);
    Printing::deliver(*engine, true, false);
}
