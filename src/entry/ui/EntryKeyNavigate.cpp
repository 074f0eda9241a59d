/*
 * Translates key codes and modifiers between Qt and the numbering that scripts use, and recognises
 * Alt combinations that type a character. Both directions share one table; function keys are
 * computed, and codes found in neither way pass through unchanged.
 */
#include "entry/ui/EntryKeyNavigate.h"

#include <QKeyEvent>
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

} // namespace

// F1 gives 112 and F5 gives 116. Several Qt keys may share a code, so the shifted form of a key
// counts as the same key: a colon and a semicolon both give 186.
int ScriptKeyCode(int qtKey)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    for (const auto &[qt, code] : kScriptKeys)
        if (qt == qtKey)
            return code;
    return qtKey;
}

// Not an exact inverse: 13 gives Return, never Enter. Digit codes skip the table, where they stand
// only for shifted signs, so 49 stays the key 1 and does not become the exclamation mark.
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

// The bits add up: Shift with Alt gives 1 + 4 = 5.
int ScriptShiftState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

// Control is excluded because Windows reports AltGr as Control with Alt, and AltGr types ordinary
// characters. The empty check must precede at(0), which needs at least one character.
bool UnclaimedAccessKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const QString typed = event->text();
    return (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) && !typed.isEmpty()
        && typed.at(0).isPrint();
}

} // namespace kv
