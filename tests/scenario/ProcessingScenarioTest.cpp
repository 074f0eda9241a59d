// Goods lent out and partly given back under a pair of processing modes that the user sets up in
// 系统选项, entered through the entry window with its related-processing search, under each cost
// method over three cost layers; then a give-back cancelled, an issue corrected, the stock verified
// and the month's summaries read. Every figure is worked out by hand from the lines below.
#include "ScenarioFixture.h"
#include "support/RefusedWrite.h"
#include "support/ui/ComboClicks.h"

#include "entry/frmBrowser.h"
#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "core/frmSearch.h"
#include "query/frmDataGrid.h"
#include "query/frmTotalMan.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "stockcheck/frmVerify.h"
#include "stockcheck/ui/VerifyWindows.h"
#include "support/TextPrinting.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QFile>
#include <QProcess>
#include <algorithm>

namespace kv::test {
namespace {

// Types into a box over what it holds and leaves it with the key.
void typeOver(QLineEdit *box, const QString &text, Qt::Key leave = Qt::Key_Tab)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, leave);
}

// A user clicks a check or option box on its indicator, a button in its middle.
void clickButton(QAbstractButton *button)
{
    const bool box = button->inherits("QCheckBox") || button->inherits("QRadioButton");
    QTest::mouseClick(button, Qt::LeftButton, {}, box ? QPoint(6, button->height() / 2) : button->rect().center());
}

class ProcessingScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        registerOptionsWindows(ws);
        registerReportsWindows(ws);
        registerVerifyWindows(ws);
    }

    // 系统选项 → 特殊处理: 外借 lends goods out at the cost of the layers it takes and waits for
    // 归还, which brings goods back at the price of the loan it is posted against. The general page
    // takes the cost method.
    void setUpModes(const QString &costMethod)
    {
        bool done = false;
        whenModal<frmOptions>([&](frmOptions &d) {
            auto *tabs = d.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
            auto page = [&](int i) { QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center()); };
            auto list = [&](int i) { return d.findChild<QComboBox *>(QStringLiteral("cmbDumpMode_%1").arg(i)); };
            auto button = [&](const char *name) { return d.findChild<QAbstractButton *>(QString::fromLatin1(name)); };
            page(0);
            clickComboEntry(d.findChild<QComboBox *>(QStringLiteral("cboCost")), costMethod);
            page(3);
            for (const char *name : {"外借", "归还"}) {
                ui.answerInput(QString::fromUtf8(name));
                clickButton(button("cmdAdd"));
            }
            // 归还, shown after it was added: goods in, priced by the loan, on the secondary side.
            EXPECT_EQ(list(0)->currentText(), QStringLiteral("归还"));
            clickComboEntry(list(1), QStringLiteral("外借"));
            clickButton(button("optRalMain_1"));
            clickComboEntry(list(3), QStringLiteral("相关处理价格"));
            clickButton(button("cmdSave"));
            // 外借: goods out first, so that the layers' price is taken.
            clickComboEntry(list(0), QStringLiteral("外借"));
            clickComboEntry(list(1), QStringLiteral("归还"));
            clickComboEntry(list(2), QStringLiteral("货品出库"));
            clickComboEntry(list(3), QStringLiteral("先进先出"));
            clickButton(button("cmdSave"));
            clickButton(button("cmdOK"));
            done = true;
            if (d.isVisible())
                d.reject();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT Value, Demo FROM 系统信息表 WHERE Type='DumpMode' AND Value IN ('外借', '归还') ORDER BY ID")),
                  (QStringList{"外借|11011130", "归还|11101150"}));
    }

    // 系统选项 → 特殊处理: the mode takes another price rule, saved; the dialog is then cancelled,
    // which leaves the saved mode as it is.
    void changePriceRule(const QString &mode, const QString &rule)
    {
        bool done = false;
        whenModal<frmOptions>([&](frmOptions &d) {
            auto *tabs = d.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(3).center());
            clickComboEntry(d.findChild<QComboBox *>(QStringLiteral("cmbDumpMode_0")), mode);
            clickComboEntry(d.findChild<QComboBox *>(QStringLiteral("cmbDumpMode_3")), rule);
            clickButton(d.findChild<QAbstractButton *>(QStringLiteral("cmdSave")));
            clickButton(d.findChild<QAbstractButton *>(QStringLiteral("cmdCancel")));
            done = true;
            if (d.isVisible())
                d.reject();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
    }

    // 系统选项 → 特殊处理: one list of the mode (1 the related mode, 2 the direction) set to the entry,
    // saved, and the dialog cancelled; the messages of the save are handed back.
    QStringList changeModeList(const QString &mode, int list, const QString &entry)
    {
        bool done = false;
        QStringList said;
        whenModal<frmOptions>([&](frmOptions &d) {
            auto *tabs = d.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(3).center());
            clickComboEntry(d.findChild<QComboBox *>(QStringLiteral("cmbDumpMode_0")), mode);
            clickComboEntry(d.findChild<QComboBox *>(QStringLiteral("cmbDumpMode_%1").arg(list)), entry);
            const int before = int(ui.messages.size());
            clickButton(d.findChild<QAbstractButton *>(QStringLiteral("cmdSave")));
            for (int i = before; i < ui.messages.size(); ++i)
                said << ui.messages.at(i).text;
            clickButton(d.findChild<QAbstractButton *>(QStringLiteral("cmdCancel")));
            done = true;
            if (d.isVisible())
                d.reject();
        });
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }));
        return said;
    }

    // The related unit of every processing line here.
    static void typeParty(frmInOut &w)
    {
        w.cmbGoodInf[6]->setFocus();
        w.cmbGoodInf[6]->lineEdit()->selectAll();
        typeText(w.cmbGoodInf[6]->lineEdit(), QStringLiteral("城西工地"));
        QTest::keyClick(w.cmbGoodInf[6], Qt::Key_Tab);
    }
    // One processing line through 操作 → 处理登记 under the mode; with a search action, 相关处理 is
    // clicked and the search window handed to it before the line is confirmed with 确定.
    void process(const QString &mode, const QString &quantity, std::function<void(frmBrowser &)> search = {})
    {
        entryAction = [&](frmInOut &w) {
            clickComboEntry(w.cmbGoodInf[7], mode);
            typeOver(w.txtGoodInf[4], QStringLiteral("A01"), Qt::Key_Return);
            typeOver(w.txtGoodInf[1], quantity);
            typeParty(w);
            if (search) {
                bool searched = false;
                whenModal<frmBrowser>([&](frmBrowser &b) {
                    searched = true;
                    search(b);
                    if (b.isVisible())
                        QTest::mouseClick(b.CancelButton, Qt::LeftButton);
                });
                QTest::mouseClick(w.cmdCommand[0], Qt::LeftButton);
                EXPECT_TRUE(searched);
                relatedLabel = w.lblInfo[1]->text();
            }
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
            if (w.isVisible())
                ADD_FAILURE() << "the processing line was not posted: " << ui.lastMessage().toStdString();
        };
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_3")));
        entryAction = {};
    }
    // In the search: the first loan open is current; its open amounts are shown, the quantity given
    // back is typed over them and the value follows at the loan's price.
    void giveBack(const QString &quantity, QStringList &seen)
    {
        process(QStringLiteral("归还"), quantity, [&](frmBrowser &b) {
            seen << QString::number(b.dtaDistrict->recordCount()) << b.lblInfo[1]->text() << b.txtAmount[0]->text()
                 << b.txtAmount[1]->text();
            typeOver(b.txtAmount[0], quantity);
            seen << b.txtAmount[1]->text();
            QTest::mouseClick(b.OKButton, Qt::LeftButton);
        });
    }

    // Cancels the processing line of the mode from 查看 → 处理记录, answering the question.
    void cancelProcessing(const QString &mode)
    {
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_3")));
        ASSERT_TRUE(records()->findFirst(QStringLiteral("处理方式='%1'").arg(mode)));
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    }
    // Corrects the issue's quantity through 修改当前登记 from 查看 → 出库记录.
    void correctIssue(const QString &quantity)
    {
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
        ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
        ui.clear();
        correctCurrentLine({{1, quantity}});
    }

    // The result line of each of the five checks of 系统数据合法性校验.
    QStringList verify()
    {
        QStringList results;
        whenModal<frmVerify>([&results](frmVerify &w) {
            for (int tab = 0; tab < 5; ++tab) {
                QTest::mouseClick(w.tbsVerify, Qt::LeftButton, {}, w.tbsVerify->tabRect(tab).center());
                QTest::mouseClick(w.cmdVerify, Qt::LeftButton);
                results << w.lblLabel[1]->text();
            }
            QTest::mouseClick(w.CancelButton, Qt::LeftButton);
        });
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuToolVerify_0")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty(); }, 10000));
        return results;
    }
    // Runs a summary, answers 执行查询吗? and reads the caption, the column names and the rows.
    QStringList summary(const QString &command)
    {
        QStringList shown;
        bool closed = false;
        ui.answer(MsgAnswer::Yes);
        whenModal<frmDataGrid>([&](frmDataGrid &w) {
            shown << w.windowTitle();
            const QAbstractItemModel *m = w.grid()->model();
            QStringList head;
            for (int c = 0; c < m->columnCount(); ++c)
                head << m->headerData(c, Qt::Horizontal).toString();
            shown << head.join(QLatin1Char('|'));
            for (int r = 0; r < m->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < m->columnCount(); ++c)
                    cells << m->data(m->index(r, c)).toString();
                shown << cells.join(QLatin1Char('|'));
            }
            w.close();
            closed = true;
        });
        EXPECT_TRUE(clickEntry(command));
        EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 10000)) << ui.lastMessage().toStdString();
        return shown;
    }
    QStringList layers() { return rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表 ORDER BY 时标, rowid")); }
    QStringList goods() { return rows(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE 货品编码='A01'")); }
    QStringList processingRows()
    {
        return rows(QStringLiteral("SELECT d.Value, r.数量, r.单价, r.价值, IFNULL(r.备注, ''), r.相关数量, r.相关价值, "
                                   "IFNULL(r.RalRecs_ID, 0) = IFNULL((SELECT M_ID FROM 处理记录表 WHERE 相关数量 > 0), -1) "
                                   "FROM 处理记录表 r JOIN 系统信息表 d ON d.ID = r.DumpMode_ID ORDER BY r.M_ID"));
    }

    // Three deliveries of A01 at 5, 6 and 7, ten each: 180 in stock.
    void deliver()
    {
        ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                         {QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("6"), {}},
                                         {QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("7"), {}}}));
        ASSERT_EQ(layers(), (QStringList{"10|5|50", "10|6|60", "10|7|70"}));
    }

    QString relatedLabel;
};

