// Stock data that disagrees by a cent or a unit, found and mended through the windows as a user does:
// the verification window's checks and corrections, its manual adjustment in the goods data adjustment
// window, and merged duplicates whose stock meets at one location. Every figure is worked out by hand.
#include "ModifyTyping.h"
#include "StockcheckFixture.h"

#include "core/frmTrack.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "stockcheck/frmCheckMan.h"
#include "stockcheck/frmModify.h"
#include "stockcheck/frmVerify.h"
#include "stockcheck/ui/VerifyWindows.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/WhenModal.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace kv::test {
namespace {

// Seeds small, known discrepancies into the goods, stock and layer tables, works the windows by
// mouse and keyboard, then compares both the screen texts and the rows left in the database. Data
// goes in before a window is opened or a check is run, and a run refills the list that selectRow,
// the corrections and the manual adjustment then work on. Answers to questions and handlers for
// modal windows are set up before the click that needs them, because that click does not return
// until the dialog is done. The merge scenario seeds its own pair of goods; the others share
// offByACentOrAUnit.
class CorrectionScenario : public StockcheckFixture
{
public:
    void SetUp() override
    {
        // The base comes first: the registration below dereferences ws, which this class does not
        // create itself.
        StockcheckFixture::SetUp();
        registerVerifyWindows(*ws);
    }
    // A cost layer whose value is given, not quantity × price (a stock-in of 3 for 10.00 costs 3.3333 each).
    void valuedLayer(qint64 id, double qty, double price, double total, const QString &time = QStringLiteral("2004-01-01 08:00:00"))
    {
        // The total is stored as given because the product would miss it: 3 × 3.3333 is 9.9999,
        // not 10.
        db().exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, ?, ?, ?, ?)"),
                  {id, qty, price, total, time});
    }
    // P01: the stock value one cent too high. P02: one unit more in stock than in the layers, and an
    // average that no longer fits. P03: a value of 10.00 over 3 units, its average rounded (consistent).
    // P04: the same with an average one ten-thousandth off.
    void offByACentOrAUnit()
    {
        // The layer is worth 10 × 2.5 = 25 against a stored value of 25.01, while the quantities
        // agree at 10. Only the value check and the average check can therefore notice P01.
        const qint64 p1 = goods(QStringLiteral("P01"), 2.5, 25.01);
        stock(p1, QStringLiteral("X"), 10);
        layer(p1, 10, 2.5);
        // Stock is 4 + 2 = 6 against a layer of 5, but the layer's 5 × 3 = 15 equals the stored
        // value. The quantity check and the average check report P02; the value check must stay
        // silent.
        const qint64 p2 = goods(QStringLiteral("P02"), 3, 15);
        stock(p2, QStringLiteral("X"), 4);
        stock(p2, QStringLiteral("Y"), 2);
        layer(p2, 5, 3);
        const qint64 p3 = goods(QStringLiteral("P03"), 3.3333, 10);
        stock(p3, QStringLiteral("X"), 3);
        valuedLayer(p3, 3, 3.3333, 10);
        // Only the average differs from P03: 10 / 3 rounds to 3.3333 at four decimals and 3.3334
        // is stored. The pair shows that rounding is tolerated and a real last-digit error is not.
        const qint64 p4 = goods(QStringLiteral("P04"), 3.3334, 10);
        stock(p4, QStringLiteral("X"), 3);
        valuedLayer(p4, 3, 3.3333, 10);
    }
    std::unique_ptr<frmVerify> openVerify(int tab)
    {
        auto w = std::make_unique<frmVerify>(*ws);
        w->selectTab(tab);
        activate(w.get());
        return w;
    }
    // Tabs are numbered from 1 here, as in the tests' loops from 1 to 5, while QTabBar counts from
    // 0; hence tab - 1.
    static void clickTab(frmVerify *w, int tab)
    {
        QTest::mouseClick(w->tbsVerify, Qt::LeftButton, {}, w->tbsVerify->tabRect(tab - 1).center());
    }
    static void selectRow(frmVerify *w, int row)
    {
        // visualItemRect gives viewport coordinates, so the click has to go to the viewport and
        // not to the tree itself. The row must exist, which is why callers check the result of a
        // run first.
        const QRect r = w->lstVerify->visualItemRect(w->lstVerify->topLevelItem(row));
        QTest::mouseClick(w->lstVerify->viewport(), Qt::LeftButton, {}, r.center());
    }
    // The items of a check run by a click on 开始校验, in code order.
    static QStringList run(frmVerify *w, int tab)
    {
        // Switching the tab comes before the check, so each call stands alone whatever tab was
        // left open. The window's list keeps the result afterwards for selectRow and the
        // correction buttons.
        clickTab(w, tab);
        QTest::mouseClick(w->cmdVerify, Qt::LeftButton);
        QStringList out;
        for (int i = 0; i < w->lstVerify->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < w->lstVerify->columnCount(); ++c)
                cells << w->lstVerify->topLevelItem(i)->text(c);
            out << cells.join(QLatin1Char('|'));
        }
        // Only the returned copy is sorted; row numbers given to selectRow follow the order of the
        // window's list. Each string starts with the goods code, so sorting the strings orders
        // them by code.
        out.sort();
        return out;
    }
    int rowOf(frmVerify *w, const QString &code)
    {
        for (int i = 0; i < w->lstVerify->topLevelItemCount(); ++i)
            if (w->lstVerify->topLevelItem(i)->text(0) == code)
                return i;
        return -1;
    }
    // Types a cell of the adjustment grid: F2 opens the editor, Enter writes it.
    static void typeCell(frmModify &w, int row, const QString &caption, const QString &text)
    {
        // The column is found by its caption, so the same helper serves the stock rows and the
        // layer rows, whose columns differ. An unknown caption leaves -1 and stops the helper
        // before it types.
        auto *model = w.dbgDetail->model();
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                column = c;
        ASSERT_GE(column, 0) << caption.toStdString();
        w.dbgDetail->setFocus();
        w.dbgDetail->setCurrentIndex(model->index(row, column));
        QTest::keyClick(w.dbgDetail, Qt::Key_F2);
        // The open editor is reached through the keyboard focus. If F2 opened none, the focus
        // would still be on the grid and the text would be typed there, so the checks below end
        // the helper first.
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, w.dbgDetail);
        // The new text must replace the old value, not join it: 12 typed into a cell holding 10
        // has to give 12.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's standard delegates commit on Return through a queued call, so pending events have
        // to run before the next step relies on the written value.
        QApplication::processEvents();
    }
    QStringList totals()
    {
        return rows(QStringLiteral("SELECT 货品编码, 平均单价, 库存总额 FROM 货品信息表 ORDER BY 货品编码"));
    }
};

