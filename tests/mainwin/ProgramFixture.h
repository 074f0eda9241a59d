#pragma once
// The running program in a test: its own settings store and program folder, and the login answered as
// the senior administrator. The program's modal dialogs block the test inside exec(), so they are
// answered from a timer that waits for them to show.
#include "core/RegistrySettings.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/ScriptedUserService.h"
#include "users/frmLogin.h"
#include "support/ui/WhenModal.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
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

} // namespace kv::test
