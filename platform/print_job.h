#pragma once
// A document ready to print, as the printing seam of Services sees it: the report
// layer makes one, the real services preview or print it, a test may take it instead.
#include <QString>

class PrintJob {
public:
    enum class Outcome { Printed, NoPrinter, Failed };

    virtual ~PrintJob() = default;
    // Shows the pages in a modal preview that can also print them or save them as PDF.
    virtual void showPreview() = 0;
    // Sends the pages to the default printer without any dialog.
    virtual Outcome printToDefaultPrinter() = 0;
    // Writes the pages to a PDF file; false when the file could not be written.
    virtual bool writePdf(const QString &path) = 0;
};