TEST_F(CorrectionScenario, ChecksFindTheCentAndTheUnitAndCorrectingAllMendsThem)
{
    offByACentOrAUnit();
    auto w = openVerify(1);
    // The difference is layers minus stock: 5 - 6 = -1.
    EXPECT_EQ(run(w.get(), 1), QStringList{QStringLiteral("P02|类|名P02|型|-1|未纠正")});
    EXPECT_EQ(w->lblLabel[1]->text(), QStringLiteral("检查结果:异常项1项."));
    EXPECT_TRUE(run(w.get(), 2).isEmpty());
    EXPECT_TRUE(run(w.get(), 3).isEmpty());
    // Layer value minus stored value: 25 - 25.01 = -0.01. P02 is absent because both sides are 15.
    EXPECT_EQ(run(w.get(), 4), QStringList{QStringLiteral("P01|类|名P01|型|-0.01|未纠正")});
    // 25.01 / 10 = 2.501; 15 / 6 = 2.5; 10 / 3 = 3.33333…, which P03's 3.3333 is, rounded.
    EXPECT_EQ(run(w.get(), 5), (QStringList{QStringLiteral("P01|类|名P01|型|2.5|-0.001|未纠正"),
                                            QStringLiteral("P02|类|名P02|型|3|0.5|未纠正"),
                                            QStringLiteral("P04|类|名P04|型|3.3334|0.0001|未纠正")}));

    selectRow(w.get(), 0);
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdVerMultics, Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("错误列表共计3项,成功纠正3项."));
    // The extra average column on this tab moves the state to column 6; on the quantity and value
    // tabs it is column 5.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w->lstVerify->topLevelItem(i)->text(6), QStringLiteral("已纠正"));
    // P02's missing unit comes back as a layer worth nothing, so its value stays 15 over 6 units.
    EXPECT_EQ(totals(), (QStringList{QStringLiteral("P01|2.5|25"), QStringLiteral("P02|2.5|15"),
                                     QStringLiteral("P03|3.3333|10"), QStringLiteral("P04|3.3333|10")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT SUM(l.数量), SUM(l.总额) FROM 库存序列表 l JOIN 货品信息表 g ON g.ID = l.ID "
                                  "WHERE g.货品编码 = 'P02'")),
              QStringList{QStringLiteral("6|15")});
    // All three items were corrected from the average tab alone, so this also shows that the
    // correction mended P02's quantity and P01's value, which other tabs report.
    for (int tab = 1; tab <= 5; ++tab) {
        EXPECT_TRUE(run(w.get(), tab).isEmpty()) << "tab " << tab;
        EXPECT_EQ(w->lblLabel[1]->text(), QStringLiteral("检查结果:异常项0项.")) << "tab " << tab;
    }
}

