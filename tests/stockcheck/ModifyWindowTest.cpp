// The goods data adjustment window, opened through its service as the other windows open it and
// driven by clicks and keys: rows and totals, added and deleted rows, the amount boxes, a refused
// cell, the verification message and the right it needs.
#include "ModifyTyping.h"
#include "StockcheckFixture.h"

#include "core/SystemPasswords.h"
#include "platform/Format.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "stockcheck/frmModify.h"
#include "stockcheck/ui/VerifyWindows.h"
#include "support/RefusedWrite.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/GridTyping.h"
#include "support/ui/ShownText.h"
#include "support/ui/Typing.h"
#include "support/ui/WhenModal.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QInputMethodEvent>

namespace kv::test {
namespace {

class ModifyWindow : public StockcheckFixture
{
public:
    void SetUp() override
    {
        StockcheckFixture::SetUp();
        registerVerifyWindows(*ws);
        id = goods(QStringLiteral("A01"), 2.5, 75);
        for (const char *location : {"C", "A", "B"})
            stock(id, QString::fromUtf8(location), 10);
        layer(id, 4, 2, QStringLiteral("2004-01-02 00:00:00"));
    }
    // Another workstation empties A01's stock at B and gives that goods stock at B; its new row
    // takes the key of the row the window shows.
    void replaceStockAtBElsewhere(qint64 otherGoods)
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        std::unique_ptr<Database> other = Database::open(db().path(), options);
        const QVariant key = other->scalar(QStringLiteral("SELECT rowid FROM 当前库存表 WHERE ID=? AND 货位='B'"), {id});
        other->exec(QStringLiteral("DELETE FROM 当前库存表 WHERE rowid=?"), {key});
        other->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, 'B', 10)"), {otherGoods});
        ASSERT_EQ(other->scalar(QStringLiteral("SELECT rowid FROM 当前库存表 WHERE ID=?"), {otherGoods}), key);
    }
    // Opens the window through the service and runs act on it while it is shown.
    void withWindow(const QString &code, bool enabled, const std::function<void(frmModify &)> &act)
    {
        bool seen = false;
        whenModal<frmModify>([&](frmModify &w) {
            seen = true;
            activate(&w);
            act(w);
            QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        });
        ws->services().get<ShowModify>()(code, -1, -1, enabled);
        EXPECT_TRUE(seen);
    }
    static QStringList column(frmModify &w, const QString &caption)
    {
        QStringList values;
        auto *model = w.dbgDetail->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                for (int r = 0; r < model->rowCount(); ++r)
                    values << model->index(r, c).data().toString();
        return values;
    }
    static int columnOf(frmModify &w, const QString &caption)
    {
        auto *model = w.dbgDetail->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }
    // Opens the editor of the first row's 货位 cell with F2, as the user does; nullptr when none opens.
    static QWidget *editFirstLocation(frmModify &w)
    {
        const int c = columnOf(w, QStringLiteral("货位"));
        if (c < 0)
            return nullptr;
        w.dbgDetail->setFocus();
        w.dbgDetail->setCurrentIndex(w.dbgDetail->model()->index(0, c));
        QTest::keyClick(w.dbgDetail, Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        return editor == w.dbgDetail ? nullptr : editor;
    }
    static void clickTab(frmModify &w, int index)
    {
        QTest::mouseClick(w.tbsStrip, Qt::LeftButton, {}, w.tbsStrip->tabRect(index).center());
    }
    qint64 id = 0;
};

TEST_F(ModifyWindow, ShowsRowsTotalsAndTheGoodsRecord)
{
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("货品数据统调"));
        EXPECT_TRUE(w.txtGoodCode->isEnabled());
        EXPECT_EQ(column(w, QStringLiteral("货位")), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        EXPECT_EQ(columnOf(w, QStringLiteral("货品编码")), -1);
        EXPECT_EQ(w.lblTitle[1]->text(), QStringLiteral("类-名A01-型"));
        EXPECT_EQ(w.lblTitle[3]->text(), QStringLiteral("30.00"));
        EXPECT_EQ(w.lblTitle[5]->text(), QStringLiteral("￥75.00"));
        EXPECT_EQ(w.txtSummary[0]->text(), QStringLiteral("￥2.50"));

        clickTab(w, 1);
        EXPECT_EQ(w.dtaST->model()->rowCount(), 1);
        EXPECT_EQ(w.lblTitle[3]->text(), QStringLiteral("4.00"));
        EXPECT_EQ(w.lblTitle[5]->text(), QStringLiteral("￥8.00"));

        // The code box is read when a command runs.
        w.txtGoodCode->setText(QStringLiteral("nobody"));
        QTest::mouseClick(w.cmdRefresh, Qt::LeftButton);
        EXPECT_EQ(w.lblTitle[1]->text(), QStringLiteral("未知货品编码"));
        EXPECT_EQ(w.dtaST->model()->rowCount(), 0);
        EXPECT_EQ(w.lblTitle[3]->text(), QStringLiteral("0.00"));
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!请先选择合适的货品编码!"));
    });
}

