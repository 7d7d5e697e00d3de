#pragma once
// The report engine as the program uses it: load a template, look up its named
// controls, set their texts and visibility, give the detail section its rows (a
// query, or rows worked out in memory), then preview, print without a dialog, or
// write a PDF.
#include "lists/text_rows.h"
#include "output/report/report_document.h"
#include "output/report/report_template.h"
#include "platform/print_job.h"

#include <QStringList>
#include <memory>

class QPagedPaintDevice;

class ReportEngine : public PrintJob {
public:
    ReportEngine();
    ~ReportEngine() override;

    // Loads a template; a template that cannot be read is noted in problems().
    bool loadTemplate(const QString &path);
    bool hasTemplate() const { return loaded_; }

    // The control of that name viewed as the kind asked for; null when the template
    // has no such control (the name is noted in problems()) or it is of another kind.
    Report::Control *control(const QString &name, Report::Kind kind);
    void setText(Report::Control *control, const QString &text);
    void setVisible(Report::Control *control, bool visible);
    // What a picture control shows (see Report::Control::drawing).
    void setDrawing(Report::Control *control, std::function<void(QPainter &, const QRectF &)> drawing);

    // The detail section's recordset: the report connection text it is given, and
    // the query whose rows it shows. The rows are read through the program's own
    // connection to the same register, so the text is only carried, never parsed.
    void setDetailConnection(const QString &connectionText) { connectionText_ = connectionText; }
    QString detailConnection() const { return connectionText_; }
    void setDetailQuery(const QString &query) { query_ = query; }
    QString detailQuery() const { return query_; }
    // Rows worked out by the program instead of a query's.
    void setDetailRows(std::unique_ptr<TextRows> rows) { rows_ = std::move(rows); }

    // The name print jobs carry.
    void setJobName(const QString &name) { jobName_ = name; }
    QString jobName() const { return jobName_; }

    // Everything that could not be loaded (template, font, controls, detail data), in
    // words for the user; empty when all is well.
    QStringList problems();

    // The laid-out pages (opens the detail data on first use).
    Report::Document &document();
    // Rows of the detail section (0 without one).
    int detailRowCount()
    {
        document();
        return rows_ ? rows_->rowCount() : 0;
    }
    const Report::Template &templ() const { return template_; }

    void showPreview() override;
    Outcome printToDefaultPrinter() override;
    bool writePdf(const QString &path) override;
    // Paints every page on a printer or PDF writer already set up by setUpDevice().
    bool paintAll(QPagedPaintDevice &device);
    void setUpDevice(QPagedPaintDevice &device) const;

private:
    Report::Template template_;
    bool loaded_ = false;
    QStringList problems_;
    QStringList missing_;
    QString connectionText_;
    QString query_;
    QString jobName_;
    std::unique_ptr<TextRows> rows_;
    std::unique_ptr<Report::Document> document_;
};
