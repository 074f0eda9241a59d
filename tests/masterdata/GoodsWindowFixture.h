/*
 * Opens the goods window on a fresh data set with its own settings key and gives tests helpers
 * that act on it through mouse and key events. A test sets the flags and refused rights, opens the
 * window, drives it, then reads the editors, the list or the recorded ids. The context ties the
 * window to this object: it holds pointers to the settings and last search, and callbacks that
 * write into the id lists. One window is held at a time, and the find and click helpers need it
 * open.
 */
#pragma once
// The goods window opened on a small account set, driven as a user drives it.
#include "GoodsFixture.h"

#include "core/RegistrySettings.h"
#include "masterdata/frmGoodMan.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUuid>
#include <memory>
#include <set>

namespace kv::test {

class GoodsWindowFixture : public GoodsFixture
{
protected:
    void SetUp() override
    {
        GoodsFixture::SetUp();
        // A fresh UUID for each test keeps the placement and column widths saved by one test from
        // being read by another.
        settings = std::make_unique<RegistrySettings>(QStringLiteral("GoodsWindowTest-")
                                                      + QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    void TearDown() override
    {
        // The window goes first because its context points at the settings and the last search.
        window.reset();
        // GoogleTest runs TearDown even after a failed SetUp, so the settings may not exist yet.
        if (settings) {
            settings->remove(RegistrySettings::settingsSection(), QStringLiteral("FormGood"));
            settings->remove(RegistrySettings::settingsSection(), QStringLiteral("GoodGrid"));
        }
        settings.reset();
        GoodsFixture::TearDown();
    }

    // Three goods in two categories and one kit.
    void addSampleGoods()
    {
        addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M6"));
        addGoods(QStringLiteral("A02"), QStringLiteral("五金"), QStringLiteral("螺母"), QStringLiteral("M6"));
        addGoods(QStringLiteral("B01"), QStringLiteral("电料"), QStringLiteral("开关"), QStringLiteral("单联"));
        addGoods(QStringLiteral("K01"), QStringLiteral("套装"), QStringLiteral("工具包"), QStringLiteral("大"), true);
    }

    GoodsWindowContext context()
    {
        GoodsWindowContext ctx{*db, ui};
        // Rights are looked up at each call, so with {3, 9} in the set hasRight(3, 9) is false and
        // other pairs are true.
        ctx.hasRight = [this](int category, int index) { return !refused.count({category, index}); };
        // This flag and affirmNeeded are copied here, so a test must set them before open().
        ctx.AutoCapital = autoCapital;
        ctx.AutoJump = true;
        ctx.AffirmNeeded = affirmNeeded;
        ctx.lastSearch = &lastSearch;
        ctx.appSettings = settings.get();
        ctx.showRefers = [this](qint64 id) { refersShown << id; };
        ctx.showGGroups = [this](qint64 id) { kitsShown << id; };
        return ctx;
    }

    template <class W = frmGoodMan> W &open() { return open<W>(context()); }
    // Opens the window on a context the test has changed (what the windows opened from it do).
    template <class W = frmGoodMan> W &open(const GoodsWindowContext &ctx)
    {
        auto opened = std::make_unique<W>(ctx);
        W &w = *opened;
        // The reference stays valid after the move because only ownership changes; it lasts until
        // the next open() or TearDown.
        window = std::move(opened);
        window->Load();
        window->show();
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this function must
        // return a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return w;
    }

    template <class T> T *find(const QString &name)
    {
        // A missing name is recorded as a failure and null is returned.
        T *w = window->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QPushButton *button(const QString &name) { return find<QPushButton>(name); }
    QTreeWidget *tree() { return find<QTreeWidget>(QStringLiteral("tvwTypes")); }
    DataGrid *grid() { return find<DataGrid>(QStringLiteral("DBGrid")); }

    // The editor whose label carries the field's name.
    QLineEdit *editor(const QString &field)
    {
        // Labels and editors are parallel arrays: the index of the label with the matching Tag
        // selects the editor.
        for (int k = 0; k < window->lblLabel.size(); ++k)
            if (window->lblLabel[k]->property("Tag").toString() == field)
                return window->txtNewInf[k];
        ADD_FAILURE() << "no editor for " << field.toStdString();
        return nullptr;
    }

    void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

    // A click on a node of the tree, as the mouse gives it.
    void clickNode(QTreeWidgetItem *item)
    {
        ASSERT_NE(item, nullptr);
        // Scrolling comes before measuring, as the rectangle is in viewport coordinates and is
        // empty for an item out of view.
        tree()->scrollToItem(item);
        const QPoint at = tree()->visualItemRect(item).center();
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // Searches direct children only; a null parent gives null, so calls can be nested and
    // clickNode reports the miss.
    QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &text)
    {
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
        return nullptr;
    }

    // A click on a cell of the grid (column by caption).
    void clickCell(int row, const QString &caption)
    {
        DataGrid *g = grid();
        int column = -1;
        for (int c = 0; c < g->columnCount(); ++c)
            if (g->columnCaption(c) == caption)
                column = c;
        ASSERT_GE(column, 0) << caption.toStdString();
        const QModelIndex index = g->model()->index(row, column);
        g->scrollTo(index);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(index).center());
        QApplication::processEvents();
    }

    // Types text key by key; a character without a key of its own comes as the key's text alone.
    static void typeText(QWidget *w, const QString &text)
    {
        for (const QChar ch : text) {
            // For "a。" the letter goes through keyClick, while the full stop is sent as a press
            // and release with key code 0.
            if (ch.unicode() < 128) {
                QTest::keyClick(w, char(ch.unicode()));
            } else {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(w, &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(w, &release);
            }
        }
    }

    // Replaces the editor's text as a user does: select all, then type.
    void retype(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        // Deleting before typing means an empty text leaves the editor empty.
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Delete);
        typeText(e, text);
    }

    // Reads the source's model rather than the grid, so rows scrolled out of view are included, in
    // list order.
    QStringList listedCodes()
    {
        QStringList codes;
        DataSource *source = window->datData;
        for (int r = 0; r < source->model()->rowCount(); ++r)
            codes << source->model()->value(r, QStringLiteral("货品编码")).toString();
        return codes;
    }

    std::unique_ptr<RegistrySettings> settings;
    std::unique_ptr<frmGoodMan> window;
    std::set<std::pair<int, int>> refused;   // rights the user does not hold
    bool autoCapital = true;
    bool affirmNeeded = false;
    LastSearch lastSearch;
    QList<qint64> refersShown;
    QList<qint64> kitsShown;
};

} // namespace kv::test
