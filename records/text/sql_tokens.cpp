/*
 * Cuts an SQL text into tokens, offers rewrites on them, and puts the text together again.
 * tokenize() gives every character to exactly one token, blanks and comments included, so join()
 * on an unchanged list returns the input. What looks like SQL inside a quoted literal, a comment
 * or brackets stays within that one token and is not taken for a word or a date. dropDeleteStar()
 * changes token texts but removes no token, so indexes a caller holds stay valid.
 */
#include "records/text/sql_tokens.h"

#include "records/text/date_text.h"

#include <QRegularExpression>

namespace SqlTokens {

namespace {

bool isWordChar(QChar c)
{
    // Both halves of a surrogate pair are above 0x80, so a character outside the basic plane is
    // not split between tokens.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() >= 0x80;
}

// End of a comment that starts at i ("--" to the end of the line, "/* ... */"), or
// -1 when no comment starts there.
int commentEnd(const QString &sql, int i)
{
    const int n = sql.size();
    if (i + 1 >= n)
        return -1;
    if (sql[i] == QLatin1Char('-') && sql[i + 1] == QLatin1Char('-')) {
        const int eol = sql.indexOf(QLatin1Char('\n'), i);
        return eol < 0 ? n : eol;
    }
    if (sql[i] == QLatin1Char('/') && sql[i + 1] == QLatin1Char('*')) {
        const int close = sql.indexOf(QLatin1String("*/"), i + 2);
        return close < 0 ? n : close + 2;
    }
    return -1;
}

} // namespace

QVector<Token> tokenize(const QString &sql)
{
    QVector<Token> out;
    int i = 0;
    const int n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        int j = i + 1;
        Kind kind = Kind::Symbol;
        // Comments are tested before symbols, or "--" would become two minus tokens. A "--" inside
        // a literal does not get here, as the quoted branch takes the literal whole.
        if (const int end = commentEnd(sql, i); end >= 0) {
            j = end;
            kind = Kind::Comment;
        } else if (c.isSpace()) {
            while (j < n && sql[j].isSpace())
                ++j;
            kind = Kind::Space;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted literal; a doubled quote stays inside it.
            while (j < n) {
                // In 'it''s' the two middle quotes are stepped over as a pair and the last one
                // ends the token. Without a closing quote the token runs to the end of the text.
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            kind = Kind::Quoted;
        } else if (c == QLatin1Char('[')) {
            while (j < n && sql[j] != QLatin1Char(']'))
                ++j;
            j = qMin(j + 1, n);
            kind = Kind::Bracketed;
        } else if (c == QLatin1Char('#')) {
            int k = j;
            // A single quote stops the search too, so a lone "#" cannot pair with one inside a
            // later literal; it then stays a one-character symbol.
            while (k < n && sql[k] != QLatin1Char('#') && sql[k] != QLatin1Char('\''))
                ++k;
            if (k < n && sql[k] == QLatin1Char('#')) {
                j = k + 1;
                kind = Kind::DateLiteral;
            }
        } else if (isWordChar(c)) {
            while (j < n && isWordChar(sql[j]))
                ++j;
            kind = Kind::Word;
        }
        out.append({kind, sql.mid(i, j - i)});
        i = j;
    }
    return out;
}

bool isWord(const Token &t, const char *word)
{
    return t.kind == Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isBlank(const Token &t) { return t.kind == Kind::Space || t.kind == Kind::Comment; }

int nextSolid(const QVector<Token> &toks, int i)
{
    while (i < toks.size() && isBlank(toks[i]))
        ++i;
    // Equals toks.size() when nothing solid follows, so callers must check it before indexing.
    return i;
}

// "#2024-3-7#" or "#2024-3-7 9:05:00#" becomes the stored text form; a literal that
// is no date the system handles stays as written, so the engine refuses the statement.
QString dateLiteral(const QString &lit)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^#\s*(\d{1,4})[-/](\d{1,2})[-/](\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*#$)"));
    const auto m = form.match(lit);
    if (!m.hasMatch())
        return lit;
    // A group that took no part in the match captures empty text, which toInt() reads as 0:
    // #2024-3-7# means midnight.
    const QDateTime value = DateText::dateTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                               m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!value.isValid())
        return lit;
    return QLatin1Char('\'') + DateText::toStorage(value) + QLatin1Char('\'');
}

// "delete * from" (with or without blanks around the star) becomes "delete from".
void dropDeleteStar(QVector<Token> &toks, int i)
{
    const int star = nextSolid(toks, i + 1);
    if (star >= toks.size() || toks[star].text != QLatin1String("*"))
        return;
    const int from = nextSolid(toks, star + 1);
    if (from >= toks.size() || !isWord(toks[from], "from"))
        return;
    // In "delete * from T" the blank before the star is emptied, and so is the star, since the
    // blank after it remains. In "delete*from T" the star becomes the one space that keeps the two
    // words apart.
    for (int k = i + 1; k < star; ++k)
        toks[k].text.clear();
    toks[star].text = QStringLiteral(" ");
    if (star + 1 < toks.size() && toks[star + 1].kind == Kind::Space)
        toks[star].text.clear();
}

QString join(const QVector<Token> &toks)
{
    QString s;
    for (const Token &t : toks)
        s += t.text;
    return s;
}

} // namespace SqlTokens
