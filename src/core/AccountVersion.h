#pragma once
// The format check of an account set: its "Version" setting must be the current format ("1.3.6") or
// one of the older formats the program still opens with the newer functions disabled ("1.2.8",
// "1.3.0", "1.3.2"); every other text, an empty one included, is refused.
#include <QString>
#include <QStringList>
#include <optional>

namespace kv {

class Database;
class UserService;

// The older formats that are still opened.
const QStringList &AcceptedOlderVersions();

// true for the current format, false for an accepted older one, std::nullopt when refused.
std::optional<bool> IsCurrentVersionFor(const QString &version);

struct VersionCheck
{
    QString version;                    // the "Version" setting as read (empty when missing)
    std::optional<bool> isCurrent;      // as IsCurrentVersionFor; std::nullopt: refused
    bool accepted() const { return isCurrent.has_value(); }
};

// Reads the "Version" setting of an open account set and checks it. Only reads: the file is not
// changed, whatever the outcome.
VersionCheck CheckAccountVersion(Database &db, UserService &ui);

// The refusal text of an unsupported version: the message, a new line and the version in brackets.
QString UnsupportedVersionText(const QString &version);
// The notice shown to a user who may change the data structure when the format is older.
QString OldVersionNotice(const QString &version);

} // namespace kv
