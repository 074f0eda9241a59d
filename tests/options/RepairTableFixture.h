#pragma once
// A workspace over a fresh account set holding one user table, 维修记录 (ID auto-number, 内容 text,
// 金额 amount), for the customization windows opened directly.
#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "platform/ScriptedUserService.h"
#include "support/ActingWhileAsked.h"
#include "workspace/Workspace.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kv::test {

class RepairTableFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ws = std::make_unique<Workspace>(ui);
        ws->core.CurrentDB.replace(CreateAccountSet(dir.filePath(QStringLiteral("storage.dat")), AccountSetPassword()));
        FieldDef text = FieldDef::text(QStringLiteral("内容"), 20);
        text.required = requiredText;
        text.allowZeroLength = !requiredText;
        db().createTable(QStringLiteral("维修记录"), {FieldDef::longAuto(QStringLiteral("ID")), text,
                                                    FieldDef::of(QStringLiteral("金额"), FieldType::Currency)});
    }
    Database &db() { return ws->core.CurrentDB.get(); }

    bool requiredText = false;   // set before SetUp
    QTemporaryDir dir;
    // Answers as scripted; a test may also act while a question of its choice is open.
    ActingWhileAsked ui{QString()};
    std::unique_ptr<Workspace> ws;
};

} // namespace kv::test