// 关闭 pressed while 全部纠正 works through its list: the window goes, each item is still
// corrected whole in its own transaction, and the closing message counts what was done.
TEST_F(CorrectionScenario, CorrectingAllClosedHalfWayStillMendsEveryItemWhole)
{
    offByACentOrAUnit();
    auto w = openVerify(5);
    ASSERT_EQ(run(w.get(), 5).size(), 3);
    selectRow(w.get(), 0);
    bool pressed = false;
    QTimer presser;
    // With interval 0 the timer fires whenever events are processed, which is how a click can land
    // while the correction is still inside its own click handler.
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        // Waits until the first item is marked corrected, so the close arrives after work has
        // begun, and presses once only.
        if (pressed || w->lstVerify->topLevelItem(0)->text(6) != QStringLiteral("已纠正"))
            return;
        pressed = true;
        QTest::mouseClick(w->CancelButton, Qt::LeftButton);
    });
    ui.answer(MsgAnswer::Yes);
    presser.start();
    QTest::mouseClick(w->cmdVerMultics, Qt::LeftButton);
    presser.stop();
    // Without this the test could pass with the window never closed during the run.
    ASSERT_TRUE(pressed);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("错误列表共计3项,成功纠正3项."));
    EXPECT_EQ(totals(), (QStringList{QStringLiteral("P01|2.5|25"), QStringLiteral("P02|2.5|15"),
                                     QStringLiteral("P03|3.3333|10"), QStringLiteral("P04|3.3333|10")}));
    // Closing only hid the window; the test still owns it, so it is shown again to repeat the
    // checks.
    activate(w.get());
    for (int tab = 1; tab <= 5; ++tab)
        EXPECT_TRUE(run(w.get(), tab).isEmpty()) << "tab " << tab;
}

TEST_F(CorrectionScenario, ACentMendedByHandInTheAdjustmentWindowLeavesTheChecksClean)
{
    offByACentOrAUnit();
    auto w = openVerify(4);
    ASSERT_EQ(run(w.get(), 4).size(), 1);
    // The adjustment opens for the selected item, here P01, the only row the value check lists.
    selectRow(w.get(), 0);

    QStringList seen;
    // The handler only gathers texts, compared after the window has closed. The first verification
    // names the average alone: the window sets the layers' 25 against 10 × 2.5 = 25, so the stored
    // 25.01 shows up only as 2.501 against 2.5. Its sign is the reverse of the list's -0.001.
    whenModal<frmModify>([&](frmModify &m) {
        activate(&m);
        seen << m.txtGoodCode->text() << (m.txtGoodCode->isEnabled() ? "enabled" : "fixed") << m.txtSummary[1]->text()
             << m.lblTitle[3]->text() << m.lblTitle[5]->text();
        QTest::mouseClick(m.cmdVerify, Qt::LeftButton);
        seen << ui.lastMessage();
        typeSummaryAmount(m, 1, QStringLiteral("25"));
        QTest::mouseClick(m.cmdVerify, Qt::LeftButton);
        seen << ui.lastMessage();
        QTest::mouseClick(m.cmdClose, Qt::LeftButton);
    });
    QTest::mouseClick(w->cmdAdjust, Qt::LeftButton);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("P01"), QStringLiteral("fixed"), QStringLiteral("￥25.01"),
                                 QStringLiteral("10.00"), QStringLiteral("￥25.00"),
                                 QStringLiteral("指定货品存在下列问题:\n\n问题1:\t平均单价不等于库存总额/库存数量,差额为0.001."),
                                 QStringLiteral("校验过程没有发现任何问题.")}));
    EXPECT_EQ(w->lstVerify->topLevelItem(0)->text(5), QStringLiteral("人工纠正"));
    EXPECT_TRUE(run(w.get(), 4).isEmpty());
    // P01 has left the average check too, since 25 / 10 is exactly its stored 2.5.
    EXPECT_EQ(run(w.get(), 5).size(), 2) << "P02 and P04 are still off";
}

