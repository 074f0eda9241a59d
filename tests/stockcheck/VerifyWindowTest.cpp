// The stock verification window, driven as a user does: tabs clicked, checks run, items corrected
// automatically or handed to the adjustment window.
#include "StockcheckFixture.h"

#include "core/RegistrySettings.h"
#include "stockcheck/frmVerify.h"
#include "support/ui/DialogsDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace kv::test {
namespace {

class VerifyWindow : public StockcheckFixture
{
public:
    std::unique_ptr<frmVerify> open(int tab)
    {
        auto w = std::make_unique<frmVerify>(*ws);
        w->selectTab(tab);
        activate(w.get());
        return w;
    }
    static QStringList items(frmVerify *w)
    {
        QStringList out;
        for (int i = 0; i < w->lstVerify->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < w->lstVerify->columnCount(); ++c)
                cells << w->lstVerify->topLevelItem(i)->text(c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // A click on the box itself (the check box is wider than its text).
    static void clickBox(frmVerify *w)
    {
        QTest::mouseClick(w->chkAutoVerify, Qt::LeftButton, {}, QPoint(8, w->chkAutoVerify->height() / 2));
    }
    static void clickTab(frmVerify *w, int tab)
    {
        QTest::mouseClick(w->tbsVerify, Qt::LeftButton, {}, w->tbsVerify->tabRect(tab - 1).center());
    }
    static void selectRow(frmVerify *w, int row)
    {
        const QRect r = w->lstVerify->visualItemRect(w->lstVerify->topLevelItem(row));
        QTest::mouseClick(w->lstVerify->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Two goods whose layers disagree with their stock.
    void twoShortGoods()
    {
        const qint64 a = goods(QStringLiteral("A01"), 2, 20);
        stock(a, QStringLiteral("X"), 5);
        stock(a, QStringLiteral("Y"), 3);
        layer(a, 10, 2);
        const qint64 b = goods(QStringLiteral("B01"), 1, 1, QString());
        stock(b, QStringLiteral("X"), 2);
        layer(b, 1, 1);
    }
};

TEST_F(VerifyWindow, RunsTheCheckOfTheTabAndResetsOnATabChange)
{
    twoShortGoods();
    auto w = open(1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("系统数据合法性校验"));
    EXPECT_EQ(w->lblLabel[0]->text(), QStringLiteral("库存细目表与入库序列表数量不一致货品."));
    EXPECT_EQ(w->lblLabel[1]->text(), QStringLiteral("检查结果:(未知)"));
    EXPECT_EQ(w->lstVerify->headerItem()->text(4), QStringLiteral("数量差额"));

    QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
    QStringList found = items(w.get());
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("A01|类|名A01|型|2|未纠正"), QStringLiteral("B01|类|名B01||-1|未纠正")}));
    EXPECT_EQ(w->lblLabel[1]->text(), QStringLiteral("检查结果:异常项2项."));
    EXPECT_TRUE(w->cmdVerify->isEnabled());
    EXPECT_EQ(w->lstVerify->topLevelItem(0)->data(0, Qt::UserRole).toString().right(1), QStringLiteral("I"));

    clickTab(w.get(), 5);
    EXPECT_EQ(w->lstVerify->topLevelItemCount(), 0);
    EXPECT_EQ(w->lblLabel[1]->text(), QStringLiteral("检查结果:(未知)"));
    EXPECT_EQ(w->lstVerify->headerItem()->text(5), QStringLiteral("差额"));
}

// The figures of a found item stand as their column headings do: right where the heading is right-
// aligned (",1" in the tab's columns), left otherwise; so on tab 5 the average price is right and the
// difference beside it left.
TEST_F(VerifyWindow, FoundItemsAreAlignedAsTheirColumnHeadings)
{
    twoShortGoods();
    for (const int tab : {1, 5}) {
        SCOPED_TRACE(tab);
        auto w = open(tab);
        QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
        ASSERT_GT(w->lstVerify->topLevelItemCount(), 0);
        const QTreeWidgetItem *item = w->lstVerify->topLevelItem(0);
        QStringList right;
        for (int c = 0; c < w->lstVerify->columnCount(); ++c) {
            const auto heading = Qt::Alignment(w->lstVerify->headerItem()->textAlignment(c)) & Qt::AlignHorizontal_Mask;
            const auto cell = Qt::Alignment(item->textAlignment(c)) & Qt::AlignHorizontal_Mask;
            EXPECT_EQ(cell == Qt::AlignRight, heading == Qt::AlignRight) << w->lstVerify->headerItem()->text(c).toStdString();
            if (cell == Qt::AlignRight)
                right << w->lstVerify->headerItem()->text(c);
        }
        EXPECT_EQ(right, tab == 1 ? QStringList{QStringLiteral("数量差额")} : QStringList{QStringLiteral("平均单价")});
    }
}

TEST_F(VerifyWindow, AutomaticCorrectionDuringTheRun)
{
    twoShortGoods();
    auto w = open(1);
    clickBox(w.get());
    EXPECT_EQ(RegistrySettings().setting(QStringLiteral("AutoVerify")), QStringLiteral("-1"));
    ui.answer(MsgAnswer::No);
    QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("您选择了允许数据自动纠正,数据纠正后不可恢复.继续吗?"));
    EXPECT_EQ(w->lstVerify->topLevelItemCount(), 0);

    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
    EXPECT_EQ(w->lblLabel[1]->text(), QStringLiteral("检查结果:异常项2项,成功纠正2项."));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(w->lstVerify->topLevelItem(i)->text(5), QStringLiteral("已纠正"));
    QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
    EXPECT_EQ(w->lstVerify->topLevelItemCount(), 0);

