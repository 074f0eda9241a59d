// An add-in registered in the user's settings store appears in the running program's tools menu and,
// when chosen, is started with the context of the current views.
#include "core/NewAccountSet.h"
#include "core/RegistrySettings.h"
#include "core/SystemPasswords.h"
#include "addins/AddIns.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/ScriptedUserService.h"
#include "users/frmLogin.h"
#include "support/ui/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Starts the whole program with one registered add-in, chooses its menu item and reads from
// kvAddInLog what the plugin was given. The settings path, account set and registration must be in
// place before the program starts, and answerLogin is called ahead of Main because the login
// dialog is modal and is answered while Main runs.
void answerLogin()
{
    whenModal<frmLogin>(
        [](frmLogin &d) {
            d.txtPassword->setText(SeniorAdminInitialPassword());
            d.cmdOK->click();
        },
        10);
}

TEST(MainwinAddInMenu, ChoosingTheToolsMenuItemStartsTheAddInWithTheViews)
{
    QTemporaryDir settingsDir;
    QTemporaryDir folder;
    ASSERT_TRUE(settingsDir.isValid() && folder.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    RegistrySettings s;
    s.setSetting(QStringLiteral("ShowTip"), QStringLiteral("0"));
    s.sync();
    const QString dataFile = folder.filePath(QStringLiteral("storage.dat"));
    ASSERT_TRUE(CreateAccountSet(dataFile, AccountSetPassword()));
    // A temporary list writes the registration, so the program can learn of it only from the
    // store.
    Add_Ins().Add(QStringLiteral("KvSample.ShowContext"), QStringLiteral("显示上下文"), -1,
                  QStringLiteral("Show"));
    qApp->setProperty("kvAddInLog", QStringList());

    ScriptedUserService ui;
    MainProgram program(ui, folder.path());
    program.addInFolders = {QStringLiteral(KV_ADDIN_FIXTURE_DIR)};
    MainCommands commands(program, ui);
    answerLogin();
    ASSERT_EQ(program.Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();

    // The number in the action's name is the add-in's position, 1 for the only one registered.
    QAction *item = program.menus()->action(QStringLiteral("mnuToolAddIn_1"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("显示上下文"));
    EXPECT_TRUE(item->isVisible());
    item->trigger();

    // Read directly after trigger(), so creation, call and release must all have happened within
    // it. Only the first and last entries are fixed; between them the plugin may log more than is
    // asked for.
    const QStringList log = qApp->property("kvAddInLog").toStringList();
    ASSERT_FALSE(log.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(log.first(), QStringLiteral("create:KvSample.ShowContext"));
    EXPECT_TRUE(log.contains(QStringLiteral("DataFile=") + program.core.CurrentDB.get().path()));
    EXPECT_TRUE(log.contains(QStringLiteral("TimeStep=%1").arg(program.view.TimeStep)));
    EXPECT_TRUE(log.contains(QStringLiteral("call:Show")));
    EXPECT_EQ(log.last(), QStringLiteral("released"));
    EXPECT_TRUE(program.mainWindow()->Timer1()->isActive());

    // Prepared before close(), as a question put during closing cannot wait for the test.
    ui.answer(MsgAnswer::Yes);
    program.mainWindow()->close();
}

} // namespace
