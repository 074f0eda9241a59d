#pragma once
// Test doubles of the backup volumes: a user who reacts to a prompt (puts in a new disk, puts a file
// back), a diskette simulated in a folder and a roomy fixed disk; the bytes of a file.
#include "maintenance/BackupVolumes.h"
#include "platform/ScriptedUserService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <functional>
#include <utility>
#include <vector>

namespace kv {

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A user service that runs an action when a message whose text begins with a given text is shown.
class ReactingUserService : public ScriptedUserService
{
public:
    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultAnswer,
                      const QString &title) override
    {
        for (const auto &[prefix, action] : reactions)
            if (text.startsWith(prefix))
                action();
        return ScriptedUserService::message(text, icon, buttons, defaultAnswer, title);
    }
    std::vector<std::pair<QString, std::function<void()>>> reactions;
};

// A diskette in a folder: what was written since the last disk change fills it.
class Diskette : public VolumeMedium
{
public:
    explicit Diskette(QString folder, qint64 capacity = 1457664) : m_folder(std::move(folder)), m_capacity(capacity) {}
    bool available(const QString &folder) const override { return QFileInfo(folder).isDir(); }
    Kind kind(const QString &) const override { return m_kind; }
    qint64 capacity(const QString &) const override { return m_capacity; }
    qint64 freeSpace(const QString &) const override { return m_capacity - (used() - m_swapped); }
    // The user put in a new, empty disk.
    void change() { m_swapped = used(); }
    Kind m_kind = Kind::Removable;

private:
    qint64 used() const
    {
        qint64 total = 0;
        for (const QFileInfo &f : QDir(m_folder).entryInfoList(QDir::Files))
            total += f.size();
        return total;
    }
    QString m_folder;
    qint64 m_capacity;
    qint64 m_swapped = 0;
};

// The joined file lies on a roomy fixed disk.
struct Roomy : VolumeMedium
{
    bool available(const QString &f) const override { return QFileInfo(f).isDir(); }
    Kind kind(const QString &) const override { return Kind::Fixed; }
    qint64 capacity(const QString &) const override { return qint64(1) << 40; }
    qint64 freeSpace(const QString &) const override { return qint64(1) << 40; }
};

} // namespace kv
