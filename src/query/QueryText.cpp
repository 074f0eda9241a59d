#include "query/QueryText.h"

#include "platform/SqlDialect.h"
#include "platform/Values.h"

#include <QRegularExpression>

#include <algorithm>

namespace kv {

namespace {

// Blanks only: a line break at the end of a typed statement is the user's and stays.
QString trimBlanks(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

// The lines of a typed text joined into one: each line break becomes a blank, except the one that
// ends a note ("--" standing apart, outside quotes and brackets, as the statement reader takes it)
// and those inside a quoted value. The note's stays: the note ends with its line, and joined to the
// next line it would run on over every line after it, the condition of a DELETE or UPDATE included.
// A note on the last line is ended too, so that nothing added after the text falls into it. A value's
// line break is the value's own: a blank in its place would compare with, or write, another text.
QString joinLines(const QString &text)
{
    QString out;
    out.reserve(text.size() + 1);
    QChar close;
    bool note = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if ((ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) && (close.isNull() || close == QLatin1Char(']'))) {
            if (ch == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += note ? QLatin1Char('\n') : QLatin1Char(' ');
            note = false;
            continue;
        }
        if (!note) {
            if (!close.isNull()) {
                if (ch == close)
                    close = QChar();
            } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
                close = ch;
            } else if (ch == QLatin1Char('[')) {
                close = QLatin1Char(']');
            } else if (ch == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')
                       && (i == 0 || text.at(i - 1).isSpace()) && (i + 2 >= n || text.at(i + 2).isSpace())) {
                note = true;
            } else if (ch == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
                // A note between "/*" and "*/": its quotes are its own; its line breaks are blanks.
                const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
                const qsizetype end = close < 0 ? n : close + 2;
                QString block = text.mid(i, end - i);
                block.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                block.replace(QLatin1Char('\r'), QLatin1Char(' '));
                block.replace(QLatin1Char('\n'), QLatin1Char(' '));
                out += block;
                i = end - 1;
                continue;
            }
        }
        out += ch;
    }
    if (note)
        out += QLatin1Char('\n');
    return out;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() > 127;
}

// Index just past a literal or bracketed name starting at i (quotes doubled inside stay inside).
qsizetype skipQuoted(const QString &s, qsizetype i)
{
    const QChar open = s.at(i);
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    qsizetype j = i + 1;
    while (j < s.size()) {
        if (s.at(j) == close) {
            if (close != QLatin1Char(']') && j + 1 < s.size() && s.at(j + 1) == close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return j;
}

// Index just past a note that starts at i ("--" standing apart up to its line's end, or "/* … */"),
// as the statement reader skips it; -1 when none starts there. A note's quotes, brackets and words are
// no part of the statement.
qsizetype skipNote(const QString &s, qsizetype i)
{
    const qsizetype n = s.size();
    if (i + 1 >= n)
        return -1;
    if (s.at(i) == QLatin1Char('-') && s.at(i + 1) == QLatin1Char('-') && (i == 0 || s.at(i - 1).isSpace())
        && (i + 2 >= n || s.at(i + 2).isSpace())) {
        const qsizetype end = s.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? n : end;
    }
    if (s.at(i) == QLatin1Char('/') && s.at(i + 1) == QLatin1Char('*')) {
        const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? n : end + 2;
    }
    return -1;
}

// Positions of the top-level keywords of a statement (outside parentheses, literals and brackets).
struct Clauses
{
    qsizetype where = -1;
    qsizetype afterWhere = -1;   // first GROUP, HAVING or ORDER after the WHERE
    qsizetype groupOrOrder = -1; // first GROUP or ORDER
};

Clauses findClauses(const QString &s)
{
    Clauses c;
    for (const StatementWord &w : StatementWords(s)) {
        if (w.depth != 0)
            continue;
        if (w.word == QLatin1String("WHERE") && c.where < 0)
            c.where = w.at;
        const bool tail = w.word == QLatin1String("GROUP") || w.word == QLatin1String("ORDER");
        if (tail && c.groupOrOrder < 0)
            c.groupOrOrder = w.at;
        if ((tail || w.word == QLatin1String("HAVING")) && c.where >= 0 && c.afterWhere < 0)
            c.afterWhere = w.at;
    }
    return c;
}

// The words of a condition parted at every blank, a blank inside a quoted value ('…' or "…") or a
// bracketed name ([…]) excepted. Each word is kept as typed, quotes included: a value such as
// 'Black and Decker' or "电视" must reach the statement unchanged, and its And is no And of the
// condition. Each word carries the depth of the parentheses it starts in (those inside quotes and
// brackets do not count). A blank is any white space the statement reader takes for one: a tab
// pasted from a spreadsheet, the full-width space of an input method, a no-break space from a chat
// all part two words there, so an And behind one of them parts the condition here too. Each word
// keeps the blank that ended it, as typed.
struct ConditionWord
{
    QString text;
    int depth = 0;
    QChar blank = QLatin1Char(' ');
    bool note = false;   // a word of a note ("-- …" up to its line's end): no part of the condition
};

QList<ConditionWord> conditionWords(const QString &text)
{
    QList<ConditionWord> words;
    QString word;
    int depth = 0;
    int wordDepth = 0;
    QChar close;
    bool note = false;    // in a note up to the line's end
    bool block = false;   // in a note up to "*/"
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (word.isEmpty())
            wordDepth = depth;
        if (note || block) {
            // Quotes and parentheses of a note are its words' own; its line break, or its "*/", ends it.
            if (block && ch == QLatin1Char('*') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('/')) {
                word += QStringLiteral("*/");
                ++i;
                block = false;
                continue;
            }
            if (ch.isSpace()) {
                words.append({word, wordDepth, ch, true});
                word.clear();
                note = note && ch != QLatin1Char('\n');
                continue;
            }
            word += ch;
            continue;
        }
        if (!word.isEmpty() && word.startsWith(QLatin1String("/*")) && close.isNull()) {
            // the word that closed a note is the note's
            words.append({word, wordDepth, ch.isSpace() ? ch : QLatin1Char(' '), true});
            word.clear();
            if (ch.isSpace())
                continue;
        }
        if (close.isNull() && ch == QLatin1Char('/') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('*')) {
            if (!word.isEmpty()) {
                words.append({word, wordDepth, QChar(), false});
                word.clear();
            }
            word += QStringLiteral("/*");
            ++i;
            block = true;
            continue;
        }
        if (!close.isNull()) {
            // A doubled quote inside the value closes and reopens it: the value goes on.
            if (ch == close)
                close = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            close = ch;
        } else if (ch == QLatin1Char('[')) {
            close = QLatin1Char(']');
        } else if (ch == QLatin1Char('(')) {
            ++depth;
        } else if (ch == QLatin1Char(')')) {
            --depth;
        } else if (ch.isSpace()) {
            note = word == QLatin1String("--") && ch != QLatin1Char('\n');
            words.append({word, wordDepth, ch, word == QLatin1String("--")});
            word.clear();
            continue;
        }
        word += ch;
    }
    // A blank that ends the text ends the last word; it starts no empty one.
    if (!word.isEmpty())
        words.append({word, wordDepth, QLatin1Char(' '), note || block || word == QLatin1String("--")});
    return words;
}

} // namespace

// The text with a line break after it when its last line ends in a note ("-- …"): what is written
// after it (a WHERE, an ORDER BY, the end of a sub-select) then follows the note instead of falling
// into it, where it would silently change nothing.
QString endingNoteClosed(const QString &text)
{
    qsizetype i = 0;
    bool open = false;
    while (i < text.size()) {
        const QChar ch = text.at(i);
        if (const qsizetype end = skipNote(text, i); end >= 0) {
            open = end == text.size() && text.at(i) == QLatin1Char('-');
            i = qMax(end, i + 1);
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('[')) {
            i = skipQuoted(text, i);
            continue;
        }
        ++i;
    }
    return open ? text + QLatin1Char('\n') : text;
}

QList<StatementWord> StatementWords(const QString &s)
{
    QList<StatementWord> words;
    int depth = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar ch = s.at(i);
        if (const qsizetype end = skipNote(s, i); end >= 0) {
            i = end;
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('[')) {
            i = skipQuoted(s, i);
            continue;
        }
        if (ch == QLatin1Char('(') || ch == QLatin1Char(')')) {
            depth += ch == QLatin1Char('(') ? 1 : -1;
            ++i;
            continue;
        }
        if (ch == QLatin1Char(',')) {
            words.append({QStringLiteral(","), i, depth});
            ++i;
            continue;
        }
        if (isWordChar(ch)) {
            qsizetype j = i;
            while (j < s.size() && isWordChar(s.at(j)))
                ++j;
            words.append({s.mid(i, j - i).toUpper(), i, depth});
            i = j;
            continue;
        }
        ++i;
    }
    return words;
}

bool HasTopLimit(const QString &statement)
{
    for (const StatementWord &w : StatementWords(statement)) {
        if (w.depth != 0)
            continue;
        if (w.word == QLatin1String("FROM"))
            return false;
        if (w.word == QLatin1String("TOP"))
            return true;
    }
    return false;
}

bool SelectsFromSubquery(const QString &statement)
{
    const QList<StatementWord> words = StatementWords(statement);
    if (words.isEmpty() || words.first().word != QLatin1String("SELECT") || words.first().depth != 0)
        return false;
    for (qsizetype k = 1; k + 1 < words.size(); ++k) {
        if (words[k].depth != 0 || words[k].word != QLatin1String("FROM"))
            continue;
        const StatementWord &next = words[k + 1];
        const qsizetype from = words[k].at + 4;
        return next.depth == 1 && next.word == QLatin1String("SELECT")
               && statement.mid(from, next.at - from).trimmed() == QLatin1String("(");
    }
    return false;
}

QString FilterSource(const QString &statement)
{
    if (SelectsFromSubquery(statement))
        return statement;
    bool grouped = HasTopLimit(statement);
    // A UNION's rows come from each of its parts: a WHERE of its own would go into one part only.
    for (const StatementWord &w : StatementWords(statement))
        grouped = grouped || (w.depth == 0 && (w.word == QLatin1String("GROUP") || w.word == QLatin1String("HAVING")
                                               || w.word == QLatin1String("UNION")));
    if (!grouped)
        return statement;
    QString rows = statement.trimmed();
    while (rows.endsWith(QLatin1Char(';')))
        rows = rows.chopped(1).trimmed();
    return QStringLiteral("SELECT * FROM (") + endingNoteClosed(rows) + QStringLiteral(") AS 结果;");
}

QString WithoutOuterOrder(const QString &sql)
{
    const QList<StatementWord> words = StatementWords(sql);
    qsizetype order = -1;
    for (qsizetype k = 0; k < words.size(); ++k) {
        if (words[k].depth != 0)
            continue;
        // An outer LIMIT makes the order part of which rows there are.
        if (words[k].word == QLatin1String("LIMIT"))
            return sql;
        if (words[k].word == QLatin1String("ORDER") && k + 1 < words.size() && words[k + 1].word == QLatin1String("BY"))
            order = words[k].at;
    }
    return order < 0 ? sql : endingNoteClosed(sql.left(order).trimmed());
}

QString BracketName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('[')))
        return name;
    // Not only a blank parts a name: 增值税率(‰) unbracketed reads as a call, 待抵/消抵数量 as a
    // division, 2024销售 as a number, and a query named Order or Select as a word of the statement.
    const bool plain = !name.front().isDigit()
                       && std::all_of(name.begin(), name.end(),
                                      [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); })
                       && !isLegacyReservedWord(name);
    return plain ? name : QLatin1Char('[') + name + QLatin1Char(']');
}

