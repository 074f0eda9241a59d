#include "platform/ui/InputMethod.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QWidget>

namespace kv {

namespace {

QWidget *typingTarget(QWidget *field)
{
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
        return combo->lineEdit();
    return field;
}

} // namespace

int InputMethodState(const QWidget *hWnd)
{
    if (!hWnd)
        return 0;
    const QWidget *target = typingTarget(const_cast<QWidget *>(hWnd));
    return target->testAttribute(Qt::WA_InputMethodEnabled) ? 1 : 0;
}

void SetIMEState(QWidget *hWnd, int bOn)
{
    if (!hWnd)
        return;
    const int wanted = bOn != 0 ? 1 : 0;
    if (InputMethodState(hWnd) == wanted)
        return;
    QWidget *target = typingTarget(hWnd);
    // A half-composed word belongs to the field being switched off, not to the next one.
    if (!wanted && target->hasFocus())
        QGuiApplication::inputMethod()->commit();
    target->setAttribute(Qt::WA_InputMethodEnabled, wanted == 1);
    hWnd->setAttribute(Qt::WA_InputMethodEnabled, wanted == 1);
    if (target->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

} // namespace kv
