#include "output/report/report_barcode.h"

#include <zint.h>

namespace Report {

Bars code128(const QString &text)
{
    Bars result;
    if (text.isEmpty())
        return result;
    zint_symbol *symbol = ZBarcode_Create();
    if (!symbol)
        return result;
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;          // the number is set below the bars in the report font
    symbol->whitespace_width = 10; // the quiet zones a scanner needs on both sides
    const QByteArray data = text.toUtf8();
    const int encoded = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(data.constData()), data.size());
    if (encoded < ZINT_ERROR && ZBarcode_Buffer_Vector(symbol, 0) < ZINT_ERROR && symbol->vector) {
        result.ok = true;
        result.size = QSizeF(symbol->vector->width, symbol->vector->height);
        for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
            result.bars << QRectF(r->x, r->y, r->width, r->height);
    }
    ZBarcode_Delete(symbol);
    return result;
}

} // namespace Report