bool CanBracketName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('[')) && !name.contains(QLatin1Char(']'))
           && !name.contains(QLatin1Char('\n'));
}

QString StripQualifier(QString &text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        text = text.mid(dot + 1);
    return text;
}

QString AddCriteria(const QString &statement, const QString &condition, bool joinWithAnd)
{
    if (condition.isEmpty())
        return {};
    const QString join = joinWithAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    QString s = statement;
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    if (s.endsWith(QLatin1Char(';')))
        s.chop(1);
    const Clauses c = findClauses(s);
    QString result;
    if (c.where >= 0) {
        // The old condition keeps its own parentheses: "a=1 OR b=2" must not let b=2 rows through.
        const qsizetype start = c.where + 5;
        const qsizetype end = c.afterWhere >= 0 ? c.afterWhere : s.size();
        const QString old = endingNoteClosed(s.mid(start, end - start).trimmed());
        const QString rest = endingNoteClosed(s.mid(end).trimmed());
        result = s.left(c.where) + QStringLiteral("WHERE (") + condition + QLatin1Char(')') + join
                 + QLatin1Char('(') + old + QLatin1Char(')');
        if (!rest.isEmpty())
            result += QLatin1Char(' ') + rest;
    } else {
        const qsizetype at = c.groupOrOrder >= 0 ? c.groupOrOrder : s.size();
        QString before = s.left(at);
        while (!before.isEmpty() && before.back().isSpace())
            before.chop(1);
        before = endingNoteClosed(before);
        const QString rest = endingNoteClosed(s.mid(at).trimmed());
        result = before + QStringLiteral(" WHERE (") + condition + QLatin1Char(')');
        if (!rest.isEmpty())
            result += QLatin1Char(' ') + rest;
    }
    return result + QLatin1Char(';');
}

