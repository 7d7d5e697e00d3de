#pragma once
// The words of an attached scan: the text layer of a PDF, or what text recognition
// reads in its pictures (PNG, JPEG, TIFF, and PDF pages without text), in Simplified
// Chinese and English. The libraries that do it were not written for hostile files, and
// recognition takes seconds a page, so the file is read by the helper program
// velmora-scan-reader, in a child process with limits on its memory and time: a file
// that crashes or hangs it ends only the child and is told as unreadable.
#include <QString>

namespace ScanText {

enum class Outcome {
    Read,         // text found (possibly none: a blank page)
    Unreadable,   // damaged, of a kind we do not read, or it broke the reader
    TooLarge,     // larger than the reader takes
    NoRecogniser, // the recognition data (chi_sim, eng) is not installed: not the file's fault
};

struct Result {
    Outcome outcome = Outcome::Unreadable;
    QString text;
    int pages = 0;           // pages (or pictures) in the file
    int recognisedPages = 0; // of them, read by text recognition
    bool cut = false;        // more pages or text than the reader takes: the rest is left unread
};

// The largest file read at all, the most pages recognised (a PDF's text layer is read
// on every page), and the most text kept of one file.
constexpr qint64 kLargestFile = qint64(256) << 20;
constexpr int kMostRecognisedPages = 30;
constexpr int kMostText = 2 << 20;

// Reads the file at `path` in the child; never throws, never hangs.
Result read(const QString &path);

// Ends every reading this process has running (its children die, their read() tells
// Unreadable): for a program that closes while it reads. Callable from any thread.
void endReadings();

// The text as the recogniser gives it, with the spaces and line breaks it puts between
// Chinese characters removed (they are not in the document; a phrase must be found
// across them) and other runs of blanks made one space or one line break.
QString tidied(const QString &recognised);

} // namespace ScanText
