#include "records/jet_dialect.h"

#include "records/date_text.h"

#include <QRegularExpression>
#include <QVector>

namespace JetDialect {

namespace {

enum class Kind { Space, Word, Quoted, Bracketed, DateLiteral, Symbol };

struct Token {
    Kind kind;
    QString text;
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() >= 0x80;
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
        if (c.isSpace()) {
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

int nextSolid(const QVector<Token> &toks, int i)
{
    while (i < toks.size() && toks[i].kind == Kind::Space)
        ++i;
    return i;
}

// "#2024-3-7#" or "#2024-3-7 9:05:00#" becomes the stored text form; a literal that
// is no date stays as written, so the engine refuses the statement.
QString dateLiteral(const QString &lit)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^#\s*(\d{1,4})[-/](\d{1,2})[-/](\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*#$)"));
    const auto m = form.match(lit);
    if (!m.hasMatch())
        return lit;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!d.isValid() || !t.isValid())
        return lit;
    return QLatin1Char('\'') + DateText::toStorage(QDateTime(d, t)) + QLatin1Char('\'');
}

// Adds the code page 936 collation to every term of an ORDER BY that starts at
// token index `start` (just after BY).
void collateOrderTerms(QVector<Token> &toks, int start)
{
    int depth = 0;
    int termEnd = -1; // index after which the COLLATE goes
    auto finishTerm = [&](int insertAt) {
        if (insertAt >= 0)
            toks.insert(insertAt + 1, {Kind::Word, QStringLiteral(" COLLATE CP936")});
    };
    for (int i = start; i < toks.size(); ++i) {
        const Token &t = toks[i];
        if (t.text == QLatin1String("(")) {
            ++depth;
        } else if (t.text == QLatin1String(")")) {
            if (depth == 0) {
                finishTerm(termEnd);
                return;
            }
            --depth;
        } else if (depth == 0 && t.text == QLatin1String(",")) {
            finishTerm(termEnd);
            if (termEnd >= 0)
                ++i;
            termEnd = -1;
            continue;
        } else if (depth == 0 && (isWord(t, "asc") || isWord(t, "desc"))) {
            continue;
        } else if (depth == 0 && (isWord(t, "limit") || t.text == QLatin1String(";"))) {
            finishTerm(termEnd);
            return;
        }
        if (t.kind != Kind::Space)
            termEnd = i;
    }
    finishTerm(termEnd);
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
    for (int i = 0; i < toks.size(); ++i) {
        Token &t = toks[i];
        if (t.kind == Kind::DateLiteral) {
            t.text = dateLiteral(t.text);
        } else if (isWord(t, "delete")) {
            const int star = nextSolid(toks, i + 1);
            if (star < toks.size() && toks[star].text == QLatin1String("*")) {
                const int from = nextSolid(toks, star + 1);
                if (from < toks.size() && isWord(toks[from], "from"))
                    toks.remove(i + 1, star - i); // drop the blank and the star
            }
        } else if (isWord(t, "order")) {
            const int by = nextSolid(toks, i + 1);
            if (by < toks.size() && isWord(toks[by], "by"))
                collateOrderTerms(toks, by + 1);
        }
    }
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