// The layers tab lists the layers by their time, and layers of the same second in the order they were
// stored, the order in which stock leaves them first in, first out: a layer stored later at the same
// second comes after one stored earlier, whatever its price.
TEST_F(ModifyWindow, LayersOfTheSameSecondAreListedInTheOrderTheyWereStored)
{
    layer(id, 1, 7, QStringLiteral("2004-03-01 00:00:00"));
    layer(id, 1, 3, QStringLiteral("2004-03-01 00:00:00"));
    layer(id, 1, 9, QStringLiteral("2004-02-01 00:00:00"));
    layer(id, 1, 1, QStringLiteral("2004-03-01 00:00:00"));
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        clickTab(w, 1);
        EXPECT_EQ(column(w, QStringLiteral("入库总额")), (QStringList{"8.00", "9.00", "7.00", "3.00", "1.00"}));
        // Shown again after 刷新, in the same order.
        QTest::mouseClick(w.cmdRefresh, Qt::LeftButton);
        EXPECT_EQ(column(w, QStringLiteral("入库总额")), (QStringList{"8.00", "9.00", "7.00", "3.00", "1.00"}));
    });
}

// A code typed in another case or in the input method's full-width mode names the goods item the
// database finds for it: its line, its rows on both tabs and its totals, all of one goods item.
TEST_F(ModifyWindow, ACodeTypedInAnotherFormShowsTheRowsOfTheGoodsItFinds)
{
    for (const char *typed : {"a01", "Ａ０１", "\u3000ａ０１\u3000"}) {
        SCOPED_TRACE(typed);
        withWindow(QString::fromUtf8(typed), true, [&](frmModify &w) {
            EXPECT_EQ(w.lblTitle[1]->text(), QStringLiteral("类-名A01-型"));
            EXPECT_EQ(column(w, QStringLiteral("货位")), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
            EXPECT_EQ(w.lblTitle[3]->text(), QStringLiteral("30.00"));
            EXPECT_EQ(w.lblTitle[5]->text(), QStringLiteral("￥75.00"));
            clickTab(w, 1);
            EXPECT_EQ(w.dtaST->model()->rowCount(), 1);
            EXPECT_EQ(w.lblTitle[3]->text(), QStringLiteral("4.00"));
            EXPECT_EQ(w.lblTitle[5]->text(), QStringLiteral("￥8.00"));
        });
    }
}

// An amount typed in the input method's full-width mode is the amount it shows: stored, not refused
// as no amount.
TEST_F(ModifyWindow, AnAmountTypedInFullWidthFormsIsStored)
{
    const struct
    {
        int box;
        const char *typed, *field, *stored;
    } cases[] = {
        {1, "１２３．４５", "库存总额", "123.45"},
        {0, "\u3000￥８，０００．５", "平均单价", "8000.5"},
    };
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            ui.clear();
            QLineEdit *box = w.txtSummary[c.box];
            box->setFocus();
            QApplication::processEvents();
            box->selectAll();
            typeText(box, QString::fromUtf8(c.typed));
            w.cmdRefresh->setFocus();
            QApplication::processEvents();
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
            EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM 货品信息表").arg(QString::fromUtf8(c.field))),
                      QStringList{QString::fromUtf8(c.stored)});
        }
    });
}

