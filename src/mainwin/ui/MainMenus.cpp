/*
 * Builds the menu bar and toolbar from the menu tables and routes their clicks to handlers looked
 * up by name. A click on an entry made here passes through clicked to run, and a button made here
 * reaches the same run through tbToolBar_ButtonClick. Actions the window already had are placed as
 * they are, keep their own connections and are noted in m_adopted, which the lookups consult.
 * Handlers arrive after construction, so disableUnbound belongs after the binding: it turns
 * entries off, and nothing here turns them on again.
 */
#include "mainwin/ui/MainMenus.h"

#include "mainwin/MenuTree.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

namespace kv {

namespace {

// Qt counts disabled entries among those that share a letter and then only moves the selection
// between them; the one entry of a letter that can run is run, as the user expects.
class MnemonicKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key; each false leaves it to the menu's normal handling.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *menu = qobject_cast<QMenu *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl and Meta combinations are left alone, while Alt with a letter is still treated as a
        // mnemonic.
        if (!menu || key->text().isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        const QChar letter = key->text().at(0).toUpper();
        if (!letter.isLetterOrNumber())
            return false;
        QAction *runnable = nullptr;
        int sharing = 0, enabled = 0;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            // The mnemonic comes back as Alt plus the letter after the ampersand, so key() is
            // needed to drop the modifier before comparing. A caption without an ampersand gives
            // an empty sequence.
            const QKeySequence mnemonic = QKeySequence::mnemonic(a->text());
            if (mnemonic.isEmpty() || QChar(char16_t(mnemonic[0].key())).toUpper() != letter)
                continue;
            ++sharing;
            if (a->isEnabled()) {
                ++enabled;
                runnable = a;
            }
        }
        // With three entries on one letter and one of them enabled, that one is run here. A letter
        // used once, or shared by two enabled entries, stays with Qt, which runs the first case
        // and moves the selection in the second.
        if (sharing < 2 || enabled != 1)
            return false;
        // The entry has to be active first, because Return acts on the menu's active action. The
        // Return sent here passes through this same filter, but it carries no text and so is let
        // through without recursion.
        menu->setActiveAction(runnable);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &enter);
        return true;
    }
};

} // namespace

