#include "entry/ui/EntryKeyNavigate.h"

#include "platform/UserService.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <utility>

namespace kv {

namespace {

// Keys whose old code differs from Qt's; letters, digits and the space bar share their codes.
constexpr std::pair<int, int> kScriptKeys[] = {
    {Qt::Key_Backspace, 8},   {Qt::Key_Tab, 9},         {Qt::Key_Backtab, 9},      {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},     {Qt::Key_Enter, 13},      {Qt::Key_Shift, 16},       {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},        {Qt::Key_Pause, 19},      {Qt::Key_CapsLock, 20},    {Qt::Key_Escape, 27},
    {Qt::Key_PageUp, 33},     {Qt::Key_PageDown, 34},   {Qt::Key_End, 35},         {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},       {Qt::Key_Up, 38},         {Qt::Key_Right, 39},       {Qt::Key_Down, 40},
    {Qt::Key_Print, 42},      {Qt::Key_Insert, 45},     {Qt::Key_Delete, 46},      {Qt::Key_Help, 47},
    {Qt::Key_NumLock, 144},   {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},     {Qt::Key_Equal, 187},      {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},     {Qt::Key_Less, 188},      {Qt::Key_Minus, 189},      {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},    {Qt::Key_Greater, 190},   {Qt::Key_Slash, 191},      {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192}, {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220}, {Qt::Key_Bar, 220},       {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222}, {Qt::Key_QuoteDbl, 222},
    // Shifted digits are the digit's key.
    {Qt::Key_ParenRight, '0'}, {Qt::Key_Exclam, '1'},   {Qt::Key_At, '2'},         {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},    {Qt::Key_Percent, '5'},   {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},  {Qt::Key_ParenLeft, '9'},
};

// The field itself: the line edit of an editable combo stands for its combo.
QWidget *fieldOf(QWidget *control)
{
    if (control && qobject_cast<QLineEdit *>(control))
        if (auto *combo = qobject_cast<QComboBox *>(control->parentWidget()))
            return combo;
    return control;
}

QLineEdit *editOf(QWidget *field)
{
    if (auto *box = qobject_cast<QLineEdit *>(field))
        return box;
    if (auto *combo = qobject_cast<QComboBox *>(field))
        return combo->lineEdit();
    return nullptr;
}

bool takesTabFocus(QWidget *w, QWidget *window)
{
    if (!w || w == window || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(window))
        return false;
    // The line edit of a combo is reached through its combo.
    if (qobject_cast<QComboBox *>(w->parentWidget()) && qobject_cast<QLineEdit *>(w))
        return false;
    return w->window() == window;
}

} // namespace

QWidget *NextTabField(QWidget *control, bool forward)
{
    QWidget *field = fieldOf(control);
    if (!field)
        return nullptr;
    QWidget *window = field->window();
    QWidget *w = field;
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == field)
            return nullptr;
        if (takesTabFocus(w, window))
            return w;
    }
    return nullptr;
}

void EntryKeyNavigate(QWidget *Control, int &KeyCode, bool autoJump, UserService *ui)
{
    if (!autoJump || !Control)
        return;
    QWidget *field = fieldOf(Control);
    QLineEdit *edit = editOf(field);
    auto *combo = qobject_cast<QComboBox *>(field);

    auto move = [&](bool forward) {
        if (QWidget *next = NextTabField(field, forward))
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        KeyCode = 0;
    };

    if (KeyCode == Qt::Key_Return || KeyCode == Qt::Key_Enter) {
        QString text = edit ? edit->text() : (combo ? combo->currentText() : QString());
        if (edit && text != text.trimmed()) {
            text = text.trimmed();
            if (combo)
                combo->setEditText(text);
            else
                edit->setText(text);
        }
        if (text.isEmpty()) {
            if (ui)
                ui->beep();
            else
                QApplication::beep();
            QCoreApplication::processEvents();
            return;
        }
        move(true);
        return;
    }
    if (KeyCode == Qt::Key_Left) {
        // A list-only combo has no caret: Left always steps back.
        if (!edit || (edit->cursorPosition() == 0 && !edit->hasSelectedText()))
            move(false);
        return;
    }
    if (KeyCode == Qt::Key_Right) {
        if (!edit || (edit->cursorPosition() == edit->text().size() && !edit->hasSelectedText()))
            move(true);
        return;
    }
}

int ScriptKeyCode(int qtKey)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    for (const auto &[qt, code] : kScriptKeys)
        if (qt == qtKey)
            return code;
    return qtKey;
}

int QtKeyFromScript(int keyCode)
{
    if (keyCode >= 112 && keyCode <= 135)
        return Qt::Key_F1 + (keyCode - 112);
    // The first Qt key of a code is its unshifted key.
    for (const auto &[qt, code] : kScriptKeys)
        if (code == keyCode && (code < '0' || code > '9'))
            return qt;
    return keyCode;
}

int ScriptShiftState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

} // namespace kv
