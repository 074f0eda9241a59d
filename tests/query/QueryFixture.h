#pragma once
// An account set with a few goods, opened in a workspace of its own, for the query windows.
#include "core/NewAccountSet.h"
#include "platform/Database.h"
#include "platform/ScriptedUserService.h"
#include "support/TempAccountSet.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QSettings>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kv::test {

class QueryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(settingsDir.isValid());
        // The windows remember choices (the direct SQL mode, placements) in the user's settings: each
        // test keeps its own, so tests running side by side cannot see each other's.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        path = dir.filePath(QStringLiteral("query.dat"));
        ws = std::make_unique<Workspace>(ui);
        ws->core.CurrentDB.replace(CreateAccountSet(path, kTestPassword));
        const char *goods[][4] = {{"A1", "电器", "电视", "台"}, {"A2", "五金", "锤子", "把"},
                                  {"A3", "电器", "冰箱", "台"}, {"A4", "五金", "钳子", "把"}};
        for (const auto &g : goods)
            db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价) VALUES (?, ?, ?, ?, 10)"),
                      {QString::fromUtf8(g[0]), QString::fromUtf8(g[1]), QString::fromUtf8(g[2]), QString::fromUtf8(g[3])});
    }
    void TearDown() override { ws.reset(); }
    Database &db() { return ws->core.CurrentDB.get(); }

    QTemporaryDir dir;
    QTemporaryDir settingsDir;
    QString path;
    ScriptedUserService ui;
    std::unique_ptr<Workspace> ws;
};

// Ticks or clears the query window's 直接输入SQL语句 box with the mouse, where it is not as wanted.
inline void useStatementMode(QWidget &window, bool typed)
{
    auto *mode = window.findChild<QCheckBox *>(QStringLiteral("chkSQLMode"));
    ASSERT_TRUE(mode);
    if (mode->isChecked() != typed)
        QTest::mouseClick(mode, Qt::LeftButton);
    ASSERT_EQ(mode->isChecked(), typed);
}

} // namespace kv::test