MainMenus::MainMenus(QMainWindow *window, const std::function<QAction *(const QString &)> &existing,
                     const std::function<QAction *(const QString &)> &existingButton)
    : QObject(window), m_window(window)
{
    QMenuBar *bar = window->menuBar();
    // The top menus must exist before the items, which find their parent in m_menus by name.
    for (const MenuItemDef &d : MainMenuBar()) {
        QMenu *m = bar->addMenu(d.caption);
        m->setObjectName(d.name);
        m->menuAction()->setObjectName(d.name);
        m_menus.insert(d.name, m);
        m_actions.insert(d.name, m->menuAction());
    }
    for (const MenuItemDef &d : MainMenuItems()) {
        QMenu *parent = m_menus.value(d.parent);
        // An item whose parent is not built yet is dropped, so the table has to list a submenu
        // ahead of its members.
        if (!parent)
            continue;
        QAction *a = nullptr;
        if (d.submenu) {
            QMenu *m = parent->addMenu(d.caption);
            m->setObjectName(d.name);
            a = m->menuAction();
            m_menus.insert(d.name, m);
        } else if (d.separator()) {
            a = parent->addSeparator();
        } else if (QAction *own = existing ? existing(d.name) : nullptr) {
            // An adopted action is not connected to clicked, since its own handler would then run
            // beside the one looked up by name.
            a = own;
            parent->addAction(a);
            m_adopted.insert(d.name);
        } else {
            a = parent->addAction(d.caption);
            if (!d.shortcut.isEmpty())
                a->setShortcut(QKeySequence::fromString(d.shortcut, QKeySequence::PortableText));
            a->setCheckable(d.checkable);
            a->setChecked(d.checked);
            connect(a, &QAction::triggered, this, [this, a](bool checked) { clicked(a, checked); });
        }
        // The object name is what clicked later hands to run, so it must equal the table name.
        // Adopted actions are renamed and get the table's visibility too.
        a->setObjectName(d.name);
        a->setVisible(!d.hidden);
        if (!d.shortcut.isEmpty()) {
            // Shortcuts work from anywhere in the main window, menus closed.
            a->setShortcutContext(Qt::WindowShortcut);
            a->setAutoRepeat(d.repeats);
            window->addAction(a);
        }
        m_actions.insert(d.name, a);
    }

    // One filter object serves the top menus and submenus alike, and is owned by this object.
    auto *mnemonics = new MnemonicKeys(this);
    for (QMenu *m : std::as_const(m_menus))
        m->installEventFilter(mnemonics);

    m_toolBar = new QToolBar(window);
    m_toolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    window->addToolBar(Qt::TopToolBarArea, m_toolBar);
    for (const ToolButtonDef &b : MainToolbarButtons()) {
        if (b.separator()) {
            m_toolBar->addSeparator()->setObjectName(QStringLiteral("tbToolBar_%1").arg(b.index));
            continue;
        }
        if (QAction *own = existingButton ? existingButton(b.key) : nullptr) {
            own->setIcon(toolbarImage(b.imageKey));
            // QAction falls back to its text when no tooltip was set, so a tooltip equal to the
            // text counts as missing; a different one is kept.
            if (own->toolTip().isEmpty() || own->toolTip() == own->text())
                own->setToolTip(b.tooltip);
            m_toolBar->addAction(own);
            m_buttons.insert(b.key, own);
            // Toolbar keys share this set with the menu entry names.
            m_adopted.insert(b.key);
            continue;
        }
        QAction *a = m_toolBar->addAction(toolbarImage(b.imageKey), b.tooltip);
        a->setObjectName(b.key);
        a->setToolTip(b.tooltip);
        a->setData(b.key);
        const QString key = b.key;
        connect(a, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
        m_buttons.insert(b.key, a);
    }
}

MainMenus::~MainMenus() = default;

QIcon MainMenus::toolbarImage(const QString &imageKey)
{
    static const QHash<QString, QStyle::StandardPixmap> pictures{
        {QStringLiteral("Last"), QStyle::SP_ArrowBack},
        {QStringLiteral("Next"), QStyle::SP_ArrowForward},
        {QStringLiteral("Quick"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("Current"), QStyle::SP_ArrowUp},
        {QStringLiteral("Import"), QStyle::SP_ArrowDown},
        {QStringLiteral("Export"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("Move"), QStyle::SP_FileDialogToParent},
        {QStringLiteral("Dump"), QStyle::SP_TrashIcon},
        {QStringLiteral("Registe"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("Find"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("Refresh"), QStyle::SP_BrowserReload},
    };
    // The key must match exactly, including case; an unknown one gives an empty icon.
    const auto it = pictures.find(imageKey);
    if (it == pictures.end())
        return {};
    return QApplication::style()->standardIcon(it.value());
}

// Binding a name again replaces its earlier handler.
void MainMenus::bind(const QString &name, std::function<void()> handler)
{
    m_handlers.insert(name, std::move(handler));
}

void MainMenus::bindArray(const QString &base, std::function<void(int)> handler)
{
    m_arrayHandlers.insert(base, std::move(handler));
}

bool MainMenus::isBound(const QString &name) const
{
    if (m_handlers.contains(name))
        return true;
    // A command the window made itself counts while the window has something to run for it.
    if (m_adopted.contains(name))
        return !adoptedHandled || adoptedHandled(name);
    QString base;
    int index = -1;
    // For mnuToolAddIn_1 this gives the base mnuToolAddIn and index 1; for a name that is no array
    // member the index stays -1.
    splitMenuName(name, base, index);
    return index >= 0 && m_arrayHandlers.contains(base);
}

QStringList MainMenus::disableUnbound()
{
    QStringList names;
    for (const MenuItemDef &d : MainMenuItems()) {
        if (d.submenu || d.separator() || isBound(d.name))
            continue;
        if (QAction *a = action(d.name)) {
            a->setEnabled(false);
            names.append(d.name);
        }
    }
    // A button is judged by the command it stands for, not by its own key. Adopted buttons are
    // left as they are, and buttons are not added to the returned names.
    for (const ToolButtonDef &b : MainToolbarButtons()) {
        if (!b.separator() && !m_adopted.contains(b.key) && !isBound(b.command))
            if (QAction *a = toolButton(b.key))
                a->setEnabled(false);
    }
    return names;
}

bool MainMenus::run(const QString &name)
{
    // True here means the name belongs to an adopted action, not that its command did anything.
    if (m_adopted.contains(name)) {
        if (QAction *a = action(name))
            a->trigger();
        return true;
    }
    // A handler for the exact name wins over the array's, so a single member can be given its own.
    if (const auto h = m_handlers.find(name); h != m_handlers.end()) {
        h.value()();
        return true;
    }
    QString base;
    int index = -1;
    splitMenuName(name, base, index);
    if (index >= 0) {
        if (const auto h = m_arrayHandlers.find(base); h != m_arrayHandlers.end()) {
            h.value()(index);
            return true;
        }
    }
    return false;
}

void MainMenus::tbToolBar_ButtonClick(const QString &key)
{
    if (m_adopted.contains(key)) {
        m_buttons.value(key)->trigger();
        return;
    }
    const QString command = toolbarCommand(key);
    if (!command.isEmpty())
        run(command);
}

void MainMenus::clicked(QAction *action, bool checked)
{
    // Qt flips a checkable entry's mark before telling of the click; the command decides the marks
    // itself and reads "already chosen" from the mark as it was before the click.
    if (action->isCheckable())
        action->setChecked(!checked);
    // Restoring the mark above emits toggled but not triggered, so it does not lead back here. For
    // an unmarked entry Qt reports checked as true, the mark is set back to false, and the handler
    // finds it unmarked.
    run(action->objectName());
}

// Asking for a member that exists returns it unchanged and ignores the caption. The result is null
// when no lower member exists or member 0 is not in the menu table.
QAction *MainMenus::addArrayMember(const QString &base, int index, const QString &caption)
{
    const QString name = menuArrayName(base, index);
    if (QAction *existing = action(name))
        return existing;
    // After the highest member there is, in the menu that holds member 0.
    QAction *after = nullptr;
    // Gaps are allowed: for index 5 with members 0 to 2, it tries 4 and 3, then settles on 2.
    for (int i = index - 1; i >= 0 && !after; --i)
        after = action(menuArrayName(base, i));
    const MenuItemDef *first = findMenuItem(menuArrayName(base, 0));
    QMenu *menu = first ? m_menus.value(first->parent) : nullptr;
    if (!after || !menu)
        return nullptr;
    const QList<QAction *> list = menu->actions();
    const int at = list.indexOf(after);
    // insertAction takes the action to stand in front of, so this is the one following the last
    // member. When that member ends the menu, null makes the new entry go to the end.
    QAction *before = at >= 0 && at + 1 < list.size() ? list.at(at + 1) : nullptr;
    auto *a = new QAction(caption, menu);
    a->setObjectName(name);
    a->setCheckable(after->isCheckable());
    a->setVisible(false);
    menu->insertAction(before, a);
    connect(a, &QAction::triggered, this, [this, a](bool checked) { clicked(a, checked); });
    // Once stored under its array name, the entry can be found by action, and a click on it
    // reaches the array's handler with its index.
    m_actions.insert(name, a);
    return a;
}

} // namespace kv
