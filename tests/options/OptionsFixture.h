#pragma once
// A workspace over a fresh account set, with the options dialog opened on it and helpers that work
// its controls as a user does.
#include "core/NewAccountSet.h"
#include "support/ui/ComboClicks.h"
#include "core/RegistrySettings.h"
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "options/frmOptions.h"
#include "platform/ScriptedUserService.h"
#include "workspace/Workspace.h"
#include "support/ui/Typing.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kv::test {

// The scripted user service, with a look at the account set while a box is up.
class WatchedUserService : public ScriptedUserService
{
public:
    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultAnswer,
                      const QString &title) override
    {
        if (whileShown)
            whileShown(text);
        return ScriptedUserService::message(text, icon, buttons, defaultAnswer, title);
    }
    std::function<void(const QString &)> whileShown;
};

class OptionsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("storage.dat"));
        OpenOptions options;
        options.password = QStringLiteral("MORDWIX");
        options.lockWait = std::chrono::milliseconds(300);
        ws = std::make_unique<Workspace>(ui);
        ws->core.AppRegKey = QStringLiteral("OptionsTest") + QUuid::createUuid().toString(QUuid::Id128);
        ws->core.CurrentDB.replace(CreateAccountSet(path, options.password, options));
        LoadAccountSettings(db(), ui, ws->settings);
        ui.clear();
    }
    void TearDown() override
    {
        dialog.reset();
        RegistrySettings store(ws->core.AppRegKey);
        for (const QString &key : store.keys(RegistrySettings::settingsSection()))
            store.remove(RegistrySettings::settingsSection(), key);
        ws.reset();
    }

    Database &db() { return ws->core.CurrentDB.get(); }
    QString stored(const QString &key) { return GetSysValue(key, QStringLiteral("<none>"), db(), ui); }
    QString storeValue(const QString &key)
    {
        return RegistrySettings(ws->core.AppRegKey).setting(key, QStringLiteral("<none>"));
    }

    // The normal column set of the stock-in view with its columns replaced by the rows given, each as
    // "(?, 主题, 显示, 序号, 对齐, 宽度, 格式, PrnVisible, PrnOrder, PrnWidth, PrnWrap)"; its ID, or 0.
    qint64 stockInColumnsReplacedBy(const QString &values)
    {
        const qint64 set = db().scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type='Item' AND Value='InItem' "
                                                      "AND Demo='Normal'"))
                               .toLongLong();
        if (set <= 0)
            return 0;
        db().exec(QStringLiteral("DELETE FROM 项目信息表 WHERE ID = ?"), {set});
        db().exec(QStringLiteral("INSERT INTO 项目信息表 (ID, 主题, 显示, 序号, 对齐, 宽度, 格式, PrnVisible, PrnOrder, PrnWidth, "
                                 "PrnWrap) VALUES ") + values,
                  QVariantList(values.count(u'?'), set));
        return set;
    }
    frmOptions &open()
    {
        dialog = std::make_unique<frmOptions>(*ws);
        dialog->show();
        return *dialog;
    }
    template <typename W = QWidget>
    W *control(const QString &name)
    {
        W *w = dialog->findChild<W *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    void tab(int index)
    {
        auto *tabs = control<QTabWidget>(QStringLiteral("tbsOptions"));
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(tabs->currentIndex(), index);
    }
    // Clicks where a user aims: a check or radio box on its indicator, a push button in its middle.
    void click(const QString &name)
    {
        auto *button = control<QAbstractButton>(name);
        const bool box = button->inherits("QCheckBox") || button->inherits("QRadioButton");
        QTest::mouseClick(button, Qt::LeftButton, {}, box ? QPoint(6, button->height() / 2) : button->rect().center());
    }
    void type(const QString &name, const QString &text)
    {
        auto *edit = control<QLineEdit>(name);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, text);
    }
    // Opens the list and clicks the entry, as the mouse does.
    void pickEntry(const QString &name, const QString &text) { clickComboEntry(control<QComboBox>(name), text, false); }
    void choose(const QString &name, int index)
    {
        auto *combo = control<QComboBox>(name);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentIndex(), index);
    }

    QTemporaryDir dir;
    QString path;
    WatchedUserService ui;
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<frmOptions> dialog;
};

} // namespace kv::test
