// The reference-information window on small account sets worked out by hand: records of every kind
// in and out of a customer's history, cost layers, kits with short and nested components, goods
// without any record, and the brief report's bytes for them.
#include "planning/PlanningFixture.h"
#include "planning/Refers.h"
#include "core/frmTrack.h"
#include "planning/frmRefers.h"
#include "support/ui/DialogsDriver.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <map>

namespace kv::test {

namespace {

class RefersScenario : public PlanningFixture
{
protected:
    std::unique_ptr<frmRefers> open(const QString &goodsCode, const QString &customer, int mode, int tab)
    {
        auto w = std::make_unique<frmRefers>(*ws);
        w->sGoods = goodsCode;
        w->sCustomer = customer;
        w->ShowInfo(true, QString(), mode, tab);
        w->JudgeGroupOrNot(mode == 1 ? customer : goodsCode, true);
        activate(w.get());
        return w;
    }
    static std::vector<QStringList> rows(QTreeWidget *list)
    {
        std::vector<QStringList> out;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->topLevelItem(r)->text(c);
            out.push_back(cells);
        }
        return out;
    }
    static void clickTab(frmRefers *w, int index)
    {
        QTest::mouseClick(w->tbsRefers, Qt::LeftButton, {}, w->tbsRefers->tabRect(index).center());
    }
    static void doubleClick(QTreeWidget *list, int r)
    {
        const QPoint at = list->visualItemRect(list->topLevelItem(r)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    static void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        // Chinese reaches the box through the input method, as one committed text.
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(box, c.toLatin1());
            else
                box->insert(QString(c));
        }
    }
    QString report(frmRefers *w)
    {
        const QString path = dir.filePath(QStringLiteral("brief.txt"));
        EXPECT_TRUE(w->writeReport(path));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringDecoder decode("GB18030");
        return decode(file.readAll());
    }
};

// A customer's records: only those of the current goods, newest first; the goods lists one row per
// item with the quantity of the record stored last. Records of another customer, of another goods
// item, or whose partner row is gone are left out.
TEST_F(RefersScenario, CustomerTabsShowItsOwnRecordsOfEveryKind)
{
    const qint32 a = goods(QStringLiteral("A001"));
    const qint32 b = goods(QStringLiteral("B002"));
    const qint32 s = partner(QStringLiteral("甲公司"));
    const qint32 t = partner(QStringLiteral("乙\"商店"));
    stockIn(a, s, 3, 10, QStringLiteral("2003-11-01 09:00:00"));
    stockIn(b, s, 2, 7, QStringLiteral("2003-11-02 09:00:00"));
    stockIn(a, s, 5, 12, QStringLiteral("2003-11-03 09:00:00"));
    stockIn(a, t, 1, 9, QStringLiteral("2003-11-04 09:00:00"));
    stockIn(a, 0, 6, 9, QStringLiteral("2003-11-04 10:00:00"));
    stockOut(a, s, 4, 15, QStringLiteral("2003-11-05 10:00:00"));
    stockOut(b, t, 1, 8, QStringLiteral("2003-11-06 10:00:00"));
    stockOut(a, s, 0.5, 16, QStringLiteral("2003-11-07 10:00:00"));

    auto w = open(QStringLiteral("A001"), QStringLiteral("甲公司"), 1, 2);
    EXPECT_EQ(w->tbsRefers->tabText(w->tbsRefers->currentIndex()), QStringLiteral("供应记录"));
    auto list = rows(w->lvwReport);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], (QStringList{QStringLiteral("2003-11-03 09:00:00"), QStringLiteral("5"), QStringLiteral("12"), QStringLiteral("60")}));
    EXPECT_EQ(list[1], (QStringList{QStringLiteral("2003-11-01 09:00:00"), QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("30")}));
    EXPECT_EQ(list[3].value(0), QStringLiteral("合计:"));
    EXPECT_EQ(list[3].value(1), QStringLiteral("8"));
    EXPECT_EQ(list[3].value(3), QStringLiteral("90"));
    EXPECT_EQ(w->lblInfo[0]->text(), QStringLiteral("项目数:2"));
    EXPECT_EQ(w->lblInfo[1]->text(), QStringLiteral("当前货品:A001"));
    EXPECT_FALSE(w->lblInfo[2]->isVisibleTo(w.get()));

    clickTab(w.get(), 2);
    list = rows(w->lvwReport);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], (QStringList{QStringLiteral("2003-11-07 10:00:00"), QStringLiteral("0.5"), QStringLiteral("16"), QStringLiteral("8")}));
    EXPECT_EQ(list[1], (QStringList{QStringLiteral("2003-11-05 10:00:00"), QStringLiteral("4"), QStringLiteral("15"), QStringLiteral("60")}));
    EXPECT_EQ(list[3].value(1), QStringLiteral("4.5"));
    EXPECT_EQ(list[3].value(3), QStringLiteral("68"));

    clickTab(w.get(), 3);
    list = rows(w->lvwReport);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], (QStringList{QStringLiteral("A001"), QStringLiteral("名A001"), QStringLiteral("型"), QStringLiteral("8"),
                                    QStringLiteral("5"), QStringLiteral("12")}));
    EXPECT_EQ(list[1], (QStringList{QStringLiteral("B002"), QStringLiteral("名B002"), QStringLiteral("型"), QStringLiteral("2"),
                                    QStringLiteral("2"), QStringLiteral("7")}));
    EXPECT_EQ(list[2], (QStringList{QString(), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                                    QStringLiteral(" ")}));
    EXPECT_EQ(list[3].mid(0, 5), (QStringList{QStringLiteral("合计:"), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("10"),
                                              QStringLiteral("7")}));
    EXPECT_EQ(w->lblInfo[2]->text(), QStringLiteral("双击项目,显示货品详细资料."));
    EXPECT_TRUE(w->imgTip->isVisibleTo(w.get()));

    clickTab(w.get(), 4);
    list = rows(w->lvwReport);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (QStringList{QStringLiteral("A001"), QStringLiteral("名A001"), QStringLiteral("型"), QStringLiteral("4.5"),
                                    QStringLiteral("0.5"), QStringLiteral("16")}));

    // The other customer, its name holding a quote, typed into the box.
    type(w->txtTrack, QStringLiteral("乙\"商店"));
    clickTab(w.get(), 1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(w->sCustomer, QStringLiteral("乙\"商店"));
    list = rows(w->lvwReport);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (QStringList{QStringLiteral("2003-11-04 09:00:00"), QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("9")}));
}

