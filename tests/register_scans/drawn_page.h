#pragma once
// A page of an incoming document as a scanner gives it: Chinese and English lines drawn
// at 300 dpi on an A4 page, optionally turned a little and speckled, written as a
// picture or as a PDF that holds only the picture (no text layer).
#include <QImage>
#include <QString>
#include <QStringList>

namespace DrawnPage {

const QStringList &lines();
// The drawn text with every blank removed: what recognition is measured against.
QString expectedText();

QImage draw(double turnDegrees, double speckled);
bool writePicture(const QImage &page, const QString &path, const char *format);
// A PDF of `pages` pages, each the picture (or blank, for a null image).
bool writePicturePdf(const QImage &page, const QString &path, int pages = 1);
// A PDF whose page carries the lines as text (a text layer, as an office's PDF has).
bool writeTextPdf(const QString &path);

// 1 − (edit distance ÷ length of `expected`), blanks of `read` left aside.
double characterAccuracy(const QString &expected, const QString &read);

} // namespace DrawnPage
