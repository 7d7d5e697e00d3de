#pragma once
// The pieces of an SQL text as both dialect translations read it, and the rewrites
// they share.
#include <QString>
#include <QVector>

namespace SqlTokens {

enum class Kind { Space, Comment, Word, Quoted, Bracketed, DateLiteral, Symbol };

struct Token {
    Kind kind;
    QString text;
};

QVector<Token> tokenize(const QString &sql);
QString join(const QVector<Token> &toks);

// True for a word token spelled `word` in any letter case.
bool isWord(const Token &t, const char *word);
bool isBlank(const Token &t);
// Index of the first token from i on that is not a blank or comment.
int nextSolid(const QVector<Token> &toks, int i);

// "#2024-3-7#" or "#2024-3-7 9:05:00#" becomes the stored text form; a literal that
// is no date the system handles stays as written, so the engine refuses the statement.
QString dateLiteral(const QString &lit);
// "delete * from" (with or without blanks around the star) becomes "delete from";
// i is the index of the "delete" token.
void dropDeleteStar(QVector<Token> &toks, int i);

} // namespace SqlTokens
