#pragma once
// The running program in a test: its own settings store and program folder, and the login answered as
// the senior administrator. The program's modal dialogs block the test inside exec(), so they are
// answered from a timer that waits for them to show.
#include "core/NewAccountSet.h"
#include "core/RegistrySettings.h"
#include "core/SystemPasswords.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/ScriptedUserService.h"
#include "users/frmLogin.h"
#include "workspace/Workspace.h"
#include "support/ui/WhenModal.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace kv::test {

class ProgramFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        ASSERT_TRUE(folder.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }
    void setSetting(const QString &key, const QString &value)
    {
        RegistrySettings s;
        s.setSetting(key, value);
        s.sync();
    }
    QString setting(const QString &key)
    {
        RegistrySettings s;
        return s.setting(key);
    }
    // The tip of the day would otherwise stop the start with one more modal dialog.
    void hideDayTip() { setSetting(QStringLiteral("ShowTip"), QStringLiteral("0")); }
    // The account set of the program folder ("storage.dat", made from the schema) for the test to
    // fill before the program starts; the tip of the day is hidden too.
    std::unique_ptr<Database> makeAccountSet()
    {
        hideDayTip();
        return CreateAccountSet(folder.filePath(QStringLiteral("storage.dat")), AccountSetPassword());
    }
    // Answers the next login with the senior administrator's initial password; seen looks at the
    // dialog first.
    void answerLogin(std::function<void(frmLogin &)> seen = {})
    {
        whenModal<frmLogin>([seen](frmLogin &d) {
            if (seen)
                seen(d);
            d.txtPassword->setText(QStringLiteral("Qorup"));
            d.cmdOK->click();
        });
    }

    // Closes a program still showing its main window, answering yes to the close question.
    void closeProgram(MainProgram *p)
    {
        if (p && p->mainWindow()) {
            ui.answer(MsgAnswer::Yes);
            p->mainWindow()->close();
        }
    }

    QTemporaryDir settingsDir;
    QTemporaryDir folder;
    ScriptedUserService ui;
};

// The running program on a workspace of the test's own, with the windows the test registers: the
// fixture makes its account set in `folder`, then calls startProgram, which logs in.
class WorkspaceProgramFixture : public ProgramFixture
{
protected:
    // service: the user service the program runs with, the test's script when none is given.
    void startProgram(const std::function<void(Workspace &)> &registerWindows, UserService *service = nullptr)
    {
        workspace = std::make_unique<Workspace>(service ? *service : ui);
        if (registerWindows)
            registerWindows(*workspace);
        program = std::make_unique<MainProgram>(*workspace, folder.path());
        commands = new MainCommands(*program, ui);   // owned by the program
        answerLogin();
        ASSERT_EQ(program->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
    }
    void TearDown() override
    {
        if (program)
            closeProgram(program.get());
        program.reset();
        workspace.reset();   // the workspace outlives the program
    }
    QAction *action(const QString &name) { return program->menus()->action(name); }
    // Opens the menu that holds the entry and clicks it, as the user does.
    void click(const QString &name)
    {
        QAction *a = action(name);
        ASSERT_NE(a, nullptr);
        for (QMenu *menu : program->mainWindow()->findChildren<QMenu *>())
            if (menu->actions().contains(a)) {
                menu->popup(QPoint(0, 0));
                ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        FAIL() << "no menu holds " << name.toStdString();
    }

    // 更换当前用户 from its menu, the login answered with the account's name and password.
    void changeUser(const QString &name, const QString &password)
    {
        whenModal<frmLogin>([name, password](frmLogin &d) {
            d.txtUserName->setText(name);
            d.txtPassword->setText(password);
            d.cmdOK->click();
        });
        click(QStringLiteral("mnuChangeUser"));
    }

    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<MainProgram> program;
    MainCommands *commands = nullptr;
};

} // namespace kv::test