QString NextToken(QString &text, const QString &delimiter)
{
    const qsizetype quote = text.indexOf(QLatin1Char('"'));
    qsizetype at = text.indexOf(delimiter);
    if (quote >= 0 && (at < 0 || quote < at)) {
        const qsizetype close = text.indexOf(QLatin1Char('"'), quote + 1);
        if (close >= 0)
            at = text.indexOf(delimiter, close + 1);
    }
    QString word;
    if (at >= 0) {
        word = trimBlanks(text.left(at));
        text = text.mid(at + 1);
    } else {
        word = trimBlanks(text);
        text.clear();
    }
    if (!word.isEmpty()) {
        if (word.startsWith(QLatin1Char('"')))
            word.remove(0, 1);
        if (word.endsWith(QLatin1Char('"')))
            word.chop(1);
    }
    return word;
}

int ReplaceTableToken(QString &text, const QString &tableName, const QString &replacement)
{
    // The comparison signs and the other white space part words as well: a name typed right after
    // ">" or after a tab still stands alone.
    static const QString delimiters = QStringLiteral("() */\\,+-;.='<>\t\r\n");
    QString out;
    out.reserve(text.size());
    int count = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar ch = text.at(i);
        if (const qsizetype end = skipNote(text, i); end >= 0) {
            out += text.mid(i, end - i);
            i = end;
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const qsizetype end = skipQuoted(text, i);
            out += text.mid(i, end - i);
            i = end;
            continue;
        }
        if (ch == QLatin1Char('[')) {
            const qsizetype end = skipQuoted(text, i);
            const QString inner = text.mid(i + 1, end - i - 2);
            if (end <= text.size() && text.at(end - 1) == QLatin1Char(']') && inner == tableName) {
                out += replacement;
                ++count;
            } else {
                out += text.mid(i, end - i);
            }
            i = end;
            continue;
        }
        if (delimiters.contains(ch)) {
            out += ch;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && !delimiters.contains(text.at(j)) && text.at(j) != QLatin1Char('"')
               && text.at(j) != QLatin1Char('['))
            ++j;
        const QString word = text.mid(i, j - i);
        if (word == tableName) {
            out += replacement;
            ++count;
        } else {
            out += word;
        }
        i = j;
    }
    text = out;
    return count;
}