// First in, first out: the loan of 16 takes the layers of 5 and 6 (50 + 36 = 86, 5.375 each); 4
// given back at 5.375 make a layer of 21.5; the issue of 6 takes 4 at 6 and 2 at 7 (38), corrected
// to 3 it takes 3 at 6 (18); the give-back cancelled takes its layer away again.
TEST_F(ProcessingScenario, ALoanGivenBackUnderFirstInFirstOutKeepsLayersGoodsAndReportsToTheCent)
{
    ASSERT_NO_FATAL_FAILURE(setUpModes(QStringLiteral("先进先出法")));
    ASSERT_NO_FATAL_FAILURE(deliver());

    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("外借"), QStringLiteral("16")));
    EXPECT_EQ(processingRows(), QStringList{"外借|16|5.375|86|5,10,50;6,6,36|16|86|0"});
    EXPECT_EQ(layers(), (QStringList{"4|6|24", "10|7|70"}));
    EXPECT_EQ(goods(), QStringList{"94|6.7143"});
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("14"));

    QStringList seen;
    ASSERT_NO_FATAL_FAILURE(giveBack(QStringLiteral("4"), seen));
    const QString loan = rows(QStringLiteral("SELECT M_ID FROM 处理记录表 WHERE 相关数量 > 0")).value(0);
    EXPECT_EQ(seen, (QStringList{"1", loan, "16.00", "￥86.00", "￥21.50"}));
    EXPECT_EQ(relatedLabel, QStringLiteral("已经指定,ID:") + loan);
    EXPECT_EQ(processingRows(), (QStringList{"外借|16|5.375|86|5,10,50;6,6,36|12|64.5|0", "归还|4|5.375|21.5||-4|-21.5|1"}));
    EXPECT_EQ(layers(), (QStringList{"4|6|24", "10|7|70", "4|5.375|21.5"}));
    EXPECT_EQ(goods(), QStringList{"115.5|6.4167"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("处理2次 价值:￥107.50元"))) << recordTotals().toStdString();

    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("6"), QString()));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 总额, 进货价, 备注 FROM 出库记录表")), QStringList{"6|38|38|6,4,24;7,2,14"});
    EXPECT_EQ(layers(), (QStringList{"8|7|56", "4|5.375|21.5"}));
    EXPECT_EQ(goods(), QStringList{"77.5|6.4583"});

    ASSERT_NO_FATAL_FAILURE(correctIssue(QStringLiteral("3")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 总额, 进货价, 备注 FROM 出库记录表")), QStringList{"3|18|18|6,3,18"});
    EXPECT_EQ(layers(), (QStringList{"1|6|6", "10|7|70", "4|5.375|21.5"}));
    EXPECT_EQ(goods(), QStringList{"97.5|6.5"});
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("15"));

    // The give-back cancelled: its layer leaves, the loan is open for 16 and 86 again.
    ASSERT_NO_FATAL_FAILURE(cancelProcessing(QStringLiteral("归还")));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(processingRows(), QStringList{"外借|16|5.375|86|5,10,50;6,6,36|16|86|0"});
    EXPECT_EQ(layers(), (QStringList{"1|6|6", "10|7|70"}));
    EXPECT_EQ(goods(), QStringList{"76|6.9091"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 货位, 数量 FROM 库存数量表 WHERE 货品编码='A01'")), QStringList{"一号库|11"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("处理1次 价值:￥86.00元"))) << recordTotals().toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥76.00元"))) << stockTotals().toStdString();

    // Quantities, layers, stock value and average agree.
    EXPECT_EQ(verify(), QStringList(5, QStringLiteral("检查结果:异常项0项.")));

    // The month's summaries of the processing records, and the profit of the issue at its cost.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_3")));
    const QString number = QStringLiteral("%1").arg(documentNumbers.at(1).toInt(), 7, 10, QLatin1Char('0'));
    const QStringList byDocument = summary(QStringLiteral("mnuSubTotal_3"));
    ASSERT_FALSE(byDocument.isEmpty());
    EXPECT_EQ(byDocument.mid(1), (QStringList{"处理单号|笔数|价值小计", number + "|1|￥86.00"}));
    EXPECT_TRUE(byDocument.first().endsWith(QStringLiteral("单据汇总"))) << byDocument.first().toStdString();
    const QStringList byEmployee = summary(QStringLiteral("mnuSubTotal_2"));
    ASSERT_FALSE(byEmployee.isEmpty());
    EXPECT_EQ(byEmployee, (QStringList{"处理业绩汇总", "姓名|价值总额", "张三|￥86.00"}));

    QString totals;
    whenModal<frmTotalMan>([&totals](frmTotalMan &w) {
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
        totals = w.findChild<QLabel *>(QStringLiteral("lblTotalInf_1"))->text();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTotal")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !totals.isEmpty(); }, 10000));
    EXPECT_TRUE(totals.startsWith(QStringLiteral("￥18.00\n\n￥18.00\n\n￥0.00\n\n"))) << totals.toStdString();
}

// Last in, first out: the loan of 16 takes the layers of 7 and 6 (70 + 36 = 106, 6.625 each); 4 given
// back at 6.625 (26.5) are the newest layer, which the issue of 6 takes first with 2 at 6 (38.5): the
// give-back can then not be cancelled. Corrected to 3 and then cancelled, the issue puts the layer
// back whole; the give-back and the loan cancelled leave the three deliveries as they came.
TEST_F(ProcessingScenario, UnderLastInFirstOutEveryCancelPutsTheLayersBackAsTheyCame)
{
    ASSERT_NO_FATAL_FAILURE(setUpModes(QStringLiteral("后进先出法")));
    ASSERT_NO_FATAL_FAILURE(deliver());

    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("外借"), QStringLiteral("16")));
    EXPECT_EQ(processingRows(), QStringList{"外借|16|6.625|106|7,10,70;6,6,36|16|106|0"});
    EXPECT_EQ(layers(), (QStringList{"10|5|50", "4|6|24"}));
    EXPECT_EQ(goods(), QStringList{"74|5.2857"});

    QStringList seen;
    ASSERT_NO_FATAL_FAILURE(giveBack(QStringLiteral("4"), seen));
    const QString loan = rows(QStringLiteral("SELECT M_ID FROM 处理记录表 WHERE 相关数量 > 0")).value(0);
    EXPECT_EQ(seen, (QStringList{"1", loan, "16.00", "￥106.00", "￥26.50"}));
    EXPECT_EQ(processingRows(), (QStringList{"外借|16|6.625|106|7,10,70;6,6,36|12|79.5|0", "归还|4|6.625|26.5||-4|-26.5|1"}));
    EXPECT_EQ(layers(), (QStringList{"10|5|50", "4|6|24", "4|6.625|26.5"}));
    EXPECT_EQ(goods(), QStringList{"100.5|5.5833"});

    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("6"), QString()));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 总额, 进货价, 备注 FROM 出库记录表")), QStringList{"6|38.5|38.5|6.625,4,26.5;6,2,12"});
    EXPECT_EQ(layers(), (QStringList{"10|5|50", "2|6|12"}));
    EXPECT_EQ(goods(), QStringList{"62|5.1667"});

    // The give-back's layer has been issued: its cancel is refused and changes nothing.
    ASSERT_NO_FATAL_FAILURE(cancelProcessing(QStringLiteral("归还")));
    EXPECT_EQ(ui.messages.size(), 2) << ui.lastMessage().toStdString();
    EXPECT_EQ(processingRows().size(), 2);
    EXPECT_EQ(layers(), (QStringList{"10|5|50", "2|6|12"}));
    EXPECT_EQ(goods(), QStringList{"62|5.1667"});

    ASSERT_NO_FATAL_FAILURE(correctIssue(QStringLiteral("3")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 总额, 进货价, 备注 FROM 出库记录表")), QStringList{"3|19.875|19.875|6.625,3,19.875"});
    EXPECT_EQ(layers(), (QStringList{"10|5|50", "4|6|24", "1|6.625|6.625"}));
    EXPECT_EQ(goods(), QStringList{"80.625|5.375"});

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(layers(), (QStringList{"10|5|50", "4|6|24", "4|6.625|26.5"}));
    EXPECT_EQ(goods(), QStringList{"100.5|5.5833"});

    ASSERT_NO_FATAL_FAILURE(cancelProcessing(QStringLiteral("归还")));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(processingRows(), QStringList{"外借|16|6.625|106|7,10,70;6,6,36|16|106|0"});
    EXPECT_EQ(goods(), QStringList{"74|5.2857"});

    ASSERT_NO_FATAL_FAILURE(cancelProcessing(QStringLiteral("外借")));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(processingRows(), QStringList{});
    EXPECT_EQ(layers(), (QStringList{"10|5|50", "10|6|60", "10|7|70"}));
    EXPECT_EQ(goods(), QStringList{"180|6"});
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("30"));
    EXPECT_EQ(verify(), QStringList(5, QStringLiteral("检查结果:异常项0项.")));
}

