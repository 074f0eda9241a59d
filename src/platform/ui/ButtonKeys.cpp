/*
 * Lets Return and Enter click the focused push button through an event filter on the application
 * object, which sees key presses before their receivers do.
 */
#include "platform/ui/ButtonKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace kv {

namespace {

class FocusedButtonEnter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Enter on the keypad carries KeypadModifier, which is ignored here; with Ctrl, Shift or
        // Alt the key passes on.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *button = qobject_cast<QPushButton *>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
            return false;
        key->accept();
        button->click();
        // Returning true stops the key here, or the dialog could press its default button as well.
        return true;
    }
};

} // namespace

void PressFocusedButtonsOnEnter(QApplication &app)
{
    // The pointer turns null when the application deletes the filter, so a later application
    // object gets its own.
    static QPointer<FocusedButtonEnter> installed;
    if (installed)
        return;
    installed = new FocusedButtonEnter(&app);
    app.installEventFilter(installed);
}

} // namespace kv