BuiltSql BuildSQL(const QueryForm &form)
{
    if (form.listedFields.isEmpty() && !form.directSql)
        return {{}, QStringLiteral("未输入查询！"), BuiltSql::Fault::Source};
    QString criteria = trimBlanks(form.criteria);
    // A box holding nothing but white space (an Enter pressed in it, an empty cell pasted) holds no
    // condition: in parentheses of its own it would only be a statement the database refuses.
    if (criteria.trimmed().isEmpty())
        criteria.clear();
    if (form.directSql && criteria.isEmpty())
        return {{}, QStringLiteral("直接SQL方式,表达式不能为空!"), BuiltSql::Fault::Condition};

    QString where;
    if (!criteria.isEmpty()) {
        if (!form.directSql)
            criteria.prepend(QStringLiteral("AND "));
        // A line break parts two words as a blank does: a text box here ends its lines with a line
        // feed alone, and "'电视'\nAnd" must still split at the And.
        criteria = joinLines(criteria);
        if (criteria.size() > kMaxCriteriaLength)
            return {{}, QStringLiteral("查询条件太长!"), BuiltSql::Fault::Condition};
        if (form.directSql) {
            if (!criteria.endsWith(QLatin1Char(';')))
                criteria += QLatin1Char(';');
            return {criteria, {}, BuiltSql::Fault::None};
        }
        // Every stretch between two And words gets parentheses of its own, so Or binds inside it.
        // Only an And of the condition itself parts it: one inside the user's own parentheses, or the
        // And of a Between, belongs to the condition it stands in.
        QString clause;
        bool open = false;
        bool between = false;
        for (const ConditionWord &word : conditionWords(criteria)) {
            const QString piece = word.blank.isNull() ? word.text : word.text + word.blank;
            const bool outer = word.depth <= 0 && !word.note;
            const bool andWord = word.text.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0;
            if (outer && word.text.compare(QLatin1String("BETWEEN"), Qt::CaseInsensitive) == 0)
                between = true;
            if (outer && andWord && !between) {
                clause += open ? QStringLiteral(") ") + piece + QLatin1Char('(') : piece + QLatin1Char('(');
                open = true;
            } else {
                if (outer && andWord)
                    between = false;
                clause += piece;
            }
        }
        clause += QLatin1Char(')');
        clause = clause.mid(clause.indexOf(QLatin1Char(' ')) + 1);
        if (!clause.isEmpty())
            where = QStringLiteral(" WHERE ") + clause;
    }
    QString tail;
    if (form.groupBy != kNoneChoice && !form.groupBy.isEmpty())
        tail += QStringLiteral(" GROUP BY ") + form.groupBy;
    if (form.orderBy != kNoneChoice && !form.orderBy.isEmpty()) {
        tail += QStringLiteral(" ORDER BY ") + form.orderBy;
        if (form.descending)
            tail += QStringLiteral(" Desc ");
    }

    QStringList sources;
    for (const QString &t : form.tables)
        sources << BracketName(t);
    if (sources.isEmpty())
        return {{}, QStringLiteral("请选择数据表!"), BuiltSql::Fault::Source};
    QString fields = form.selectedFields.join(QLatin1Char(','));
    if (fields.isEmpty()) {
        QStringList all;
        for (const QString &s : sources)
            all << s + QStringLiteral(".*");
        fields = all.join(QLatin1Char(','));
    }

    QString head = QStringLiteral("SELECT ");
    // Digits typed in full-width forms (１０, １２．５) are the same number, as an input method in
    // full-width mode gives them.
    const QString top = halfWidthForms(form.topN.trimmed());
    if (!top.isEmpty()) {
        // Only a number may stand here: anything else would become part of the statement. A count
        // of rows is whole; a share of them in percent may have decimals (TOP 12.5 PERCENT).
        bool ok = false;
        const qlonglong n = top.toLongLong(&ok);
        static const QRegularExpression share(QStringLiteral("^[0-9]+\\.[0-9]+$"));
        if (form.topPercent && !ok && share.match(top).hasMatch()) {
            head = QStringLiteral("SELECT TOP ") + top + QStringLiteral(" PERCENT ");
        } else {
            if (!ok || n < 0 || top.contains(QLatin1Char('+')))
                return {{}, QStringLiteral("最多显示的记录数 N 必须是整数!"), BuiltSql::Fault::TopN};
            head = QStringLiteral("SELECT TOP ") + QString::number(n) + QLatin1Char(' ');
            if (form.topPercent)
                head += QStringLiteral("PERCENT ");
        }
    }
    QString sql = head + fields + QStringLiteral(" FROM ") + sources.join(QLatin1Char(',')) + where + tail;
    if (!sql.endsWith(QLatin1Char(';')))
        sql += QLatin1Char(';');
    return {sql, {}, BuiltSql::Fault::None};
}

} // namespace kv