// 盘盈入库 switched to 自定义 in 系统选项: the evening's count asks a price for the gain of A01 and
// posts it at that price, while the loss of B01 is still priced by its layers (盘亏出库, 先进先出).
// A01: 10 at 5 and 10 at 6 counted as 23, the gain of 3 typed at 6.5 (19.5); B01: 8 at 2.5 counted
// as 5, the loss of 3 costs 7.5. The gain cancelled takes its layer away and reopens its check line.
TEST_F(ProcessingScenario, AGainPricedByHandOnceTheOptionsSaySoAndItsCancel)
{
    ASSERT_NO_FATAL_FAILURE(changePriceRule(QStringLiteral("盘盈入库"), QStringLiteral("自定义")));
    ASSERT_EQ(rows(QStringLiteral("SELECT Demo FROM 系统信息表 WHERE Type='DumpMode' AND Value='盘盈入库'")), QStringList{"11001001"});

    ASSERT_NO_FATAL_FAILURE(post(0, {{QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5"), {}},
                                     {QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("6"), {}},
                                     {QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2.5"), {}}}));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_TRUE(stock()->findFirst(QStringLiteral("货品编码='A01'")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("23")));
    ASSERT_TRUE(stock()->findFirst(QStringLiteral("货品编码='B01'")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("5")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);                  // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9001"));     // the gains' number
    ui.answerInput(QStringLiteral("6.5"));      // the price of A01's gain
    ui.answerInput(QStringLiteral("9002"));     // the losses' number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(ui.prompts, (QStringList{QStringLiteral("请输入处理单号:"),
                                       QStringLiteral("您将盘盈入库处理的单价设定为自定义,请为货品编码为\"A01\"的货品输入处理单价:"),
                                       QStringLiteral("请输入处理单号:")}));

    const QString processed = QStringLiteral(
        "SELECT d.Value, g.货品编码, r.处理单号, r.数量, r.单价, r.价值, IFNULL(r.备注, ''), r.相关数量, r.相关价值 "
        "FROM 处理记录表 r JOIN 系统信息表 d ON d.ID = r.DumpMode_ID JOIN 货品信息表 g ON g.ID = r.ID ORDER BY r.M_ID");
    EXPECT_EQ(rows(processed), (QStringList{"盘盈入库|A01|9001|3|6.5|19.5||0|0", "盘亏出库|B01|9002|3|2.5|7.5|2.5,3,7.5|0|0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, c.处理完毕, c.盈亏金额 FROM 盘库记录表 c JOIN 货品信息表 g ON g.ID = c.ID "
                                  "ORDER BY g.货品编码")),
              (QStringList{"A01|1|19.5", "B01|1|7.5"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, s.数量, s.单价, s.总额 FROM 库存序列表 s JOIN 货品信息表 g ON g.ID = s.ID "
                                  "ORDER BY g.货品编码, s.时标, s.rowid")),
              (QStringList{"A01|10|5|50", "A01|10|6|60", "A01|3|6.5|19.5", "B01|5|2.5|12.5"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{"A01|129.5|5.6304", "B01|12.5|2.5"}));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("处理2次 价值:￥27.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(verify(), QStringList(5, QStringLiteral("检查结果:异常项0项.")));

    ASSERT_NO_FATAL_FAILURE(cancelProcessing(QStringLiteral("盘盈入库")));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(processed), QStringList{"盘亏出库|B01|9002|3|2.5|7.5|2.5,3,7.5|0|0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, c.处理完毕, IFNULL(c.盈亏金额, 'Null') FROM 盘库记录表 c "
                                  "JOIN 货品信息表 g ON g.ID = c.ID ORDER BY g.货品编码")),
              (QStringList{"A01|0|Null", "B01|1|7.5"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{"A01|110|5.5", "B01|12.5|2.5"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表 ORDER BY 货品编码")), (QStringList{"A01|20", "B01|5"}));
    EXPECT_EQ(verify(), QStringList(5, QStringLiteral("检查结果:异常项0项.")));
}

// The day's processing records and the cost layers printed after the loan and the give-back of the
// first scenario: the report lists each line with its open amounts and closes with the view's
// totals; the layer report lists the three layers left.
TEST_F(ProcessingScenario, TheDaysProcessingReportAndTheLayerReportPrintTheFiguresOfTheViews)
{
    ASSERT_NO_FATAL_FAILURE(setUpModes(QStringLiteral("先进先出法")));
    ASSERT_NO_FATAL_FAILURE(deliver());
    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("外借"), QStringLiteral("16")));
    QStringList seen;
    ASSERT_NO_FATAL_FAILURE(giveBack(QStringLiteral("4"), seen));
    ASSERT_EQ(layers(), (QStringList{"4|6|24", "10|7|70", "4|5.375|21.5"}));

    const auto printed = [this](const QString &name, const std::function<void()> &command) {
        const QString pdf = folder.filePath(name);
        PrinterState &printers = workspace->services().get<CurrentPrinter>()();
        printers.selectPrinter(pdfPrinterName());
        printers.current.outputFile = pdf;
        command();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    };

    // The report columns the user keeps for processing reports: the view shows more than a page holds.
    db().exec(QStringLiteral("UPDATE 项目信息表 SET PrnVisible = (主题 IN ('处理单号', '名称', '数量', '单价', '价值', "
                             "'待抵/消抵数量', '待抵/消抵价值', '处理方式')) WHERE ID IN (SELECT ID FROM 系统信息表 "
                             "WHERE Type = 'Item' AND Demo = 'Normal' AND Value = 'DumpItem')"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_3")));
    ASSERT_TRUE(totalsShow(3, QStringLiteral("处理2次 价值:￥107.50元"))) << recordTotals().toStdString();
    const int step = program->view.TimeStep;
    ASSERT_LT(step, 4);
    const QString report = printed(QStringLiteral("processing.pdf"), [&] {
        whenModal<frmSearch>([](frmSearch &d) { QTest::mouseClick(d.cmdOK, Qt::LeftButton); });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubPrint_%1").arg(step)));
    });
    // The day's report, its lines in the view's order with the open amounts of each, and the
    // view's totals; the price column keeps two decimals.
    const QString word = QStringList{"年", "月", "周", "日"}.at(step);
    EXPECT_TRUE(report.contains(QStringLiteral("处理登记") + word + QStringLiteral("报表"))) << report.toStdString();
    const QString lines = QString(report).section(QStringLiteral("处理方"), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("螺栓 5.38 16.00 12.00 86.00 64.50 外借 2 螺栓 5.38 4.00 -4.00 21.50 -21.50 归还")))
        << report.toStdString();
    EXPECT_TRUE(QString(report).remove(QLatin1Char(' ')).contains(QStringLiteral("处理2次价值:￥107.50元"))) << report.toStdString();

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_1")));
    ASSERT_EQ(program->view.StockViewKind, 1);
    const QString series = printed(QStringLiteral("series.pdf"), [&] {
        ui.answer(MsgAnswer::Yes);   // 您确实想打印当前的'入库序列细目表'吗?
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuPrintStore")));
    });
    EXPECT_TRUE(series.contains(QStringLiteral("入库序列细目表"))) << series.toStdString();
    int at = 0;
    for (const char *layer : {"A01 五金 螺栓 M8 4.00 个 6.00", "24.00", "A01 五金 螺栓 M8 10.00 个 7.00", "70.00",
                              "A01 五金 螺栓 M8 4.00 个 5.38", "21.50", "入库序列3项 总额:￥115.50元"}) {
        const int found = int(series.indexOf(QString::fromUtf8(layer), at));
        EXPECT_GE(found, 0) << layer << "\n" << series.toStdString();
        at = qMax(at, found);
    }
}

// More given back than was lent is refused in the open window, which keeps the line; searched again
// with the whole loan, the line posts and the loan is no longer offered. While the give-back stands,
// the loan cannot be cancelled; after it, it can.
TEST_F(ProcessingScenario, GivingBackMoreThanWasLentIsRefusedAndTheWholeLoanThenClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(setUpModes(QStringLiteral("先进先出法")));
    ASSERT_NO_FATAL_FAILURE(deliver());
    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("外借"), QStringLiteral("16")));
    const QString loan = rows(QStringLiteral("SELECT M_ID FROM 处理记录表")).value(0);

    // Chooses the loan in the search with the quantity typed, as giveBack() does.
    const auto choose = [this](frmInOut &w, const QString &quantity, QStringList &seen) {
        bool searched = false;
        whenModal<frmBrowser>([&](frmBrowser &b) {
            searched = true;
            seen << QString::number(b.dtaDistrict->recordCount()) << b.lblInfo[1]->text();
            if (b.dtaDistrict->recordCount() > 0) {
                typeOver(b.txtAmount[0], quantity);
                seen << b.txtAmount[1]->text();
            }
            QTest::mouseClick(b.OKButton, Qt::LeftButton);
        });
        QTest::mouseClick(w.cmdCommand[0], Qt::LeftButton);
        EXPECT_TRUE(searched);
        seen << w.lblInfo[1]->text();
    };
    QStringList seen;
    QString refusal;
    QStringList unchanged;
    entryAction = [&](frmInOut &w) {
        clickComboEntry(w.cmbGoodInf[7], QStringLiteral("归还"));
        typeOver(w.txtGoodInf[4], QStringLiteral("A01"), Qt::Key_Return);
        typeOver(w.txtGoodInf[1], QStringLiteral("20"));
        typeParty(w);
        choose(w, QStringLiteral("20"), seen);
        const int before = int(ui.messages.size());
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        EXPECT_TRUE(w.isVisible()) << "the refused line closed the window";
        if (int(ui.messages.size()) > before)
            refusal = ui.lastMessage();
        unchanged = processingRows() + layers() + goods();
        // The whole loan, searched again.
        typeOver(w.txtGoodInf[1], QStringLiteral("16"));
        choose(w, QStringLiteral("16"), seen);
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        if (w.isVisible())
            ADD_FAILURE() << "the give-back was not posted: " << ui.lastMessage().toStdString();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_3")));
    entryAction = {};
    EXPECT_EQ(refusal, QStringLiteral("对不起!指定相关记录的待销抵数量小于指定值!"));
    EXPECT_EQ(unchanged, (QStringList{"外借|16|5.375|86|5,10,50;6,6,36|16|86|0", "4|6|24", "10|7|70", "94|6.7143"}));
    EXPECT_EQ(seen, (QStringList{"1", loan, "￥107.50", "已经指定,ID:" + loan, "1", loan, "￥86.00", "已经指定,ID:" + loan}));
    EXPECT_EQ(processingRows(), (QStringList{"外借|16|5.375|86|5,10,50;6,6,36|0|0|0", "归还|16|5.375|86||-16|-86|0"}));
    EXPECT_EQ(layers(), (QStringList{"4|6|24", "10|7|70", "16|5.375|86"}));
    EXPECT_EQ(goods(), QStringList{"180|6"});

    // Nothing is open to give back any more.
    seen.clear();
    entryAction = [&](frmInOut &w) {
        clickComboEntry(w.cmbGoodInf[7], QStringLiteral("归还"));
        typeOver(w.txtGoodInf[4], QStringLiteral("A01"), Qt::Key_Return);
        typeOver(w.txtGoodInf[1], QStringLiteral("1"));
        typeParty(w);
        choose(w, QStringLiteral("1"), seen);
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_3")));
    entryAction = {};
    EXPECT_EQ(seen, (QStringList{"0", "0", "尚未指定"}));

    ASSERT_NO_FATAL_FAILURE(cancelProcessing(QStringLiteral("外借")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!您指定的记录有后续的相关记录,请先撤消后续相关记录后再试!"));
    EXPECT_EQ(processingRows().size(), 2);
    ASSERT_NO_FATAL_FAILURE(cancelProcessing(QStringLiteral("归还")));
    ASSERT_NO_FATAL_FAILURE(cancelProcessing(QStringLiteral("外借")));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(processingRows(), QStringList{});
    EXPECT_EQ(layers(), (QStringList{"10|5|50", "10|6|60", "10|7|70"}));
    EXPECT_EQ(goods(), QStringList{"180|6"});
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("30"));
}

// 归还 changed in 系统选项 to the average price after a first give-back: the next give-back is priced
// at the goods' average (115.5 / 18 = 6.4167; 4 make 25.6668) while the loan is still offset by the
// value the search worked out at the loan's price (4 × 5.375 = 21.5). Its cancel takes back the
// layer's whole value and gives the loan back what it offset.
TEST_F(ProcessingScenario, AModeChangedInTheOptionsPricesTheNextLineAndItsCancel)
{
    ASSERT_NO_FATAL_FAILURE(setUpModes(QStringLiteral("先进先出法")));
    ASSERT_NO_FATAL_FAILURE(deliver());
    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("外借"), QStringLiteral("16")));
    QStringList seen;
    ASSERT_NO_FATAL_FAILURE(giveBack(QStringLiteral("4"), seen));
    ASSERT_EQ(goods(), QStringList{"115.5|6.4167"});

    ASSERT_NO_FATAL_FAILURE(changePriceRule(QStringLiteral("归还"), QStringLiteral("平均价格")));
    ASSERT_EQ(rows(QStringLiteral("SELECT Demo FROM 系统信息表 WHERE Type='DumpMode' AND Value='归还'")), QStringList{"11101140"});

    seen.clear();
    ASSERT_NO_FATAL_FAILURE(giveBack(QStringLiteral("4"), seen));
    EXPECT_EQ(seen.mid(2), (QStringList{"12.00", "￥64.50", "￥21.50"}));
    EXPECT_EQ(processingRows(), (QStringList{"外借|16|5.375|86|5,10,50;6,6,36|8|43|0", "归还|4|5.375|21.5||-4|-21.5|1",
                                             "归还|4|6.4167|25.6668||-4|-21.5|1"}));
    EXPECT_EQ(layers(), (QStringList{"4|6|24", "10|7|70", "4|5.375|21.5", "4|6.4167|25.6668"}));
    EXPECT_EQ(goods(), QStringList{"141.1668|6.4167"});
    EXPECT_EQ(verify(), QStringList(5, QStringLiteral("检查结果:异常项0项.")));

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_3")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("单价=6.4167")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(processingRows(), (QStringList{"外借|16|5.375|86|5,10,50;6,6,36|12|64.5|0", "归还|4|5.375|21.5||-4|-21.5|1"}));
    EXPECT_EQ(layers(), (QStringList{"4|6|24", "10|7|70", "4|5.375|21.5"}));
    EXPECT_EQ(goods(), QStringList{"115.5|6.4167"});
    EXPECT_EQ(verify(), QStringList(5, QStringLiteral("检查结果:异常项0项.")));
}


// A loan chosen in the search for a give-back, and then the user decides on another loan instead:
// the line goes out as a loan of its own, open for its whole quantity, and the loan chosen for
// the give-back it no longer is stays open as it was.
TEST_F(ProcessingScenario, ALineWhoseModeIsChangedAfterARelatedRecordWasChosenIsPostedUnderItsOwnMode)
{
    ASSERT_NO_FATAL_FAILURE(setUpModes(QStringLiteral("先进先出法")));
    ASSERT_NO_FATAL_FAILURE(deliver());
    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("外借"), QStringLiteral("16")));

    QString chosen;
    entryAction = [&](frmInOut &w) {
        clickComboEntry(w.cmbGoodInf[7], QStringLiteral("归还"));
        typeOver(w.txtGoodInf[4], QStringLiteral("A01"), Qt::Key_Return);
        typeOver(w.txtGoodInf[1], QStringLiteral("4"));
        typeParty(w);
        whenModal<frmBrowser>([](frmBrowser &b) { QTest::mouseClick(b.OKButton, Qt::LeftButton); });
        QTest::mouseClick(w.cmdCommand[0], Qt::LeftButton);
        chosen = w.lblInfo[1]->text();
        clickComboEntry(w.cmbGoodInf[7], QStringLiteral("外借"));
        relatedLabel = w.lblInfo[1]->text();
        // More than the stock left is refused; the loan is still chosen for a give-back.
        typeOver(w.txtGoodInf[1], QStringLiteral("100"));
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        refusals << ui.lastMessage();
        clickComboEntry(w.cmbGoodInf[7], QStringLiteral("归还"));
        refusals << w.lblInfo[1]->text();
        clickComboEntry(w.cmbGoodInf[7], QStringLiteral("外借"));
        typeOver(w.txtGoodInf[1], QStringLiteral("4"));
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        if (w.isVisible())
            ADD_FAILURE() << "the loan was not posted: " << ui.lastMessage().toStdString();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_3")));
    entryAction = {};
    const QString loan = rows(QStringLiteral("SELECT M_ID FROM 处理记录表 ORDER BY M_ID")).value(0);
    EXPECT_EQ(chosen, QStringLiteral("已经指定,ID:") + loan);
    EXPECT_EQ(relatedLabel, QStringLiteral("无相关处理"));
    ASSERT_EQ(refusals.size(), 2);
    EXPECT_EQ(refusals.at(0), QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:14 个."));
    EXPECT_EQ(refusals.at(1), chosen);
    EXPECT_EQ(rows(QStringLiteral("SELECT d.Value, r.数量, r.价值, r.相关数量, r.相关价值, IFNULL(r.RalRecs_ID, 0) "
                                  "FROM 处理记录表 r JOIN 系统信息表 d ON d.ID = r.DumpMode_ID ORDER BY r.M_ID")),
              (QStringList{"外借|16|86|16|86|0", "外借|4|24|4|24|0"}));
    EXPECT_EQ(verify(), QStringList(5, QStringLiteral("检查结果:异常项0项.")));
}


// Two pairs of modes: a loan chosen in the search for a give-back (归还 offsets 外借) is no record
// that a return of issued goods (退回 offsets 领用) can offset. Chosen the other mode, the line
// shows no related record, takes nothing off the loan and is not priced by it.
TEST_F(ProcessingScenario, ARecordChosenUnderOneModeIsNotOffsetByAModeOffsettingAnother)
{
    ASSERT_NO_FATAL_FAILURE(setUpModes(QStringLiteral("先进先出法")));
    const QString loanMode = rows(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type='DumpMode' AND Value='外借'")).value(0);
    // 领用 and 退回 set up as 外借 and 归还 are.
    db().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('DumpMode', 0, '领用', '11011130')"));
    const qlonglong issue = db().lastInsertRowId();
    db().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('DumpMode', ?, '退回', '11101150')"), {issue});
    db().exec(QStringLiteral("UPDATE 系统信息表 SET No=? WHERE ID=?"), {db().lastInsertRowId(), issue});
    ASSERT_NO_FATAL_FAILURE(deliver());
    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("外借"), QStringLiteral("16")));
    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("领用"), QStringLiteral("3")));

    QString chosen;
    entryAction = [&](frmInOut &w) {
        clickComboEntry(w.cmbGoodInf[7], QStringLiteral("归还"));
        typeOver(w.txtGoodInf[4], QStringLiteral("A01"), Qt::Key_Return);
        typeOver(w.txtGoodInf[1], QStringLiteral("2"));
        typeParty(w);
        whenModal<frmBrowser>([](frmBrowser &b) { QTest::mouseClick(b.OKButton, Qt::LeftButton); });
        QTest::mouseClick(w.cmdCommand[0], Qt::LeftButton);
        chosen = w.lblInfo[1]->text();
        clickComboEntry(w.cmbGoodInf[7], QStringLiteral("退回"));
        relatedLabel = w.lblInfo[1]->text();
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        refusals << ui.lastMessage();
        if (w.isVisible())
            cancelEntry(w);
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_3")));
    entryAction = {};
    const QString loan = rows(QStringLiteral("SELECT M_ID FROM 处理记录表 WHERE DumpMode_ID=") + loanMode).value(0);
    EXPECT_EQ(chosen, QStringLiteral("已经指定,ID:") + loan);
    EXPECT_EQ(relatedLabel, QStringLiteral("尚未指定"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 相关数量, 相关价值 FROM 处理记录表 WHERE M_ID=") + loan),
              QStringList{"16|16|86"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 处理记录表 WHERE RalRecs_ID=") + loan), QStringList{"0"});
    // The return goes in as one that offsets nothing, not at the price of the loan.
    EXPECT_EQ(refusals, QStringList{QString()});
    EXPECT_EQ(rows(QStringLiteral("SELECT d.Value, r.数量, r.单价, r.相关数量, IFNULL(r.RalRecs_ID, 0) FROM 处理记录表 r "
                                  "JOIN 系统信息表 d ON d.ID = r.DumpMode_ID WHERE d.Value='退回'")),
              QStringList{"退回|2|0|0|0"});
}

// A loan of 4, 2 of them given back, is on the books when 外借 is turned into a goods-in mode, or
// 归还 loses its related mode, in 系统选项. Their cancels read direction and relation from the mode:
// turned, the loan's cancel would take 4 more off the store in place of giving them back, and the
// give-back's would leave the loan waiting for 2 that never come, so that it could not be cancelled.
// A mode that records use keeps both; its price rule may still change. The cancels then give back
// every unit and every offset.
TEST_F(ProcessingScenario, TheDirectionAndRelationOfAModeInUseStayAndItsRecordsCancelBack)
{
    ASSERT_NO_FATAL_FAILURE(setUpModes(QStringLiteral("先进先出法")));
    ASSERT_NO_FATAL_FAILURE(deliver());
    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("外借"), QStringLiteral("4")));
    QStringList seen;
    ASSERT_NO_FATAL_FAILURE(giveBack(QStringLiteral("2"), seen));
    ASSERT_EQ(processingRows(), (QStringList{"外借|4|5|20|5,4,20|2|10|0", "归还|2|5|10||-2|-10|1"}));
    ASSERT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("28"));

    const QString refused = QStringLiteral("对不起!不能改变指定处理方式的货品方向或相关处理,尚有记录采用该种方式.");
    const QString modes = QStringLiteral("SELECT Value, No <> 0, Demo FROM 系统信息表 WHERE Type='DumpMode' "
                                         "AND Value IN ('外借', '归还') ORDER BY ID");
    const struct
    {
        const char *mode;
        int list;
        const char *entry;
        bool saved;
        QStringList after;
    } cases[] = {
        {"外借", 2, "货品入库", false, {"外借|1|11011130", "归还|1|11101150"}},
        {"归还", 1, "(无)", false, {"外借|1|11011130", "归还|1|11101150"}},
        {"外借", 3, "平均价格", true, {"外借|1|11011140", "归还|1|11101150"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.entry);
        ui.clear();
        const QStringList said = changeModeList(QString::fromUtf8(c.mode), c.list, QString::fromUtf8(c.entry));
        EXPECT_EQ(said, c.saved ? QStringList() : QStringList{refused});
        if (!c.saved && !ui.messages.isEmpty()) {
            EXPECT_EQ(ui.messages.first().icon, MsgIcon::Information);
        }
        EXPECT_EQ(rows(modes), c.after);
    }

    for (const char *mode : {"归还", "外借"}) {
        ASSERT_NO_FATAL_FAILURE(cancelProcessing(QString::fromUtf8(mode)));
        EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    }
    EXPECT_EQ(processingRows(), QStringList{});
    EXPECT_EQ(layers(), (QStringList{"10|5|50", "10|6|60", "10|7|70"}));
    EXPECT_EQ(goods(), QStringList{"180|6"});
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("30"));
}


// 归还 is priced by its related record. A give-back posted with a loan chosen, then one posted with
// none chosen, in the same window (下一项) and in a window opened afterwards: the second and third
// have no related record and so no related price; the loan's 5.375 stays with the line it was
// chosen for.
TEST_F(ProcessingScenario, AGiveBackWithoutALoanChosenIsNotPricedByTheLoanChosenForAnEarlierLine)
{
    ASSERT_NO_FATAL_FAILURE(setUpModes(QStringLiteral("先进先出法")));
    ASSERT_NO_FATAL_FAILURE(deliver());
    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("外借"), QStringLiteral("16")));
    entryAction = [&](frmInOut &w) {
        clickComboEntry(w.cmbGoodInf[7], QStringLiteral("归还"));
        typeOver(w.txtGoodInf[4], QStringLiteral("A01"), Qt::Key_Return);
        typeOver(w.txtGoodInf[1], QStringLiteral("4"));
        typeParty(w);
        whenModal<frmBrowser>([](frmBrowser &b) {
            typeOver(b.txtAmount[0], QStringLiteral("4"));
            QTest::mouseClick(b.OKButton, Qt::LeftButton);
        });
        QTest::mouseClick(w.cmdCommand[0], Qt::LeftButton);
        QTest::mouseClick(w.cmdCommand[1], Qt::LeftButton);
        relatedLabel = w.lblInfo[1]->text();
        // Back in the entry window after the search.
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        typeOver(w.txtGoodInf[4], QStringLiteral("A01"), Qt::Key_Return);
        typeOver(w.txtGoodInf[1], QStringLiteral("2"));
        typeParty(w);
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        if (w.isVisible())
            ADD_FAILURE() << "the second give-back was not posted: " << ui.lastMessage().toStdString();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_3")));
    entryAction = {};
    EXPECT_EQ(relatedLabel, QStringLiteral("尚未指定"));
    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("归还"), QStringLiteral("3")));
    EXPECT_EQ(rows(QStringLiteral("SELECT d.Value, r.数量, r.单价, r.价值, IFNULL(r.RalRecs_ID, 0) > 0 FROM 处理记录表 r "
                                  "JOIN 系统信息表 d ON d.ID = r.DumpMode_ID ORDER BY r.M_ID")),
              (QStringList{"外借|16|5.375|86|0", "归还|4|5.375|21.5|1", "归还|2|0|0|0", "归还|3|0|0|0"}));
}


