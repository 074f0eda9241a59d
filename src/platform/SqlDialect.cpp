#include "platform/SqlDialect.h"

#include "platform/DbError.h"
#include "platform/LegacySupport.h"
#include "platform/TextUtil.h"

#include <sqlite3.h>

#include <QSet>
#include <QStringList>

#include <optional>
#include <utility>

// The old dialect is parsed, not patched: its operators differ from SQLite's in precedence ("&" binds
// looser than "+", SQLite's "||" tighter than "*") and in meaning ("/" never truncates, "&" and "+"
// treat Null and dates their own way), so every expression is rebuilt with explicit parentheses and
// the operators that differ become calls of the functions registered in LegacyFunctions.cpp.
//
// Choices where the two engines cannot agree:
// - True is -1 in the old engine; Booleans are stored as 0/1 here and -1 still appears in old data.
//   True and False are written as 1 and 0, and "x = True" / "x <> False" become "x <> 0", so any
//   non-zero value counts as True; "x = False" / "x <> True" become "x = 0". Either way the words
//   False and 否, which sets other tools wrote may hold, count as False.
// - Not, And, Or are logical (the old engine was bitwise on numbers, which on stored 1 would make
//   "Not 1" true).
// - DISTINCTROW is dropped: on one table it is the same as no predicate, and it never removed rows
//   whose chosen columns merely look alike.
// - TOP n becomes LIMIT n (rows tied with the last one are not added); TOP n PERCENT counts the rows
//   first and keeps the rounded-up share.
// - Bracketed names stay bracketed: SQLite reads [name] as a name only, while a double-quoted name
//   that names nothing would silently become a text.

