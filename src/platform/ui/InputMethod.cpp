#include "platform/ui/InputMethod.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace kv {

namespace {

const char *const kDirectTyping = "kvDirectTyping";
constexpr Qt::InputMethodHints kLatinHints = Qt::ImhLatinOnly | Qt::ImhPreferLatin | Qt::ImhNoPredictiveText;

QWidget *typingTarget(QWidget *field)
{
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
        return combo->lineEdit();
    return field;
}

// Answers the input method's questions for a field switched to direct typing: not enabled, Latin
// only. A line edit sets its own input-method attribute again when it changes (read-only, echo
// mode), so the answer cannot rest on that attribute alone.
class DirectTyping : public QObject
{
public:
    static DirectTyping *instance()
    {
        static QPointer<DirectTyping> filter;
        if (!filter)
            filter = new DirectTyping(QCoreApplication::instance());
        return filter;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::InputMethodQuery || !watched->property(kDirectTyping).toBool())
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        auto *query = static_cast<QInputMethodQueryEvent *>(event);
        for (int bit = 0; bit < 32; ++bit) {
            const auto q = Qt::InputMethodQuery(int(query->queries() & (1u << bit)));
            if (!q)
                continue;
            if (q == Qt::ImEnabled)
                query->setValue(q, false);
            else if (q == Qt::ImHints)
                query->setValue(q, int(widget->inputMethodHints() | kLatinHints));
            else
                query->setValue(q, widget->inputMethodQuery(q));
        }
        query->accept();
        return true;
    }

private:
    using QObject::QObject;
};

void switchField(QWidget *w, bool on)
{
    w->setAttribute(Qt::WA_InputMethodEnabled, on);
    w->setProperty(kDirectTyping, !on);
    if (on)
        w->setInputMethodHints(w->inputMethodHints() & ~kLatinHints);
    else
        w->setInputMethodHints(w->inputMethodHints() | kLatinHints);
    w->removeEventFilter(DirectTyping::instance());
    if (!on)
        w->installEventFilter(DirectTyping::instance());
}

} // namespace

int InputMethodState(const QWidget *hWnd)
{
    if (!hWnd)
        return 0;
    const QWidget *target = typingTarget(const_cast<QWidget *>(hWnd));
    return target->testAttribute(Qt::WA_InputMethodEnabled) && !target->property(kDirectTyping).toBool() ? 1 : 0;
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
    const bool focused = target->hasFocus() || hWnd->hasFocus();
    if (!wanted && focused)
        QGuiApplication::inputMethod()->commit();
    switchField(target, wanted == 1);
    if (target != hWnd)
        switchField(hWnd, wanted == 1);
    // The input method asks again only when told: the field keeps the focus while it is switched.
    if (focused)
        QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
}

} // namespace kv
