// A one-line box takes the first line of a pasted text, as the one-line boxes of the system the
// program was made for did: a cell copied from a spreadsheet (which ends in a line end) or from a
// chat, pasted by Ctrl+V, Shift+Insert or the box's own menu.
#include "platform/ui/SingleLinePaste.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(PlatformSingleLinePaste, FirstLineOfAPastedText)
{
    const struct
    {
        const char *pasted;
        const char *taken;
    } cases[] = {
        {"螺丝\r\n", "螺丝"},            {"华强公司\n", "华强公司"}, {"甲\t乙\r\n丙\r\n", "甲\t乙"},
        {"A01", "A01"},                  {"\r\n第二行", ""},          {"前\r后", "前\r后"},
        {"𠮷野家😀\r\n", "𠮷野家😀"}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FirstPastedLine(QString::fromUtf8(c.pasted)), QString::fromUtf8(c.taken)) << c.pasted;
}

// The box as the user pastes into it: over a selection, by each way of pasting, into a plain box,
// the box of an editable combo and a box with a length limit.
TEST(PlatformSingleLinePaste, EveryWayOfPastingTakesTheFirstLine)
{
    PasteFirstLineInLineEdits(*qApp);   // as the program does (installing twice adds nothing)
    enum Way { CtrlV, ShiftInsert, Menu };
    enum Kind { Plain, Combo, Limited };
    const struct
    {
        const char *what;
        Kind kind;
        Way way;
        const char *pasted;
        const char *after;   // the box held "abcd" with "bc" selected
    } cases[] = {
        {"Ctrl+V, spreadsheet cell", Plain, CtrlV, "螺丝\r\n", "a螺丝d"},
        {"Shift+Insert, two cells", Plain, ShiftInsert, "甲\t乙\r\n丙\t丁\r\n", "a甲\t乙d"},
        {"menu, chat lines", Plain, Menu, "华强公司\n李经理", "a华强公司d"},
        {"one line is pasted as it is", Plain, CtrlV, "X-1", "aX-1d"},
        {"combo box", Combo, CtrlV, "一号库\r\n", "a一号库d"},
        {"combo box by its menu", Combo, Menu, "二号库\n", "a二号库d"},
        {"length limit", Limited, CtrlV, "123456789\r\n", "a12345d"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        QLineEdit *box = nullptr;
        QWidget *focus = nullptr;
        if (c.kind == Combo) {
            auto *combo = new QComboBox(&window);
            combo->setEditable(true);
            box = combo->lineEdit();
            focus = combo;
        } else {
            box = new QLineEdit(&window);
            if (c.kind == Limited)
                box->setMaxLength(7);
            focus = box;
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        focus->setFocus();
        box->setText(QStringLiteral("abcd"));
        box->setSelection(1, 2);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        switch (c.way) {
        case CtrlV:
            QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
            break;
        case ShiftInsert:
            QTest::keyClick(focus, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case Menu: {
            // A right click on the box.
            QContextMenuEvent event(QContextMenuEvent::Mouse, box->rect().center(), box->mapToGlobal(box->rect().center()));
            QApplication::sendEvent(box, &event);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            QAction *paste = PasteAction(menu);
            ASSERT_TRUE(paste);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
            break;
        }
        }
        EXPECT_EQ(box->text(), QString::fromUtf8(c.after));
    }
}

} // namespace
