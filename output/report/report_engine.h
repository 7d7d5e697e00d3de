#pragma once
// The report engine as the program uses it: load a template, look up its named
// controls, set their texts and visibility, give the detail section a connection
// text and a query, then preview, print without a dialog, or write a PDF.
#include "output/report/report_data.h"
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

    // The detail section's recordset.
    void setDetailConnection(const QString &connectionText) { connectionText_ = connectionText; }
    void setDetailQuery(const QString &query) { query_ = query; }
    QString detailQuery() const { return query_; }
    // Rows the program has already read (a table it computed), instead of a query:
    // `fields` names the columns, each row holds one text per field.
    void setDetailRows(const QStringList &fields, const QVector<QStringList> &rows) { data_.setRows(fields, rows); }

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
        return data_.rowCount();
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
    Report::DetailData data_;
    std::unique_ptr<Report::Document> document_;
};
