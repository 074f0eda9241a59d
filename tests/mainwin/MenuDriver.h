#pragma once
// Uses a main window's menus as a user does: a click on the menu title in the menu bar, on each
// submenu on the way, then on the entry; or the menu opened and the entries' letters typed into it.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace kv::test {

// The menus from the menu bar down to the one that holds entry (empty when the bar does not lead
// there).
inline QList<QMenu *> menuPath(QMenuBar *bar, QAction *entry)
{
    QList<QMenu *> path;
    QAction *a = entry;
    while (a && !bar->actions().contains(a)) {
        QMenu *holder = nullptr;
        for (QObject *o : a->associatedObjects())
            if (auto *m = qobject_cast<QMenu *>(o); m && m->menuAction() != a && !path.contains(m)
                                                    && (m->menuAction()->associatedObjects().contains(bar)
                                                        || !m->objectName().isEmpty()))
                holder = m;
        if (!holder)
            return {};
        path.prepend(holder);
        a = holder->menuAction();
    }
    return path;
}

// Closes every menu still open (a click on a disabled entry leaves its menu open).
inline void closeMenus()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    QCoreApplication::processEvents();
}

// Opens the menus that lead to entry, by clicks on the bar and on each submenu: the menu that holds
// entry, or null when a menu on the way did not open.
inline QMenu *openMenusTo(QMainWindow *window, QAction *entry)
{
    const QList<QMenu *> path = menuPath(window->menuBar(), entry);
    if (!entry || path.isEmpty())
        return nullptr;
    QMenuBar *bar = window->menuBar();
    // The press opens the menu; its release would reach the menu just opened, outside it.
    QTest::mousePress(bar, Qt::LeftButton, {}, bar->actionGeometry(path.first()->menuAction()).center());
    if (!QTest::qWaitFor([&] { return path.first()->isVisible(); }, 2000))
        return nullptr;
    for (int i = 1; i < path.size(); ++i) {
        QMenu *parent = path.at(i - 1);
        QTest::mouseClick(parent, Qt::LeftButton, {}, parent->actionGeometry(path.at(i)->menuAction()).center());
        if (!QTest::qWaitFor([&] { return path.at(i)->isVisible(); }, 2000))
            return nullptr;
    }
    return path.last();
}

// Clicks entry through its menus. False when a menu on the way did not open.
inline bool clickMenuEntry(QMainWindow *window, QAction *entry)
{
    QMenu *holder = openMenusTo(window, entry);
    if (!holder)
        return false;
    QTest::mouseClick(holder, Qt::LeftButton, {}, holder->actionGeometry(entry).center());
    QCoreApplication::processEvents();
    closeMenus();
    return true;
}

// Opens the menu of the bar whose caption has the access key menuLetter (a click on its title), then
// presses the letters in the menus that open, as the keys a user types into an open menu.
inline bool pressMenuKeys(QMainWindow *window, char menuLetter, const QString &letters)
{
    QMenuBar *bar = window->menuBar();
    QAction *title = nullptr;
    for (QAction *a : bar->actions()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(a->text());
        if (!mnemonic.isEmpty() && QChar(char16_t(mnemonic[0].key())).toLower() == QLatin1Char(menuLetter))
            title = a;
    }
    if (!title) {
        ADD_FAILURE() << "no menu with the letter " << menuLetter;
        return false;
    }
    QTest::mousePress(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    if (!QTest::qWaitFor([title] { return title->menu()->isVisible(); }, 2000)) {
        ADD_FAILURE() << "the menu " << menuLetter << " did not open";
        return false;
    }
    for (const QChar c : letters) {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            return false;
        QTest::keyClick(popup, c.toLatin1());
        QCoreApplication::processEvents();
    }
    closeMenus();
    return true;
}

} // namespace kv::test
