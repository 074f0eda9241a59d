// The scripts of two document kinds saved on a disk that fills up after the first of them is
// written: neither is kept, the user is told, and the same Apply keeps both once there is room.
#include "CustomizeWindowFixture.h"

#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "support/FileSizeLimit.h"
#include "support/ui/ComboClicks.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace kv::test {
namespace {

class OptionsFullDiskScripts : public CustomizeWindowFixture {};

TEST_F(OptionsFullDiskScripts, ScriptsTheDiskCannotHoldAreAllLeftAsTheyWere)
{
    ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript0"), QStringLiteral("OnLoad:=old0"), db(), ui));
    ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript1"), QStringLiteral("OnLoad:=old1"), db(), ui));
    LoadAccountSettings(db(), ui, ws->settings);
    ui.clear();
    openWindow();
    auto *tabs = c<QTabWidget>(QStringLiteral("tbsCustomize"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    auto *actions = c<QComboBox>(QStringLiteral("cboActions"));
    auto *procedure = c<QComboBox>(QStringLiteral("cboProcedure"));
    auto *script = c<QPlainTextEdit>(QStringLiteral("txtScript"));

    // The stock-in script gets a short line; the stock-out one a long text pasted in.
    clickComboEntry(actions, QStringLiteral("入库记录表"));
    clickComboEntry(procedure, QStringLiteral("OnLoad"));
    ASSERT_EQ(script->toPlainText(), QStringLiteral("old0"));
    script->setFocus();
    QTest::keyClick(script, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(script, QStringLiteral("+new"));
    clickComboEntry(actions, QStringLiteral("出库记录表"));
    ASSERT_EQ(script->toPlainText(), QStringLiteral("old1"));
    QString pasted;
    for (int i = 0; i < 3000; ++i)
        pasted += QStringLiteral("x%1=x%1+1\r\n").arg(i);
    QApplication::clipboard()->setText(pasted);
    script->setFocus();
    QTest::keyClick(script, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(script, Qt::Key_V, Qt::ControlModifier);
    const QString longBody = script->toPlainText();
    ASSERT_GT(longBody.size(), 30000);

    auto *apply = c<QPushButton>(QStringLiteral("cmdExcute"));
    {
        FileSizeLimit full(QFileInfo(db().path()).size());   // no page more
        ASSERT_TRUE(full.ok());
        QTest::mouseClick(apply, Qt::LeftButton);
    }
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript0"), QString(), db(), ui), QStringLiteral("OnLoad:=old0"));
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript1"), QString(), db(), ui), QStringLiteral("OnLoad:=old1"));
    QString report;
    EXPECT_TRUE(db().integrityCheck(&report)) << report.toStdString();

    // The edits are still in the window: with room again the same Apply keeps both.
    ui.clear();
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript0"), QString(), db(), ui), QStringLiteral("OnLoad:=old0+new"));
    // Stored with the lines ended as scripts keep them (CR LF), the box shows them as LF; only spaces
    // are taken from the ends of a body, so the last line break stays.
    EXPECT_EQ(GetSysValue(QStringLiteral("ActScript1"), QString(), db(), ui).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
              QStringLiteral("OnLoad:=") + longBody);
}

} // namespace
} // namespace kv::test
