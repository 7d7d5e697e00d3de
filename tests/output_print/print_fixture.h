#pragma once
// What the printing tests share: a program folder with the templates and the list
// register, a Services that keeps every preview and direct print (with the filled
// controls and a PDF of the pages), and the outside programs that read PDFs back.
#include "platform/services.h"
#include "tests/support/test_support.h"

#include <QHash>
#include <QList>
#include <QStringList>

class ReportEngine;

struct PrintedJob {
    QString name;
    QHash<QString, QString> texts;   // control name -> text
    QHash<QString, bool> visible;    // control name -> visibility
    QString query;                   // the detail query
    int detailRows = -1;             // rows of the detail section, -1 without one
    QString pdf;                     // the pages as PDF
};

class PrintingServices : public FakeServices {
public:
    explicit PrintingServices(const QString &pdfFolder) : pdfFolder_(pdfFolder) {}
    QList<PrintedJob> previews;
    QList<PrintedJob> direct;
    PrintJob::Outcome directOutcome = PrintJob::Outcome::Printed;

    void preview(PrintJob &job) override { previews << keep(job); }
    PrintJob::Outcome printDirect(PrintJob &job) override
    {
        direct << keep(job);
        return directOutcome;
    }

private:
    PrintedJob keep(PrintJob &job);
    QString pdfFolder_;
    int count_ = 0;
};

// A program folder with data/sw.mdb holding the list register and report/ holding
// the templates of the source tree.
class PrintFolder : public ProgramFolder {
public:
    PrintFolder();
    QString templatePath(const QString &file) const;
};

// Writes one field of a document (the fixture leaves opinions empty).
void setDocumentField(const QString &number, const QString &field, const QVariant &value);
// Every row of both document tables as one text, to show printing changed nothing.
QString storedData();

// The outside readers: text of a PDF (pdftotext -layout), and the barcodes zbarimg
// finds on the first page rendered at 300 dpi (one per line, empty when none).
QString pdfText(const QString &pdf);
QString barcodesOnFirstPage(const QString &pdf);
int pdfPageCount(const QString &pdf);
