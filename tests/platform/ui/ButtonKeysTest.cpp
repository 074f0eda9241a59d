// Enter presses the push button that has the focus, whichever button is the dialog's default; with
// the focus elsewhere the dialog's default button takes Enter as before.
#include "platform/ui/ButtonKeys.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kv::test {
namespace {

TEST(ButtonKeys, EnterPressesTheFocusedButtonNotTheDefaultOne)
{
    PressFocusedButtonsOnEnter(*qApp);   // as the program does (installing twice adds nothing)
    enum Focus { Ok, Cancel, Text };
    const struct
    {
        const char *name;
        Focus focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The names of the buttons clicked, joined in order. An empty text means no click, and a
        // double press would show as "cancelcancel".
        const char *pressed;
    } cases[] = {
        {"focused cancel", Cancel, Qt::Key_Return, Qt::NoModifier, "cancel"},
        {"focused cancel, keypad Enter", Cancel, Qt::Key_Enter, Qt::KeypadModifier, "cancel"},
        {"focused OK", Ok, Qt::Key_Return, Qt::NoModifier, "ok"},
        {"text box: the default button", Text, Qt::Key_Return, Qt::NoModifier, "ok"},
        {"Ctrl+Enter on cancel is no press", Cancel, Qt::Key_Return, Qt::ControlModifier, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *text = new QLineEdit;
        auto *ok = new QPushButton(QStringLiteral("确定"));
        auto *cancel = new QPushButton(QStringLiteral("取消"));
        ok->setDefault(true);
        // By default a push button in a dialog becomes the default button when it gets the focus,
        // and Enter would then press Cancel without any help. Turning this off keeps OK the
        // default, so the test depends on the installed handler.
        cancel->setAutoDefault(false);
        layout->addWidget(text);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        QString pressed;
        QObject::connect(ok, &QPushButton::clicked, [&] { pressed += QStringLiteral("ok"); });
        QObject::connect(cancel, &QPushButton::clicked, [&] { pressed += QStringLiteral("cancel"); });
        dialog.show();
        // The window must be on screen before a widget in it can take the focus.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QWidget *target = c.focus == Ok ? static_cast<QWidget *>(ok) : c.focus == Text ? static_cast<QWidget *>(text) : cancel;
        target->setFocus();
        // In the text box case the line edit does not use up Enter, so the key passes on to the
        // dialog, which clicks its default button.
        QTest::keyClick(target, c.key, c.modifiers);
        EXPECT_EQ(pressed, QString::fromLatin1(c.pressed));
    }
}

} // namespace
} // namespace kv::test