// A loan to a unit typed new in the entry window, then, in the same window (下一项), a give-back from
// that unit: its search offers that unit's loan alone, not the loans of every unit.
TEST_F(ProcessingScenario, AGiveBackFromAUnitTypedNewForTheLineBeforeSearchesThatUnitsLoans)
{
    ASSERT_NO_FATAL_FAILURE(setUpModes(QStringLiteral("先进先出法")));
    ASSERT_NO_FATAL_FAILURE(deliver());
    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("外借"), QStringLiteral("16")));
    const auto line = [](frmInOut &w, const QString &mode, const QString &quantity) {
        clickComboEntry(w.cmbGoodInf[7], mode);
        typeOver(w.txtGoodInf[4], QStringLiteral("A01"), Qt::Key_Return);
        typeOver(w.txtGoodInf[1], quantity);
        w.cmbGoodInf[6]->setFocus();
        w.cmbGoodInf[6]->lineEdit()->selectAll();
        typeText(w.cmbGoodInf[6]->lineEdit(), QStringLiteral("城东工地"));
        QTest::keyClick(w.cmbGoodInf[6], Qt::Key_Tab);
    };
    QStringList offered;
    entryAction = [&](frmInOut &w) {
        line(w, QStringLiteral("外借"), QStringLiteral("4"));
        QTest::mouseClick(w.cmdCommand[1], Qt::LeftButton);
        line(w, QStringLiteral("归还"), QStringLiteral("1"));
        whenModal<frmBrowser>([&](frmBrowser &b) {
            for (int r = 0; r < b.dtaDistrict->recordCount(); ++r)
                offered << b.dtaDistrict->model()->index(r, 0).data().toString();
            offered << b.lblInfo[1]->text();
            QTest::mouseClick(b.CancelButton, Qt::LeftButton);
        });
        QTest::mouseClick(w.cmdCommand[0], Qt::LeftButton);
        QTest::mouseClick(w.cmdCommand[3], Qt::LeftButton);
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_3")));
    entryAction = {};
    const QStringList loans = rows(QStringLiteral("SELECT M_ID FROM 处理记录表 ORDER BY M_ID"));
    ASSERT_EQ(loans.size(), 2);
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(offered.size(), 2) << offered.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(offered.last(), loans.at(1));
}

