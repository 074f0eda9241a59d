// Several options of the account set changed at once, as users run with them: each case sets them
// where the options window stores them, types a short document through the entry window and
// compares every figure, text and refusal with one worked out by hand for that combination.
#include "EntryLineFixture.h"

#include "platform/Currency.h"
#include "support/ui/Typing.h"

#include <QApplication>
#include <QSqlQuery>

#include <cmath>
#include <QTest>

namespace kv::test {
namespace {

class EntryOptionsTogether : public EntryLineFixture
{
protected:
    // Stores the settings as the options window writes them and reads them back as the program does
    // when the account set is opened.
    void store(const QList<std::pair<QString, QString>> &values)
    {
        for (const auto &[key, text] : values)
            setSetting(key, text);
        ASSERT_EQ(LoadAccountSettings(data(), ui, settings), 0);
    }
    static void typeIntoCombo(QComboBox *combo, const QString &text)
    {
        combo->setFocus();
        combo->lineEdit()->selectAll();
        typeText(combo->lineEdit(), text);
        QTest::keyClick(combo, Qt::Key_Tab);
    }
    static void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Two stock-ins of A01 into A区, typed through the window: 2 at 3 and 2 at 5.
    void twoStockIns()
    {
        auto w = shown(0);
        for (const auto &[quantity, price, button] : {std::tuple{"2", "3", 1}, std::tuple{"2", "5", 2}}) {
            typeCode(*w, QStringLiteral("A01"));
            typeInto(w->txtGoodInf[1], QString::fromUtf8(quantity));
            typeInto(w->txtGoodInf[2], QString::fromUtf8(price));
            QTest::keyClick(w->txtGoodInf[2], Qt::Key_Tab);
            click(w->cmdCommand[button]);
        }
        ASSERT_FALSE(w->isVisible()) << ui.lastMessage().toStdString();
        ASSERT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表 WHERE ID=%1").arg(goods)).toDouble(), 4.0);
        ui.clear();
    }
};

// Stock-out priced by the program (consumption mode) under each cost method, with the goods code
// shielded (the goods chosen through category, name and model) or the goods information shielded
// (the goods chosen by its code): the price and total say "自动" on both lines of the document, and
// each line is priced at the cost of the layers it takes.
struct AutomaticOut
{
    const char *name;
    const char *costMode;
    const char *shieldMode;
    double firstCost;    // 3 taken from the layers 2 at 3 and 2 at 5
    double secondCost;   // 1 more
};

class EntryAutomaticOut : public EntryOptionsTogether, public ::testing::WithParamInterface<AutomaticOut>
{
};

TEST_P(EntryAutomaticOut, BothLinesArePricedAtTheCostOfTheLayersTheyTake)
{
    const AutomaticOut &c = GetParam();
    addEmployee(QStringLiteral("李四"), QStringLiteral("OTrans"));
    addPartner(QStringLiteral("乙店"), QStringLiteral("Customer"));
    ASSERT_NO_FATAL_FAILURE(store({{QStringLiteral("OperMode"), QStringLiteral("0")}}));
    twoStockIns();
    ASSERT_NO_FATAL_FAILURE(store({{QStringLiteral("CostMode"), QString::fromUtf8(c.costMode)},
                                   {QStringLiteral("ShieldMode"), QString::fromUtf8(c.shieldMode)}}));

    auto w = shown(1);
    const auto chooseGoods = [&] {
        if (settings.ShieldMode == 1) {
            EXPECT_FALSE(w->txtGoodInf[4]->isEnabled());
            typeIntoCombo(w->cmbGoodInf[0], QStringLiteral("五金"));
            typeIntoCombo(w->cmbGoodInf[1], QStringLiteral("螺丝"));
            typeIntoCombo(w->cmbGoodInf[2], QStringLiteral("M3"));
        } else {
            EXPECT_FALSE(w->cmbGoodInf[0]->isEnabled());
            typeCode(*w, QStringLiteral("A01"));
        }
        EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("A01"));
        EXPECT_EQ(w->cmbGoodInf[3]->currentText(), QStringLiteral("A区"));
    };
    for (int box : {2, 3}) {
        EXPECT_EQ(w->txtGoodInf[box]->text(), QStringLiteral("自动")) << box;
        EXPECT_FALSE(w->txtGoodInf[box]->isEnabled()) << box;
    }
    chooseGoods();
    typeInto(w->txtGoodInf[1], QStringLiteral("3"));
    typeIntoCombo(w->cmbGoodInf[5], QStringLiteral("李四"));
    typeIntoCombo(w->cmbGoodInf[6], QStringLiteral("乙店"));
    click(w->cmdCommand[1]);
    ASSERT_TRUE(w->isVisible()) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    for (int box : {2, 3}) {
        EXPECT_EQ(w->txtGoodInf[box]->text(), QStringLiteral("自动")) << box;
        EXPECT_FALSE(w->txtGoodInf[box]->isEnabled()) << box;
    }