    clickBox(w.get());
    EXPECT_EQ(RegistrySettings().setting(QStringLiteral("AutoVerify")), QStringLiteral("0"));
}

// The automatic correction starts cleared at every opening, whatever AutoVerify holds from the last
// time; Space on the box sets it and stores "-1", as a click does.
TEST_F(VerifyWindow, TheAutomaticCorrectionStartsClearedAndTheSpaceBarSetsIt)
{
    twoShortGoods();
    RegistrySettings().setSetting(QStringLiteral("AutoVerify"), QStringLiteral("-1"));
    auto w = open(1);
    EXPECT_FALSE(w->chkAutoVerify->isChecked());
    QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(w->lblLabel[1]->text(), QStringLiteral("检查结果:异常项2项."));
    EXPECT_EQ(w->lstVerify->topLevelItem(0)->text(5), QStringLiteral("未纠正"));

    RegistrySettings().setSetting(QStringLiteral("AutoVerify"), QStringLiteral("0"));
    w->chkAutoVerify->setFocus();
    QTest::keyClick(w->chkAutoVerify, Qt::Key_Space);
    EXPECT_TRUE(w->chkAutoVerify->isChecked());
    EXPECT_EQ(RegistrySettings().setting(QStringLiteral("AutoVerify")), QStringLiteral("-1"));
    ui.answer(MsgAnswer::No);
    QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("您选择了允许数据自动纠正,数据纠正后不可恢复.继续吗?"));
}

TEST_F(VerifyWindow, SingleAndAllCorrections)
{
    twoShortGoods();
    auto w = open(1);
    QTest::mouseClick(w->cmdVerSingle, Qt::LeftButton);   // nothing listed: nothing happens
    EXPECT_TRUE(ui.messages.isEmpty());
    QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
    selectRow(w.get(), 0);
    const QString code = w->lstVerify->topLevelItem(0)->text(0);
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdVerSingle, Qt::LeftButton);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("确实要自动纠正货品资料吗?\n[") + code + QLatin1Char(']'));
    EXPECT_EQ(w->lstVerify->topLevelItem(0)->text(5), QStringLiteral("已纠正"));
    EXPECT_EQ(w->lstVerify->topLevelItem(1)->text(5), QStringLiteral("未纠正"));

    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdVerMultics, Qt::LeftButton);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("确实要系统自动纠正全部错误吗?"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("错误列表共计2项,成功纠正2项."));
    for (int c = 1; c <= 5; ++c) {
        clickTab(w.get(), c);
        QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
        EXPECT_EQ(w->lstVerify->topLevelItemCount(), 0) << "tab " << c;
    }
}

