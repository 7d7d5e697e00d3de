/*
 * Draws test pages from one fixed list of lines and scores recognised text against that same list.
 * A single routine lays the lines out for both the picture and the text-layer PDF, so either can
 * be measured against the same expected text. The drawn image is handed to the writers, which save
 * it as a picture file or place it on PDF pages. Scoring strips blanks with the helper that also
 * builds the expected text, so spaces and line breaks do not count as errors.
 */
#include "tests/register_scans/drawn_page.h"

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTransform>
#include <algorithm>
#include <vector>

namespace DrawnPage {

namespace {

constexpr int kDpi = 300;
constexpr int kWidth = 2480, kHeight = 3508; // A4 at 300 dpi

QString withoutBlanks(const QString &s)
{
    QString out;
    for (QChar c : s)
        if (!c.isSpace())
            out += c;
    return out;
}

QFont pageFont(int pixels)
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(pixels);
    return f;
}

// Lines stand 110 units apart, so the eight take 880 units down from the top of `area`.
void drawLines(QPainter &p, const QRect &area)
{
    p.setPen(Qt::black);
    p.setFont(pageFont(58)); // 14 pt at 300 dpi
    int y = area.top();
    for (const QString &line : lines()) {
        p.drawText(QRect(area.left(), y, area.width(), 100), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += 110;
    }
}

} // namespace

// Tests search for phrases of these lines (安全生产工作, 隐患排查), so a reworded list must keep them.
const QStringList &lines()
{
    static const QStringList l = {
        QStringLiteral("关于做好春节期间安全生产工作的通知"),
        QStringLiteral("各区县人民政府，市政府各部门："),
        QStringLiteral("为切实做好春节期间的安全生产工作，现将有关事项通知如下。"),
        QStringLiteral("一、加强组织领导，落实工作责任。"),
        QStringLiteral("二、开展隐患排查，及时消除风险。"),
        QStringLiteral("Notice on the safety inspection of the city archives."),
        QStringLiteral("Please report the results before 15 January 2027."),
        QStringLiteral("三、严格值班制度，确保信息畅通。"),
    };
    return l;
}

QString expectedText() { return withoutBlanks(lines().join(QString())); }

QImage draw(double turnDegrees, double speckled)
{
    QImage page(kWidth, kHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(qRound(kDpi / 0.0254));
    page.setDotsPerMeterY(qRound(kDpi / 0.0254));
    {
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The two shifts make the page turn about its centre instead of its top left corner.
        p.translate(kWidth / 2.0, kHeight / 2.0);
        p.rotate(turnDegrees);
        p.translate(-kWidth / 2.0, -kHeight / 2.0);
        drawLines(p, QRect(240, 300, kWidth - 480, kHeight - 600));
    }
    // Specks of dust and toner: single dark and light pixels, the same each run.
    QRandomGenerator random(20270105);
    // A share of all pixels: 0.002 gives 17,399 of 8,699,840. Positions can repeat, so fewer may
    // change.
    const qint64 specks = qint64(speckled * kWidth * kHeight);
    for (qint64 i = 0; i < specks; ++i) {
        const int x = random.bounded(kWidth), y = random.bounded(kHeight);
        page.setPixel(x, y, random.bounded(2) ? qRgb(40, 40, 40) : qRgb(235, 235, 235));
    }
    return page;
}

bool writePicture(const QImage &page, const QString &path, const char *format)
{
    return page.save(path, format, 90);
}

bool writePicturePdf(const QImage &page, const QString &path, int pages)
{
    QPdfWriter pdf(path);
    pdf.setResolution(kDpi);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&pdf);
    if (!p.isActive())
        return false;
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            pdf.newPage();
        if (!page.isNull())
            p.drawImage(QRect(0, 0, pdf.width(), pdf.height()), page);
    }
    return p.end();
}

bool writeTextPdf(const QString &path)
{
    QPdfWriter pdf(path);
    pdf.setResolution(kDpi);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&pdf);
    if (!p.isActive())
        return false;
    drawLines(p, QRect(0, 0, pdf.width(), pdf.height()));
    return p.end();
}

// Edit distance in two rows: `before[j]` holds the edits between the first i − 1 expected
// characters and the first j read. "abc" read as "abd" takes one edit and gives 1 − 1/3 ≈ 0.67.
// Surplus text can push the result below 0: "ab" read as "wxyz" gives 1 − 4/2 = −1.
double characterAccuracy(const QString &expected, const QString &read)
{
    const QString got = withoutBlanks(read);
    const int n = int(expected.size()), m = int(got.size());
    std::vector<int> before(m + 1), row(m + 1);
    for (int j = 0; j <= m; ++j)
        before[j] = j;
    for (int i = 1; i <= n; ++i) {
        row[0] = i;
        for (int j = 1; j <= m; ++j)
            row[j] = std::min({before[j] + 1, row[j - 1] + 1, before[j - 1] + (expected[i - 1] == got[j - 1] ? 0 : 1)});
        // The row just finished becomes `before`, so the final distance is read from there.
        std::swap(before, row);
    }
    return n == 0 ? 0 : 1.0 - double(before[m]) / n;
}

} // namespace DrawnPage