// The goods line is the category, name and model as stored, also where they look like markup.
TEST_F(ModifyWindow, TheGoodsLineShowsTextsThatLookLikeMarkupAsStored)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 类别=?, 型号=? WHERE ID=?"),
              {QStringLiteral("<B>五金"), QStringLiteral("M<i>"), id});
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        EXPECT_EQ(shownText(*w.lblTitle[1]), QStringLiteral("<B>五金-名A01-M<i>"));
    });
}

TEST_F(ModifyWindow, AddAndDeleteRows)
{
    withWindow(QStringLiteral("A01"), false, [&](frmModify &w) {
        EXPECT_FALSE(w.txtGoodCode->isEnabled());
        EXPECT_FALSE(w.cmdTrack->isEnabled());
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        EXPECT_EQ(w.lblTitle[3]->text(), QStringLiteral("31.00"));
        EXPECT_TRUE(column(w, QStringLiteral("货位")).contains(QStringLiteral("未知")));
        EXPECT_EQ(column(w, QStringLiteral("货位")).size(), 4);

        clickTab(w, 1);
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 时标 FROM 库存序列表 WHERE ID=? ORDER BY 时标"), {id}).last(),
                  QStringLiteral("1|2.5|2004-03-02 09:05:03"));

        w.dtaST->moveFirst();
        ui.answer(MsgAnswer::No);
        QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 库存序列表")), QStringList{QStringLiteral("2")});
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("您确实要删除指定的记录吗?"));
        EXPECT_EQ(rows(QStringLiteral("SELECT 数量 FROM 库存序列表")), QStringList{QStringLiteral("1")});
        // The totals stay until the next reload.
        EXPECT_EQ(w.lblTitle[3]->text(), QStringLiteral("5.00"));
    });
}

// The account set refuses the row 添加 adds, the row 删除 deletes and the amount a box writes: the
// user is told, the set and the grid stay as they were, and the same command afterwards does its work.
TEST_F(ModifyWindow, AddDeleteOrAmountRefusedBySetChangesNothing)
{
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        const QStringList stockBefore = rows(QStringLiteral("SELECT ID, 货位, 数量 FROM 当前库存表 ORDER BY rowid"));
        const QStringList shownBefore = column(w, QStringLiteral("货位"));
        ASSERT_EQ(shownBefore, (QStringList{"A", "B", "C"}));
        {
            RefusedWrite refused(db(), QStringLiteral("当前库存表"), RefusedWrite::Write::Insert, QString(),
                                 QStringLiteral("磁盘已满"));
            ui.clear();
            QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("磁盘已满"))) << ui.lastMessage().toStdString();
            EXPECT_EQ(rows(QStringLiteral("SELECT ID, 货位, 数量 FROM 当前库存表 ORDER BY rowid")), stockBefore);
            EXPECT_EQ(column(w, QStringLiteral("货位")), shownBefore);
            EXPECT_EQ(w.lblTitle[3]->text(), QStringLiteral("30.00"));
        }
        w.dtaST->moveFirst();
        {
            RefusedWrite refused(db(), QStringLiteral("当前库存表"), RefusedWrite::Write::Delete, QString(),
                                 QStringLiteral("磁盘已满"));
            ui.clear();
            ui.answer(MsgAnswer::Yes);   // 您确实要删除指定的记录吗?
            QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
            ASSERT_EQ(ui.messages.size(), 2);
            EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("磁盘已满"))) << ui.lastMessage().toStdString();
            EXPECT_EQ(rows(QStringLiteral("SELECT ID, 货位, 数量 FROM 当前库存表 ORDER BY rowid")), stockBefore);
            EXPECT_EQ(column(w, QStringLiteral("货位")), shownBefore);
        }
        {
            RefusedWrite refused(db(), QStringLiteral("货品信息表"), RefusedWrite::Write::Update, QString(),
                                 QStringLiteral("磁盘已满"));
            ui.clear();
            typeSummaryAmount(w, 1, QStringLiteral("80.5"));
            ASSERT_FALSE(ui.messages.isEmpty());
            EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("磁盘已满"))) << ui.lastMessage().toStdString();
            EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表")), QStringList{QStringLiteral("75")});
            EXPECT_TRUE(w.txtSummary[1]->hasFocus());
        }
        // Leaving the box again writes the amount it still holds.
        ui.clear();
        w.cmdRefresh->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表")), QStringList{QStringLiteral("80.5")});
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        EXPECT_EQ(column(w, QStringLiteral("货位")), (QStringList{"未知", "A", "B", "C"}));
        EXPECT_EQ(w.lblTitle[3]->text(), QStringLiteral("31.00"));
        // The added row lists first; deleting it leaves the stock as it was.
        w.dtaST->moveFirst();
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
        EXPECT_EQ(rows(QStringLiteral("SELECT ID, 货位, 数量 FROM 当前库存表 ORDER BY rowid")), stockBefore);
    });
}

