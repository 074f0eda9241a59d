#include "core/ResolveAlias.h"

#include "platform/UserService.h"

#include <QCoreApplication>

namespace kv {

namespace {

bool isBlank(QChar c) { return c == u' '; }

// The expression that ends just before `end`: back to the first blank or comma outside parentheses.
std::optional<QString> expressionBefore(const QString &sql, qsizetype end)
{
    int depth = 0;
    qsizetype start = end;
    while (start > 0) {
        const QChar c = sql.at(start - 1);
        if (depth == 0 && (isBlank(c) || c == u','))
            break;
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        --start;
    }
    if (depth != 0)
        return std::nullopt;
    return sql.mid(start, end - start);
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