// A double-click on a goods row of 供应货品 makes that goods current in goods mode on the tab the
// window was opened on; for a kit the stock tab shows how many kits its components make.
TEST_F(RefersScenario, JumpFromSuppliedGoodsToAKitShowsItsAvailability)
{
    const qint32 kit = goods(QStringLiteral("KIT"), true);
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 b = goods(QStringLiteral("B"));
    component(kit, a, 2);
    component(kit, b, 3);
    stock(a, QStringLiteral("一号库"), 10);
    stock(b, QStringLiteral("一号库"), 10);
    stock(a, QStringLiteral("O'Hare"), 1);
    stock(b, QStringLiteral("O'Hare"), 1.5);
    stock(a, QStringLiteral("空库"), 4);   // no B there: no row
    const qint32 s = partner(QStringLiteral("甲公司"));
    stockIn(kit, s, 1, 100, QStringLiteral("2003-11-01 09:00:00"));

    auto w = open(QString(), QStringLiteral("甲公司"), 1, 2);
    clickTab(w.get(), 3);
    ASSERT_EQ(w->lvwReport->topLevelItemCount(), 3);
    doubleClick(w->lvwReport, 0);
    EXPECT_TRUE(w->optRefers[0]->isChecked());
    EXPECT_EQ(w->txtTrack->text(), QStringLiteral("KIT"));
    EXPECT_TRUE(w->bComplex);
    EXPECT_EQ(w->tbsRefers->tabText(w->tbsRefers->currentIndex()), QStringLiteral("库存状况"));
    // A: 1/2, 10/2, 14/2; B: 1.5/3, 10/3, 11.5/3. The locations come in no order of their own.
    const auto list = rows(w->lvwReport);
    ASSERT_EQ(list.size(), 6u);
    const std::map<QString, QStringList> located{{list[0].value(0), list[0]}, {list[1].value(0), list[1]}};
    EXPECT_EQ(located.at(QStringLiteral("O'Hare")), (QStringList{QStringLiteral("O'Hare"), QStringLiteral("0.5"), QStringLiteral("N/A")}));
    EXPECT_EQ(located.at(QStringLiteral("一号库")), (QStringList{QStringLiteral("一号库"), QStringLiteral("3.3333"), QStringLiteral("N/A")}));
    EXPECT_EQ(list[2], (QStringList{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")}));
    EXPECT_EQ(list[3], (QStringList{QStringLiteral("全部"), QStringLiteral("3.8333"), QStringLiteral("N/A")}));
    EXPECT_EQ(list[5], (QStringList{QStringLiteral("备注:"), QStringLiteral("参考套件配置"), QStringLiteral(" ")}));
    EXPECT_TRUE(w->lvwReport->topLevelItem(5)->font(0).bold());
    EXPECT_EQ(w->lGID, kit);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// A kit made of another kit: the inner kit has no stock of its own, so no location and no total
// row, whatever the other component holds; no message either.
TEST_F(RefersScenario, NestedKitWithoutStockOfItsOwnMakesNoKits)
{
    const qint32 outer = goods(QStringLiteral("OUTER"), true);
    const qint32 inner = goods(QStringLiteral("INNER"), true);
    const qint32 a = goods(QStringLiteral("A"));
    component(inner, a, 1);
    component(outer, inner, 1);
    component(outer, a, 1);
    stock(a, QStringLiteral("L1"), 8);
    auto w = open(QStringLiteral("OUTER"), QString(), 0, 2);
    const auto list = rows(w->lvwReport);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (QStringList{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")}));
    EXPECT_EQ(list[2].value(0), QStringLiteral("备注:"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// 入库序列 oldest first whatever order the layers were stored in; 提货客户 one row per customer,
// by name, the last columns from the record stored last.
TEST_F(RefersScenario, CostLayersOldestFirstAndReceivingCustomersByName)
{
    const qint32 a = goods(QStringLiteral("A001"));
    const auto layer = [&](double qty, double price, const char *time) {
        db().exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, ?, ?, ?, ?)"),
                  {a, qty, price, qty * price, QString::fromLatin1(time)});
    };
    layer(2, 11, "2003-10-02 08:00:00");
    layer(1.5, 10, "2003-09-30 08:00:00");
    layer(4, 12.25, "2003-10-15 08:00:00");
    const qint32 y = partner(QStringLiteral("乙商店"));
    const qint32 j = partner(QStringLiteral("甲公司"));
    stockOut(a, y, 2, 20, QStringLiteral("2003-11-02 09:00:00"));
    stockOut(a, j, 1, 21, QStringLiteral("2003-11-03 09:00:00"));
    stockOut(a, y, 3, 19, QStringLiteral("2003-11-01 09:00:00"));

    auto w = open(QStringLiteral("A001"), QString(), 0, 3);
    auto list = rows(w->lvwReport);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], (QStringList{QStringLiteral("2003-09-30 08:00:00"), QStringLiteral("1.5"), QStringLiteral("10"), QStringLiteral("15")}));
    EXPECT_EQ(list[1], (QStringList{QStringLiteral("2003-10-02 08:00:00"), QStringLiteral("2"), QStringLiteral("11"), QStringLiteral("22")}));
    EXPECT_EQ(list[2], (QStringList{QStringLiteral("2003-10-15 08:00:00"), QStringLiteral("4"), QStringLiteral("12.25"), QStringLiteral("49")}));
    EXPECT_EQ(list[4].value(1), QStringLiteral("7.5"));
    EXPECT_EQ(list[4].value(3), QStringLiteral("86"));
    EXPECT_EQ(w->lblInfo[0]->text(), QStringLiteral("项目数:3"));

    clickTab(w.get(), 4);
    list = rows(w->lvwReport);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], (QStringList{QStringLiteral("甲公司"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("21")}));
    EXPECT_EQ(list[1], (QStringList{QStringLiteral("乙商店"), QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("19")}));
    EXPECT_EQ(list[3].mid(0, 3), (QStringList{QStringLiteral("合计:"), QStringLiteral("6"), QStringLiteral("4")}));
    EXPECT_EQ(w->lblInfo[2]->text(), QStringLiteral("双击项目,显示客户详细资料."));
}

// A code typed in other letter case names the same goods: no message, and the detail page shows
// the code as stored.
// A goods sold to many customers, each more than once: the list of its customers (and of its
// suppliers) takes work in proportion to its records, not to their number times the customers'.
TEST_F(RefersScenario, PartnerListsOfABusyGoodsGrowWithItsRecords)
{
    int made = 0;
    const auto work = [&](int partners, const QString &key) {
        const QString code = QStringLiteral("G%1").arg(++made);
        const qint32 g = goods(code);
        db().exec(QStringLiteral("BEGIN"));
        for (int p = 0; p < partners; ++p) {
            const qint32 c = partner(QStringLiteral("C%1_%2").arg(made).arg(p));
            for (int n = 1; n <= 2; ++n) {
                stockIn(g, c, n, 1, QStringLiteral("2003-11-01 10:00:00"));
                stockOut(g, c, n, 2, QStringLiteral("2003-11-02 10:00:00"));
            }
        }
        db().exec(QStringLiteral("COMMIT"));
        RefersList list;
        const qint64 steps = engineSteps([&] { list = LoadRefersList(db(), key, code, QString()); });
        EXPECT_EQ(int(list.rows.size()), partners);
        if (!list.rows.empty()) {
            EXPECT_EQ(list.rows.front().value(2), QStringLiteral("2"));   // the newest record's quantity
        }
        return steps;
    };
    for (const QString &key : {QStringLiteral("G_Customers"), QStringLiteral("G_Suppliers")}) {
        SCOPED_TRACE(key.toStdString());
        const qint64 small = work(150, key);
        const qint64 large = work(600, key);
        EXPECT_LT(large, small * 6) << small << " steps for 150 partners, " << large << " for 600";
    }
}

TEST_F(RefersScenario, CodeTypedInOtherCaseFindsTheGoods)
{
    goods(QStringLiteral("AB-1"));
    auto w = open(QStringLiteral("AB-1"), QString(), 0, 1);
    type(w->txtTrack, QStringLiteral("ab-1"));
    QTest::keyClick(w->txtTrack, Qt::Key_Tab);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(w->txtTrack->text(), QStringLiteral("AB-1"));
    EXPECT_TRUE(w->txtRefers->toPlainText().contains(QStringLiteral("\tAB-1")));
}

// The report's date line at the turn of a year and on 29 February: the minute the clock is in,
// never the next one; and a customer's deliveries across the year's end, newest first.
TEST_F(RefersScenario, BriefReportDateAndDeliveriesAcrossTheYearsEnd)
{
    const qint32 a = goods(QStringLiteral("A001"));
    const qint32 s = partner(QStringLiteral("甲公司"));
    stockIn(a, s, 3, 10, QStringLiteral("2003-12-31 23:59:59"));
    stockIn(a, s, 5, 12, QStringLiteral("2004-01-01 00:00:00"));
    stockIn(a, s, 7, 11, QStringLiteral("2004-02-29 23:59:00"));
    struct Case
    {
        QDateTime now;
        const char *line;
    };
    const Case cases[] = {{QDateTime(QDate(2003, 12, 31), QTime(23, 59, 59)), ";日期:\t2003-12-31 23:59"},
                          {QDateTime(QDate(2004, 1, 1), QTime(0, 0, 59)), ";日期:\t2004-01-01 00:00"},
                          {QDateTime(QDate(2004, 2, 29), QTime(0, 0)), ";日期:\t2004-02-29 00:00"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ws->now = [at = c.now] { return at; };
        auto w = open(QStringLiteral("A001"), QStringLiteral("甲公司"), 1, 2);
        const QStringList lines = report(w.get()).split(QStringLiteral("\r\n"));
        ASSERT_GT(lines.size(), 5);
        EXPECT_EQ(lines[4], QString::fromUtf8(c.line));
        // 供应记录: the leap day's delivery, then New Year's midnight, then the year's last second.
        EXPECT_EQ(w->tbsRefers->currentIndex(), 1);
        QStringList quantities;
        for (const QStringList &row : rows(w->lvwReport))
            quantities << row.value(1);
        EXPECT_EQ(quantities.mid(0, 3), (QStringList{QStringLiteral("7"), QStringLiteral("5"), QStringLiteral("3")}));
    }
}

// Goods without any record: every list holds only its blank row and total row; the report's
// sections then follow from the headers, the blank row, the zero totals and the count 0.
TEST_F(RefersScenario, BriefReportOfGoodsWithoutRecords)
{
    goods(QStringLiteral("货A"));
    auto w = open(QStringLiteral("货A"), QString(), 0, 5);
    const QString text = report(w.get());
    EXPECT_EQ(w->tbsRefers->currentIndex(), 4);
    // 货A-库存状况: 2 + 1 + 1 + 8 columns.
    EXPECT_TRUE(text.contains(QStringLiteral(";------------\r\n;货A-库存状况\r\n;------------\r\n\r\n货位\t数量\t估价\r\n\r\n"
                                             "\t \t \r\n合计:\t0\t0\r\n\r\n;项目数:0\r\n\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(";货A-供货客户\r\n;------------\r\n\r\n客户名称\t合计供货量\t上次供货量\t上次供货价\r\n\r\n"
                                             "\t \t \t \r\n合计:\t0\t0\t")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(";货A-提货客户\r\n;------------\r\n\r\n客户名称\t合计提货量\t上次提货量\t上次提货价\r\n\r\n"
                                             "\t \t \t \r\n合计:\t0\t0\t")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(";货A-入库序列\r\n;------------\r\n\r\n日期\t数量\t单价\t金额\r\n\r\n\t \t \t \r\n合计:\t0\t")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(";项目数:0\r\n\r\n;--------\r\n;简报结束\r\n;--------\r\n")));
}

// A customer report: headings ruled two columns per Chinese character, the detail text as shown,
// and a goods item's kit section with its spacers as empty lines.
TEST_F(RefersScenario, BriefReportOfACustomerAndOfAKit)
{
    partner(QStringLiteral("甲公司"));
    auto w = open(QString(), QStringLiteral("甲公司"), 1, 1);
    QString text = report(w.get());
    EXPECT_TRUE(text.startsWith(QStringLiteral(";************\r\n;客户信息简报\r\n;************\r\n\r\n;日期:\t2003-12-01 14:05\r\n\r\n"
                                               ";---------------\r\n;甲公司-详细信息\r\n;---------------\r\n")))
        << text.toStdString();
    const QString detail = w->txtRefers->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_TRUE(text.contains(QStringLiteral(";---------------\r\n") + detail + QStringLiteral("\r\n\r\n;---------------\r\n;甲公司-供应记录\r\n")));
    EXPECT_TRUE(detail.startsWith(QStringLiteral("\r\n  客户名称:")));
    EXPECT_EQ(w->tbsRefers->currentIndex(), 0);

    const qint32 kit = goods(QStringLiteral("KIT"), true);
    const qint32 a = goods(QStringLiteral("A"));
    component(kit, a, 4);
    stock(a, QStringLiteral("L1"), 10);
    stock(a, QStringLiteral("L2"), 2);
    auto k = open(QStringLiteral("KIT"), QString(), 0, 2);
    text = report(k.get());
    EXPECT_TRUE(text.contains(QStringLiteral(";KIT-库存状况\r\n;------------\r\n\r\n货位\t数量\t估价\r\n\r\n"
                                             "L1\t2.5\tN/A\r\nL2\t0.5\tN/A\r\n\r\n全部\t3\tN/A\r\n\r\n备注:\t参考套件配置\t \r\n\r\n;\r\n\r\n")))
        << text.toStdString();
    EXPECT_EQ(k->tbsRefers->currentIndex(), 1);
}


// Codes holding the old dialect's quotes, date marks and wildcards are looked up as they are.
class RefersOddCodes : public RefersScenario, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(RefersOddCodes, DetailAndStockOfTheCodeAsTyped)
{
    const QString code = QString::fromUtf8(GetParam());
    const qint32 id = goods(code);
    goods(QStringLiteral("ZZ"));
    stock(id, QStringLiteral("L1"), 2);
    auto w = open(QStringLiteral("ZZ"), QString(), 0, 1);
    type(w->txtTrack, code);
    QTest::keyClick(w->txtTrack, Qt::Key_Tab);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(w->txtTrack->text(), code);
    EXPECT_TRUE(w->txtRefers->toPlainText().contains(QStringLiteral("\t") + code + QStringLiteral("\n")));
    clickTab(w.get(), 1);
    ASSERT_EQ(w->lvwReport->topLevelItemCount(), 3);
    EXPECT_EQ(w->lvwReport->topLevelItem(0)->text(1), QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(Codes, RefersOddCodes,
                         ::testing::Values("O'Brien", "A#1#", "x*y?", "甲\"乙", "[a]", "a|b", "A&B"));


// Part of a code typed and F3 pressed to browse: the picker opening is no leaving of the box, so
// no lookup of the part runs behind it; cancelling the picker changes nothing.
TEST_F(RefersScenario, BrowsingWithPartOfACodeLooksNothingUp)
{
    goods(QStringLiteral("A001"));
    auto w = open(QStringLiteral("A001"), QString(), 0, 1);
    type(w->txtTrack, QStringLiteral("A0"));
    bool picked = false;
    onModal<frmTrack>([&](frmTrack *d) {
        picked = true;
        d->CancelButton->click();
    });
    QTest::keyClick(w->txtTrack, Qt::Key_F3);
    EXPECT_TRUE(picked);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(w->sGoods, QStringLiteral("A001"));
}

// Esc closes the window without looking up what the box holds.
TEST_F(RefersScenario, EscapeClosesWithoutLookingUpTheTypedText)
{
    goods(QStringLiteral("A001"));
    auto w = open(QStringLiteral("A001"), QString(), 0, 1);
    type(w->txtTrack, QStringLiteral("NOPE"));
    QTest::keyClick(w->txtTrack, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(w->sGoods, QStringLiteral("A001"));
}


QStringList detailNames(const QString &text)
{
    QStringList names;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.section(QLatin1Char(':'), 0, 0).trimmed();
    return names;
}

// The detail pages name their columns in the descriptors' order, the customer's flags by their
// Chinese names, and never show the record's ID or a field ending in "_ID".
TEST_F(RefersScenario, DetailPagesNameTheirColumnsInOrder)
{
    goods(QStringLiteral("A001"));
    partner(QStringLiteral("甲公司"));
    auto w = open(QStringLiteral("A001"), QStringLiteral("甲公司"), 0, 1);
    const QString goodsText = w->txtRefers->toPlainText();
    EXPECT_TRUE(goodsText.startsWith(QStringLiteral("\n  货品编码:          \tA001\n  类别:")));
    EXPECT_EQ(detailNames(goodsText),
              (QStringList{QStringLiteral("货品编码"), QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("型号"),
                           QStringLiteral("单位"), QStringLiteral("入库单价"), QStringLiteral("出库单价"), QStringLiteral("内部单价"),
                           QStringLiteral("库存总额"), QStringLiteral("默认货位"), QStringLiteral("警戒库存"), QStringLiteral("平均单价"),
                           QStringLiteral("增值税率"), QStringLiteral("访问时间"), QStringLiteral("Complex")}));
    QTest::mouseClick(w->optRefers[1], Qt::LeftButton);
    const QString customerText = w->txtRefers->toPlainText();
    EXPECT_TRUE(customerText.startsWith(QStringLiteral("\n  客户名称:          \t甲公司\n"))) << customerText.toStdString();
    EXPECT_EQ(detailNames(customerText), (QStringList{QStringLiteral("客户名称"), QStringLiteral("供货客户"),
                                                      QStringLiteral("提货客户"), QStringLiteral("相关客户")}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}


// The detail page writes amounts as the lists beside it do: whole and small amounts in plain digits,
// never in an exponent form that reads as another number.
TEST_F(RefersScenario, DetailPageShowsAmountsInPlainDigits)
{
    const qint32 a = goods(QStringLiteral("A001"));
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 100000, 出库单价 = 0.0001, 内部单价 = 2.5, 库存总额 = 1000000, "
                             "平均单价 = 12345678.9012, 警戒库存 = 15000000, 增值税率 = 170 WHERE ID = ?"),
              {a});
    stock(a, QStringLiteral("L1"), 1000000);
    auto w = open(QStringLiteral("A001"), QString(), 0, 1);
    std::map<QString, QString> shown;
    for (const QString &line : w->txtRefers->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        shown[line.section(QLatin1Char(':'), 0, 0).trimmed()] = line.section(QLatin1Char('\t'), 1);
    EXPECT_EQ(shown[QStringLiteral("入库单价")], QStringLiteral("100000"));
    EXPECT_EQ(shown[QStringLiteral("出库单价")], QStringLiteral("0.0001"));
    EXPECT_EQ(shown[QStringLiteral("内部单价")], QStringLiteral("2.5"));
    EXPECT_EQ(shown[QStringLiteral("库存总额")], QStringLiteral("1000000"));
    EXPECT_EQ(shown[QStringLiteral("平均单价")], QStringLiteral("12345678.9012"));
    EXPECT_EQ(shown[QStringLiteral("警戒库存")], QStringLiteral("15000000"));
    EXPECT_EQ(shown[QStringLiteral("增值税率")], QStringLiteral("170"));
    // The stock tab shows the same quantity in the same form.
    clickTab(w.get(), 1);
    ASSERT_GE(w->lvwReport->topLevelItemCount(), 1);
    EXPECT_EQ(w->lvwReport->topLevelItem(0)->text(1), QStringLiteral("1000000"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// The value of the stock at a location is its quantity times the average price, rounded once to the
// ten-thousandth with halves to the even neighbour, as amounts are: 2.5 x 12.3457 is 30.8642 and
// 2.5 x 0.1235 is 0.3088, whatever binary floating point makes of the products.
TEST_F(RefersScenario, StockValueIsTheExactProductRoundedHalfToEven)
{
    struct Case
    {
        double price;
        std::vector<std::pair<const char *, double>> held;   // location, quantity
        QStringList values;                                 // 估价 per location, then the total
    };
    const Case cases[] = {
        {12.3457, {{"L1", 2.5}, {"L2", 0.5}}, {"30.8642", "6.1728", "37.037"}},
        {0.1235, {{"L1", 2.5}, {"L2", 3.5}}, {"0.3088", "0.4322", "0.741"}},
        {2.0003, {{"L1", 3.5}, {"L2", 1.5}}, {"7.001", "3.0004", "10.0014"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.price);
        const QString code = QStringLiteral("V%1").arg(++n);
        const qint32 g = goods(code, false, c.price);
        for (const auto &[location, qty] : c.held)
            stock(g, QString::fromLatin1(location), qty);
        auto w = open(code, QString(), 0, 2);
        QStringList shown;
        for (const QStringList &row : rows(w->lvwReport))
            if (!row.value(0).isEmpty())
                shown << row.value(2);
        EXPECT_EQ(shown, c.values);
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// Clicking into the detail text or the list leaves the box as clicking any other control does.
TEST_F(RefersScenario, ClickingTheDetailTextOrTheListLooksTheTypedCodeUp)
{
    goods(QStringLiteral("A001"));
    const qint32 b = goods(QStringLiteral("B002"));
    stock(b, QStringLiteral("L1"), 7);
    auto w = open(QStringLiteral("A001"), QString(), 0, 1);
    type(w->txtTrack, QStringLiteral("B002"));
    QTest::mouseClick(w->txtRefers->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w->sGoods, QStringLiteral("B002"));
    EXPECT_TRUE(w->txtRefers->toPlainText().contains(QStringLiteral("\tB002\n")));

    clickTab(w.get(), 1);
    ASSERT_EQ(w->lvwReport->topLevelItemCount(), 3);
    type(w->txtTrack, QStringLiteral("A001"));
    QTest::mouseClick(w->lvwReport->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w->sGoods, QStringLiteral("A001"));
    EXPECT_EQ(w->lvwReport->topLevelItem(w->lvwReport->topLevelItemCount() - 1)->text(1), QStringLiteral("0"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

} // namespace

} // namespace kv::test