// A loan of 16 at 5.375 given back as 3 and then 13: each value is the quantity at the loan's price
// to the ten-thousandth (16.125 and 69.875), though the search shows it to the cent ("￥16.13",
// "￥69.88"), so the second give-back closes the loan to nothing and the layers add up to the 180
// delivered.
TEST_F(ProcessingScenario, AGiveBackWhoseValueHasHalfACentOffsetsItToTheTenThousandth)
{
    ASSERT_NO_FATAL_FAILURE(setUpModes(QStringLiteral("先进先出法")));
    ASSERT_NO_FATAL_FAILURE(deliver());
    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("外借"), QStringLiteral("16")));
    const QString loan = rows(QStringLiteral("SELECT M_ID FROM 处理记录表")).value(0);

    QStringList seen;
    ASSERT_NO_FATAL_FAILURE(giveBack(QStringLiteral("3"), seen));
    EXPECT_EQ(seen, (QStringList{"1", loan, "16.00", "￥86.00", "￥16.13"}));
    EXPECT_EQ(processingRows(), (QStringList{"外借|16|5.375|86|5,10,50;6,6,36|13|69.875|0",
                                             "归还|3|5.375|16.125||-3|-16.125|1"}));
    EXPECT_EQ(layers(), (QStringList{"4|6|24", "10|7|70", "3|5.375|16.125"}));
    EXPECT_EQ(goods(), QStringList{"110.125|6.4779"});

    seen.clear();
    ASSERT_NO_FATAL_FAILURE(giveBack(QStringLiteral("13"), seen));
    EXPECT_EQ(seen, (QStringList{"1", loan, "13.00", "￥69.88", "￥69.88"}));
    EXPECT_EQ(processingRows(), (QStringList{"外借|16|5.375|86|5,10,50;6,6,36|0|0|0", "归还|3|5.375|16.125||-3|-16.125|0",
                                             "归还|13|5.375|69.875||-13|-69.875|0"}));
    EXPECT_EQ(layers(), (QStringList{"4|6|24", "10|7|70", "3|5.375|16.125", "13|5.375|69.875"}));
    EXPECT_EQ(goods(), QStringList{"180|6"});
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("30"));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("处理3次 价值:￥172.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(verify(), QStringList(5, QStringLiteral("检查结果:异常项0项.")));
}