TEST_F(ModifyWindow, AmountBoxesWriteOnlyChangedAmounts)
{
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        typeSummaryAmount(w, 1, QStringLiteral("80.5"));
        EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表")), QStringList{QStringLiteral("80.5")});
        // The same amount written in another form changes nothing, even if the table changed meanwhile.
        w.txtSummary[0]->setFocus();
        QApplication::processEvents();
        db().exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价 = 9"));
        w.txtSummary[0]->selectAll();
        QTest::keyClicks(w.txtSummary[0], QStringLiteral("2.5"));
        w.cmdRefresh->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(rows(QStringLiteral("SELECT 平均单价 FROM 货品信息表")), QStringList{QStringLiteral("9")});
        // Text that is no amount is refused and nothing is stored.
        typeSummaryAmount(w, 0, QStringLiteral("abc"));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!请输入正确的金额!"));
        EXPECT_EQ(rows(QStringLiteral("SELECT 平均单价 FROM 货品信息表")), QStringList{QStringLiteral("9")});
    });
}

// On a machine whose locale writes a decimal comma, the amounts are shown in that form and read in it:
// "12,5" typed into a box is twelve and a half, not 125; an amount shown and left as it was writes
// nothing; a point typed where the locale would group is read as the decimal point.
TEST_F(ModifyWindow, AmountsAreShownAndReadInTheUsersLocale)
{
    struct Case
    {
        const char *label;
        QLocale locale;
        QString averageShown;
        QString quantityTotal;
        QString amountTotal;
        QString typedPrice;
        const char *storedPrice;
        QString typedValue;
        const char *storedValue;
    };
    const Case cases[] = {
        {"German", QLocale(QLocale::German, QLocale::Germany), QStringLiteral("￥2,50"), QStringLiteral("30,00"),
         QStringLiteral("￥75,00"), QStringLiteral("12,5"), "12.5", QStringLiteral("1.234,56"), "1234.56"},
        {"German with a point", QLocale(QLocale::German, QLocale::Germany), QStringLiteral("￥2,50"),
         QStringLiteral("30,00"), QStringLiteral("￥75,00"), QStringLiteral("12.50"), "12.5", QStringLiteral("￥80,25"), "80.25"},
        {"French", QLocale(QLocale::French, QLocale::France), QStringLiteral("￥2,50"), QStringLiteral("30,00"),
         QStringLiteral("￥75,00"), QStringLiteral("0,125"), "0.125", QStringLiteral("1 234,5"), "1234.5"},
        {"Chinese", QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("￥2.50"), QStringLiteral("30.00"),
         QStringLiteral("￥75.00"), QStringLiteral("12.5"), "12.5", QStringLiteral("1,234.56"), "1234.56"},
    };
    const QLocale before;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        db().exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价 = 2.5, 库存总额 = 75"));
        QLocale::setDefault(c.locale);
        withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
            EXPECT_EQ(w.txtSummary[0]->text(), c.averageShown);
            EXPECT_EQ(w.lblTitle[3]->text(), c.quantityTotal);
            EXPECT_EQ(w.lblTitle[5]->text(), c.amountTotal);
            // Entered and left as shown: nothing is written, even after the table changed meanwhile.
            w.txtSummary[0]->setFocus();
            QApplication::processEvents();
            db().exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价 = 9"));
            w.cmdRefresh->setFocus();
            QApplication::processEvents();
            EXPECT_EQ(rows(QStringLiteral("SELECT 平均单价 FROM 货品信息表")), QStringList{QStringLiteral("9")});
            QTest::mouseClick(w.cmdRefresh, Qt::LeftButton);
            // Typed from the keyboard, the currency sign through the input method, and left for 刷新.
            for (const auto &[box, typed] : {std::pair{0, c.typedPrice}, std::pair{1, c.typedValue}}) {
                w.txtSummary[box]->setFocus();
                QApplication::processEvents();
                w.txtSummary[box]->selectAll();
                typeText(w.txtSummary[box], typed);
                w.cmdRefresh->setFocus();
                QApplication::processEvents();
            }
        });
        QLocale::setDefault(before);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        ui.messages.clear();
        EXPECT_EQ(rows(QStringLiteral("SELECT 平均单价 FROM 货品信息表")), QStringList{QString::fromUtf8(c.storedPrice)});
        EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表")), QStringList{QString::fromUtf8(c.storedValue)});
    }
}