// After the check listed A01 and B01, another workstation renames A01 to A09 and gives the code A01
// to B01: correcting the first entry repairs the goods item it lists, now A09, and leaves B01 alone;
// and the adjustment window opens on A09. An entry whose goods item was deleted since is corrected no
// more, whatever item carries its code by now.
TEST_F(VerifyWindow, EntriesOfGoodsRenamedOrDeletedElsewhereMendTheGoodsTheyList)
{
    twoShortGoods();
    QStringList opened;
    ws->services().provide<ShowModify>([&opened](const QString &code, int, int, bool) {
        opened << code;
        return true;
    });
    auto w = open(1);
    QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
    w->lstVerify->sortItems(0, Qt::AscendingOrder);
    ASSERT_EQ(w->lstVerify->topLevelItem(0)->text(0), QStringLiteral("A01"));
    const QVariant a = db().scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码='A01'"));
    const QVariant b = db().scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码='B01'"));
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 货品编码='A09' WHERE ID=?"), {a});
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 货品编码='A01' WHERE ID=?"), {b});

    selectRow(w.get(), 0);
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdVerSingle, Qt::LeftButton);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("确实要自动纠正货品资料吗?\n[A09]"));
    EXPECT_EQ(w->lstVerify->topLevelItem(0)->text(5), QStringLiteral("已纠正"));
    EXPECT_EQ(rows(QStringLiteral("SELECT SUM(数量) FROM 库存序列表 WHERE ID=?"), {a}), QStringList{QStringLiteral("8")});
    EXPECT_EQ(rows(QStringLiteral("SELECT SUM(数量) FROM 库存序列表 WHERE ID=?"), {b}), QStringList{QStringLiteral("1")});
    QTest::mouseClick(w->cmdAdjust, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("A09")});

    db().exec(QStringLiteral("DELETE FROM 货品信息表 WHERE ID=?"), {a});
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 货品编码='A09' WHERE ID=?"), {b});
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdVerMultics, Qt::LeftButton);
    EXPECT_EQ(w->lstVerify->topLevelItem(0)->text(5), QStringLiteral("未纠正"));
    EXPECT_EQ(rows(QStringLiteral("SELECT SUM(数量) FROM 库存序列表 WHERE ID=?"), {b}), QStringList{QStringLiteral("2")});
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("错误列表共计2项,成功纠正1项."));
}

// The window by its keys alone: Alt+V runs the check, Alt+S corrects the selected item and gives the
// list the focus again, Esc closes the window through 关闭.
TEST_F(VerifyWindow, RunCorrectAndCloseByKeys)
{
    twoShortGoods();
    auto w = open(1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->lstVerify->setFocus();
    QTest::keyClick(w->lstVerify, Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->lstVerify->topLevelItemCount() == 2; }, 2000));
    ASSERT_EQ(w->lstVerify->topLevelItemCount(), 2);
    w->lstVerify->setFocus();
    w->lstVerify->setCurrentItem(w->lstVerify->topLevelItem(0));
    ui.answer(MsgAnswer::Yes);
    QTest::keyClick(w->lstVerify, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->lstVerify->topLevelItem(0)->text(5) == QStringLiteral("已纠正"); }, 2000));
    EXPECT_EQ(w->lstVerify->topLevelItem(0)->text(5), QStringLiteral("已纠正")) << ui.lastMessage().toStdString();
    EXPECT_TRUE(w->lstVerify->hasFocus());
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyClick(focus, Qt::Key_Escape);
    // The key presses the button as a click does, which shows the press before it acts.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 2000));
}

// Column widths are kept by caption under VeriGrid: a column widened by dragging its header edge
// keeps its width on the other tabs that show the caption and when the window opens again.
TEST_F(VerifyWindow, ColumnWidthsDraggedAreKeptByCaption)
{
    const auto widthOf = [](frmVerify *w, const QString &caption) {
        for (int c = 0; c < w->lstVerify->columnCount(); ++c)
            if (w->lstVerify->headerItem()->text(c) == caption)
                return w->lstVerify->header()->sectionSize(c);
        return -1;
    };
    int dragged = 0;
    {
        auto w = open(4);
        QHeaderView *header = w->lstVerify->header();
        const int column = 4;   // 差额
        ASSERT_EQ(w->lstVerify->headerItem()->text(column), QStringLiteral("差额"));
        const int before = header->sectionSize(column);
        const int edge = header->sectionViewportPosition(column) + before - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(header->viewport(), QPoint(edge + 60, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 60, y));
        dragged = header->sectionSize(column);
        ASSERT_GT(dragged, before + 30);
        clickTab(w.get(), 5);
        EXPECT_EQ(widthOf(w.get(), QStringLiteral("差额")), dragged);
    }
    {
        auto w = open(4);
        EXPECT_EQ(widthOf(w.get(), QStringLiteral("差额")), dragged);
    }
}

