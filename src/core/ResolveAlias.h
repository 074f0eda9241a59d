#pragma once
// The expression an SQL text gives a result column with "AS", so that a sort or a condition can name
// the expression instead of the alias (an alias is not visible in WHERE, HAVING or GROUP BY).
#include <QString>
#include <optional>

namespace kv {

class UserService;

// The expression written before the first " AS <name>" of sql (alias compared without regard to
// case, brackets around it ignored): the whole select item, without the keywords that open the
// select list; or name unchanged when sql gives no such alias. Unbalanced
// parentheses in the expression are shown ("查询表达式中的括号配对不合法!", warning icon) and give
// an empty text.
QString ResolveAlias(const QString &sql, const QString &name, UserService &ui);

// The same without showing anything: std::nullopt for unbalanced parentheses.
std::optional<QString> TryResolveAlias(const QString &sql, const QString &name);

inline const QString kUnbalancedParentheses = QStringLiteral("查询表达式中的括号配对不合法!");

} // namespace kv