// An amount still being typed into its box when the rows are shown again (a click on the other tab,
// which takes no focus, or 刷新 pressed by its access key) or checked (校验 by its key) is the amount
// the user gave: it is written first, not replaced by the stored one.
TEST_F(ModifyWindow, AnAmountStillBeingTypedIsWrittenBeforeTheRowsAreShownAgain)
{
    struct Case
    {
        const char *name;
        std::function<void(frmModify &)> act;
        QString shown;             // the box afterwards
        QString expectedMessage;   // the last message afterwards, empty for none
    };
    const Case cases[] = {
        {"tab", [](frmModify &w) { clickTab(w, 1); }, FormatValue(3.0, QStringLiteral("Currency")), {}},
        {"refresh", [](frmModify &w) {
             QTest::keyClick(w.txtSummary[0], Qt::Key_R, Qt::AltModifier);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !w.cmdRefresh->isDown(); }, 2000));
         }, FormatValue(3.0, QStringLiteral("Currency")), {}},
        {"verify", [](frmModify &w) {
             QTest::keyClick(w.txtSummary[0], Qt::Key_V, Qt::AltModifier);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !w.cmdVerify->isDown(); }, 2000));
         }, QStringLiteral("3"), QStringLiteral("指定货品存在下列问题:\n\n问题1:\t库存数量表与入库序列表数量不一致,差额为-26.\n"
                           "问题2:\t库存数量表与入库序列表总额不一致,差额为-82.\n问题3:\t平均单价不等于库存总额/库存数量,差额为-0.5.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价 = 2.5 WHERE ID=?"), {id});
        ui.clear();
        withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
            w.txtSummary[0]->setFocus();
            QApplication::processEvents();
            w.txtSummary[0]->selectAll();
            QTest::keyClicks(w.txtSummary[0], QStringLiteral("3"));
            c.act(w);
            QApplication::processEvents();
            EXPECT_EQ(rows(QStringLiteral("SELECT 平均单价 FROM 货品信息表 WHERE ID=?"), {id}), QStringList{QStringLiteral("3")});
            EXPECT_EQ(w.txtSummary[0]->text(), c.shown);
            EXPECT_EQ(ui.messages.isEmpty() ? QString() : ui.lastMessage(), c.expectedMessage);
            // Leaving the box afterwards writes nothing more.
            db().exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价 = 4 WHERE ID=?"), {id});
            w.cmdClose->setFocus();
            QApplication::processEvents();
            EXPECT_EQ(rows(QStringLiteral("SELECT 平均单价 FROM 货品信息表 WHERE ID=?"), {id}), QStringList{QStringLiteral("4")});
        });
    }
}

// A new code typed into the code box is not shown before a command reads it: the amount boxes still
// show A01's figures under A01's description, and an amount typed there is A01's, not B01's.
TEST_F(ModifyWindow, AnAmountBoxWritesTheGoodsItShowsNotACodeTypedSince)
{
    const qint64 other = goods(QStringLiteral("B01"), 7, 70);
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        w.txtGoodCode->setFocus();
        w.txtGoodCode->selectAll();
        QTest::keyClicks(w.txtGoodCode, QStringLiteral("B01"));
        ASSERT_EQ(w.lblTitle[1]->text(), QStringLiteral("类-名A01-型"));
        typeSummaryAmount(w, 0, QStringLiteral("3"));
        EXPECT_EQ(rows(QStringLiteral("SELECT 平均单价 FROM 货品信息表 WHERE ID=?"), {id}), QStringList{QStringLiteral("3")});
        EXPECT_EQ(rows(QStringLiteral("SELECT 平均单价 FROM 货品信息表 WHERE ID=?"), {other}), QStringList{QStringLiteral("7")});
    });
}

