#pragma once
// Window placement, column widths and the small window and control helpers every window shares.
// Values live in the per-user settings store (section "Settings") in twips; see core/WindowState.h
// for their text forms.
#include <QString>

class QAbstractItemView;
class QComboBox;
class QTreeView;
class QTreeWidget;
class QWidget;

namespace kv {

class RegistrySettings;

// Restore (bRestore true): places the window from the value under sKey, else sDefPlace, else centred
// at its size; sDefState is the state when the value in use has no fifth part; bShowAfter shows it
// afterwards; bKeepSize applies the position alone. Save (false): stores the window's placement under sKey.
// settings: the store to use (default: the program's own).
void FormPlacement(QWidget *frmForm, const QString &sKey, bool bRestore, const QString &sDefPlace = {},
                   const QString &sDefState = {}, bool bShowAfter = false, bool bKeepSize = false,
                   RegistrySettings *settings = nullptr);

// Applies (bRestore) or saves the column widths of a grid (QTableView) or list view (QTreeView),
// matched by caption. lDefWidth: twips for a column without a stored width; 0 becomes 800.
// Returns 1, or 0 when there is no control.
int ColumnWidths(QAbstractItemView *ctlGrid, const QString &sKey, bool bRestore, int &lDefWidth,
                 RegistrySettings *settings = nullptr);

// Switches a list view to another column layout ("caption[,align];...", align 0 left, 1 right,
// 2 centred), keeping the widths of every layout under sKey. Nothing happens when sLayoutTag is the
// layout in force. Returns 1, or 0 when there is no list.
int SetupListColumns(QTreeWidget *lvwList, const QString &sLayout, const QString &sKey,
                     const QString &sLayoutTag, RegistrySettings *settings = nullptr);
// The layout tag SetupListColumns keeps on a list view.
QString listLayoutTag(const QTreeWidget *lvwList);

// Places the named command buttons ("a;b;c", left to right) in a row lRight twips from the window's
// right edge at lTop twips; a button not named goes to the right edge. Returns 1, or 0 without window.
int ArrangeButtons(QWidget *frmForm, const QString &sButtons, int lRight, int lTop);

// Toggles the list view's header between push-button (clickable) and flat sections.
void FlatHeader(QTreeView *lvwList);

// Removes items of the window's system menu: 0 restore, 1 move, 2 size, 3 minimize, 4 maximize,
// 5 separator, 6 close (as far as the window system offers them).
void TrimSysMenu(QWidget *frmForm, bool bPos0, bool bPos1, bool bPos2, bool bPos3, bool bPos4, bool bPos5,
                 bool bPos6);

// Widens the drop-down list to its longest item (+20 pixels, at most the screen width - 20).
// Returns 0 with no items, 1 when it was wide enough, else the new width in pixels.
int FitComboDropWidth(QComboBox *cboList);
// Index of the first item beginning with sText (ignoring case), -1 when none.
int FindComboItem(QComboBox *cboList, const QString &sText);
// The first top-level window of the program whose caption equals sCaption (ignoring case).
QWidget *FindTopWindow(const QString &sCaption);
// Restores a minimized window and brings it to the front.
void ActivateWindow(QWidget *hWindow);

} // namespace kv