TEST_F(CorrectionScenario, TheAdjustmentWindowFindsACodeTypedInAnotherCaseOrWithBlanks)
{
    offByACentOrAUnit();
    bool seen = false;
    whenModal<frmModify>([&](frmModify &m) {
        seen = true;
        activate(&m);
        m.txtGoodCode->setFocus();
        m.txtGoodCode->selectAll();
        QTest::keyClicks(m.txtGoodCode, QStringLiteral(" p02 "));
        QTest::mouseClick(m.cmdRefresh, Qt::LeftButton);
        EXPECT_EQ(m.lblTitle[1]->text(), QStringLiteral("类-名P02-型"));
        EXPECT_EQ(m.dtaST->model()->rowCount(), 2);
        EXPECT_EQ(m.lblTitle[3]->text(), QStringLiteral("6.00"));
        EXPECT_EQ(m.lblTitle[5]->text(), QStringLiteral("￥18.00"));   // 6 × 3
        QTest::mouseClick(m.cmdVerify, Qt::LeftButton);
        // Quantity is 5 - 6 = -1. The total is the layers' 15 less 6 units at the average of 3, so
        // 15 - 18 = -3, although the stored value is 15. The average is 15 / 6 - 3 = -0.5.
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("指定货品存在下列问题:\n\n问题1:\t库存数量表与入库序列表数量不一致,差额为-1.\n"
                                                   "问题2:\t库存数量表与入库序列表总额不一致,差额为-3.\n"
                                                   "问题3:\t平均单价不等于库存总额/库存数量,差额为-0.5."));
        QTest::mouseClick(m.tbsStrip, Qt::LeftButton, {}, m.tbsStrip->tabRect(1).center());
        EXPECT_EQ(m.lblTitle[3]->text(), QStringLiteral("5.00"));
        EXPECT_EQ(m.lblTitle[5]->text(), QStringLiteral("￥15.00"));
        QTest::mouseClick(m.cmdAdd, Qt::LeftButton);   // one unit at the average price, 3
        EXPECT_EQ(m.lblTitle[3]->text(), QStringLiteral("6.00"));
        EXPECT_EQ(m.lblTitle[5]->text(), QStringLiteral("￥18.00"));

        // Back on the stock rows, the row at Y is deleted and only that one.
        QTest::mouseClick(m.tbsStrip, Qt::LeftButton, {}, m.tbsStrip->tabRect(0).center());
        // Guards the index below: row 1 is Y only while both stock rows are listed.
        ASSERT_EQ(m.dtaST->model()->rowCount(), 2);
        m.dbgDetail->setFocus();
        m.dbgDetail->setCurrentIndex(m.dbgDetail->model()->index(1, 0));
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(m.cmdDelete, Qt::LeftButton);
        QTest::mouseClick(m.cmdClose, Qt::LeftButton);
    });
    ws->services().get<ShowModify>()(QString(), -1, -1, true);
    EXPECT_EQ(rows(QStringLiteral("SELECT s.货位, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID WHERE g.货品编码 = 'P02'")),
              QStringList{QStringLiteral("X|4")});
    // Five stock rows were seeded, two of them for P02, so four remain if nothing but Y went.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 当前库存表")), QStringList{QStringLiteral("4")});
    // The expectations inside the handler run only if the window opened; without this flag a
    // window that never appeared would pass them unnoticed.
    EXPECT_TRUE(seen);
    EXPECT_EQ(rows(QStringLiteral("SELECT l.数量, l.单价, l.总额 FROM 库存序列表 l JOIN 货品信息表 g ON g.ID = l.ID "
                                  "WHERE g.货品编码 = 'P02' ORDER BY l.时标")),
              (QStringList{QStringLiteral("5|3|15"), QStringLiteral("1|3|3")}));
}

