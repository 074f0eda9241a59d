/*
 * SetUp makes the user state and a settings store, open() builds and shows the window on them, and
 * the helpers then act on that window, so a test has to call open() before using any helper that
 * reaches into it. The window puts its questions and input boxes to the shared service, which a
 * test scripts before a command and reads afterwards. What was stored is checked separately,
 * against the account set through the base fixture.
 */
#pragma once
// The user and group administration window over a fresh account set, opened for the senior
// administrator with a settings store of its own, and helpers that click, choose and tick in it as a
// user does.
#include "UsersFixture.h"

#include "core/RegistrySettings.h"
#include "support/ui/ComboClicks.h"
#include "users/UsersState.h"
#include "users/frmPrivate.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUuid>

namespace kv::test {

// Also keeps the title and the proposed text of every input box.
class RecordingService : public ScriptedUserService
{
public:
    struct Box
    {
        QString prompt;
        QString title;
        QString proposed;
    };
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override
    {
        // Kept before the scripted answer is fetched, so a cancelled box is recorded too.
        boxes.append({prompt, title, defaultText});
        return ScriptedUserService::inputBox(prompt, title, defaultText);
    }
    QList<Box> boxes;
};

class PrivateWindowFixture : public UsersFixture
{
protected:
    void SetUp() override
    {
        UsersFixture::SetUp();
        state = std::make_unique<UsersState>(context);
        state->CurrentUser = loaded(kSeniorAdministratorID, true);
        settings = std::make_unique<RegistrySettings>(
            QStringLiteral("PrivateWindowFixture-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    void TearDown() override
    {
        // The window goes first because it was built on the state and the settings. The grid's
        // stored section must be removed while the store object still exists.
        window.reset();
        if (settings)
            settings->remove(RegistrySettings::settingsSection(), QStringLiteral("PrvGrid"));
        settings.reset();
        state.reset();
        UsersFixture::TearDown();
    }

    frmPrivate &open()
    {
        // A second call builds the new window before the old one is destroyed, and a reference
        // returned by the earlier call is then no longer valid.
        window = std::make_unique<frmPrivate>(*state, service, settings.get());
        EXPECT_TRUE(window->Load());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }

    template <class T>
    T *find(const QString &name)
    {
        T *w = window->findChild<T *>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    // A failed ASSERT leaves this helper but not the calling test. A disabled button counts as a
    // failure here, since clicking it would silently do nothing.
    void click(const QString &name)
    {
        auto *button = find<QPushButton>(name);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTreeWidget *list() { return window->lvwPrivate; }
    QTreeWidgetItem *entry(int id)
    {
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            if (list()->topLevelItem(i)->text(0).toInt() == id)
                return list()->topLevelItem(i);
        }
        return nullptr;
    }
    void clickEntry(int id)
    {
        QTreeWidgetItem *item = entry(id);
        ASSERT_TRUE(item) << id;
        // visualItemRect gives viewport coordinates, so an entry scrolled out of view would be
        // missed by the click.
        list()->scrollToItem(item);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(item).center());
    }
    // Picks a row of one of the group lists with the mouse.
    static void clickRow(QListWidget *list, int row)
    {
        QListWidgetItem *item = list->item(row);
        ASSERT_TRUE(item) << row;
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        ASSERT_TRUE(item->isSelected());
    }
    int selectedId()
    {
        const auto selected = list()->selectedItems();
        // 0 means that nothing is selected.
        return selected.isEmpty() ? 0 : selected.first()->text(0).toInt();
    }
    void switchTab(int index)
    {
        QTabBar *tabs = window->tbsPrivate->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        ASSERT_EQ(window->tbsPrivate->currentIndex(), index);
    }
    void chooseCategory(int category)
    {
        clickComboEntry(window->cboPrivate, window->cboPrivate->itemText(category));
    }
    QListWidget *rights() { return window->lstPrivate[2]; }
    void tick(int row, bool on)
    {
        ASSERT_LT(row, rights()->count());
        // The state is set directly, without a mouse click, and a row already in that state
        // reports no change. The row counts within the category on show, so choose the category
        // first.
        rights()->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    QStringList texts(QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    QStringList messageTexts()
    {
        QStringList out;
        for (const auto &m : service.messages)
            out << m.text;
        return out;
    }
    int accountsNamed(const QString &type, const QString &name)
    {
        return countRows(QStringLiteral("Type=? AND \"Value\"=?"), {type, name});
    }
    // Rights as a login sees them: the account loaded with its groups' rights.
    std::unique_ptr<clsPrivate> login(int id) { return loaded(id, true); }

    std::unique_ptr<UsersState> state;
    std::unique_ptr<RegistrySettings> settings;
    RecordingService service;
    // Declared last, so it is also destroyed before the members it works on if TearDown did not
    // reset it.
    std::unique_ptr<frmPrivate> window;
};

} // namespace kv::test
