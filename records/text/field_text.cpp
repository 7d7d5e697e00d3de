/*
 * Checks a piece of text against a field's ADO type and converts it to the value to store.
 * toValue() picks a reader by type, and each reader writes its result only after the last check
 * has passed. Whole numbers are read as exact digits first and as a decimal number only when that
 * fails. Surrounding spaces are not trimmed for numbers and yes/no fields, so such text is refused
 * there.
 */
#include "records/text/field_text.h"

#include "records/ado_types.h"
#include "records/text/date_text.h"

#include <cmath>
#include <limits>

namespace FieldText {

namespace {

// Only plain decimal notation: "1,5" or "0x10" must not slip in as some number.
bool decimalNumber(const QString &text, QVariant *out)
{
    int i = (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) ? 1 : 0;
    int digits = 0;
    auto run = [&] {
        int n = 0;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
            ++n;
        return n;
    };
    digits += run();
    if (i < text.size() && text[i] == u'.') {
        ++i;
        digits += run();
    }
    // Digits on both sides of the point count together, so ".5" passes this test while ".", "+"
    // and empty text do not.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (run() == 0)
            return false;
    }
    bool ok = false;
    // Anything left over, such as the ",5" of "1,5", keeps i short of the end; ok then stays false
    // and the text is refused.
    const double v = i == text.size() ? text.toDouble(&ok) : 0;
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// A plain run of digits, read exactly (a double would lose digits of a 64-bit number).
bool digitsOnly(const QString &text, qint64 *value)
{
    const int start = (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) ? 1 : 0;
    // Eighteen digits always fit in 64 bits, so toLongLong() below cannot overflow. False here
    // means only that the exact way does not apply; wholeNumber() then tries the decimal one.
    if (text.size() == start || text.size() - start > 18)
        return false;
    for (int i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    *value = text.toLongLong();
    return true;
}

// A whole-number field takes decimal text too, stored as the nearest whole number with
// a half going to the even neighbour, as the Access engine stores it. Checked character
// by character: this runs for every imported number.
bool wholeNumber(const QString &text, qint64 low, qint64 high, QVariant *out)
{
    qint64 v = 0;
    if (!digitsOnly(text, &v)) {
        QVariant number;
        if (!decimalNumber(text, &number))
            return false;
        // 2.5 gives 2 and 3.5 gives 4.
        const double rounded = std::nearbyint(number.toDouble()); // the default rounding: half to even
        // The range is tested before the cast, because casting a double that does not fit qint64
        // is undefined.
        if (rounded < double(low) || rounded > double(high))
            return false;
        v = qint64(rounded);
    }
    // Exact digits meet the range for the first time here: 3000000000 is refused for a 32-bit
    // field. Rounded values are tested again because a 64-bit bound may itself have been rounded
    // on its way to double.
    if (v < low || v > high)
        return false;
    *out = QVariant::fromValue<qint64>(v);
    return true;
}

// True is stored as -1, also when the text says 1. Case does not matter for the English words.
bool yesNo(const QString &text, QVariant *out)
{
    const QString t = text.toLower();
    if (t == QStringLiteral("真") || t == QStringLiteral("true") || t == QStringLiteral("-1") || t == QStringLiteral("1"))
        *out = QVariant::fromValue<qint64>(-1);
    else if (t == QStringLiteral("假") || t == QStringLiteral("false") || t == QStringLiteral("0"))
        *out = QVariant::fromValue<qint64>(0);
    else
        return false;
    return true;
}

} // namespace

bool toValue(int adoType, const QString &text, QVariant *out)
{
    switch (adoType) {
    case AdoType::Integer:
        return wholeNumber(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), out);
    case AdoType::BigInt:
        // A tenth of the 64-bit range has bounds of 18 digits, the longest run digitsOnly() reads.
        return wholeNumber(text, std::numeric_limits<qint64>::min() / 10, std::numeric_limits<qint64>::max() / 10, out);
    case AdoType::Single:
    case AdoType::Double:
    case AdoType::Currency:
    case AdoType::Numeric:
        return decimalNumber(text, out);
    case AdoType::Date:
    case AdoType::Timestamp: {
        QDateTime dt;
        if (!DateText::parse(text, &dt))
            return false;
        *out = dt;
        return true;
    }
    case AdoType::Boolean:
        return yesNo(text, out);
    case AdoType::Binary:
        return false;
    // Types not listed are taken as text, and here even empty text is a value, whereas the number,
    // date and yes/no readers refuse it.
    default:
        *out = text;
        return true;
    }
}

// The groups follow those of toValue(); a type added there but not here would be called text in
// messages.
QString kindName(int adoType)
{
    switch (adoType) {
    case AdoType::Integer:
    case AdoType::BigInt:
        return QStringLiteral("整数");
    case AdoType::Single:
    case AdoType::Double:
    case AdoType::Currency:
    case AdoType::Numeric:
        return QStringLiteral("数字");
    case AdoType::Date:
    case AdoType::Timestamp:
        return QStringLiteral("日期");
    case AdoType::Boolean:
        return QStringLiteral("真或假");
    case AdoType::Binary:
        return QStringLiteral("二进制数据");
    default:
        return QStringLiteral("文本");
    }
}

} // namespace FieldText