    chooseGoods();
    typeInto(w->txtGoodInf[1], QStringLiteral("1"));
    click(w->cmdCommand[2]);
    EXPECT_FALSE(w->isVisible()) << ui.lastMessage().toStdString();

    QSqlQuery q = data().exec(QStringLiteral("SELECT 数量, 单价, 总额, 进货价, 出库单号 FROM 出库记录表 ORDER BY ID"));
    const double quantities[] = {3, 1};
    const double costs[] = {c.firstCost, c.secondCost};
    for (int line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(q.next());
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), quantities[line]);
        // The unit price is an amount of four decimals: 11 / 3 is 3.6667.
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), std::round(costs[line] / quantities[line] * 10000) / 10000);
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), costs[line]);
        EXPECT_DOUBLE_EQ(q.value(3).toDouble(), costs[line]);
        EXPECT_EQ(q.value(4).toLongLong(), 1);
    }
    EXPECT_FALSE(q.next());
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表 WHERE ID=%1").arg(goods)).toDouble(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    CostMethodAndShielding, EntryAutomaticOut,
    ::testing::Values(AutomaticOut{"FirstInCodeShielded", "0", "1", 11, 5}, AutomaticOut{"FirstInInfoShielded", "0", "2", 11, 5},
                      AutomaticOut{"LastInCodeShielded", "1", "1", 13, 3}, AutomaticOut{"LastInInfoShielded", "1", "2", 13, 3}),
    [](const auto &info) { return std::string(info.param.name); });

// The stock query while the main window sums its views: the location cannot be typed and says
// "全部" from the start and on every further line; with the automatic lookups on the quantity is the
// stock over every location, with them off the user types the goods and the query is answered.
struct SummedQuery
{
    const char *name;
    const char *autoFilt;
};

class EntrySummedQuery : public EntryOptionsTogether, public ::testing::WithParamInterface<SummedQuery>
{
};

TEST_P(EntrySummedQuery, EveryLineAsksOverAllLocations)
{
    const SummedQuery &c = GetParam();
    addStock(goods, QStringLiteral("A区"), 3);
    addStock(goods, QStringLiteral("B区"), 4);
    ASSERT_NO_FATAL_FAILURE(store({{QStringLiteral("AutoFilt"), QString::fromUtf8(c.autoFilt)},
                                   {QStringLiteral("ShieldMode"), QStringLiteral("0")}}));
    posting.SummaryMode = 1;
    auto w = shown(6);
    EXPECT_FALSE(w->cmbGoodInf[3]->isEnabled());
    for (int button : {1, 2}) {
        SCOPED_TRACE(button);
        EXPECT_EQ(w->cmbGoodInf[3]->currentText(), QStringLiteral("全部"));
        typeCode(*w, QStringLiteral("A01"));
        if (settings.AutoFilt) {
            EXPECT_EQ(Currency::fromLeadingNumber(w->txtGoodInf[1]->text()), Currency::fromInt(7))
                << w->txtGoodInf[1]->text().toStdString();
        } else {
            EXPECT_TRUE(w->cmbGoodInf[0]->currentText().isEmpty());
            typeIntoCombo(w->cmbGoodInf[0], QStringLiteral("五金"));
            typeIntoCombo(w->cmbGoodInf[1], QStringLiteral("螺丝"));
            typeIntoCombo(w->cmbGoodInf[2], QStringLiteral("M3"));
            typeIntoCombo(w->cmbGoodInf[4], QStringLiteral("个"));
        }
        EXPECT_EQ(w->cmbGoodInf[3]->currentText(), QStringLiteral("全部"));
        click(w->cmdCommand[button]);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(w->isVisible(), button == 1);
    }
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表")).toDouble(), 7.0);
}

INSTANTIATE_TEST_SUITE_P(Lookups, EntrySummedQuery,
                         ::testing::Values(SummedQuery{"LookupsOn", "-1"}, SummedQuery{"LookupsOff", "0"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test
