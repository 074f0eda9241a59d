#pragma once
// The customization window (数据库定制) over the repair-table account set, and what its tests do in
// it as a user: find a control by name, choose a table, click a field of the list, read the list.
#include "options/RepairTableFixture.h"
#include "options/frmCustomize.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <memory>

namespace kv::test {

class CustomizeWindowFixture : public RepairTableFixture
{
protected:
    void openWindow()
    {
        w = std::make_unique<frmCustomize>(*ws);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    template <typename T = QWidget>
    T *c(const QString &name)
    {
        T *found = w->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void chooseTable(const QString &display)
    {
        auto *tables = c<QComboBox>(QStringLiteral("cboTables"));
        const int at = tables->findText(display);
        ASSERT_GE(at, 0) << display.toStdString();
        tables->setCurrentIndex(at);
        ASSERT_EQ(tables->currentText(), display);
    }
    void selectField(const QString &name)
    {
        auto *list = c<QListWidget>(QStringLiteral("lstField"));
        const auto items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
        ASSERT_EQ(list->currentItem()->text(), name);
    }
    // The names the field list shows, in order.
    QStringList fields()
    {
        QStringList names;
        auto *list = c<QListWidget>(QStringLiteral("lstField"));
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }

    std::unique_ptr<frmCustomize> w;
};

} // namespace kv::test
