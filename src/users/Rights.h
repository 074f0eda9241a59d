#pragma once
// The catalogue of rights (56 rights in four categories) and the compact rights text PrvCode in which
// an account's rights are stored: per category a digit string ("1" granted, "0" not) packed five
// digits to a character, the four groups separated by one space ("7VF 010V 0DV 000S").
#include <QString>
#include <QStringList>
#include <array>

namespace kv {

enum RightCategory : int {
    ViewRights = 0,        // 查看权限
    OperationRights = 1,   // 操作权限
    QueryRights = 2,       // 查询权限
    MaintenanceRights = 3, // 维护权限
};

constexpr int kRightCategories = 4;
// Rights per category: 13, 16, 11, 16.
int rightCount(int category);
// The category names in their order, as the administration window lists them.
QStringList rightCategoryNames();
// The names of one category's rights in index order; empty for an unknown category.
const QStringList &rightNames(int category);

enum class RightsTemplate { NewAccount, Restricted };

// One digit string per category.
using RightsDigits = std::array<QString, kRightCategories>;

// The template's digit string for a category. The new-account template grants everything to the
// built-in senior administrator (seniorAdministrator true).
QString defaultRights(int category, RightsTemplate which, bool seniorAdministrator = false);
RightsDigits defaultRights(RightsTemplate which, bool seniorAdministrator = false);

// One category's digit string packed into its PrvCode group ("10110" -> "D"; the last chunk first).
QString packRightsGroup(const QString &digits);
// A PrvCode group unpacked into exactly rightCount digits: a short or empty group leaves the rights it
// does not cover off, a long one loses its extra chunks. A character the system never writes (anything
// but "0"-"9" and "A"-"V", lower case included) counts as 0, so it can only withhold rights, never
// grant them.
QString unpackRightsGroup(const QString &group, int rightCount);

// The PrvCode of four digit strings.
QString packRights(const RightsDigits &digits);
// Decodes a PrvCode into digits. Without merge the four strings are replaced; with merge each is ORed
// with the decoded one. A text of fewer than four groups leaves the missing categories all off (or
// unchanged when merging); groups after the fourth are ignored. Groups are split at each single space.
void unpackRights(const QString &code, RightsDigits &digits, bool merge);

// a AND b digit by digit, as long as a (a place missing in b counts as "0").
QString maskRights(const QString &a, const QString &b);

} // namespace kv
