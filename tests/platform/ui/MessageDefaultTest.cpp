// A message box whose caller names no default button answers Enter with its first button (是 of
// 是/否, 确定 of 确定/取消), as the questions were written for, whichever order the desktop lays
// the buttons out in; a default the caller names still holds.
#include "platform/ui/QtUserService.h"
#include "support/ui/GnomeButtonOrder.h"
#include "support/ui/WhenModal.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace kv::test {
namespace {

TEST(MessageDefault, EnterPressesTheFirstButtonWhereTheCallerNamesNoDefault)
{
    const QString style = QApplication::style()->name();
    QApplication::setStyle(new GnomeButtonOrder);
    const struct
    {
        const char *name;
        MsgButtons buttons;
        MsgAnswer named;
        MsgAnswer expected;
    } cases[] = {
        {"是/否, none named", MsgButtons::YesNo, MsgAnswer::Ok, MsgAnswer::Yes},
        {"是/否/取消, none named", MsgButtons::YesNoCancel, MsgAnswer::Ok, MsgAnswer::Yes},
        {"确定/取消, none named", MsgButtons::OkCancel, MsgAnswer::Yes, MsgAnswer::Ok},
        {"重试/取消, none named", MsgButtons::RetryCancel, MsgAnswer::Ok, MsgAnswer::Retry},
        {"中止/重试/忽略, none named", MsgButtons::AbortRetryIgnore, MsgAnswer::Ok, MsgAnswer::Abort},
        {"是/否, 否 named", MsgButtons::YesNo, MsgAnswer::No, MsgAnswer::No},
        {"确定/取消, 取消 named", MsgButtons::OkCancel, MsgAnswer::Cancel, MsgAnswer::Cancel},
    };
    QtUserService program;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        whenModal<QMessageBox>([](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); });
        EXPECT_EQ(program.message(QStringLiteral("继续吗?"), MsgIcon::Question, c.buttons, c.named, {}), c.expected);
    }
    QApplication::setStyle(style);
}

} // namespace
} // namespace kv::test