// While the window shows A01, another workstation renames it A09 and gives the code A01 to B01: an
// amount typed under A01's figures is still A01's. Once A01 is deleted there, or for a code no goods
// item has, the amount belongs to no record: it is refused and the box shows what it held.
TEST_F(ModifyWindow, AnAmountBoxOfAGoodsItemRenamedOrDeletedElsewhere)
{
    const qint64 other = goods(QStringLiteral("B01"), 7, 70);
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        OpenOptions options;
        options.password = AccountSetPassword();
        std::unique_ptr<Database> elsewhere = Database::open(db().path(), options);
        elsewhere->exec(QStringLiteral("UPDATE 货品信息表 SET 货品编码='A09' WHERE ID=?"), {id});
        elsewhere->exec(QStringLiteral("UPDATE 货品信息表 SET 货品编码='A01' WHERE ID=?"), {other});
        typeSummaryAmount(w, 0, QStringLiteral("3"));
        EXPECT_EQ(rows(QStringLiteral("SELECT 平均单价 FROM 货品信息表 WHERE ID=?"), {id}), QStringList{QStringLiteral("3")});
        EXPECT_EQ(rows(QStringLiteral("SELECT 平均单价 FROM 货品信息表 WHERE ID=?"), {other}), QStringList{QStringLiteral("7")});
        EXPECT_TRUE(ui.messages.isEmpty());

        elsewhere->exec(QStringLiteral("DELETE FROM 货品信息表 WHERE ID=?"), {id});
        const QString held = w.txtSummary[1]->text();
        typeSummaryAmount(w, 1, QStringLiteral("5"));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("记录已被删除。"));
        EXPECT_EQ(w.txtSummary[1]->text(), held);
        EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE ID=?"), {other}), QStringList{QStringLiteral("70")});
    });
    ui.clear();
    withWindow(QStringLiteral("Z99"), true, [&](frmModify &w) {
        ASSERT_EQ(w.lblTitle[1]->text(), QStringLiteral("未知货品编码"));
        typeSummaryAmount(w, 0, QStringLiteral("4"));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!请先选择合适的货品编码!"));
        EXPECT_EQ(rows(QStringLiteral("SELECT 平均单价 FROM 货品信息表 WHERE ID=?"), {other}), QStringList{QStringLiteral("7")});
    });
}

// The other tab clicked while a location is still being typed into a cell: the typed location is
// written before the rows of the other tab are shown.
TEST_F(ModifyWindow, ChangingTabsKeepsAValueStillInItsCell)
{
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        QWidget *editor = editFirstLocation(w);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("D"));
        clickTab(w, 1);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(rows(QStringLiteral("SELECT 货位 FROM 当前库存表 ORDER BY 货位")),
                  (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    });
}

// A location still being typed into its cell and the window closed at once by the window manager's
// close box, not by 关闭: the cell's value is written, as when the user had left the row.
TEST_F(ModifyWindow, ClosedByItsCloseBoxTheWindowWritesTheCellStillBeingTyped)
{
    bool seen = false;
    whenModal<frmModify>([&](frmModify &w) {
        seen = true;
        activate(&w);
        QWidget *editor = editFirstLocation(w);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("D"));
        w.close();
    });
    ws->services().get<ShowModify>()(QStringLiteral("A01"), -1, -1, true);
    ASSERT_TRUE(seen);
    QApplication::processEvents();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货位 FROM 当前库存表 ORDER BY 货位")),
              (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
}

