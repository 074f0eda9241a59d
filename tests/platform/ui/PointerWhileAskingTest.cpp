// A box that waits for the user in the middle of work showing the hourglass (a script's or a bill
// template's input box, a question halfway through a run) shows the arrow while it waits, and the
// hourglass is back once it is answered.
#include "platform/ui/QtUserService.h"
#include "support/ui/WhenModal.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <functional>
#include <gtest/gtest.h>

namespace kv::test {
namespace {

std::optional<Qt::CursorShape> pointerNow()
{
    if (const QCursor *cursor = QApplication::overrideCursor())
        return cursor->shape();
    return std::nullopt;
}

TEST(PointerWhileAsking, EveryBoxShowsTheArrowWhileItWaitsAndTheHourglassAfter)
{
    struct Case {
        const char *name;
        std::function<void(QtUserService &)> ask;
    };
    const Case cases[] = {
        {"input box", [](QtUserService &ui) { ui.inputBox(QStringLiteral("请输入数量:"), QString(), QStringLiteral("1")); }},
        {"question", [](QtUserService &ui) {
             ui.message(QStringLiteral("继续吗?"), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes, QString());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QtUserService ui;
        ui.setWaitCursor(true);
        std::optional<Qt::CursorShape> whileAsked = Qt::WaitCursor;
        whenModal<QDialog>([&](QDialog &box) {
            whileAsked = pointerNow();
            box.reject();
        });
        c.ask(ui);
        EXPECT_EQ(whileAsked, std::nullopt);
        EXPECT_EQ(pointerNow(), Qt::WaitCursor);
        ui.setWaitCursor(false);
        EXPECT_EQ(pointerNow(), std::nullopt);
    }
}

} // namespace
} // namespace kv::test
