#include "records/jet_dialect.h"

#include "records/date_text.h"

#include <QRegularExpression>
#include <QVector>

namespace JetDialect {

namespace {

enum class Kind { Space, Comment, Word, Quoted, Bracketed, DateLiteral, Symbol };

struct Token {
    Kind kind;
    QString text;
};

bool isWordChar(QChar c)
{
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

QVector<Token> tokenize(const QString &sql)
{
    QVector<Token> out;
    int i = 0;
    const int n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        int j = i + 1;
        Kind kind = Kind::Symbol;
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
    const QDateTime value = DateText::dateTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                               m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!value.isValid())
        return lit;
    return QLatin1Char('\'') + DateText::toStorage(value) + QLatin1Char('\'');
}

// One ORDER BY list being read, at one depth of parentheses.
struct OrderList {
    bool active = false;
    int termEnd = -1;        // the last token of the term's expression
    bool collated = false;   // the term names its own collation
    bool afterNulls = false; // "nulls" read: "first" or "last" follows
};

// Gives the term that just ended the code page 936 collation, right after its
// expression (before ASC, DESC, NULLS FIRST and comments).
void finishTerm(QVector<Token> &toks, OrderList &o)
{
    if (o.active && o.termEnd >= 0 && !o.collated)
        toks[o.termEnd].text += QStringLiteral(" COLLATE CP936");
    o.termEnd = -1;
    o.collated = false;
    o.afterNulls = false;
}

// Reads one token of an ORDER BY list at its own depth.
void readOrderToken(QVector<Token> &toks, int i, OrderList &o)
{
    const Token &t = toks[i];
    if (t.text == QLatin1String(",")) {
        finishTerm(toks, o);
    } else if (isWord(t, "limit") || isWord(t, "offset") || t.text == QLatin1String(";")) {
        finishTerm(toks, o);
        o.active = false;
    } else if (isWord(t, "collate")) {
        o.collated = true;
    } else if (isWord(t, "nulls")) {
        o.afterNulls = true;
    } else if (isWord(t, "asc") || isWord(t, "desc") || o.afterNulls || isBlank(t)) {
        // modifiers and blanks after the term's expression
    } else {
        o.termEnd = i;
    }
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
    for (int k = i + 1; k < star; ++k)
        toks[k].text.clear();
    toks[star].text = QStringLiteral(" ");
    if (star + 1 < toks.size() && toks[star + 1].kind == Kind::Space)
        toks[star].text.clear();
}

// One pass over the tokens, with one ORDER BY state per depth of parentheses, so the
// work grows with the length of the text only.
void translateTokens(QVector<Token> &toks)
{
    QVector<OrderList> lists(1);
    for (int i = 0; i < toks.size(); ++i) {
        Token &t = toks[i];
        if (t.kind == Kind::DateLiteral)
            t.text = dateLiteral(t.text);
        if (t.text == QLatin1String("(")) {
            if (lists.last().active && !lists.last().afterNulls)
                lists.last().termEnd = i;
            lists.append(OrderList());
        } else if (t.text == QLatin1String(")") && lists.size() > 1) {
            finishTerm(toks, lists.last());
            lists.removeLast();
            if (lists.last().active && !lists.last().afterNulls)
                lists.last().termEnd = i;
        } else if (lists.last().active) {
            readOrderToken(toks, i, lists.last());
        } else if (isWord(t, "delete")) {
            dropDeleteStar(toks, i);
        } else if (isWord(t, "order")) {
            const int by = nextSolid(toks, i + 1);
            if (by < toks.size() && isWord(toks[by], "by")) {
                lists.last() = OrderList();
                lists.last().active = true;
                i = by;
            }
        }
    }
    finishTerm(toks, lists.last());
}

QString join(const QVector<Token> &toks)
{
    QString s;
    for (const Token &t : toks)
        s += t.text;
    return s;
}

} // namespace

QString translate(const QString &accessSql)
{
    QVector<Token> toks = tokenize(accessSql);
    translateTokens(toks);
    return join(toks);
}

SingleTable singleTableOf(const QString &sql)
{
    const QVector<Token> toks = tokenize(sql);
    int i = nextSolid(toks, 0);
    if (i >= toks.size() || !isWord(toks[i], "select"))
        return {};
    // The FROM of the outer statement.
    int depth = 0;
    for (++i; i < toks.size(); ++i) {
        if (toks[i].text == QLatin1String("("))
            ++depth;
        else if (toks[i].text == QLatin1String(")"))
            --depth;
        else if (depth == 0 && (isWord(toks[i], "distinct") || isWord(toks[i], "group")))
            return {};
        else if (depth == 0 && isWord(toks[i], "from"))
            break;
    }
    i = nextSolid(toks, i + 1);
    if (i >= toks.size() || (toks[i].kind != Kind::Word && toks[i].kind != Kind::Bracketed))
        return {};
    SingleTable t;
    t.table = toks[i].text;
    t.alias = t.table;
    int k = nextSolid(toks, i + 1);
    if (k < toks.size() && isWord(toks[k], "as"))
        k = nextSolid(toks, k + 1);
    if (k < toks.size() && toks[k].kind == Kind::Word && !isWord(toks[k], "where") &&
        !isWord(toks[k], "order") && !isWord(toks[k], "group")) {
        t.alias = toks[k].text;
        k = nextSolid(toks, k + 1);
    }
    if (k < toks.size() && !isWord(toks[k], "where") && !isWord(toks[k], "order") &&
        toks[k].text != QLatin1String(";"))
        return {}; // a join or a second table
    return t;
}

QString withRowIdentity(const QString &sql, const SingleTable &t, const QString &idName)
{
    QVector<Token> toks = tokenize(sql);
    const int i = nextSolid(toks, 0);
    toks.insert(i + 1, {Kind::Word, QStringLiteral(" %1.rowid as %2,").arg(t.alias, idName)});
    return join(toks);
}

} // namespace JetDialect