TEST_F(CorrectionScenario, MergedDuplicatesWithStockAtOneLocationAreConsistentAfterwards)
{
    // The same location written in two cases is one location.
    const qint64 target = goods(QStringLiteral("T01"), 2, 10);
    // Each of the two goods is consistent on its own, 5 units worth 10 and 5 units worth 15, so
    // whatever the checks report at the end would come from the merge.
    stock(target, QStringLiteral("a"), 5);
    layer(target, 5, 2);
    const qint64 dup = goods(QStringLiteral("t01-"), 3, 15);
    stock(dup, QStringLiteral("A"), 3);
    stock(dup, QStringLiteral("b"), 2);
    layer(dup, 5, 3, QStringLiteral("2004-01-01 08:00:00"));
    db().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位) VALUES (?, 1, 1, 4, 4, '2004-02-01', 'A')"),
              {dup});

    auto w = std::make_unique<frmCheckMan>(*ws);
    w->lAction = 1;
    w->LoadDefault();
    activate(w.get());
    for (const QString &code : {QStringLiteral("t01-"), QStringLiteral("T01")}) {
        // Registered anew for each code, before the click that opens the picker. The cell text is
        // compared exactly, which keeps t01- and T01 apart.
        onModal<frmTrack>([code](frmTrack *d) {
            for (int r = 0; r < d->dbgTrack->model()->rowCount(); ++r)
                for (int c = 0; c < d->dbgTrack->model()->columnCount(); ++c)
                    if (d->dbgTrack->model()->index(r, c).data().toString() == code)
                        d->dbgTrack->setCurrentIndex(d->dbgTrack->model()->index(r, 0));
            QTest::mouseClick(d->OKButton, Qt::LeftButton);
        });
        QTest::mouseClick(w->cmbButton[0], Qt::LeftButton);
    }
    ASSERT_EQ(w->lstChecks->count(), 2);
    // The second entry is T01, picked last. Making it current decides which goods survives: the
    // rows are later expected under its ID.
    const QRect r = w->lstChecks->visualItemRect(w->lstChecks->item(1));
    QTest::mouseClick(w->lstChecks->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
    ASSERT_EQ(w->lblCurrent->text(), QStringLiteral("T01"));
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!货品编码合并成功!"));

    // Location a holds 5 + 3 = 8 in the target's spelling, and b moves over with its 2.
    EXPECT_EQ(rows(QStringLiteral("SELECT 货位, 数量 FROM 当前库存表 WHERE ID=? ORDER BY 货位"), {target}),
              (QStringList{QStringLiteral("a|8"), QStringLiteral("b|2")}));
    // Layers 5 at 2 and 5 at 3: 25 over 10 units.
    EXPECT_EQ(totals(), QStringList{QStringLiteral("T01|2.5|25")});
    // The issue was recorded under the duplicate's ID, so it must now point at the goods that was
    // kept.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM 出库记录表")), QStringList{QString::number(target)});
    auto v = openVerify(1);
    for (int tab = 1; tab <= 5; ++tab)
        EXPECT_TRUE(run(v.get(), tab).isEmpty()) << "tab " << tab;
}

TEST_F(CorrectionScenario, CellsTypedOnBothTabsReachTheirTablesAndTheItemVerifiesClean)
{
    offByACentOrAUnit();
    bool seen = false;
    whenModal<frmModify>([&](frmModify &m) {
        seen = true;
        activate(&m);
        // Two more units at X, then the layer made to hold them: 12 at 2.50 worth 30.
        typeCell(m, 0, QStringLiteral("数量"), QStringLiteral("12"));
        QTest::mouseClick(m.tbsStrip, Qt::LeftButton, {}, m.tbsStrip->tabRect(1).center());
        // Quantity and value are typed separately; the unit price stays 2.5 and fits them, as 12 ×
        // 2.5 = 30.
        typeCell(m, 0, QStringLiteral("入库数量"), QStringLiteral("12"));
        typeCell(m, 0, QStringLiteral("入库总额"), QStringLiteral("30"));
        QTest::mouseClick(m.cmdRefresh, Qt::LeftButton);
        EXPECT_EQ(m.lblTitle[3]->text(), QStringLiteral("12.00"));
        EXPECT_EQ(m.lblTitle[5]->text(), QStringLiteral("￥30.00"));
        // The stored value is still the seeded 25.01 and has to become 30, so that 30 / 12 gives
        // the stored average of 2.5.
        typeSummaryAmount(m, 1, QStringLiteral("30"));
        QTest::mouseClick(m.cmdVerify, Qt::LeftButton);
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("校验过程没有发现任何问题."));
        QTest::mouseClick(m.cmdClose, Qt::LeftButton);
    });
    ws->services().get<ShowModify>()(QStringLiteral("P01"), -1, -1, false);
    EXPECT_TRUE(seen);
    EXPECT_EQ(rows(QStringLiteral("SELECT s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID WHERE g.货品编码 = 'P01'")),
              QStringList{QStringLiteral("12")});
    EXPECT_EQ(rows(QStringLiteral("SELECT l.数量, l.单价, l.总额 FROM 库存序列表 l JOIN 货品信息表 g ON g.ID = l.ID "
                                  "WHERE g.货品编码 = 'P01'")),
              QStringList{QStringLiteral("12|2.5|30")});
    EXPECT_EQ(totals().first(), QStringLiteral("P01|2.5|30"));
    // Makes sure the loop below has messages to look at; over an empty list it would prove
    // nothing.
    EXPECT_FALSE(ui.messages.isEmpty());
    for (const auto &m : ui.messages)
        EXPECT_FALSE(m.text.startsWith(QStringLiteral("您人工修改的数据不合法"))) << m.text.toStdString();
}

} // namespace
} // namespace kv::test
