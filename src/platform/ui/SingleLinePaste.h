#pragma once
// A one-line text box takes of a pasted text its first line alone, as the system's one-line boxes
// the program was made for did: a cell copied from a spreadsheet ends in a line end, and two cells
// copied together are two lines.
class QAction;
class QApplication;
class QMenu;
class QString;

namespace kv {

// Installs the rule for every QLineEdit of the application (the boxes of editable combos and spin
// boxes included): pasting by key (Ctrl+V, Shift+Insert) or from the box's context menu.
void PasteFirstLineInLineEdits(QApplication &app);

// The part of a pasted text a one-line box takes: up to its first line feed, without a carriage
// return right before it. A text without a line feed is taken whole.
QString FirstPastedLine(const QString &text);

// The 粘贴 entry of a one-line box's own menu, or null.
QAction *PasteAction(const QMenu *menu);

} // namespace kv
