// The reference-information window driven as a user does: lists with their total rows, lookups,
// the double-click jump, the kit stock tab and the brief report.
#include "planning/PlanningFixture.h"
#include "planning/Refers.h"
#include "planning/frmRefers.h"
#include "planning/ui/PlanningWindows.h"
#include "support/ui/DialogsDriver.h"
#include "core/frmTrack.h"
#include "support/ui/FileDialogs.h"
#include "support/ui/ShownText.h"
#include "support/FileSizeLimit.h"
#include "support/GrantedRights.h"
#include "users/Rights.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace kv::test {

namespace {

class RefersWindow : public PlanningFixture
{
protected:
    // The opening sequence of an opener by name, the window shown.
    std::unique_ptr<frmRefers> open(const QString &goodsCode, const QString &customer, int mode, int tab,
                                    const QString &disable = {})
    {
        auto w = std::make_unique<frmRefers>(*ws);
        w->sGoods = goodsCode;
        w->sCustomer = customer;
        w->ShowInfo(true, disable, mode, tab);
        w->JudgeGroupOrNot(mode == 1 ? customer : goodsCode, true);
        activate(w.get());
        return w;
    }
    static QStringList row(QTreeWidget *list, int r)
    {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(r)->text(c);
        return cells;
    }
    static void doubleClick(QTreeWidget *list, int r)
    {
        const QPoint at = list->visualItemRect(list->topLevelItem(r)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    static void clickTab(frmRefers *w, int index)
    {
        QTest::mouseClick(w->tbsRefers, Qt::LeftButton, {}, w->tbsRefers->tabRect(index).center());
    }
    // Goods `code` whose kit mark holds `flag` as another tool stored it, made of two of `part`; when
    // it is not meant as a kit it holds one of its own at 自有.
    qint32 markedGoods(const QString &code, const QVariant &flag, bool kit, qint32 part)
    {
        const qint32 id = goods(code);
        db().exec(QStringLiteral("UPDATE 货品信息表 SET Complex = ? WHERE ID = ?"), {flag, id});
        component(id, part, 2);
        if (!kit)
            stock(id, QStringLiteral("自有"), 1);
        return id;
    }
    // The stock tab of goods made by markedGoods over a part holding 9 at L1: a kit shows what the
    // stock allows of it, other goods their own stock.
    static void expectStockTabOfMarkedGoods(frmRefers &w, bool kit)
    {
        if (kit) {
            ASSERT_EQ(w.lvwReport->topLevelItemCount(), 5);
            EXPECT_EQ(row(w.lvwReport, 0), (QStringList{QStringLiteral("L1"), QStringLiteral("4.5"), QStringLiteral("N/A")}));
        } else {
            ASSERT_EQ(w.lvwReport->topLevelItemCount(), 3);
            EXPECT_EQ(row(w.lvwReport, 0).mid(0, 2), (QStringList{QStringLiteral("自有"), QStringLiteral("1")}));
        }
    }
};

TEST_F(RefersWindow, StockTabListsLocationsWithTotalAndCount)
{
    const qint32 a = goods(QStringLiteral("A001"), false, 2.5);
    stock(a, QStringLiteral("B库"), 4);
    stock(a, QStringLiteral("A库"), 6);
    auto w = open(QStringLiteral("A001"), QString(), 0, 2);
    EXPECT_EQ(w->tbsRefers->currentIndex(), 1);
    ASSERT_EQ(w->lvwReport->topLevelItemCount(), 4);
    EXPECT_EQ(row(w->lvwReport, 0), (QStringList{QStringLiteral("A库"), QStringLiteral("6"), QStringLiteral("15")}));
    EXPECT_EQ(row(w->lvwReport, 2), (QStringList{QString(), QStringLiteral(" "), QStringLiteral(" ")}));
    EXPECT_EQ(row(w->lvwReport, 3), (QStringList{QStringLiteral("合计:"), QStringLiteral("10"), QStringLiteral("25")}));
    EXPECT_TRUE(w->lvwReport->topLevelItem(3)->font(0).bold());
    EXPECT_EQ(w->lblInfo[0]->text(), QStringLiteral("项目数:2"));
    EXPECT_EQ(w->lblInfo[1]->text(), QStringLiteral("当前客户:N/A"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Figures past the largest amount (922337203685477.5807) are an overflow, reported in the user's
// words: the stock of two locations added up, and the kits a stock of a tiny component makes.
TEST_F(RefersWindow, StockTabFiguresBeyondTheAmountsRangeAreAnOverflow)
{
    const qint32 a = goods(QStringLiteral("A001"), false, 1);
    stock(a, QStringLiteral("L1"), 500000000000000);
    stock(a, QStringLiteral("L2"), 500000000000000);
    const qint32 kit = goods(QStringLiteral("K001"), true);
    const qint32 part = goods(QStringLiteral("P001"));
    component(kit, part, 0.0001);
    stock(part, QStringLiteral("L1"), 100000000000);
    for (const QString &code : {QStringLiteral("A001"), QStringLiteral("K001")}) {
        SCOPED_TRACE(code.toStdString());
        ui.clear();
        auto w = open(code, QString(), 0, 2);
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("溢出"));
    }
}

// Without an average price the estimate is unknown: its cells stay empty and count 0 in the total,
// while the quantities of every location are still added up.
TEST_F(RefersWindow, StockTabWithoutAveragePriceLeavesTheEstimateEmpty)
{
    const qint32 a = goods(QStringLiteral("A001"));
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价 = NULL WHERE ID = ?"), {a});
    stock(a, QStringLiteral("L2"), 0.25);
    stock(a, QStringLiteral("L1"), 3.5);
    stock(a, QStringLiteral("L3"), 0);
    auto w = open(QStringLiteral("A001"), QString(), 0, 2);
    ASSERT_EQ(w->lvwReport->topLevelItemCount(), 5);
    EXPECT_EQ(row(w->lvwReport, 0), (QStringList{QStringLiteral("L1"), QStringLiteral("3.5"), QString()}));
    EXPECT_EQ(row(w->lvwReport, 1), (QStringList{QStringLiteral("L2"), QStringLiteral("0.25"), QString()}));
    EXPECT_EQ(row(w->lvwReport, 2), (QStringList{QStringLiteral("L3"), QStringLiteral("0"), QString()}));
    EXPECT_EQ(row(w->lvwReport, 4), (QStringList{QStringLiteral("合计:"), QStringLiteral("3.75"), QStringLiteral("0")}));
    EXPECT_EQ(w->lblInfo[0]->text(), QStringLiteral("项目数:3"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(RefersWindow, SuppliersTakeTheNewestRecordAndDoNotSumPrices)
{
    const qint32 a = goods(QStringLiteral("A001"));
    const qint32 s = partner(QStringLiteral("甲公司"));
    // The newer record is stored first: "last" follows the record order, not the clock.
    stockIn(a, s, 3, 10, QStringLiteral("2003-11-02 10:00:00"));
    stockIn(a, s, 5, 12, QStringLiteral("2003-11-01 10:00:00"));
    auto w = open(QStringLiteral("A001"), QString(), 0, 4);
    ASSERT_EQ(w->lvwReport->topLevelItemCount(), 3);
    EXPECT_EQ(row(w->lvwReport, 0), (QStringList{QStringLiteral("甲公司"), QStringLiteral("8"), QStringLiteral("5"), QStringLiteral("12")}));
    EXPECT_EQ(row(w->lvwReport, 2), (QStringList{QStringLiteral("合计:"), QStringLiteral("8"), QStringLiteral("5"), QStringLiteral(" ")}));
    EXPECT_EQ(w->lblInfo[2]->text(), QStringLiteral("双击项目,显示客户详细资料."));

    // Double-clicking the blank row does nothing; a supplier row switches to that customer.
    doubleClick(w->lvwReport, 1);
    EXPECT_TRUE(w->optRefers[0]->isChecked());
    doubleClick(w->lvwReport, 0);
    EXPECT_TRUE(w->optRefers[1]->isChecked());
    EXPECT_EQ(w->txtTrack->text(), QStringLiteral("甲公司"));
    EXPECT_EQ(w->tbsRefers->tabText(w->tbsRefers->currentIndex()), QStringLiteral("供应货品"));
    EXPECT_EQ(row(w->lvwReport, 0).value(0), QStringLiteral("A001"));
    EXPECT_EQ(w->lblInfo[1]->text(), QStringLiteral("当前货品:A001"));
}

TEST_F(RefersWindow, UnknownCodeTypedSaysSoAndDetailShowsNA)
{
    goods(QStringLiteral("A001"));
    auto w = open(QStringLiteral("A001"), QString(), 0, 0);
    EXPECT_TRUE(w->txtRefers->toPlainText().contains(QStringLiteral("货品编码:")));
    w->txtTrack->setFocus();
    w->txtTrack->selectAll();
    QTest::keyClicks(w->txtTrack, QStringLiteral("O'Brien"));
    QTest::keyClick(w->txtTrack, Qt::Key_Return);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("指定货品不存在!"));
    EXPECT_EQ(w->txtRefers->toPlainText(), QStringLiteral("N/A"));
    EXPECT_TRUE(w->txtTrack->text().isEmpty());
}

TEST_F(RefersWindow, KitStockTabShowsKitAvailability)
{
    const qint32 kit = goods(QStringLiteral("KIT"), true);
    const qint32 a = goods(QStringLiteral("A"));
    component(kit, a, 2);
    stock(a, QStringLiteral("L1"), 9);
    auto w = open(QStringLiteral("KIT"), QString(), 0, 2, QStringLiteral("Goods"));
    EXPECT_FALSE(w->cmdGoods->isEnabled());
    EXPECT_TRUE(w->imgRefers[1]->isVisibleTo(w.get()));
    ASSERT_EQ(w->lvwReport->topLevelItemCount(), 5);
    EXPECT_EQ(row(w->lvwReport, 0), (QStringList{QStringLiteral("L1"), QStringLiteral("4.5"), QStringLiteral("N/A")}));
    EXPECT_EQ(row(w->lvwReport, 2).value(0), QStringLiteral("全部"));
    EXPECT_EQ(w->lGID, kit);
}

// A kit flagged -1 or with the word True by an older build or another tool is a kit when its code is
// typed on the stock tab: the tab shows what the stock allows of it; one flagged with the word
// False or Null is a goods item and shows its own stock.
TEST_F(RefersWindow, KitFlagsWrittenByOtherToolsDecideTheStockTab)
{
    const qint32 a = goods(QStringLiteral("A"));
    stock(a, QStringLiteral("L1"), 9);
    const struct
    {
        const char *code;
        QVariant flag;
        bool kit;
    } cases[] = {
        {"K1", 1, true},
        {"KM", -1, true},
        {"KT", QStringLiteral("True"), true},
        {"KF", QStringLiteral("False"), false},
        {"KN", QVariant(QMetaType(QMetaType::Int)), false},
    };
    for (const auto &c : cases)
        markedGoods(QString::fromLatin1(c.code), c.flag, c.kit, a);
    auto w = open(QStringLiteral("A"), QString(), 0, 2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        w->txtTrack->setFocus();
        w->txtTrack->selectAll();
        QTest::keyClicks(w->txtTrack, QString::fromLatin1(c.code));
        QTest::keyClick(w->txtTrack, Qt::Key_Return);
        EXPECT_EQ(w->imgRefers[1]->isVisibleTo(w.get()), c.kit);
        ASSERT_NO_FATAL_FAILURE(expectStockTabOfMarkedGoods(*w, c.kit));
        if (!c.kit) {
            EXPECT_EQ(w->lblInfo[0]->text(), QStringLiteral("项目数:1"));
        }
    }
}

// The detail page reads the kit mark again from the record it shows: a kit that older builds and
// spreadsheets flagged 是, -1 as text or True keeps its kit picture there, and its stock tab shows
// what the stock allows of it; one flagged 否 or False stays a goods item with its own stock.
TEST_F(RefersWindow, DetailPageKeepsKitMarksInEveryStoredForm)
{
    const qint32 a = goods(QStringLiteral("A"));
    stock(a, QStringLiteral("L1"), 9);
    const struct
    {
        const char *code;
        QVariant flag;
        bool kit;
    } cases[] = {
        {"KY", QStringLiteral("是"), true},
        {"KM", QStringLiteral(" -1 "), true},
        {"KT", QStringLiteral("true"), true},
        {"K1", 1, true},
        {"KN", QStringLiteral("否"), false},
        {"KF", QStringLiteral("False"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        markedGoods(code, c.flag, c.kit, a);
        ui.clear();
        auto w = open(code, QString(), 0, 1);
        ASSERT_EQ(w->tbsRefers->currentIndex(), 0);
        EXPECT_TRUE(w->txtRefers->toPlainText().contains(code));
        EXPECT_EQ(w->imgRefers[1]->isVisibleTo(w.get()), c.kit);
        clickTab(w.get(), 1);
        ASSERT_NO_FATAL_FAILURE(expectStockTabOfMarkedGoods(*w, c.kit));
        EXPECT_TRUE(ui.messages.isEmpty());
    }
}

// Goods imported without a kit mark exist all the same: typing their code shows them as goods, with
// no beep and no word that they do not exist, and takes the kit picture of the kit shown before away.
TEST_F(RefersWindow, GoodsWithoutAKitMarkAreFoundWhenTyped)
{
    const qint32 a = goods(QStringLiteral("A"));
    stock(a, QStringLiteral("L1"), 9);
    const qint32 kit = goods(QStringLiteral("K"), true);
    component(kit, a, 3);
    const qint32 bare = goods(QStringLiteral("N"));
    db().exec(QStringLiteral("UPDATE 货品信息表 SET Complex = NULL WHERE ID = ?"), {bare});
    stock(bare, QStringLiteral("L2"), 4);
    auto w = open(QStringLiteral("K"), QString(), 0, 2);
    ASSERT_TRUE(w->imgRefers[1]->isVisibleTo(w.get()));
    ui.clear();
    w->txtTrack->setFocus();
    w->txtTrack->selectAll();
    QTest::keyClicks(w->txtTrack, QStringLiteral("N"));
    QTest::keyClick(w->txtTrack, Qt::Key_Return);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.beeps, 0);
    EXPECT_FALSE(w->imgRefers[1]->isVisibleTo(w.get()));
    EXPECT_TRUE(w->imgRefers[0]->isVisibleTo(w.get()));
    ASSERT_EQ(w->lvwReport->topLevelItemCount(), 3);
    EXPECT_EQ(row(w->lvwReport, 0).mid(0, 2), (QStringList{QStringLiteral("L2"), QStringLiteral("4")}));

    // A code that names no goods is still said to be missing.
    w->txtTrack->setFocus();
    w->txtTrack->selectAll();
    QTest::keyClicks(w->txtTrack, QStringLiteral("X"));
    QTest::keyClick(w->txtTrack, Qt::Key_Return);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("指定货品不存在!"));
    EXPECT_EQ(ui.beeps, 1);
}

TEST_F(RefersWindow, CustomerModeFromOptionAndTabOutOfRange)
{
    goods(QStringLiteral("A001"));
    partner(QStringLiteral("甲公司"));
    auto w = open(QStringLiteral("A001"), QStringLiteral("甲公司"), 0, 9);
    EXPECT_EQ(w->tbsRefers->currentIndex(), 0);
    QTest::mouseClick(w->optRefers[1], Qt::LeftButton);
    EXPECT_EQ(w->lblTitle->text(), QStringLiteral("客户名称:"));
    EXPECT_EQ(w->tbsRefers->tabText(0), QStringLiteral("详细信息"));
    EXPECT_TRUE(w->txtRefers->toPlainText().contains(QStringLiteral("甲公司")));
    clickTab(w.get(), 1);
    EXPECT_EQ(w->lblInfo[0]->text(), QStringLiteral("项目数:0"));
    EXPECT_EQ(row(w->lvwReport, 1).value(1), QStringLiteral("0"));
}

TEST_F(RefersWindow, BriefReportMatchesItsBytes)
{
    const qint32 a = goods(QStringLiteral("A001"));
    stock(a, QStringLiteral("L1"), 6);
    auto w = open(QStringLiteral("A001"), QString(), 0, 2);
    const QString path = dir.filePath(QStringLiteral("Report.txt"));
    ASSERT_TRUE(w->writeReport(path));
    EXPECT_EQ(w->tbsRefers->currentIndex(), 1);   // the tab shown before
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QStringDecoder decode("GB18030");
    const QString text = decode(bytes);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 12);
    EXPECT_EQ(lines[0], QStringLiteral(";************"));
    EXPECT_EQ(lines[1], QStringLiteral(";货品信息简报"));
    EXPECT_EQ(lines[4], QStringLiteral(";日期:\t2003-12-01 14:05"));
    EXPECT_EQ(lines[6], QStringLiteral(";-------------"));
    EXPECT_EQ(lines[7], QStringLiteral(";A001-详细资料"));
    EXPECT_TRUE(text.contains(QStringLiteral(";A001-库存状况\r\n;-------------\r\n\r\n货位\t数量\t估价\r\n\r\nL1\t6\t0\r\n\t \t \r\n合计:\t6\t0\r\n\r\n;项目数:1\r\n\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(";--------\r\n;简报结束\r\n;--------\r\n")));
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    // Double-byte in the file: 货 is two bytes.
    EXPECT_TRUE(bytes.contains(QByteArray("\xbb\xf5", 2)));
}

TEST_F(RefersWindow, ServiceOpensTheWindowModally)
{
    registerPlanningWindows(*ws);
    goods(QStringLiteral("A001"));
    auto show = ws->services().get<ShowRefers>();
    ASSERT_TRUE(show);
    QString title;
    onModal<frmRefers>([&](frmRefers *w) {
        title = w->tbsRefers->tabText(w->tbsRefers->currentIndex());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    show(QStringLiteral("A001"), QString(), QStringLiteral("Goods"), true, 0, 2);
    EXPECT_EQ(title, QStringLiteral("库存状况"));
}

// The window opens in the middle of the screen with a fixed border, wherever its opener stands.
TEST_F(RefersWindow, OpensFixedInTheMiddleOfTheScreen)
{
    registerPlanningWindows(*ws);
    goods(QStringLiteral("A001"));
    QWidget opener;
    opener.setGeometry(0, 0, 200, 150);
    activate(&opener);
    QRect placed, screen;
    QSize inner;
    QSize smallest, largest;
    onModal<frmRefers>([&](frmRefers *w) {
        placed = w->frameGeometry();
        inner = w->size();
        screen = w->screen()->geometry();
        smallest = w->minimumSize();
        largest = w->maximumSize();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    ws->services().get<ShowRefers>()(QStringLiteral("A001"), QString(), QStringLiteral("Goods"), true, 0, 2);
    ASSERT_TRUE(placed.isValid());
    EXPECT_EQ(smallest, largest);
    EXPECT_EQ(inner, largest);
    EXPECT_LE((placed.center() - screen.center()).manhattanLength(), 6)   // give or take the frame
        << placed.center().x() << "," << placed.center().y();
}

TEST_F(RefersWindow, CancellingTheSaveDialogWritesNothing)
{
    goods(QStringLiteral("A001"));
    auto w = open(QStringLiteral("A001"), QString(), 0, 3);
    onModal<QFileDialog>([](QFileDialog *d) { d->reject(); });
    QTest::mouseClick(w->cmdSave, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(w->bReporting);
    EXPECT_EQ(w->tbsRefers->currentIndex(), 2);
}

// A report onto a file that exists asks first: Yes replaces the file, No offers the dialog again
// for another name, Cancel gives up and leaves the file as it was.
struct ReplaceCase
{
    const char *name;
    MsgAnswer answer;
    int dialogs;           // save dialogs shown
    bool oldReplaced;      // the existing file holds the report
    bool otherWritten;     // the name chosen the second time holds the report
};

class RefersReplaceReport : public RefersWindow, public ::testing::WithParamInterface<ReplaceCase>
{
};

TEST_P(RefersReplaceReport, AsksBeforeReplacingAnExistingFile)
{
    const ReplaceCase &c = GetParam();
    goods(QStringLiteral("A001"));
    auto w = open(QStringLiteral("A001"), QString(), 0, 2);
    const QString existing = dir.filePath(QStringLiteral("old.txt"));
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    // Every save dialog: the existing file first, then the other name; a third one is cancelled.
    int dialogs = 0;
    std::function<void(QFileDialog *)> choose = [&](QFileDialog *d) {
        const QStringList names{existing, other};
        if (dialogs < names.size()) {
            chooseInDialog(*d, names[dialogs++]);
            onModal<QFileDialog>(choose);
            static_cast<QDialog *>(d)->accept();
        } else {
            ++dialogs;
            d->reject();
        }
    };
    onModal<QFileDialog>(choose);
    ui.answer(c.answer);
    ui.answer(MsgAnswer::No);   // not now
    QTest::mouseClick(w->cmdSave, Qt::LeftButton);

    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.first().text,
              QStringLiteral("指定文件已经存在,是否覆盖?\n\n") + QDir::toNativeSeparators(existing));
    EXPECT_EQ(ui.messages.first().buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::Question);
    EXPECT_EQ(dialogs, c.dialogs);
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll() != "keep", c.oldReplaced);
    EXPECT_EQ(QFile::exists(other), c.otherWritten);
    EXPECT_EQ(ui.lastMessage().startsWith(QStringLiteral("已经顺利生成数据简报")), c.oldReplaced || c.otherWritten);
    EXPECT_FALSE(w->bReporting);
}

INSTANTIATE_TEST_SUITE_P(Answers, RefersReplaceReport,
                         ::testing::Values(ReplaceCase{"yesReplaces", MsgAnswer::Yes, 1, true, false},
                                           ReplaceCase{"noAsksForAnotherName", MsgAnswer::No, 2, false, true},
                                           ReplaceCase{"cancelGivesUp", MsgAnswer::Cancel, 1, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RefersWindow, OpenedByIdFindsTheCustomerAndKeepsItsDisabledButton)
{
    partner(QStringLiteral("乙商店"));
    const qint32 id = partner(QStringLiteral("O'Neil"));
    ws->services().provide<ShowCusEmp>([](int, bool, bool) { return 1; });
    QString name, title;
    bool customerButton = true;
    onModal<frmRefers>([&](frmRefers *w) {
        name = w->txtTrack->text();
        title = w->tbsRefers->tabText(w->tbsRefers->currentIndex());
        customerButton = w->cmdCustomer->isEnabled();
        w->cmdClose->click();
    });
    ShowRefersWindow(*ws, QVariant(), id, QStringLiteral("Goods,Customer"), false, 1, 4);
    EXPECT_EQ(name, QStringLiteral("O'Neil"));
    EXPECT_EQ(title, QStringLiteral("供应货品"));
    EXPECT_FALSE(customerButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// Goods imported from a spreadsheet with a blank after the code, opened by ID as the goods manager
// does: leaving the code box unchanged for another tab, pressing Enter in it or picking the goods
// again keeps that goods, with no word that it does not exist. A code the user types is still taken
// without its surrounding blanks.
TEST_F(RefersWindow, ACodeEndingInABlankStaysCurrentWhenTheBoxIsLeftUnchanged)
{
    const qint32 a = goods(QStringLiteral("A1 "));
    stock(a, QStringLiteral("L1"), 3);
    const qint32 b = goods(QStringLiteral("B"));
    stock(b, QStringLiteral("L2"), 7);
    QString afterTab, afterEnter, afterPick, afterTyping;
    QStringList stockRow, series;
    onModal<frmRefers>([&](frmRefers *w) {
        w->activateWindow();
        w->txtTrack->setFocus();
        QTest::mouseClick(w->txtTrack, Qt::LeftButton);
        clickTab(w, 2);
        afterTab = w->sGoods;
        series << w->lblInfo[0]->text();
        clickTab(w, 1);
        stockRow = row(w->lvwReport, 0);
        w->txtTrack->setFocus();
        QTest::keyClick(w->txtTrack, Qt::Key_Return);
        afterEnter = w->sGoods;
        onModal<frmTrack>([](frmTrack *d) {
            for (int r = 0; r < d->dbgTrack->model()->rowCount(); ++r)
                if (d->dbgTrack->model()->index(r, 0).data().toString() == QStringLiteral("A1 "))
                    d->dbgTrack->setCurrentIndex(d->dbgTrack->model()->index(r, 0));
            d->OKButton->click();
        });
        QTest::keyClick(w, Qt::Key_F3);
        afterPick = w->sGoods;
        w->txtTrack->setFocus();
        w->txtTrack->selectAll();
        QTest::keyClicks(w->txtTrack, QStringLiteral(" B "));
        QTest::keyClick(w->txtTrack, Qt::Key_Return);
        afterTyping = w->sGoods;
        w->cmdClose->click();
    });
    ShowRefersWindow(*ws, a, QVariant(), QStringLiteral("Goods"), false, 0, 2);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.beeps, 0);
    EXPECT_EQ(afterTab, QStringLiteral("A1 "));
    EXPECT_EQ(series, QStringList{QStringLiteral("项目数:0")});
    EXPECT_EQ(stockRow.mid(0, 2), (QStringList{QStringLiteral("L1"), QStringLiteral("3")}));
    EXPECT_EQ(afterEnter, QStringLiteral("A1 "));
    EXPECT_EQ(afterPick, QStringLiteral("A1 "));
    EXPECT_EQ(afterTyping, QStringLiteral("B"));
}

// An opener by ID whose customer is gone: the customer view opens all the same and says so; an
// opener by name of the goods view without a customer opens on the goods item.
TEST_F(RefersWindow, OpenersWithAMissingCustomerStillOpenTheirView)
{
    goods(QStringLiteral("A001"));
    partner(QStringLiteral("甲公司"));
    bool customerMode = false;
    QString detail, code;
    const auto look = [&] {
        onModal<frmRefers>([&](frmRefers *w) {
            customerMode = w->optRefers[1]->isChecked();
            detail = w->txtRefers->toPlainText();
            code = w->txtTrack->text();
            w->cmdClose->click();
        });
    };
    look();
    ShowRefersWindow(*ws, QVariant(), 999, QString(), false, 1, 1);
    EXPECT_TRUE(customerMode);
    EXPECT_EQ(detail, QStringLiteral("N/A"));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("指定客户不存在!"));

    ui.clear();
    look();
    ShowRefersWindow(*ws, QStringLiteral("A001"), QString(), QString(), true, 0, 1);
    EXPECT_FALSE(customerMode);
    EXPECT_EQ(code, QStringLiteral("A001"));
    EXPECT_TRUE(detail.contains(QStringLiteral("A001")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// The list tabs share their widths by caption: a width the user gave 数量 on 库存状况 is the width of
// 数量 on 入库序列 and again on 库存状况; refreshing a tab keeps the widths as they are.
TEST_F(RefersWindow, ListTabsShareAColumnWidthTheUserChanged)
{
    goods(QStringLiteral("A001"));
    auto w = open(QStringLiteral("A001"), QString(), 0, 2);
    QHeaderView *header = w->lvwReport->header();
    ASSERT_EQ(w->lvwReport->headerItem()->text(1), QStringLiteral("数量"));
    const int wide = header->sectionSize(1) + 60;
    header->resizeSection(1, wide);
    header->resizeSection(0, 50);
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(header->sectionSize(0), 50);
    clickTab(w.get(), 2);
    ASSERT_EQ(w->lvwReport->headerItem()->text(1), QStringLiteral("数量"));
    EXPECT_NEAR(header->sectionSize(1), wide, 1);
    clickTab(w.get(), 1);
    EXPECT_NEAR(header->sectionSize(1), wide, 1);
    EXPECT_NEAR(header->sectionSize(0), 50, 1);   // 货位, which 入库序列 does not have
}

TEST_F(RefersWindow, F5RefreshesAndF3OpensThePickerOfTheMode)
{
    const qint32 a = goods(QStringLiteral("A001"));
    partner(QStringLiteral("甲公司"));
    auto w = open(QStringLiteral("A001"), QStringLiteral("甲公司"), 0, 2);
    EXPECT_EQ(w->lblInfo[0]->text(), QStringLiteral("项目数:0"));
    stock(a, QStringLiteral("L1"), 3);
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(w->lblInfo[0]->text(), QStringLiteral("项目数:1"));

    QTest::mouseClick(w->optRefers[1], Qt::LeftButton);
    QString title;
    onModal<frmTrack>([&](frmTrack *d) {
        title = d->windowTitle();
        d->CancelButton->click();
    });
    QTest::keyClick(w.get(), Qt::Key_F3);
    EXPECT_EQ(title, QStringLiteral("辅助客户选择"));
    EXPECT_EQ(w->sCustomer, QStringLiteral("甲公司"));
}

// 货品校验 pressed by its key (Alt+V) right after a code was typed: the key presses the button
// without taking the focus from the box, and the code typed is looked up first, as leaving the box
// for the button with the mouse does, so the correction window opens for the goods typed.
TEST_F(RefersWindow, VerifyByItsKeyLooksTheTypedCodeUpFirst)
{
    goods(QStringLiteral("A001"));
    goods(QStringLiteral("B002"));
    QString corrected;
    ws->services().provide<ShowModify>([&corrected](const QString &code, int, int, bool) {
        corrected = code;
        return true;
    });
    auto w = open(QStringLiteral("A001"), QString(), 0, 1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ASSERT_TRUE(w->cmdVerify->isEnabled());
    w->txtTrack->setFocus();
    w->txtTrack->selectAll();
    QTest::keyClicks(w->txtTrack, QStringLiteral("B002"));
    QTest::keyClick(w->txtTrack, Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !corrected.isEmpty(); }, 5000));
    EXPECT_EQ(corrected, QStringLiteral("B002"));
    EXPECT_EQ(w->sGoods, QStringLiteral("B002"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// Each of the three manager buttons follows its own right of the user logged in, and one the user
// lacks (or the opener took away) is not pressed by its key either.
struct ButtonRightsCase {
    const char *name;
    std::vector<int> view;      // 查看权限 held
    std::vector<int> operate;   // 操作权限 held
    bool goods, customer, verify;
};

class RefersButtonRights : public RefersWindow, public ::testing::WithParamInterface<ButtonRightsCase>
{
};

TEST_P(RefersButtonRights, ButtonsFollowTheRightsOfTheUserLoggedIn)
{
    const ButtonRightsCase &c = GetParam();
    goods(QStringLiteral("A001"));
    db().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, 'Qian', '')"));
    const int qian = int(db().lastInsertRowId());
    RightsDigits rights{granted(0, {}), granted(1, {}), granted(2, {}), granted(3, {})};
    for (int i : c.view)
        rights[0][i] = u'1';
    for (int i : c.operate)
        rights[1][i] = u'1';
    db().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('UPrivate', ?, NULL, ?)"),
              {qian, packRights(rights)});
    ws->users->CurrentUser = ws->users->newAccount();
    ws->users->CurrentUser->setID(qian);
    ws->users->CurrentUser->Load(true, false, 0);
    QStringList opened;
    ws->services().provide<ShowGoodMan>([&opened](int) {
        opened << QStringLiteral("goods");
        return 1;
    });
    ws->services().provide<ShowCusEmp>([&opened](qint32, bool, bool) {
        opened << QStringLiteral("customer");
        return 1;
    });
    ws->services().provide<ShowModify>([&opened](const QString &, int, int, bool) {
        opened << QStringLiteral("verify");
        return true;
    });
    auto w = open(QStringLiteral("A001"), QString(), 0, 1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    EXPECT_EQ(w->cmdGoods->isEnabled(), c.goods);
    EXPECT_EQ(w->cmdCustomer->isEnabled(), c.customer);
    EXPECT_EQ(w->cmdVerify->isEnabled(), c.verify);
    // The opener's list takes the goods button away even from a user who may use it.
    w->ShowInfo(false, QStringLiteral("Goods"), -1, 1);
    EXPECT_FALSE(w->cmdGoods->isEnabled());
    EXPECT_EQ(w->cmdCustomer->isEnabled(), c.customer);
    w->lvwReport->setFocus();
    QTest::keyClick(w->lvwReport, Qt::Key_V, Qt::AltModifier);
    QTest::keyClick(w->lvwReport, Qt::Key_G, Qt::AltModifier);
    // A button pressed by its key is clicked a moment later, when its pressed look has shown.
    QTest::qWait(400);
    EXPECT_EQ(opened, c.verify ? QStringList{QStringLiteral("verify")} : QStringList());
}

INSTANTIATE_TEST_SUITE_P(Rights, RefersButtonRights,
                         ::testing::Values(ButtonRightsCase{"none", {}, {}, false, false, false},
                                           ButtonRightsCase{"goodsAndPartnersViewed", {9, 11}, {}, true, true, false},
                                           ButtonRightsCase{"stockCorrectedOnly", {}, {14}, false, false, true},
                                           ButtonRightsCase{"otherRightsOnly", {0, 10, 12}, {13, 15}, false, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RefersWindow, KitWithAComponentNeededZeroTimesSaysSoOnce)
{
    const qint32 kit = goods(QStringLiteral("KIT"), true);
    const qint32 a = goods(QStringLiteral("A"));
    component(kit, a, 0);
    stock(a, QStringLiteral("L1"), 5);
    stock(a, QStringLiteral("L2"), 5);
    auto w = open(QStringLiteral("KIT"), QString(), 0, 1);
    ui.clear();
    clickTab(w.get(), 1);
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(w->lvwReport->topLevelItemCount(), 3);   // the spacers and the footnote
}

TEST_F(RefersWindow, SaveButtonWritesTheReportAndOffersToShowIt)
{
    goods(QStringLiteral("A001"));
    auto w = open(QStringLiteral("A001"), QString(), 0, 2);
    const QString typed = dir.filePath(QStringLiteral("简报"));
    onModal<QFileDialog>([typed](QFileDialog *d) {
        chooseInDialog(*d, typed);
        static_cast<QDialog *>(d)->accept();
    });
    ui.answer(MsgAnswer::No);   // not now
    QTest::mouseClick(w->cmdSave, Qt::LeftButton);
    const QString path = typed + QStringLiteral(".txt");
    EXPECT_TRUE(QFile::exists(path));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("已经顺利生成数据简报.是否现在查看?\n\n")));
    EXPECT_FALSE(w->bReporting);
}

TEST_F(RefersWindow, ReportThatCannotBeWrittenSaysWhyAndStaysOnItsTab)
{
    goods(QStringLiteral("A001"));
    auto w = open(QStringLiteral("A001"), QString(), 0, 1);
    EXPECT_FALSE(w->writeReport(dir.path()));   // a folder, not a file
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning);
    EXPECT_FALSE(w->bReporting);
    EXPECT_EQ(w->tbsRefers->currentIndex(), 4);   // the tab the report had reached
}

// A disk that fills up while the report is written: the user is told why, not that the report is
// ready, and the window stays on the tab the report had reached.
TEST_F(RefersWindow, SaveButtonOnAFullDiskSaysSoInsteadOfOfferingTheReport)
{
    goods(QStringLiteral("A001"));
    auto w = open(QStringLiteral("A001"), QString(), 0, 2);
    const QString typed = dir.filePath(QStringLiteral("简报.txt"));
    onModal<QFileDialog>([typed](QFileDialog *d) {
        chooseInDialog(*d, typed);
        static_cast<QDialog *>(d)->accept();
    });
    {
        FileSizeLimit full(100);   // the title and the date fit, the sections do not
        ASSERT_TRUE(full.ok());
        QTest::mouseClick(w->cmdSave, Qt::LeftButton);
    }
    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning);
    EXPECT_FALSE(ui.lastMessage().startsWith(QStringLiteral("已经顺利生成数据简报")));
    EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("large")) || ui.lastMessage().contains(QStringLiteral("space")))
        << "the message names the refusal: " << ui.lastMessage().toStdString();
    EXPECT_FALSE(w->bReporting);
    EXPECT_EQ(w->tbsRefers->currentIndex(), 4);
    EXPECT_EQ(QFileInfo(typed).size(), 100) << "what was written up to the failure stays";
}

TEST(BriefReportWidth, DoubleByteCharactersCountTwo)
{
    EXPECT_EQ(DoubleByteWidth(QStringLiteral("A001-库存状况")), 13);
    EXPECT_EQ(DoubleByteWidth(QStringLiteral("简报结束")), 8);
}

// The line naming the current customer or goods shows the name and code as stored, also where they
// look like markup.
TEST_F(RefersWindow, TheCurrentCustomerAndGoodsShowNamesThatLookLikeMarkupAsStored)
{
    const QString code = QStringLiteral("<B>A1");
    const QString customer = QStringLiteral("<i>甲公司");
    goods(code);
    partner(customer);
    auto w = open(code, customer, 0, 0);
    EXPECT_EQ(shownText(*w->lblInfo[1]), QStringLiteral("当前客户:") + customer);
    QTest::mouseClick(w->optRefers[1], Qt::LeftButton);
    EXPECT_EQ(shownText(*w->lblInfo[1]), QStringLiteral("当前货品:") + code);
}

// What a user does with the mouse and keys while the program is busy reaches the window only when
// the program next looks at its input: the events are queued, as the window system queues them.
void queueClick(QWidget *target, const QPoint &at)
{
    const QPointF global = target->mapToGlobal(QPointF(at));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

void queueKey(QWidget *target, Qt::Key key)
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}


// The report turns from tab to tab and lets the window's events run between them. A user who clicks
// another tab, types another code or presses Esc meanwhile must not get that tab's list written under
// the heading of the tab the report is on, a report of two goods, or the window gone under it.
TEST_F(RefersWindow, WhatTheUserDoesWhileTheReportIsWrittenChangesNeitherTheReportNorTheWindow)
{
    const qint32 a = goods(QStringLiteral("A001"));
    goods(QStringLiteral("B002"));
    const qint32 supplier = partner(QStringLiteral("甲公司"));
    const qint32 customer = partner(QStringLiteral("乙公司"));
    stock(a, QStringLiteral("L1"), 6);
    stockIn(a, supplier, 8, 5, QStringLiteral("2003-11-02 10:00:00"));
    stockOut(a, customer, 2, 9, QStringLiteral("2003-11-20 10:00:00"));
    auto w = open(QStringLiteral("A001"), QString(), 0, 2);
    const int shownBefore = w->tbsRefers->currentIndex();

    const auto saveOnto = [&](const QString &path) {
        onModal<QFileDialog>([path](QFileDialog *d) {
            chooseInDialog(*d, path);
            static_cast<QDialog *>(d)->accept();
        });
        for (int i = 0; i < 3; ++i)
            ui.answer(MsgAnswer::No);   // not now, and no to whatever is asked before it
        QTest::mouseClick(w->cmdSave, Qt::LeftButton);
    };
    const auto read = [](const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("(not written)");
        QStringDecoder decode("GB18030");
        return QString(decode(f.readAll()));
    };

    // The report as it reads when the user waits for it.
    const QString quiet = dir.filePath(QStringLiteral("quiet.txt"));
    saveOnto(quiet);
    ASSERT_EQ(w->tbsRefers->currentIndex(), shownBefore);

    // The same report while the user, as the report reaches 入库序列, clicks 提货客户, types
    // another goods code with Enter and presses Esc.
    bool acted = false;
    QObject::connect(w->tbsRefers, &QTabBar::currentChanged, w.get(), [&](int index) {
        if (acted || !w->bReporting || w->tbsRefers->tabText(index) != u"入库序列")
            return;
        acted = true;
        for (int t = 0; t < w->tbsRefers->count(); ++t)
            if (w->tbsRefers->tabText(t) == u"提货客户")
                queueClick(w->tbsRefers, w->tbsRefers->tabRect(t).center());
        for (QChar c : QStringLiteral("B002"))
            QCoreApplication::postEvent(w->txtTrack, new QKeyEvent(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c)));
        queueKey(w->txtTrack, Qt::Key_Return);
        queueKey(w->txtTrack, Qt::Key_Escape);
    });
    const QString busy = dir.filePath(QStringLiteral("busy.txt"));
    saveOnto(busy);
    QCoreApplication::processEvents();
    ASSERT_TRUE(acted);

    EXPECT_EQ(read(busy).toStdString(), read(quiet).toStdString());
    EXPECT_TRUE(w->isVisible()) << "the window stays open under the report";
    EXPECT_FALSE(w->bReporting);
    EXPECT_EQ(ui.lastMessage().section(QLatin1Char('\n'), 0, 0).toStdString(), "已经顺利生成数据简报.是否现在查看?");
}

} // namespace

} // namespace kv::test
