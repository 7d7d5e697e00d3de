// velmora-scan-reader FILE: writes the words of a scan on its standard output
// (scan_wire.h), apart from Velmora (see scan_text.h). It limits itself first; what it
// cannot read it says so of, and it never reads more than ScanText's limits.
#include "register/scan_text/scan_text.h"
#include "register/scan_text/scan_wire.h"
#include "records/isolation/child_process.h"
#include "records/isolation/wire.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <cstdlib>
#include <memory>
#include <poppler-qt6.h>
#include <sys/resource.h>
#include <tesseract/baseapi.h>
#include <leptonica/allheaders.h>
#include <unistd.h>

using ScanText::Outcome;

namespace {

// Recognition of one 300 dpi page holds some hundred MB; a PDF page is drawn at most
// this large (an A4 page at 300 dpi has 8.7 million pixels).
constexpr qint64 kChildMemory = qint64(2) << 30;
constexpr int kChildSeconds = 1800;
constexpr double kMostPixels = 40e6;
constexpr double kDotsPerInch = 300;
// A PDF page with less text than this in its text layer is a picture: it is recognised.
constexpr int kLeastLayerText = 16;

enum class Kind { Pdf, Picture, Unknown };

// By the content, whatever the file's name says.
Kind kindOf(const QByteArray &head)
{
    if (head.left(1024).contains("%PDF-"))
        return Kind::Pdf;
    for (const QByteArray &signature : {QByteArray("\x89PNG\r\n\x1a\n"), QByteArray("\xff\xd8\xff"),
                                        QByteArray("II*\0", 4), QByteArray("MM\0*", 4)})
        if (head.startsWith(signature))
            return Kind::Picture;
    return Kind::Unknown;
}

class Reader {
public:
    explicit Reader(Wire::Out &out) : out_(out) {}
    ~Reader()
    {
        if (started_)
            api_.End();
    }

    // Recognition starts with the first page that needs it.
    bool recogniserReady()
    {
        if (!started_ && api_.Init(nullptr, "chi_sim+eng", tesseract::OEM_LSTM_ONLY) == 0) {
            api_.SetPageSegMode(tesseract::PSM_AUTO);
            started_ = true;
        }
        return started_;
    }

    bool page(const QString &text, bool recognised)
    {
        const QString tidy = ScanText::tidied(text);
        if (kept_ + tidy.size() > ScanText::kMostText) {
            cut_ = true;
            return false;
        }
        kept_ += tidy.size();
        out_.byte(ScanWire::kPage);
        out_.number(recognised ? 1 : 0);
        out_.text(tidy);
        return out_.flush();
    }

    // Recognition of a picture; false when the page budget is spent.
    bool recognise(Pix *pix)
    {
        if (recognised_ == ScanText::kMostRecognisedPages) {
            cut_ = true;
            return false;
        }
        ++recognised_;
        api_.SetImage(pix);
        if (pixGetXRes(pix) <= 0)
            api_.SetSourceResolution(int(kDotsPerInch));
        std::unique_ptr<char[]> text(api_.GetUTF8Text());
        return page(text ? QString::fromUtf8(text.get()) : QString(), true);
    }

    bool recognise(const QImage &image, int dotsPerInch)
    {
        const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        Pix *pix = pixCreate(gray.width(), gray.height(), 8);
        if (!pix)
            return false;
        for (int y = 0; y < gray.height(); ++y) {
            const uchar *from = gray.constScanLine(y);
            l_uint32 *line = pixGetData(pix) + y * pixGetWpl(pix);
            for (int x = 0; x < gray.width(); ++x)
                SET_DATA_BYTE(line, x, from[x]);
        }
        pixSetResolution(pix, dotsPerInch, dotsPerInch);
        const bool more = recognise(pix);
        pixDestroy(&pix);
        return more;
    }

