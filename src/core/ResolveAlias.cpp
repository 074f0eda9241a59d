#include "core/ResolveAlias.h"

#include "platform/UserService.h"

#include <QCoreApplication>

namespace kv {

namespace {

bool isBlank(QChar c) { return c == u' '; }

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The words that may stand at depth 0 between the start of a select list (or the clause before an
// alias of a table) and the expression: what follows the last of them is the expression.
bool isLeadingKeyword(const QString &word)
{
    static const QStringList keywords{QStringLiteral("SELECT"), QStringLiteral("DISTINCT"),
                                      QStringLiteral("DISTINCTROW"), QStringLiteral("ALL"),
                                      QStringLiteral("TOP"), QStringLiteral("PERCENT"),
                                      QStringLiteral("FROM"), QStringLiteral("JOIN"), QStringLiteral("ON"),
                                      QStringLiteral("WHERE"), QStringLiteral("BY"), QStringLiteral("HAVING"),
                                      QStringLiteral("UNION")};
    return keywords.contains(word, Qt::CaseInsensitive);
}

// The part of a select item after its leading keywords (SELECT, DISTINCT, TOP n …), read forwards
// at depth 0 outside quotes and brackets.
QString withoutLeadingKeywords(const QString &item)
{
    qsizetype after = 0;
    bool afterTop = false;
    int depth = 0;
    QChar closing;
    for (qsizetype i = 0; i < item.size();) {
        const QChar c = item.at(i);
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            closing = c;
        } else if (c == u'[') {
            closing = u']';
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && isWordChar(c) && (i == 0 || !isWordChar(item.at(i - 1)))) {
            qsizetype stop = i;
            while (stop < item.size() && isWordChar(item.at(stop)))
                ++stop;
            const QString word = item.mid(i, stop - i);
            bool number = false;
            word.toDouble(&number);
            if (isLeadingKeyword(word) || (afterTop && number)) {
                after = stop;
                afterTop = word.compare(QLatin1String("TOP"), Qt::CaseInsensitive) == 0;
            } else {
                afterTop = false;
            }
            i = stop;
            continue;
        }
        ++i;
    }
    return item.mid(after).trimmed();
}

bool startsWithSelect(const QString &text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) && (t.size() == 6 || !isWordChar(t.at(6)));
}

// The expression that ends just before `end`: the whole select item, back to the comma before it,
// the parenthesis that opens its sub-select or the start of the text, what stands in quotes,
// brackets or parentheses included, and without the keywords in front of it. An expression such as
// a & ' ' & b is one item: stopping at its first blank would sort or filter by b alone.
std::optional<QString> expressionBefore(const QString &sql, qsizetype end)
{
    int depth = 0;
    QChar opening;   // the quote or bracket being passed, walking backwards
    qsizetype start = end;
    while (start > 0) {
        const QChar c = sql.at(start - 1);
        if (!opening.isNull()) {
            if (c == opening)
                opening = QChar();
        } else if (c == u'\'' || c == u'"') {
            opening = c;
        } else if (c == u']') {
            opening = u'[';
        } else if (c == u')') {
            ++depth;
        } else if (c == u'(') {
            // A parenthesis the item does not close opens its sub-select; any other is unbalanced.
            if (depth == 0) {
                if (!startsWithSelect(sql.mid(start, end - start)))
                    return std::nullopt;
                break;
            }
            --depth;
        } else if (depth == 0 && c == u',') {
            break;
        }
        --start;
    }
    if (depth != 0 || !opening.isNull())
        return std::nullopt;
    return withoutLeadingKeywords(sql.mid(start, end - start));
}

} // namespace

std::optional<QString> TryResolveAlias(const QString &sql, const QString &name)
{
    static const QString as = QStringLiteral(" AS ");
    qsizetype from = 0;
    while (true) {
        const qsizetype at = sql.indexOf(as, from, Qt::CaseInsensitive);
        if (at < 0)
            return name;
        qsizetype begin = at + as.size();
        while (begin < sql.size() && isBlank(sql.at(begin)))
            ++begin;
        qsizetype stop = begin;
        while (stop < sql.size() && !isBlank(sql.at(stop)) && sql.at(stop) != u',')
            ++stop;
        QString alias = sql.mid(begin, stop - begin);
        if (alias.size() >= 2 && alias.startsWith(u'[') && alias.endsWith(u']'))
            alias = alias.mid(1, alias.size() - 2);
        if (alias.compare(name, Qt::CaseInsensitive) == 0)
            return expressionBefore(sql, at);
        from = at + as.size();
    }
}

QString ResolveAlias(const QString &sql, const QString &name, UserService &ui)
{
    if (const auto expression = TryResolveAlias(sql, name))
        return *expression;
    ui.message(kUnbalancedParentheses, MsgIcon::Warning);
    QCoreApplication::processEvents();
    return {};
}

} // namespace kv