// After a check the list taking the focus selects no item: 单项纠正 and 人工调整 do nothing until the
// user picks one with the arrow keys.
TEST_F(VerifyWindow, NoItemIsCorrectedBeforeOneIsPicked)
{
    twoShortGoods();
    int adjusted = 0;
    ws->services().provide<ShowModify>([&adjusted](const QString &, int, int, bool) {
        ++adjusted;
        return true;
    });
    auto w = open(1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
    ASSERT_EQ(w->lstVerify->topLevelItemCount(), 2);
    w->lstVerify->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->lstVerify->currentItem(), nullptr);
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdVerSingle, Qt::LeftButton);
    QTest::mouseClick(w->cmdAdjust, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(adjusted, 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(w->lstVerify->topLevelItem(i)->text(5), QStringLiteral("未纠正"));

    w->lstVerify->setFocus();
    QTest::keyClick(w->lstVerify, Qt::Key_Down);
    ASSERT_EQ(w->lstVerify->currentItem(), w->lstVerify->topLevelItem(0));
    QTest::mouseClick(w->cmdAdjust, Qt::LeftButton);
    EXPECT_EQ(adjusted, 1);
    EXPECT_EQ(w->lstVerify->topLevelItem(0)->text(5), QStringLiteral("人工纠正"));
}

// A click with Ctrl takes the selection off the item picked: with none shown selected, the commands
// that work on the selected item do nothing, as before an item was picked.
TEST_F(VerifyWindow, AnItemNoLongerSelectedIsNotCorrected)
{
    twoShortGoods();
    int adjusted = 0;
    ws->services().provide<ShowModify>([&adjusted](const QString &, int, int, bool) {
        ++adjusted;
        return true;
    });
    auto w = open(1);
    QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
    ASSERT_EQ(w->lstVerify->topLevelItemCount(), 2);
    selectRow(w.get(), 0);
    const QRect r = w->lstVerify->visualItemRect(w->lstVerify->topLevelItem(0));
    QTest::mouseClick(w->lstVerify->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
    ASSERT_TRUE(w->lstVerify->selectedItems().isEmpty());
    const QStringList before = rows(QStringLiteral("SELECT ID, 数量 FROM 库存序列表 ORDER BY ID"));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdVerSingle, Qt::LeftButton);
    QTest::mouseClick(w->cmdVerMultics, Qt::LeftButton);
    QTest::mouseClick(w->cmdAdjust, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(adjusted, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量 FROM 库存序列表 ORDER BY ID")), before);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(w->lstVerify->topLevelItem(i)->text(5), QStringLiteral("未纠正"));
}

TEST_F(VerifyWindow, ManualAdjustmentOpensTheAdjustmentWindowWithTheCodeFixed)
{
    twoShortGoods();
    QStringList calls;
    ws->services().provide<ShowModify>([&calls](const QString &code, int left, int top, bool enabled) {
        calls << QStringLiteral("%1|%2|%3").arg(code).arg(left >= 0 && top >= 0).arg(enabled);
        return true;
    });
    auto w = open(4);
    EXPECT_EQ(w->tbsVerify->currentIndex(), 3);
    clickTab(w.get(), 1);
    QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
    selectRow(w.get(), 1);
    const QString code = w->lstVerify->topLevelItem(1)->text(0);
    QTest::mouseClick(w->cmdAdjust, Qt::LeftButton);
    const QRect r = w->lstVerify->visualItemRect(w->lstVerify->topLevelItem(1));
    QTest::mouseDClick(w->lstVerify->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(calls, (QStringList{code + QStringLiteral("|1|0"), code + QStringLiteral("|1|0")}));
    EXPECT_EQ(w->lstVerify->topLevelItem(1)->text(5), QStringLiteral("人工纠正"));
    EXPECT_EQ(w->lstVerify->topLevelItem(0)->text(5), QStringLiteral("未纠正"));
}

TEST_F(VerifyWindow, HeaderClicksSortAndReverse)
{
    twoShortGoods();
    auto w = open(1);
    QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
    QHeaderView *header = w->lstVerify->header();
    const QPoint codeHeader(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, codeHeader);
    EXPECT_EQ(w->lstVerify->topLevelItem(0)->text(0), QStringLiteral("A01"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, codeHeader);
    EXPECT_EQ(w->lstVerify->topLevelItem(0)->text(0), QStringLiteral("B01"));
}

// A header click sorts the findings as the user reads them: figures by their value (a difference of 10
// after one of 2, a shortage of -3 before both), codes and names in the account set's text order, case
// ignored and Chinese by pinyin; a second click on the same header turns that order round.
TEST_F(VerifyWindow, HeaderClicksSortFiguresByValueAndTextsInTheTextOrder)
{
    const struct
    {
        const char *code, *name;
        double stock, layers;
    } rows[] = {
        // Stock 8 against layers 10: 2 more in the layers; the differences are layers less stock.
        {"b01", "螺母", 8, 10},
        {"A02", "钢管", 5, 15},
        {"C03", "垫圈", 6, 3},
    };
    for (const auto &r : rows) {
        const qint64 id = goods(QString::fromLatin1(r.code), 1, r.layers);
        db().exec(QStringLiteral("UPDATE 货品信息表 SET 名称=? WHERE ID=?"), {QString::fromUtf8(r.name), id});
        stock(id, QStringLiteral("X"), r.stock);
        layer(id, r.layers, 1);
    }
    auto w = open(1);
    QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
    ASSERT_EQ(w->lstVerify->topLevelItemCount(), 3);
    QHeaderView *header = w->lstVerify->header();
    const auto clickHeader = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    const auto column = [&](int c) {
        QStringList out;
        for (int i = 0; i < w->lstVerify->topLevelItemCount(); ++i)
            out << w->lstVerify->topLevelItem(i)->text(c);
        return out;
    };
    const int figure = w->lstVerify->columnCount() - 2;
    clickHeader(figure);
    EXPECT_EQ(column(0), (QStringList{"C03", "b01", "A02"})) << column(figure).join(QLatin1Char(' ')).toStdString();
    clickHeader(figure);
    EXPECT_EQ(column(0), (QStringList{"A02", "b01", "C03"}));
    // Another header keeps the order last used, here descending.
    clickHeader(0);
    EXPECT_EQ(column(0), (QStringList{"C03", "b01", "A02"}));
    clickHeader(0);
    EXPECT_EQ(column(0), (QStringList{"A02", "b01", "C03"}));
    // dian (垫) < gang (钢) < luo (螺), where the characters' own numbers put 钢 last.
    clickHeader(2);
    EXPECT_EQ(column(2), (QStringList{"垫圈", "钢管", "螺母"}));
}

// The order a header click gave the list holds for the findings of the next run as well: running the
// check again lists them in that order, not in the order the check finds them.
TEST_F(VerifyWindow, ASecondRunKeepsTheOrderTheHeaderGave)
{
    const struct
    {
        const char *code;
        double stock, layers;
    } rows[] = {{"A01", 8, 10}, {"B01", 5, 15}, {"C01", 6, 3}};
    for (const auto &r : rows) {
        const qint64 id = goods(QString::fromLatin1(r.code), 1, r.layers);
        stock(id, QStringLiteral("X"), r.stock);
        layer(id, r.layers, 1);
    }
    auto w = open(1);
    QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
    QHeaderView *header = w->lstVerify->header();
    const int figure = w->lstVerify->columnCount() - 2;
    const QPoint figureHeader(header->sectionViewportPosition(figure) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, figureHeader);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, figureHeader);
    const QStringList sorted{"B01", "A01", "C01"};   // 10, 2, -3
    QStringList codes;
    for (int i = 0; i < w->lstVerify->topLevelItemCount(); ++i)
        codes << w->lstVerify->topLevelItem(i)->text(0);
    EXPECT_EQ(codes, sorted);

    QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
    codes.clear();
    for (int i = 0; i < w->lstVerify->topLevelItemCount(); ++i)
        codes << w->lstVerify->topLevelItem(i)->text(0);
    EXPECT_EQ(codes, sorted);
}

// A run lets the window's messages through while it starts, and a user who double-clicks 开始校验, or
// ticks the correction box as the first click lands, is heard then. The second click starts no run
// inside the first: the question is asked once and the list shows the one run's findings and
// corrections. A box ticked meanwhile corrects nothing in a run started without it, nothing having
// been confirmed; and the button pressed keeps the focus, so the next key is not 关闭's.
TEST_F(VerifyWindow, WhatIsPressedWhileTheRunStartsWaitsForIt)
{
    struct Case
    {
        const char *name;
        bool ticked;
        bool pressAgain;   // else the box is clicked
        const char *result;
        const char *state;
        int questions;
    };
    const Case cases[] = {
        {"开始校验 again, correcting", true, true, "检查结果:异常项2项,成功纠正2项.", "已纠正", 1},
        {"开始校验 again, listing", false, true, "检查结果:异常项2项.", "未纠正", 0},
        {"the box ticked", false, false, "检查结果:异常项2项.", "未纠正", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM 库存序列表"));
        db().exec(QStringLiteral("DELETE FROM 当前库存表"));
        db().exec(QStringLiteral("DELETE FROM 货品信息表"));
        twoShortGoods();
        auto w = open(1);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        if (c.ticked)
            clickBox(w.get());
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        ui.answer(MsgAnswer::Yes);
        QTimer::singleShot(0, w.get(), [&] {
            if (c.pressAgain)
                QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
            else
                clickBox(w.get());
        });
        w->cmdVerify->setFocus();
        QTest::keyClick(w->cmdVerify, Qt::Key_Space);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->lstVerify->topLevelItemCount() == 2; }, 2000));

        EXPECT_EQ(ui.messages.size(), c.questions) << ui.lastMessage().toStdString();
        EXPECT_EQ(w->lblLabel[1]->text(), QString::fromUtf8(c.result));
        ASSERT_EQ(w->lstVerify->topLevelItemCount(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(w->lstVerify->topLevelItem(i)->text(5), QString::fromUtf8(c.state));
        EXPECT_EQ(w->chkAutoVerify->isChecked(), c.ticked);
        EXPECT_TRUE(w->cmdVerify->isEnabled());
        EXPECT_TRUE(w->tbsVerify->isEnabled());
        EXPECT_TRUE(w->chkAutoVerify->isEnabled());
        EXPECT_TRUE(w->cmdVerify->hasFocus());
        // What the run did not correct is found again; what it corrected is not.
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        QTest::keyClick(w->cmdVerify, Qt::Key_Space);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->lstVerify->topLevelItemCount(), c.ticked ? 0 : 2);
    }
}

// 全部纠正 lets the window's messages through before it reports; 全部纠正 pressed again, or another
// tab clicked, then waits: one question, one report naming the list the corrections were made on,
// and the list still shows them.
TEST_F(VerifyWindow, WhatIsPressedWhileAllAreCorrectedWaitsForIt)
{
    for (const bool tab : {false, true}) {
        SCOPED_TRACE(tab ? "another tab" : "全部纠正 again");
        db().exec(QStringLiteral("DELETE FROM 库存序列表"));
        db().exec(QStringLiteral("DELETE FROM 当前库存表"));
        db().exec(QStringLiteral("DELETE FROM 货品信息表"));
        twoShortGoods();
        auto w = open(1);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
        ASSERT_EQ(w->lstVerify->topLevelItemCount(), 2);
        selectRow(w.get(), 0);
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        ui.answer(MsgAnswer::Yes);
        QTimer::singleShot(0, w.get(), [&] {
            if (tab)
                clickTab(w.get(), 5);
            else
                QTest::mouseClick(w->cmdVerMultics, Qt::LeftButton);
        });
        QTest::mouseClick(w->cmdVerMultics, Qt::LeftButton);
        QApplication::processEvents();

        QStringList texts;
        for (const auto &m : ui.messages)
            texts << m.text;
        EXPECT_EQ(texts, (QStringList{QStringLiteral("确实要系统自动纠正全部错误吗?"), QStringLiteral("错误列表共计2项,成功纠正2项.")}));
        EXPECT_EQ(w->tbsVerify->currentIndex(), 0);
        ASSERT_EQ(w->lstVerify->topLevelItemCount(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(w->lstVerify->topLevelItem(i)->text(5), QStringLiteral("已纠正"));
        EXPECT_TRUE(w->cmdVerMultics->isEnabled());
        EXPECT_TRUE(w->tbsVerify->isEnabled());
    }
}

} // namespace
} // namespace kv::test