// A give-back whose posting the account set refuses at one of its writes (a full disk, a file
// locked by another program): it is told, nothing of it is kept, the loan stays chosen in the window,
// and 确定 pressed again once the write goes through gives it back once.
TEST_F(ProcessingScenario, AGiveBackRefusedAtEachWriteIsPostedOnceWhenConfirmedAgain)
{
    ASSERT_NO_FATAL_FAILURE(setUpModes(QStringLiteral("先进先出法")));
    ASSERT_NO_FATAL_FAILURE(deliver());
    ASSERT_NO_FATAL_FAILURE(process(QStringLiteral("外借"), QStringLiteral("16")));
    ASSERT_EQ(processingRows(), QStringList{"外借|16|5.375|86|5,10,50;6,6,36|16|86|0"});
    const QString loan = rows(QStringLiteral("SELECT M_ID FROM 处理记录表")).value(0);
    auto everything = [this] {
        return QStringList{processingRows().join(u'/'), layers().join(u'/'), goods().join(u'/'),
                           rows(QStringLiteral("SELECT ID, 货位, 数量 FROM 当前库存表")).join(u'/'),
                           rows(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type LIKE 'LastCode%' ORDER BY Type")).join(u'/')};
    };
    const QStringList before = everything();
    const QList<std::pair<const char *, RefusedWrite::Write>> steps{
        {"处理记录表", RefusedWrite::Write::Insert}, {"处理记录表", RefusedWrite::Write::Update},
        {"当前库存表", RefusedWrite::Write::Update}, {"库存序列表", RefusedWrite::Write::Insert},
        {"货品信息表", RefusedWrite::Write::Update}};
    QStringList labels;
    bool closed = false;
    entryAction = [&](frmInOut &w) {
        clickComboEntry(w.cmbGoodInf[7], QStringLiteral("归还"));
        typeOver(w.txtGoodInf[4], QStringLiteral("A01"), Qt::Key_Return);
        typeOver(w.txtGoodInf[1], QStringLiteral("4"));
        typeParty(w);
        whenModal<frmBrowser>([&](frmBrowser &b) {
            typeOver(b.txtAmount[0], QStringLiteral("4"));
            QTest::mouseClick(b.OKButton, Qt::LeftButton);
        });
        QTest::mouseClick(w.cmdCommand[0], Qt::LeftButton);
        labels << w.lblInfo[1]->text();
        for (const auto &[table, write] : steps) {
            SCOPED_TRACE(table);
            ui.clear();
            RefusedWrite refused(db(), QString::fromUtf8(table), write);
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(ui.messages.size(), 1);
            EXPECT_FALSE(ui.lastMessage().startsWith(QStringLiteral("恭喜"))) << ui.lastMessage().toStdString();
            EXPECT_EQ(everything(), before);
            labels << w.lblInfo[1]->text();
            if (!w.isVisible())
                return;
        }
        ui.clear();
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        closed = !w.isVisible();
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_3")));
    entryAction = {};
    EXPECT_TRUE(closed);
    EXPECT_EQ(labels, QStringList(steps.size() + 1, QStringLiteral("已经指定,ID:") + loan));
    // As when nothing was refused: the loan open for 12 and 64.50, one give-back of 4 at its price.
    EXPECT_EQ(processingRows(), (QStringList{"外借|16|5.375|86|5,10,50;6,6,36|12|64.5|0", "归还|4|5.375|21.5||-4|-21.5|1"}));
    EXPECT_EQ(layers(), (QStringList{"4|6|24", "10|7|70", "4|5.375|21.5"}));
    EXPECT_EQ(goods(), QStringList{"115.5|6.4167"});
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("18"));
}

} // namespace
} // namespace kv::test
