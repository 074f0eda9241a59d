#pragma once
// The main window's menu bar and toolbar built from the menu tree: one QAction per entry, named as
// the entry (a control-array member as name_index), with its caption, shortcut and design state,
// and the fifteen-button toolbar tbToolBar. Commands reach their handlers by entry name or by array
// name (with the member's index); an entry whose command nobody handles yet stays disabled.
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace kv {

class MainMenus : public QObject
{
    Q_OBJECT
public:
    // Builds the menus into window's menu bar and adds tbToolBar at its top. existing: commands the
    // window already made (by entry name, or by toolbar key); they are placed as they are, with
    // their own handlers, instead of new entries.
    explicit MainMenus(QMainWindow *window, const std::function<QAction *(const QString &name)> &existing = {},
                       const std::function<QAction *(const QString &key)> &existingButton = {});
    ~MainMenus() override;

    QAction *action(const QString &name) const { return m_actions.value(name, nullptr); }
    QMenu *menu(const QString &name) const { return m_menus.value(name, nullptr); }
    QToolBar *toolBar() const { return m_toolBar; }
    // The toolbar button of a key ("Back", ...); nullptr for another key.
    QAction *toolButton(const QString &key) const { return m_buttons.value(key, nullptr); }
    // ImageList1: the picture of an image key.
    static QIcon toolbarImage(const QString &imageKey);

    // The command of an entry, or of every member of a control array (handler gets the index).
    void bind(const QString &name, std::function<void()> handler);
    void bindArray(const QString &base, std::function<void(int index)> handler);
    bool isBound(const QString &name) const;
    // Whether a command the window made itself (see existing) has something to run; empty = all do.
    std::function<bool(const QString &name)> adoptedHandled;
    // Disables every command entry and toolbar button without a handler (submenus and separators
    // are not commands). Returns the names disabled, in menu order.
    QStringList disableUnbound();

    // Runs the command of an entry as a click would (also for a disabled entry: the program calls
    // commands directly). False when no handler takes it.
    bool run(const QString &name);
    // frmMain.tbToolBar (ButtonClick): the key compared exactly; another key does nothing.
    void tbToolBar_ButtonClick(const QString &key);

    // A new member of a control array (as mnuToolAddIn_1), placed after the last member in the same
    // menu, with the look of member 0 (hidden until shown, unchecked). Returns it.
    QAction *addArrayMember(const QString &base, int index, const QString &caption);

private:
    void clicked(QAction *action, bool checked);

    QMainWindow *m_window;
    QToolBar *m_toolBar = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QAction *> m_buttons;
    QHash<QString, std::function<void()>> m_handlers;
    QHash<QString, std::function<void(int)>> m_arrayHandlers;
    QSet<QString> m_adopted;
};

} // namespace kv