    bool cut() const { return cut_; }

private:
    Wire::Out &out_;
    tesseract::TessBaseAPI api_;
    bool started_ = false;
    int recognised_ = 0;
    qint64 kept_ = 0;
    bool cut_ = false;
};

// The resolution a page of `inches` is drawn at: 300 dpi, less for a page so large
// that it would pass kMostPixels.
double drawingResolution(const QSizeF &inches)
{
    const double area = inches.width() * inches.height();
    if (area <= 0)
        return 0;
    return std::min(kDotsPerInch, std::sqrt(kMostPixels / area));
}

Outcome readPdf(const QString &path, Reader &reader)
{
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc || doc->isLocked())
        return Outcome::Unreadable;
    for (int i = 0; i < doc->numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page = doc->page(i);
        if (!page)
            return Outcome::Unreadable;
        const QString layer = page->text(QRectF());
        if (layer.simplified().size() >= kLeastLayerText) {
            if (!reader.page(layer, false))
                break;
            continue;
        }
        const double dpi = drawingResolution(page->pageSizeF() / 72.0);
        if (dpi <= 0)
            continue;
        if (!reader.recogniserReady())
            return Outcome::NoRecogniser;
        const QImage drawn = page->renderToImage(dpi, dpi);
        if (drawn.isNull())
            return Outcome::Unreadable;
        if (!reader.recognise(drawn, int(dpi)))
            break;
    }
    return Outcome::Read;
}

Outcome readPicture(const QByteArray &bytes, Reader &reader)
{
    const auto *data = reinterpret_cast<const l_uint8 *>(bytes.constData());
    l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, colormap = 0;
    if (pixReadHeaderMem(data, size_t(bytes.size()), &format, &w, &h, &bps, &spp, &colormap) != 0)
        return Outcome::Unreadable;
    if (double(w) * h > kMostPixels * 4)
        return Outcome::TooLarge;
    const bool tiff = bytes.startsWith("II") || bytes.startsWith("MM");
    for (int n = 0;; ++n) {
        Pix *pix = tiff ? pixReadMemTiff(data, size_t(bytes.size()), n) : (n == 0 ? pixReadMem(data, size_t(bytes.size())) : nullptr);
        if (!pix)
            return n == 0 ? Outcome::Unreadable : Outcome::Read;
        if (!reader.recogniserReady()) {
            pixDestroy(&pix);
            return Outcome::NoRecogniser;
        }
        const bool more = double(pixGetWidth(pix)) * pixGetHeight(pix) <= kMostPixels * 4 && reader.recognise(pix);
        pixDestroy(&pix);
        if (!more)
            return Outcome::Read;
    }
}

int readScan(const QString &path)
{
    Wire::Out out;
    Reader reader(out);
    QFile file(path);
    Outcome outcome = Outcome::Unreadable;
    if (file.size() > ScanText::kLargestFile)
        outcome = Outcome::TooLarge;
    else if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.peek(1024);
        switch (kindOf(head)) {
        case Kind::Pdf:
            file.close();
            outcome = readPdf(path, reader);
            break;
        case Kind::Picture:
            outcome = readPicture(file.readAll(), reader);
            break;
        case Kind::Unknown:
            break;
        }
    }
    out.byte(ScanWire::kEnd);
    out.number(qint64(outcome));
    out.number(reader.cut() ? 1 : 0);
    return out.flush() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // The recogniser's threads are counted when its library loads, before main: the
    // reader starts itself once more with one thread, so that reading scans in the
    // background leaves the other processors to the windows.
    if (!std::getenv("OMP_THREAD_LIMIT")) {
        ::setenv("OMP_THREAD_LIMIT", "1", 1);
        ::execv("/proc/self/exe", argv);
        return 2;
    }
    Isolation::limitThisChild(kChildMemory, kChildSeconds);
    ::setpriority(PRIO_PROCESS, 0, 10);
    setMsgSeverity(L_SEVERITY_NONE);
    Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant());
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    return args.size() == 2 ? readScan(args[1]) : 2;
}
