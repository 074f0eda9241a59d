#pragma once
// The main window's menu tree and toolbar as data: every entry with its name (a control-array member
// as name_index), caption, shortcut, parent and design state, in menu order, and the fifteen toolbar
// buttons with the menu command each one runs. The window builds its menus and toolbar from these
// tables only.
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

struct MenuItemDef
{
    QString name;       // objectName of the entry: "mnuFileNew", "mnuSubSearch_0"
    QString caption;    // with its "&" access key; "-" for a separator
    QString shortcut;   // Qt's portable text: "Ctrl+I", "Shift+F1", "F5"; empty for none
    QString parent;     // the menu that holds it: a top-level menu or a submenu entry
    bool hidden = false;     // hidden in the window's design
    bool checked = false;    // checked in the window's design
    bool checkable = false;  // carries a check mark the program sets
    bool submenu = false;    // opens further entries
    bool repeats = true;     // its key held down runs it again at every repeat of the key

    bool separator() const { return caption == QLatin1String("-"); }
};

// The top-level menus in menu-bar order ("mnuFile" ... "mnuHelp"); their parent is empty.
const QList<MenuItemDef> &MainMenuBar();
// Every entry below the menu bar, in menu order (depth first).
const QList<MenuItemDef> &MainMenuItems();
// The entry (top-level menus included) of that name; nullptr when there is none.
const MenuItemDef *findMenuItem(const QString &name);

// The name of a control-array member: "mnuSubSearch" and 2 give "mnuSubSearch_2".
QString menuArrayName(const QString &base, int index);
// Splits a member name into its array name and index; index -1 for an entry that is no array member.
void splitMenuName(const QString &name, QString &base, int &index);

struct ToolButtonDef
{
    int index = 0;          // 1 to 15
    QString key;            // "Back" ...; empty for a separator
    QString tooltip;        // empty where the period commands set it at run time
    QString imageKey;       // key of the image list
    QString command;        // the menu entry whose command the button runs

    bool separator() const { return key.isEmpty(); }
};

// The fifteen buttons of tbToolBar in order.
const QList<ToolButtonDef> &MainToolbarButtons();
// The eleven image keys of ImageList1 in order.
QStringList MainToolbarImageKeys();
// The menu entry a toolbar key runs: the key compared exactly; empty for any other key.
QString toolbarCommand(const QString &key);

} // namespace kv
