#pragma once
// A fresh account set in a temporary folder for one test, made by the program from its schema.
#include "core/NewAccountSet.h"
#include "platform/ScriptedUserService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kv::test {

inline const QString kTestPassword = QStringLiteral("MORDWIX");

class TempAccountSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("storage.dat"));
        OpenOptions options;
        options.journal = journal;
        db = CreateAccountSet(path, kTestPassword, options);
    }
    void TearDown() override { db.reset(); }

    Database &database() { return *db; }

    // A test that runs in both journal modes sets this before SetUp.
    JournalMode journal = JournalMode::Automatic;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Database> db;
    ScriptedUserService ui;
};

} // namespace kv::test
