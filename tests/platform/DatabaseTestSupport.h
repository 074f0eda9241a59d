#pragma once
// A fresh account-set file in a temporary folder, made by the database layer alone.
#include "platform/Database.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

namespace kv::test {

inline const QString kDbPassword = QStringLiteral("MORDWIX");

class DatabaseFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("storage.dat"));
        db = Database::create(path, kDbPassword, options());
    }
    void TearDown() override { db.reset(); }

    OpenOptions options(const QString &password = kDbPassword) const
    {
        OpenOptions o;
        o.password = password;
        o.journal = journal;
        return o;
    }
    QByteArray fileBytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The rollback journal unless a test asks for the other: what these tests were written for.
    JournalMode journal = JournalMode::Rollback;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Database> db;
};

// The error number a call raises, or 0 when it raises none.
inline int errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const DbError &e) {
        return e.number();
    }
    return 0;
}

} // namespace kv::test