// A location still being typed into its cell when a button is pressed by its access key (the key
// leaves the focus in the cell) is written before the button's command reads the rows again.
TEST_F(ModifyWindow, AButtonPressedByItsKeyWritesTheCellStillBeingTyped)
{
    struct Case
    {
        Qt::Key key;
        QStringList locations;   // 当前库存表 of A01 afterwards, in the order of 货位
    };
    const Case cases[] = {
        {Qt::Key_R, {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}},
        {Qt::Key_A, {QStringLiteral("未知"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        db().exec(QStringLiteral("DELETE FROM 当前库存表"));
        for (const char *location : {"C", "A", "B"})
            stock(id, QString::fromUtf8(location), 10);
        withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
            QWidget *editor = editFirstLocation(w);
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QStringLiteral("D"));
            QPushButton *pressed = c.key == Qt::Key_R ? w.cmdRefresh : w.cmdAdd;
            QTest::keyClick(editor, c.key, Qt::AltModifier);
            // The key presses its button as a click does, the button going down and up again.
            ASSERT_TRUE(pressed->isDown());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !pressed->isDown(); }, 2000));
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(rows(QStringLiteral("SELECT 货位 FROM 当前库存表 WHERE ID=%1 ORDER BY 货位").arg(id)), c.locations);
            EXPECT_EQ(column(w, QStringLiteral("货位")), c.locations);
        });
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ModifyWindow, RefusedCellIsReportedAtOnce)
{
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        QWidget *editor = editFirstLocation(w);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("LOCATION-NAME-LONGER-THAN-TWENTY"));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();   // the delegate commits the editor's text from the event loop
        EXPECT_EQ(ui.lastMessage(),
                  QStringLiteral("您人工修改的数据不合法,一般原因为人工修改了入库总额或价值总额.\n所做变动没有存入数据库."));
        EXPECT_EQ(rows(QStringLiteral("SELECT 货位 FROM 当前库存表 ORDER BY 货位")),
                  (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    });
}

// While the window shows A01's stock, another workstation takes A01's stock at B to zero (its row
// is deleted) and gives B01 stock, whose new row takes the deleted row's key. A quantity typed into
// the B row the grid still shows must not land on B01's stock.
TEST_F(ModifyWindow, CellOfAStockRowReplacedElsewhereIsRefused)
{
    const qint64 otherGoods = goods(QStringLiteral("B01"));
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        ASSERT_NO_FATAL_FAILURE(replaceStockAtBElsewhere(otherGoods));

        const int row = column(w, QStringLiteral("货位")).indexOf(QStringLiteral("B"));
        ASSERT_GE(row, 0);
        ASSERT_NO_FATAL_FAILURE(typeIntoGridCell(w.dbgDetail, row, columnOf(w, QStringLiteral("数量")), QStringLiteral("7")));
        EXPECT_EQ(rows(QStringLiteral("SELECT ID, 货位, 数量 FROM 当前库存表 ORDER BY ID, 货位")),
                  (QStringList{QStringLiteral("%1|A|10").arg(id), QStringLiteral("%1|C|10").arg(id),
                               QStringLiteral("%1|B|10").arg(otherGoods)}));
        // The window reports every cell the account set refuses alike.
        EXPECT_EQ(ui.lastMessage(),
                  QStringLiteral("您人工修改的数据不合法,一般原因为人工修改了入库总额或价值总额.\n所做变动没有存入数据库."));
    });
}

// The same replacement met by 删除: the row the grid shows at B is gone, and the row that took its
// key is B01's stock, which the user never saw here. Deleting must not remove it.
TEST_F(ModifyWindow, DeletingAStockRowReplacedElsewhereDeletesNothing)
{
    const qint64 otherGoods = goods(QStringLiteral("B01"));
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        const int row = column(w, QStringLiteral("货位")).indexOf(QStringLiteral("B"));
        ASSERT_GE(row, 0);
        w.dbgDetail->setFocus();
        w.dbgDetail->setCurrentIndex(w.dbgDetail->model()->index(row, columnOf(w, QStringLiteral("数量"))));

        ASSERT_NO_FATAL_FAILURE(replaceStockAtBElsewhere(otherGoods));

        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
        EXPECT_EQ(rows(QStringLiteral("SELECT ID, 货位, 数量 FROM 当前库存表 ORDER BY ID, 货位")),
                  (QStringList{QStringLiteral("%1|A|10").arg(id), QStringLiteral("%1|C|10").arg(id),
                               QStringLiteral("%1|B|10").arg(otherGoods)}));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("记录已被删除。"));
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    });
}

