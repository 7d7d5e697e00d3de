#pragma once
// Code 128 barcodes as vector bars, so they stay sharp on paper and in PDF.
#include <QList>
#include <QRectF>
#include <QString>

namespace Report {

struct Bars {
    bool ok = false;
    QList<QRectF> bars; // in units of the symbol, inside `size`
    QSizeF size;        // the whole symbol with its quiet zones
};

// Encodes `text` as Code 128; `ok` is false when Code 128 cannot carry the text
// (empty text, characters outside Latin-1).
Bars code128(const QString &text);

} // namespace Report