namespace kv {

namespace {

enum class Tok { End, Word, Bracketed, String, Number, Param, Symbol };

struct Token
{
    Tok kind = Tok::End;
    QString text;   // Word: as written; Bracketed: the name; String: the value; Symbol: the operator
    int pos = 0;
    bool dollar = false;   // a word written with the old "$" suffix (Left$, Format$)
};

[[noreturn]] void syntaxError(const QString &detail, const QString &source, int pos)
{
    // Twenty units of the statement from the fault on; a character beyond the basic plane across the
    // end goes whole rather than leaving half of it in the message.
    qsizetype end = std::min<qsizetype>(source.size(), qsizetype(pos) + 20);
    if (end > pos && end < source.size() && source[end - 1].isHighSurrogate() && source[end].isLowSurrogate())
        ++end;
    QString near = source.mid(pos, end - pos).simplified();
    QString message = QStringLiteral("SQL 语法错误: %1").arg(detail);
    if (pos >= source.size())
        message += QStringLiteral(" (在语句末尾)");
    else
        message += QStringLiteral(" (在第 %1 个字符 \"%2\" 附近)").arg(pos + 1).arg(near);
    throw DbError(DbErr::SyntaxError, message);
}

QString quoteText(const QString &value)
{
    QString out = value;
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

bool isWordStart(QChar c)
{
    return c == u'_' || c.isLetter() || (c.unicode() >= 0x80 && c.isLetterOrNumber()) || c.isSurrogate();
}

bool isWordChar(QChar c)
{
    return isWordStart(c) || c.isDigit() || c.isLetterOrNumber();
}

class Lexer
{
public:
    explicit Lexer(const QString &source) : m_src(source) {}

    QList<Token> run()
    {
        QList<Token> tokens;
        const int n = int(m_src.size());
        int i = 0;
        while (true) {
            i = skipBlanks(i);
            if (i >= n)
                break;
            const QChar c = m_src[i];
            Token t;
            t.pos = i;
            if (c == u'\'' || c == u'"') {
                i = readQuoted(i, c, &t.text);
                t.kind = Tok::String;
            } else if (c == u'[') {
                const int close = int(m_src.indexOf(u']', i + 1));
                if (close < 0)
                    syntaxError(QStringLiteral("缺少与 \"[\" 配对的 \"]\""), m_src, i);
                t.text = m_src.mid(i + 1, close - i - 1);
                if (t.text.isEmpty() || t.text.contains(u'[') || t.text.contains(u'\n'))
                    syntaxError(QStringLiteral("方括号中的名称无效"), m_src, i);
                t.kind = Tok::Bracketed;
                i = close + 1;
            } else if (c == u'#') {
                const int close = int(m_src.indexOf(u'#', i + 1));
                if (close < 0)
                    syntaxError(QStringLiteral("日期缺少结束的 \"#\""), m_src, i);
                const auto date = legacy::parseDateText(m_src.mid(i + 1, close - i - 1));
                if (!date)
                    syntaxError(QStringLiteral("日期格式不正确"), m_src, i);
                t.kind = Tok::String;
                t.text = legacy::dateText(*date);
                i = close + 1;
            } else if (c.isDigit() || (c == u'.' && i + 1 < n && m_src[i + 1].isDigit())) {
                i = readNumber(i, &t.text);
                t.kind = Tok::Number;
            } else if (isWordStart(c)) {
                int j = i + 1;
                while (j < n && isWordChar(m_src[j]))
                    ++j;
                t.kind = Tok::Word;
                t.text = m_src.mid(i, j - i);
                if (j < n && m_src[j] == u'$') {
                    t.dollar = true;
                    ++j;
                }
                i = j;
            } else if (c == u'?') {
                t.kind = Tok::Param;
                t.text = QStringLiteral("?");
                ++i;
            } else if (c == u':' && i + 1 < n && isWordStart(m_src[i + 1])) {
                int j = i + 2;
                while (j < n && isWordChar(m_src[j]))
                    ++j;
                t.kind = Tok::Param;
                t.text = m_src.mid(i, j - i);
                i = j;
            } else {
                static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="),
                                                    QStringLiteral(">=")};
                const QString pair = m_src.mid(i, 2);
                if (twoChar.contains(pair)) {
                    t.text = pair;
                    i += 2;
                } else if (QStringLiteral("=<>+-*/\\&^(),;.!").contains(c)) {
                    t.text = QString(c);
                    ++i;
                } else {
                    syntaxError(QStringLiteral("无法识别的字符 \"%1\"").arg(c), m_src, i);
                }
                t.kind = Tok::Symbol;
            }
            tokens.append(t);
        }
        Token end;
        end.pos = n;
        tokens.append(end);
        return tokens;
    }

private:
    int skipBlanks(int i) const
    {
        const int n = int(m_src.size());
        while (i < n) {
            if (m_src[i].isSpace()) {
                ++i;
            } else if (isLineComment(i)) {
                while (i < n && m_src[i] != u'\n')
                    ++i;
            } else if (m_src.mid(i, 2) == QStringLiteral("/*")) {
                const int close = int(m_src.indexOf(QStringLiteral("*/"), i + 2));
                if (close < 0)
                    syntaxError(QStringLiteral("注释缺少结束的 \"*/\""), m_src, i);
                i = close + 2;
            } else {
                break;
            }
        }
        return i;
    }

    // "--" is a comment only standing apart ("x -- note"); "a--1" is still a minus a minus one.
    bool isLineComment(int i) const
    {
        if (m_src.mid(i, 2) != QStringLiteral("--"))
            return false;
        const bool apartBefore = i == 0 || m_src[i - 1].isSpace();
        const bool apartAfter = i + 2 >= m_src.size() || m_src[i + 2].isSpace();
        return apartBefore && apartAfter;
    }

    int readQuoted(int i, QChar quote, QString *value) const
    {
        const int n = int(m_src.size());
        int j = i + 1;
        while (true) {
            if (j >= n)
                syntaxError(quote == u'\'' ? QStringLiteral("文本缺少结束的单引号")
                                           : QStringLiteral("文本缺少结束的双引号"),
                            m_src, i);
            if (m_src[j] == quote) {
                if (j + 1 < n && m_src[j + 1] == quote) {
                    value->append(quote);
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            value->append(m_src[j]);
            ++j;
        }
    }

    int readNumber(int i, QString *text) const
    {
        const int n = int(m_src.size());
        int j = i;
        while (j < n && m_src[j].isDigit() && m_src[j].unicode() < 0x80)
            ++j;
        if (j < n && m_src[j] == u'.') {
            ++j;
            while (j < n && m_src[j].isDigit() && m_src[j].unicode() < 0x80)
                ++j;
        }
        if (j < n && (m_src[j] == u'e' || m_src[j] == u'E')) {
            int k = j + 1;
            if (k < n && (m_src[k] == u'+' || m_src[k] == u'-'))
                ++k;
            if (k < n && m_src[k].isDigit()) {
                while (k < n && m_src[k].isDigit())
                    ++k;
                j = k;
            }
        }
        if (j < n && isWordChar(m_src[j]))
            syntaxError(QStringLiteral("数字格式不正确"), m_src, i);
        *text = m_src.mid(i, j - i);
        return j;
    }

    const QString &m_src;
};

// Words that shape a statement; they never stand for a column unless bracketed.
const QSet<QString> &reservedWords()
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("GROUP"),
        QStringLiteral("ORDER"), QStringLiteral("BY"), QStringLiteral("HAVING"), QStringLiteral("AS"),
        QStringLiteral("ON"), QStringLiteral("INNER"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"),
        QStringLiteral("OUTER"), QStringLiteral("JOIN"), QStringLiteral("UNION"), QStringLiteral("ALL"),
        QStringLiteral("DISTINCT"), QStringLiteral("DISTINCTROW"), QStringLiteral("TOP"),
        QStringLiteral("PERCENT"), QStringLiteral("INTO"), QStringLiteral("VALUES"), QStringLiteral("SET"),
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("ASC"),
        QStringLiteral("DESC"), QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
        QStringLiteral("XOR"), QStringLiteral("EQV"), QStringLiteral("IMP"), QStringLiteral("MOD"),
        QStringLiteral("LIKE"), QStringLiteral("IS"), QStringLiteral("NULL"), QStringLiteral("BETWEEN"),
        QStringLiteral("IN"), QStringLiteral("EXISTS"), QStringLiteral("TRUE"), QStringLiteral("FALSE"),
        QStringLiteral("TRANSFORM"), QStringLiteral("PIVOT"), QStringLiteral("PARAMETERS"),
        QStringLiteral("WITH"), QStringLiteral("CREATE"), QStringLiteral("ALTER"), QStringLiteral("DROP"),
        QStringLiteral("ANY"), QStringLiteral("SOME"),
    };
    return words;
}

// A name SQLite would read as one of its own keywords goes in brackets.
QString emitName(const QString &name, bool bracketed)
{
    if (bracketed)
        return u'[' + name + u']';
    const QByteArray utf8 = name.toUtf8();
    if (sqlite3_keyword_check(utf8.constData(), int(utf8.size())))
        return u'[' + name + u']';
    return name;
}

struct Expr
{
    QString sql;
    int boolLiteral = -1;   // 0 or 1 when the expression is the literal False or True
    bool column = false;    // a plain column reference, which brings its own collation
    bool number = false;    // a number literal, which no collation concerns
    bool string = false;    // a text literal; `text` holds its value
    QString text = QString();
};

// The old engine turned a text into a date where the other side of a comparison was a date field:
// "时间 <= '2024-2-29'" meant up to 2024-02-29 00:00:00. The adapter knows no column types, so a
// text that reads as a date but is not in the stored form is compared through kv_datelit, which
// gives the stored form where the row's value is a stored date and the text as written elsewhere
// (a text column holding "2024-2-1" still matches it). A text already in the stored form, and
// every other literal, stays a plain literal that an index can serve. A computed side is read the
// same way ("DateValue(时间) = '2024-2-29'"), unless it holds a parameter, which must keep its one
// place so that the values bind as given.
bool mayBeDate(const Expr &side)
{
    if (side.column)
        return true;
    return !side.string && !side.number && side.boolLiteral < 0 && !side.sql.contains(u'?');
}

QString comparedWith(const Expr &column, const Expr &other)
{
    if (!mayBeDate(column) || !other.string || legacy::isStoredDate(other.text))
        return other.sql;
    const auto date = legacy::parseDateText(other.text);
    if (!date)
        return other.sql;
    return QStringLiteral("kv_datelit(%1, %2, %3)").arg(column.sql, quoteText(legacy::dateText(*date)), other.sql);
}

// Nesting deeper than this is refused before the recursive parser can exhaust the stack; it is far
// beyond any criterion a person writes, and the adapted text stays well inside SQLite's own
// expression-depth limit (each level becomes at most a few levels there).
constexpr int kMaxNesting = 100;

class Parser
{
public:
    Parser(const QString &source, QList<Token> tokens) : m_src(source), m_tokens(std::move(tokens)) {}

    QString statement()
    {
        if (atEnd())
            syntaxError(QStringLiteral("SQL 语句为空"), m_src, 0);
        QString out;
        if (isWord("SELECT"))
            out = selectStatement();
        else if (isWord("INSERT"))
            out = insertStatement();
        else if (isWord("UPDATE"))
            out = updateStatement();
        else if (isWord("DELETE"))
            out = deleteStatement();
        else
            syntaxError(QStringLiteral("不支持的 SQL 语句,只能使用 SELECT、INSERT、UPDATE 或 DELETE"), m_src,
                        cur().pos);
        if (isSymbol(";"))
            next();
        if (!atEnd())
            syntaxError(QStringLiteral("SQL 语句结束后有多余的字符"), m_src, cur().pos);
        return out;
    }

    QString criterion()
    {
        if (atEnd())
            syntaxError(QStringLiteral("条件表达式为空"), m_src, 0);
        const QString out = expression().sql;
        if (!atEnd())
            syntaxError(QStringLiteral("条件表达式中有多余的字符"), m_src, cur().pos);
        return out;
    }

private:
    // --- token helpers ---
    const Token &cur() const { return m_tokens[m_pos]; }
    const Token &peek(int ahead = 1) const
    {
        return m_tokens[qMin<qsizetype>(m_pos + ahead, m_tokens.size() - 1)];
    }
    void next()
    {
        if (m_pos < m_tokens.size() - 1)
            ++m_pos;
    }
    bool atEnd() const { return cur().kind == Tok::End; }
    static bool tokenIsWord(const Token &t, const char *word)
    {
        return t.kind == Tok::Word && !t.dollar && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isWord(const char *word) const { return tokenIsWord(cur(), word); }
    bool isSymbol(const char *symbol) const
    {
        return cur().kind == Tok::Symbol && cur().text == QLatin1String(symbol);
    }
    bool acceptWord(const char *word)
    {
        if (!isWord(word))
            return false;
        next();
        return true;
    }
    bool acceptSymbol(const char *symbol)
    {
        if (!isSymbol(symbol))
            return false;
        next();
        return true;
    }
    void expectWord(const char *word)
    {
        if (!acceptWord(word))
            fail(QStringLiteral("此处应为 %1").arg(QLatin1String(word)));
    }
    void expectSymbol(const char *symbol)
    {
        if (!acceptSymbol(symbol))
            fail(QStringLiteral("此处应为 \"%1\"").arg(QLatin1String(symbol)));
    }
    [[noreturn]] void fail(const QString &detail) const { syntaxError(detail, m_src, cur().pos); }
    bool isReserved(const Token &t) const
    {
        return t.kind == Tok::Word && reservedWords().contains(t.text.toUpper());
    }
    // A bare word usable as a name here (not a word of the statement's structure).
    bool atName() const
    {
        return cur().kind == Tok::Bracketed || (cur().kind == Tok::Word && !isReserved(cur()) && !cur().dollar);
    }

    // --- statements ---
    struct SelectCore
    {
        QString head;   // "SELECT" or "SELECT DISTINCT"
        QString body;   // the select list and the clauses up to HAVING
        QString top;    // the TOP count, empty for none
        bool percent = false;
    };

    QString selectStatement()
    {
        const Nesting level(*this);
        QList<SelectCore> cores;
        QStringList unions;
        cores.append(selectCore());
        while (isWord("UNION")) {
            next();
            unions.append(acceptWord("ALL") ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION "));
            if (isSymbol("(")) {
                // A parenthesised member: only a plain SELECT is allowed inside.
                next();
                cores.append(selectCore());
                expectSymbol(")");
            } else {
                cores.append(selectCore());
            }
        }
        QString order;
        if (isWord("ORDER")) {
            next();
            expectWord("BY");
            QStringList items;
            do {
                // A sort by what the statement works out (名称 & '', the expression of an alias) orders
                // its texts as a stored text column's are ordered, Chinese by pinyin and letters without
                // regard to case. Columns bring their own collation; a number literal is a position.
                const Expr value = expression();
                QString item = value.sql;
                if (!value.column && !value.number)
                    item = u'(' + item + QStringLiteral(") COLLATE KVTEXT");
                if (acceptWord("DESC"))
                    item += QStringLiteral(" DESC");
                else if (acceptWord("ASC"))
                    item += QStringLiteral(" ASC");
                items.append(item);
            } while (acceptSymbol(","));
            order = QStringLiteral(" ORDER BY ") + items.join(QStringLiteral(", "));
        }

        if (cores.size() == 1)
            return coreText(cores[0]) + order + limitClause(cores[0]);
        QString out;
        for (qsizetype i = 0; i < cores.size(); ++i) {
            if (i > 0)
                out += unions[i - 1];
            if (cores[i].top.isEmpty())
                out += coreText(cores[i]);
            else
                out += QStringLiteral("SELECT * FROM (") + coreText(cores[i]) + limitClause(cores[i]) + u')';
        }
        return out + order;
    }

    static QString coreText(const SelectCore &core) { return core.head + u' ' + core.body; }

    static QString limitClause(const SelectCore &core)
    {
        if (core.top.isEmpty())
            return QString();
        if (!core.percent)
            return QStringLiteral(" LIMIT ") + core.top;
        return QStringLiteral(" LIMIT (SELECT kv_topcount(COUNT(*), %1) FROM (%2))").arg(core.top, coreText(core));
    }

    SelectCore selectCore()
    {
        SelectCore core;
        expectWord("SELECT");
        core.head = QStringLiteral("SELECT");
        if (acceptWord("DISTINCT"))
            core.head += QStringLiteral(" DISTINCT");
        else if (!acceptWord("DISTINCTROW"))
            acceptWord("ALL");
        if (acceptWord("TOP")) {
            if (cur().kind != Tok::Number)
                fail(QStringLiteral("TOP 后面应为数字"));
            core.top = cur().text;
            next();
            core.percent = acceptWord("PERCENT");
            if (!core.percent && core.top.contains(u'.'))
                fail(QStringLiteral("TOP 的记录数必须是整数"));
        }
        QStringList items;
        do {
            if (acceptSymbol("*")) {
                items.append(QStringLiteral("*"));
                continue;
            }
            const Expr value = expression();
            QString item = value.sql;
            if (acceptWord("AS")) {
                if (!atName())
                    fail(QStringLiteral("AS 后面应为别名"));
                // A named column the statement works out carries our collation, as a stored text
                // column does: read by its name from outside (a sub-select, a saved query), its texts
                // still compare without regard to letter case. Numbers are not concerned.
                if (!value.column && !value.number)
                    item = u'(' + item + QStringLiteral(") COLLATE KVTEXT");
                item += QStringLiteral(" AS ") + emitName(cur().text, cur().kind == Tok::Bracketed);
                next();
            }
            items.append(item);
        } while (acceptSymbol(","));
        QString body = items.join(QStringLiteral(", "));
        if (isWord("INTO"))
            fail(QStringLiteral("不支持生成表查询 (SELECT ... INTO)"));
        if (acceptWord("FROM")) {
            QStringList sources;
            do {
                sources.append(tableReference());
            } while (acceptSymbol(","));
            body += QStringLiteral(" FROM ") + sources.join(QStringLiteral(", "));
        }
        if (acceptWord("WHERE"))
            body += QStringLiteral(" WHERE ") + expression().sql;
        if (isWord("GROUP")) {
            next();
            expectWord("BY");
            QStringList groups;
            do {
                groups.append(expression().sql);
            } while (acceptSymbol(","));
            body += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
        }
        if (acceptWord("HAVING"))
            body += QStringLiteral(" HAVING ") + expression().sql;
        if (isWord("WITH"))
            fail(QStringLiteral("不支持 WITH OWNERACCESS OPTION"));
        core.body = body;
        return core;
    }

    QString tableReference()
    {
        const Nesting level(*this);
        QString out = tablePrimary();
        while (true) {
            QString join;
            if (acceptWord("INNER")) {
                join = QStringLiteral(" INNER JOIN ");
            } else if (acceptWord("LEFT")) {
                acceptWord("OUTER");
                join = QStringLiteral(" LEFT JOIN ");
            } else if (acceptWord("RIGHT")) {
                acceptWord("OUTER");
                join = QStringLiteral(" RIGHT JOIN ");
            } else {
                break;
            }
            expectWord("JOIN");
            const QString right = tablePrimary();
            expectWord("ON");
            out += join + right + QStringLiteral(" ON ") + expression().sql;
        }
        return out;
    }

    QString tablePrimary()
    {
        QString out;
        if (acceptSymbol("(")) {
            if (isWord("SELECT")) {
                out = u'(' + selectStatement() + u')';
                expectSymbol(")");
                out += alias(true);
                return out;
            }
            out = u'(' + tableReference() + u')';
            expectSymbol(")");
            return out;
        }
        if (!atName())
            fail(QStringLiteral("此处应为表名"));
        out = nameReference(false);
        if (isWord("IN"))
            fail(QStringLiteral("不支持引用外部数据库 (IN 子句)"));
        return out + alias(false);
    }

    QString alias(bool required)
    {
        const bool as = acceptWord("AS");
        if (atName()) {
            const QString name = emitName(cur().text, cur().kind == Tok::Bracketed);
            next();
            return QStringLiteral(" AS ") + name;
        }
        if (as || required)
            fail(QStringLiteral("此处应为别名"));
        return QString();
    }

    QString insertStatement()
    {
        expectWord("INSERT");
        expectWord("INTO");
        if (!atName())
            fail(QStringLiteral("INSERT INTO 后面应为表名"));
        QString out = QStringLiteral("INSERT INTO ") + nameReference(false);
        if (isSymbol("(")) {
            next();
            QStringList columns;
            do {
                if (!atName())
                    fail(QStringLiteral("此处应为字段名"));
                columns.append(lastPart(nameReference(false)));
            } while (acceptSymbol(","));
            expectSymbol(")");
            out += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + u')';
        }
        if (acceptWord("VALUES")) {
            expectSymbol("(");
            QStringList values;
            do {
                values.append(expression().sql);
            } while (acceptSymbol(","));
            expectSymbol(")");
            return out + QStringLiteral(" VALUES (") + values.join(QStringLiteral(", ")) + u')';
        }
        if (isWord("SELECT"))
            return out + u' ' + selectStatement();
        fail(QStringLiteral("此处应为 VALUES 或 SELECT"));
    }

    QString updateStatement()
    {
        expectWord("UPDATE");
        acceptWord("DISTINCTROW");
        if (!atName())
            fail(QStringLiteral("UPDATE 后面应为表名"));
        QString out = QStringLiteral("UPDATE ") + nameReference(false);
        if (isWord("INNER") || isWord("LEFT") || isWord("RIGHT") || isSymbol(","))
            fail(QStringLiteral("不支持多表更新"));
        expectWord("SET");
        QStringList assignments;
        do {
            if (!atName())
                fail(QStringLiteral("SET 后面应为字段名"));
            // SQLite takes the bare column here; a table qualifier is the updated table anyway.
            const QString column = lastPart(nameReference(false));
            expectSymbol("=");
            assignments.append(column + QStringLiteral(" = ") + expression().sql);
        } while (acceptSymbol(","));
        out += QStringLiteral(" SET ") + assignments.join(QStringLiteral(", "));
        if (acceptWord("WHERE"))
            out += QStringLiteral(" WHERE ") + expression().sql;
        return out;
    }

    QString deleteStatement()
    {
        expectWord("DELETE");
        acceptWord("DISTINCTROW");
        acceptWord("ALL");
        // "DELETE *", "DELETE table.*": the old engine's way of saying whole rows.
        if (!acceptSymbol("*")) {
            if (atName()) {
                nameReference(true);
            }
        }
        expectWord("FROM");
        if (!atName())
            fail(QStringLiteral("FROM 后面应为表名"));
        QString out = QStringLiteral("DELETE FROM ") + nameReference(false);
        if (isWord("INNER") || isWord("LEFT") || isWord("RIGHT") || isSymbol(","))
            fail(QStringLiteral("不支持多表删除"));
        if (acceptWord("WHERE"))
            out += QStringLiteral(" WHERE ") + expression().sql;
        return out;
    }

    static QString lastPart(const QString &dotted)
    {
        // Parts are bare names or [bracketed] ones, which cannot hold "]".
        if (dotted.endsWith(u']'))
            return dotted.mid(dotted.lastIndexOf(u'['));
        return dotted.mid(dotted.lastIndexOf(u'.') + 1);
    }

    // table, table.column, table!column, [a].[b], table.* (when star is allowed)
    QString nameReference(bool allowStar)
    {
        QString out = emitName(cur().text, cur().kind == Tok::Bracketed);
        next();
        while (isSymbol(".") || isSymbol("!")) {
            next();
            if (isSymbol("*")) {
                if (!allowStar)
                    fail(QStringLiteral("此处不能使用 \"*\""));
                next();
                return out + QStringLiteral(".*");
            }
            if (cur().kind != Tok::Bracketed && cur().kind != Tok::Word)
                fail(QStringLiteral("\".\" 或 \"!\" 后面应为名称"));
            out += u'.' + emitName(cur().text, cur().kind == Tok::Bracketed);
            next();
        }
        return out;
    }

    // --- expressions, loosest first ---
    Expr expression()
    {
        const Nesting level(*this);
        Expr left = orExpr();
        while (isWord("XOR")) {
            next();
            const Expr right = orExpr();
            left = {QStringLiteral("((%1 <> 0) <> (%2 <> 0))").arg(left.sql, right.sql)};
        }
        if (isWord("EQV") || isWord("IMP"))
            fail(QStringLiteral("不支持 Eqv 和 Imp 运算符"));
        return left;
    }

    Expr orExpr()
    {
        Expr left = andExpr();
        while (acceptWord("OR"))
            left = {QStringLiteral("(%1 OR %2)").arg(left.sql, andExpr().sql)};
        return left;
    }

    Expr andExpr()
    {
        Expr left = notExpr();
        while (acceptWord("AND"))
            left = {QStringLiteral("(%1 AND %2)").arg(left.sql, notExpr().sql)};
        return left;
    }

    Expr notExpr()
    {
        if (acceptWord("NOT")) {
            const Nesting level(*this);
            return {QStringLiteral("(NOT %1)").arg(notExpr().sql)};
        }
        return comparison();
    }

    // Account sets other tools wrote may hold the words True and False, or 是 and 否, in a yes/no
    // column; 否 is a no here as it is to the posting, and not a kit in the kit window's picker.
    static QString booleanComparison(const Expr &other, bool wantTrue)
    {
        return wantTrue ? QStringLiteral("(%1 <> 0 AND UPPER(%1) <> 'FALSE' AND %1 <> '否')").arg(other.sql)
                        : QStringLiteral("(%1 = 0 OR UPPER(%1) = 'FALSE' OR %1 = '否')").arg(other.sql);
    }

    Expr comparison()
    {
        const qsizetype start = m_pos;
        Expr left = concatenation();
        while (true) {
            if (cur().kind == Tok::Symbol
                && (isSymbol("=") || isSymbol("<>") || isSymbol("<") || isSymbol(">") || isSymbol("<=")
                    || isSymbol(">="))) {
                const QString op = cur().text;
                next();
                const Expr right = concatenation();
                const Expr *literal = right.boolLiteral >= 0 ? &right : left.boolLiteral >= 0 ? &left : nullptr;
                if (literal && (op == QLatin1String("=") || op == QLatin1String("<>"))) {
                    const Expr &other = literal == &right ? left : right;
                    const bool isTrue = literal->boolLiteral == 1;
                    left = {booleanComparison(other, (op == QLatin1String("=")) == isTrue)};
                } else if (left.column || right.column || left.number || right.number) {
                    left = {QStringLiteral("(%1 %2 %3)").arg(comparedWith(right, left), op, comparedWith(left, right))};
                } else {
                    // Neither side is a column with our collation: texts still compare without regard
                    // to letter case, as everywhere in the old engine.
                    left = {QStringLiteral("(%1 %2 %3 COLLATE KVTEXT)")
                                .arg(comparedWith(right, left), op, comparedWith(left, right))};
                }
                continue;
            }
            if (isWord("IS")) {
                next();
                const bool negated = acceptWord("NOT");
                expectWord("NULL");
                left = {QStringLiteral("(%1 IS %2NULL)").arg(left.sql, negated ? QStringLiteral("NOT ") : QString())};
                continue;
            }
            const bool negated = isWord("NOT") && (tokenIsWord(peek(), "LIKE") || tokenIsWord(peek(), "BETWEEN")
                                                   || tokenIsWord(peek(), "IN"));
            if (negated)
                next();
            const QString notText = negated ? QStringLiteral("NOT ") : QString();
            if (acceptWord("LIKE")) {
                left = {QStringLiteral("(%1 %2LIKE %3)").arg(left.sql, notText, concatenation().sql)};
            } else if (acceptWord("BETWEEN")) {
                const Expr low = concatenation();
                expectWord("AND");
                const Expr high = concatenation();
                // The old engine took the two bounds in either order: Between '2024-2-29' And
                // '2024-2-1' is February, as a period typed with its end first means it.
                // Two numbers or two dates written out are put in order here, so that the statement
                // stays one range an index serves; other bounds are tried both ways round. (A bound
                // parameter is kept to its one place, so that the values bind as given.)
                QString from = comparedWith(left, low), to = comparedWith(left, high);
                std::optional<bool> reversed;
                bool lowRead = false, highRead = false;
                const double lowValue = low.sql.toDouble(&lowRead), highValue = high.sql.toDouble(&highRead);
                if (low.number && high.number && lowRead && highRead) {
                    reversed = lowValue > highValue;
                } else if (low.string && high.string) {
                    const auto a = legacy::parseDateText(low.text), b = legacy::parseDateText(high.text);
                    if (a && b)
                        reversed = *a > *b;
                }
                bool bound = false;
                for (qsizetype k = start; k < m_pos; ++k)
                    bound = bound || m_tokens.at(k).kind == Tok::Param;
                if (reversed && *reversed)
                    std::swap(from, to);
                if (reversed || bound)
                    left = {QStringLiteral("(%1 %2BETWEEN %3 AND %4)").arg(left.sql, notText, from, to)};
                else
                    left = {QStringLiteral("(%1(%2 BETWEEN %3 AND %4 OR %2 BETWEEN %4 AND %3))")
                                .arg(notText, left.sql, from, to)};
            } else if (acceptWord("IN")) {
                expectSymbol("(");
                QString list;
                if (isWord("SELECT")) {
                    list = selectStatement();
                } else {
                    QStringList values;
                    do {
                        values.append(expression().sql);
                    } while (acceptSymbol(","));
                    list = values.join(QStringLiteral(", "));
                }
                expectSymbol(")");
                left = {QStringLiteral("(%1 %2IN (%3))").arg(left.sql, notText, list)};
            } else {
                if (isWord("ALIKE"))
                    fail(QStringLiteral("不支持 ALike 运算符"));
                break;
            }
        }
        return left;
    }

    Expr concatenation()
    {
        Expr left = additive();
        while (acceptSymbol("&"))
            left = {QStringLiteral("kv_concat(%1, %2)").arg(left.sql, additive().sql)};
        return left;
    }

    Expr additive()
    {
        Expr left = modulo();
        while (isSymbol("+") || isSymbol("-")) {
            const bool plus = isSymbol("+");
            next();
            left = {QStringLiteral("%1(%2, %3)").arg(plus ? QStringLiteral("kv_add") : QStringLiteral("kv_sub"),
                                                     left.sql, modulo().sql)};
        }
        return left;
    }

    Expr modulo()
    {
        Expr left = integerDivision();
        while (acceptWord("MOD"))
            left = {QStringLiteral("kv_mod(%1, %2)").arg(left.sql, integerDivision().sql)};
        return left;
    }

    Expr integerDivision()
    {
        Expr left = multiplicative();
        while (acceptSymbol("\\"))
            left = {QStringLiteral("kv_intdiv(%1, %2)").arg(left.sql, multiplicative().sql)};
        return left;
    }

    Expr multiplicative()
    {
        Expr left = unary();
        while (isSymbol("*") || isSymbol("/")) {
            const bool times = isSymbol("*");
            next();
            const QString right = unary().sql;
            left = {times ? QStringLiteral("(%1 * %2)").arg(left.sql, right)
                          : QStringLiteral("kv_div(%1, %2)").arg(left.sql, right)};
        }
        return left;
    }

    Expr unary()
    {
        if (acceptSymbol("-")) {
            const Nesting level(*this);
            return {QStringLiteral("(- %1)").arg(unary().sql)};
        }
        if (acceptSymbol("+")) {
            const Nesting level(*this);
            return unary();
        }
        return power();
    }

    Expr power()
    {
        Expr left = primary();
        while (acceptSymbol("^")) {
            QString right;
            if (acceptSymbol("-"))
                right = QStringLiteral("(- %1)").arg(primary().sql);
            else
                right = primary().sql;
            left = {QStringLiteral("kv_pow(%1, %2)").arg(left.sql, right)};
        }
        return left;
    }

    Expr primary()
    {
        const Token t = cur();
        switch (t.kind) {
        case Tok::End:
            fail(QStringLiteral("缺少表达式"));
        case Tok::Number:
            next();
            return {t.text, -1, false, true};
        case Tok::String:
            next();
            return {quoteText(t.text), -1, false, false, true, t.text};
        case Tok::Param:
            next();
            return {t.text};
        case Tok::Bracketed:
            return {nameReference(true), -1, true};
        case Tok::Symbol:
            if (t.text == QLatin1String("(")) {
                next();
                Expr inner;
                if (isWord("SELECT"))
                    inner.sql = selectStatement();
                else
                    inner = expression();
                expectSymbol(")");
                // "((t.col)>=#1/1/2024#)" as the old query designer wrote it still compares the column.
                inner.sql = u'(' + inner.sql + u')';
                return inner;
            }
            fail(QStringLiteral("此处不应出现 \"%1\"").arg(t.text));
        case Tok::Word:
            break;
        }
        if (peek().kind == Tok::Symbol && peek().text == QLatin1String("(") && !isWord("IN") && !isWord("EXISTS")
            && !isWord("NOT"))
            return functionCall();
        if (isWord("NULL")) {
            next();
            return {QStringLiteral("NULL")};
        }
        if (isWord("TRUE")) {
            next();
            return {QStringLiteral("1"), 1};
        }
        if (isWord("FALSE")) {
            next();
            return {QStringLiteral("0"), 0};
        }
        if (isWord("EXISTS")) {
            next();
            expectSymbol("(");
            if (!isWord("SELECT"))
                fail(QStringLiteral("EXISTS 后面应为子查询"));
            const QString sub = selectStatement();
            expectSymbol(")");
            return {QStringLiteral("EXISTS (") + sub + u')'};
        }
        if (t.dollar || isReserved(t))
            fail(QStringLiteral("此处不应出现 \"%1\"").arg(t.text));
        return {nameReference(true), -1, true};
    }

    Expr functionCall()
    {
        const Token name = cur();
        if (isWord("ALL") || isWord("ANY") || isWord("SOME"))
            fail(QStringLiteral("不支持 ALL、ANY、SOME 子查询比较"));
        // Left and Right are join words too, but before "(" they are the text functions.
        const bool textFunction = name.text.compare(QLatin1String("LEFT"), Qt::CaseInsensitive) == 0
                                  || name.text.compare(QLatin1String("RIGHT"), Qt::CaseInsensitive) == 0;
        if (isReserved(name) && !textFunction)
            fail(QStringLiteral("此处不应出现 \"%1\"").arg(name.text));
        next();   // the name
        next();   // "("
        QStringList args;
        if (isSymbol("*")) {
            if (name.text.compare(QLatin1String("COUNT"), Qt::CaseInsensitive) != 0)
                fail(QStringLiteral("只有 Count 可以使用 \"*\""));
            next();
            args.append(QStringLiteral("*"));
        } else if (!isSymbol(")")) {
            do {
                args.append(expression().sql);
            } while (acceptSymbol(","));
        }
        expectSymbol(")");
        if (name.text.compare(QLatin1String("IsNull"), Qt::CaseInsensitive) == 0) {
            if (args.size() != 1)
                syntaxError(QStringLiteral("IsNull 需要一个参数"), m_src, name.pos);
            return {QStringLiteral("(%1 IS NULL)").arg(args[0])};
        }
        return {emitName(name.text, false) + u'(' + args.join(QStringLiteral(", ")) + u')'};
    }

    // Counts one level of nesting for as long as it lives.
    class Nesting
    {
    public:
        explicit Nesting(Parser &parser) : m_parser(parser)
        {
            if (++m_parser.m_depth > kMaxNesting)
                m_parser.fail(QStringLiteral("表达式嵌套太深(最多 %1 层)").arg(kMaxNesting));
        }
        ~Nesting() { --m_parser.m_depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        Parser &m_parser;
    };

    const QString &m_src;
    QList<Token> m_tokens;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

} // namespace

namespace {

// Characters SQLite cannot be handed: a NUL ends its statement text early (its own message would
// be an "unrecognized token"), a lone surrogate has no UTF-8 form.
void checkCharacters(const QString &source)
{
    const qsizetype nul = source.indexOf(QChar(0));
    if (nul >= 0)
        throw DbError(DbErr::SyntaxError,
                      QStringLiteral("条件或语句的第 %1 个字符是空字符(NUL),不能使用。请删除它后重试。").arg(nul + 1));
    if (hasLoneSurrogate(source))
        throw DbError(DbErr::SyntaxError, loneSurrogateText());
}

} // namespace

QString adaptLegacySql(const QString &legacySql)
{
    checkCharacters(legacySql);
    Parser parser(legacySql, Lexer(legacySql).run());
    return parser.statement();
}

bool isLegacyReservedWord(const QString &word)
{
    return reservedWords().contains(word.toUpper());
}

QString adaptLegacyCriterion(const QString &criterion)
{
    checkCharacters(criterion);
    Parser parser(criterion, Lexer(criterion).run());
    return parser.criterion();
}

} // namespace kv