// The column sets of the account set decide the grid's columns: their titles, order, alignment and
// number format; a set that shows no column gives a grid without columns, and a missing set is
// reported and leaves the grid without columns too. Neither falls back to every field of the rows.
TEST_F(ModifyWindow, TheColumnSetsDecideTheColumnsAlsoWhenTheyShowNone)
{
    const auto setId = [&](const char *set) {
        return db().scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type='Item' AND Demo='Normal' AND Value=?"),
                           {QString::fromUtf8(set)});
    };
    const QVariant store = setId("StoreItem");
    ASSERT_FALSE(store.isNull());
    db().exec(QStringLiteral("UPDATE 项目信息表 SET 显示=0 WHERE ID=?"), {store});
    db().exec(QStringLiteral("UPDATE 项目信息表 SET 显示=1, 序号=1, 对齐=2, 格式='Null' WHERE ID=? AND 主题='货位'"), {store});
    db().exec(QStringLiteral("UPDATE 项目信息表 SET 显示=1, 序号=0, 对齐=1, 格式='0.000' WHERE ID=? AND 主题='数量'"), {store});
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        auto *model = w.dbgDetail->model();
        ASSERT_EQ(model->columnCount(), 2);
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("数量"));
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("货位"));
        EXPECT_EQ(column(w, QStringLiteral("数量")), (QStringList{QStringLiteral("10.000"), QStringLiteral("10.000"),
                                                                  QStringLiteral("10.000")}));
        EXPECT_EQ(Qt::Alignment(model->index(0, 0).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
                  Qt::AlignRight);
        EXPECT_EQ(Qt::Alignment(model->index(0, 1).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
                  Qt::AlignHCenter);
    });

    db().exec(QStringLiteral("UPDATE 项目信息表 SET 显示=0 WHERE ID=?"), {store});
    db().exec(QStringLiteral("DELETE FROM 系统信息表 WHERE ID=?"), {setId("SeriesItem")});
    ui.clear();
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        EXPECT_EQ(w.dbgDetail->model()->columnCount(), 0);
        EXPECT_EQ(w.dtaST->model()->rowCount(), 3);
        EXPECT_EQ(w.lblTitle[3]->text(), QStringLiteral("30.00"));
        EXPECT_TRUE(ui.messages.isEmpty());

        clickTab(w, 1);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
        EXPECT_EQ(w.dbgDetail->model()->columnCount(), 0);
        EXPECT_EQ(w.lblTitle[3]->text(), QStringLiteral("4.00"));
    });
}

TEST_F(ModifyWindow, VerifyReportsTheProblems)
{
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        QTest::mouseClick(w.cmdVerify, Qt::LeftButton);
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("指定货品存在下列问题:\n\n问题1:\t库存数量表与入库序列表数量不一致,差额为-26.\n问题2:\t"
                                                   "库存数量表与入库序列表总额不一致,差额为-67."));
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Information);
    });
}

TEST_F(ModifyWindow, RefusedWithoutTheAdjustmentRight)
{
    ws->users->CurrentUser.reset();
    // A window that opened anyway is closed by this test's own watcher, which ends with the test.
    bool opened = false;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<frmModify *>(QApplication::activeModalWidget())) {
            opened = true;
            QTest::mouseClick(d->cmdClose, Qt::LeftButton);
        }
    });
    watcher.start();
    ws->services().get<ShowModify>()(QStringLiteral("A01"), -1, -1, true);
    watcher.stop();
    EXPECT_FALSE(opened);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!当前用户无货品数据统调权限!"));
}


// A location typed in Chinese reaches the grid from the input method, one committed character at a
// time, without a key press to open the cell: the first character opens the cell as a typed key
// does, and the whole location is written.
TEST_F(ModifyWindow, ALocationTypedThroughTheInputMethodIsWritten)
{
    withWindow(QStringLiteral("A01"), true, [&](frmModify &w) {
        const int c = columnOf(w, QStringLiteral("货位"));
        ASSERT_GE(c, 0);
        w.dbgDetail->setFocus();
        w.dbgDetail->setCurrentIndex(w.dbgDetail->model()->index(0, c));
        for (const QChar ch : QStringLiteral("二号库")) {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(QApplication::focusWidget(), &commit);
        }
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, w.dbgDetail) << "no cell editor opened";
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The rows were written at C, A and B; the grid showed A first.
        EXPECT_EQ(rows(QStringLiteral("SELECT 货位 FROM 当前库存表 ORDER BY rowid")),
                  (QStringList{QStringLiteral("C"), QStringLiteral("二号库"), QStringLiteral("B")}));
    });
}

} // namespace
} // namespace kv::test
