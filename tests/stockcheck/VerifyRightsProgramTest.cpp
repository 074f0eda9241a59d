// The verification window as a user with some rights sees it: a member of a group logs in through
// 更换当前用户, opens 系统数据校验 from the tools menu and hands a problem to 人工调整. The adjustment
// window writes stock data, so it opens only for a user who holds 货品数据统调; a problem whose
// adjustment was refused keeps its state, since nothing was corrected.
#include "mainwin/ProgramFixture.h"
#include "mainwin/MenuDriver.h"

#include "core/SchemaSeed.h"
#include "stockcheck/frmModify.h"
#include "stockcheck/frmVerify.h"
#include "stockcheck/ui/VerifyWindows.h"
#include "support/GrantedRights.h"
#include "users/Rights.h"
#include "users/clsPrivate.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace kv::test {
namespace {

class VerifyRightsProgram : public WorkspaceProgramFixture
{
protected:
    int addRow(Database &db, const QString &type, int no, const QVariant &value, const QVariant &demo)
    {
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES (?, ?, ?, ?)"),
                {type, no, value, demo});
        return int(db.lastInsertRowId());
    }
    // Zhao may verify the data (维护权限 13) by the group 稽核; the group lends 货品数据统调
    // (操作权限 14) only when asked to.
    void start(bool groupMayAdjust)
    {
        std::unique_ptr<Database> db = makeAccountSet();
        ASSERT_TRUE(db);
        const RightsDigits own{granted(0, {0, 5}), granted(1, {}), granted(2, {}), granted(3, {})};
        const RightsDigits group{granted(0, {}), granted(1, groupMayAdjust ? std::initializer_list<int>{14}
                                                                            : std::initializer_list<int>{}),
                                 granted(2, {}), granted(3, {13})};
        zhao = addRow(*db, QStringLiteral("Operator"), 0, QStringLiteral("Zhao"), QStringLiteral("z9"));
        const int audit = addRow(*db, QStringLiteral("Group"), 0, QStringLiteral("稽核"), QString());
        addRow(*db, QStringLiteral("UPrivate"), zhao, QVariant(), packRights(own));
        addRow(*db, QStringLiteral("GPrivate"), audit, QVariant(), packRights(group));
        addRow(*db, QStringLiteral("GRelation"), zhao, QString::number(audit), QVariant());
        // Goods whose cost layers hold 2 while the stock holds 8: check 1 lists them.
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 平均单价, 库存总额) "
                                "VALUES ('A01', '类', '名A01', '型', 2, 20)"));
        const qint64 a = db->lastInsertRowId();
        db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, 'X', 8)"), {a});
        db->exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, 2, 10, 20, "
                                "'2004-01-01 08:00:00')"),
                 {a});
        db.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerVerifyWindows(ws); }));
        whenModal<frmLogin>([](frmLogin &d) {
            d.txtUserName->setText(QStringLiteral("Zhao"));
            d.txtPassword->setText(QStringLiteral("z9"));
            d.cmdOK->click();
        });
        click(QStringLiteral("mnuChangeUser"));
        ASSERT_TRUE(workspace->currentUser());
        ASSERT_EQ(workspace->currentUser()->ID(), zhao);
        ui.clear();
    }

    // 系统数据校验 from the tools menu: check 1 run, its first problem handed to 人工调整, the
    // adjustment window (if it opens) closed at once.
    struct Seen
    {
        QStringList rows;
        QString state;
        QString openedOn;
        bool codeFixed = false;
    };
    Seen adjustFirstProblem()
    {
        Seen seen;
        whenModal<frmModify>([&seen](frmModify &m) {
            seen.openedOn = m.txtGoodCode->text();
            seen.codeFixed = !m.txtGoodCode->isEnabled();
            QTest::mouseClick(m.cmdClose, Qt::LeftButton);
        });
        whenModal<frmVerify>([&seen](frmVerify &w) {
            QTest::mouseClick(w.cmdVerify, Qt::LeftButton);
            for (int i = 0; i < w.lstVerify->topLevelItemCount(); ++i)
                seen.rows << w.lstVerify->topLevelItem(i)->text(0);
            if (w.lstVerify->topLevelItemCount() > 0) {
                QTreeWidgetItem *item = w.lstVerify->topLevelItem(0);
                QTest::mouseClick(w.lstVerify->viewport(), Qt::LeftButton, {}, w.lstVerify->visualItemRect(item).center());
                QTest::mouseClick(w.cmdAdjust, Qt::LeftButton);
                seen.state = item->text(w.lstVerify->columnCount() - 1);
            }
            QTest::mouseClick(w.CancelButton, Qt::LeftButton);
        });
        EXPECT_TRUE(action(QStringLiteral("mnuToolVerify_0"))->isEnabled());
        EXPECT_TRUE(clickMenuEntry(program->mainWindow(), action(QStringLiteral("mnuToolVerify_0"))));
        return seen;
    }
    bool told(const QString &text) const
    {
        for (const auto &m : ui.messages)
            if (m.text == text)
                return true;
        return false;
    }

    int zhao = 0;
};

TEST_F(VerifyRightsProgram, WithoutTheAdjustmentRightTheProblemKeepsItsState)
{
    ASSERT_NO_FATAL_FAILURE(start(false));
    const Seen seen = adjustFirstProblem();
    EXPECT_EQ(seen.rows, QStringList{QStringLiteral("A01")});
    EXPECT_TRUE(seen.openedOn.isEmpty());
    EXPECT_TRUE(told(QStringLiteral("对不起!当前用户无货品数据统调权限!")));
    EXPECT_EQ(seen.state, QStringLiteral("未纠正"));
}

TEST_F(VerifyRightsProgram, WithTheRightLentByTheGroupTheAdjustmentOpensAndMarksTheProblem)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    const Seen seen = adjustFirstProblem();
    EXPECT_EQ(seen.rows, QStringList{QStringLiteral("A01")});
    EXPECT_EQ(seen.openedOn, QStringLiteral("A01"));
    EXPECT_TRUE(seen.codeFixed);
    EXPECT_FALSE(told(QStringLiteral("对不起!当前用户无货品数据统调权限!")));
    EXPECT_EQ(seen.state, QStringLiteral("人工纠正"));
}

} // namespace
} // namespace kv::test
