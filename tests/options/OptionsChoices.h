#pragma once
// Choices made in 系统选项 as a user makes them, for tests that run the whole program: the window is
// answered when it shows (the test then opens it from its menu), the page's tab clicked, the box
// ticked or cleared, and the window closed with 确定.
#include "options/frmOptions.h"
#include "platform/ScriptedUserService.h"
#include "support/ui/WhenModal.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>

namespace kv::test {

// The check box named box on the page of tab index page set to on; shown turns true once the window
// was there; beforeOk runs just before 确定 is pressed.
inline void answerOptionsCheck(int page, const QString &box, bool on, bool &shown,
                               std::function<void()> beforeOk = {})
{
    whenModal<frmOptions>([page, box, on, &shown, beforeOk](frmOptions &d) {
        shown = true;
        auto *tabs = d.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
        auto *check = d.findChild<QCheckBox *>(box);
        if (check->isChecked() != on)
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        if (beforeOk)
            beforeOk();
        QTest::mouseClick(d.findChild<QAbstractButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        if (d.isVisible())
            d.reject();
    });
}

// 杂项 → 单据编号允许字母 set as wanted; the question whether to convert the stored numbers is agreed to.
inline void answerNumberStyle(ScriptedUserService &ui, bool letters, bool &shown)
{
    answerOptionsCheck(4, QStringLiteral("chkTNStyle"), letters, shown, [&ui] { ui.answer(MsgAnswer::Yes); });
}

} // namespace kv::test
