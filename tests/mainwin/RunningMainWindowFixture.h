#pragma once
// The running program logged in as its administrator, its main window shown at a size every
// command fits in, and its entry commands opening entry windows that only note their titles.
#include "MenuDriver.h"

#include "entry/frmInOut.h"
#include "entry/ui/EntryWindows.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"

#include <QTest>

#include <memory>

namespace kv::test {

class RunningMainWindowFixture : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        hideDayTip();
        program = std::make_unique<MainProgram>(ui, folder.path());
        commands = new MainCommands(*program, ui);
        registerEntryWindows(program->workspace(), [this](frmInOut &w) { entries << w.windowTitle(); });
        answerLogin();
        ASSERT_EQ(program->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
        window()->showNormal();
        window()->resize(900, 600);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        closeMenus();
        closeProgram(program.get());
    }
    frmMain *window() const { return program->mainWindow(); }
    QAction *action(const QString &name) const { return program->menus()->action(name); }
    void click(const QString &name) { ASSERT_TRUE(clickMenuEntry(window(), action(name))) << name.toStdString(); }

    std::unique_ptr<MainProgram> program;
    MainCommands *commands = nullptr;
    QStringList entries;   // titles of the entry windows the commands opened
};

} // namespace kv::test
