// Several options of the account set changed at once, as users run with them: each case sets them
// where the options window stores them, types a short document through the entry window and
// compares every figure, text and refusal with one worked out by hand for that combination.
#include "EntryLineFixture.h"

#include "platform/Currency.h"
#include "entry/EntryNumbers.h"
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
    const char *shieldMode;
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
                                   {QStringLiteral("ShieldMode"), QString::fromUtf8(c.shieldMode)}}));
    posting.SummaryMode = 1;
    auto w = shown(6);
    EXPECT_FALSE(w->cmbGoodInf[3]->isEnabled());
    for (int button : {1, 2}) {
        SCOPED_TRACE(button);
        EXPECT_EQ(w->cmbGoodInf[3]->currentText(), QStringLiteral("全部"));
        if (settings.ShieldMode == 1) {
            // The code cannot be typed: the goods is chosen by its category, name and model.
            EXPECT_FALSE(w->txtGoodInf[4]->isEnabled());
            typeIntoCombo(w->cmbGoodInf[0], QStringLiteral("五金"));
            typeIntoCombo(w->cmbGoodInf[1], QStringLiteral("螺丝"));
            typeIntoCombo(w->cmbGoodInf[2], QStringLiteral("M3"));
            EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("A01"));
        } else {
            typeCode(*w, QStringLiteral("A01"));
        }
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
        if (button == 1) {
            EXPECT_EQ(QApplication::focusWidget(),
                      settings.ShieldMode == 1 ? static_cast<QWidget *>(w->cmbGoodInf[0]) : w->txtGoodInf[4]);
        }
    }
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表")).toDouble(), 7.0);
}

INSTANTIATE_TEST_SUITE_P(Lookups, EntrySummedQuery,
                         ::testing::Values(SummedQuery{"LookupsOn", "-1", "0"}, SummedQuery{"LookupsOff", "0", "0"},
                                           SummedQuery{"CodeShielded", "-1", "1"}, SummedQuery{"InfoShielded", "-1", "2"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// Numbers that may carry letters, typed in small letters with the upper-casing on or off, while the
// handler of an existing document is locked: the document RK0001 is the same document however its
// letters are typed, as the account set compares texts, so its handler is taken and the stored last
// number stays.
struct LetterNumberCase
{
    const char *name;
    const char *autoCapital;
    const char *operShield;
};

class EntryLetterNumbers : public EntryOptionsTogether, public ::testing::WithParamInterface<LetterNumberCase>
{
};

TEST_P(EntryLetterNumbers, AnExistingDocumentIsFoundHoweverItsLettersAreTyped)
{
    const LetterNumberCase &c = GetParam();
    addEmployee(QStringLiteral("王五"), QStringLiteral("ITrans"));
    ASSERT_NO_FATAL_FAILURE(store({{QStringLiteral("AlphaNo"), QStringLiteral("-1")},
                                   {QStringLiteral("AutoCapital"), QString::fromUtf8(c.autoCapital)},
                                   {QStringLiteral("OperShield"), QString::fromUtf8(c.operShield)},
                                   {QStringLiteral("CustShield"), QStringLiteral("0")}}));
    numbersAsTexts(QStringLiteral("入库记录表"), QStringLiteral("入库单号"));
    const long wang = long(data().scalar(QStringLiteral("SELECT Emp_ID FROM 雇员信息表 WHERE 姓名='王五'")).toLongLong());
    for (const char *number : {"RK0001", "RK0002"})
        data().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                   "VALUES (?, ?, 1, 1, 1, '2027-12-30 09:00:00', 'A区', ?, ?, 0)"),
                    {qlonglong(goods), QString::fromUtf8(number), qlonglong(wang), qlonglong(supplier)});
    setSetting(QStringLiteral("LastCode0"), QStringLiteral("RK0002"));

    auto w = shown(0);
    w->txtGoodInf[0]->setFocus();
    w->txtGoodInf[0]->selectAll();
    QTest::keyClicks(w->txtGoodInf[0], QStringLiteral("rk0001"));
    typeCode(*w, QStringLiteral("A01"));
    if (settings.OperShield) {
        EXPECT_FALSE(w->cmbGoodInf[5]->isEnabled());
        EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("王五"));
    } else {
        EXPECT_TRUE(w->cmbGoodInf[5]->isEnabled());
        EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("张三"));
    }
    typeInto(w->txtGoodInf[1], QStringLiteral("2"));
    click(w->cmdCommand[2]);
    EXPECT_FALSE(w->isVisible()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='LastCode0'")), QStringLiteral("RK0002"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 数量=2")), QStringLiteral("1"));
    const auto next = shown(0);
    EXPECT_EQ(next->txtGoodInf[0]->text(), QStringLiteral("RK0003"));
}

INSTANTIATE_TEST_SUITE_P(UpperCasingAndLock, EntryLetterNumbers,
                         ::testing::Values(LetterNumberCase{"UpperCasedLocked", "-1", "-1"},
                                           LetterNumberCase{"AsTypedLocked", "0", "-1"},
                                           LetterNumberCase{"AsTypedUnlocked", "0", "0"}),
                         [](const auto &info) { return std::string(info.param.name); });

// With letters allowed and the number formatting on, a number is text: only a plain run of digits is
// padded to the box's eight places. A decimal or exponent form read as a number lost what was typed
// ("2026.10" became 00002026) and joined the line to another document's number.
struct TypedLetterNumberCase
{
    const char *name;
    const char *typed;
    const char *kept;   // shown as the box is left, and posted
};

class EntryTypedLetterNumbers : public EntryOptionsTogether, public ::testing::WithParamInterface<TypedLetterNumberCase>
{
};

TEST_P(EntryTypedLetterNumbers, TheNumberIsPostedAsTyped)
{
    const TypedLetterNumberCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(store({{QStringLiteral("AlphaNo"), QStringLiteral("-1")},
                                   {QStringLiteral("AutoFormat"), QStringLiteral("-1")},
                                   {QStringLiteral("OperShield"), QStringLiteral("0")},
                                   {QStringLiteral("CustShield"), QStringLiteral("0")}}));
    numbersAsTexts(QStringLiteral("入库记录表"), QStringLiteral("入库单号"));

    auto w = shown(0);
    w->txtGoodInf[0]->setFocus();
    w->txtGoodInf[0]->selectAll();
    QTest::keyClicks(w->txtGoodInf[0], QString::fromUtf8(c.typed));
    typeCode(*w, QStringLiteral("A01"));
    EXPECT_EQ(w->txtGoodInf[0]->text(), QString::fromUtf8(c.kept));
    typeInto(w->txtGoodInf[1], QStringLiteral("2"));
    click(w->cmdCommand[2]);
    EXPECT_FALSE(w->isVisible()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT 入库单号 FROM 入库记录表 WHERE 数量=2")), QString::fromUtf8(c.kept));
}

INSTANTIATE_TEST_SUITE_P(Typed, EntryTypedLetterNumbers,
                         ::testing::Values(TypedLetterNumberCase{"Decimal", "2026.10", "2026.10"},
                                           TypedLetterNumberCase{"Exponent", "1E3", "1E3"},
                                           TypedLetterNumberCase{"Grouped", "1,200", "1,200"},
                                           TypedLetterNumberCase{"Signed", "-5", "-5"},
                                           TypedLetterNumberCase{"Digits", " 88 ", "00000088"},
                                           TypedLetterNumberCase{"Letters", "RK7", "RK7"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Quantity decimals with the number formatting on or off: the quantity posted is the one the box
// shows, and the total posted is that quantity times the price.
struct DecimalsCase
{
    const char *name;
    const char *decimals;
    const char *autoFormat;
    const char *typed;
    double quantity;   // as shown and posted
    double total;      // at the price 2
};

class EntryQuantityDecimals : public EntryOptionsTogether, public ::testing::WithParamInterface<DecimalsCase>
{
};

TEST_P(EntryQuantityDecimals, TheQuantityShownIsTheQuantityPostedAndPriced)
{
    const DecimalsCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(store({{QStringLiteral("Decimals"), QString::fromUtf8(c.decimals)},
                                   {QStringLiteral("AutoFormat"), QString::fromUtf8(c.autoFormat)}}));
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[2], QStringLiteral("2"));
    typeInto(w->txtGoodInf[1], QString::fromUtf8(c.typed));
    QTest::keyClick(w->txtGoodInf[1], Qt::Key_Tab);
    EXPECT_EQ(ReadEntryAmount(w->txtGoodInf[1]->text()).value_or(Currency()), Currency::fromDouble(c.quantity))
        << w->txtGoodInf[1]->text().toStdString();
    EXPECT_EQ(ReadEntryAmount(w->txtGoodInf[3]->text()).value_or(Currency()), Currency::fromDouble(c.total))
        << w->txtGoodInf[3]->text().toStdString();
    click(w->cmdCommand[2]);
    EXPECT_FALSE(w->isVisible()) << ui.lastMessage().toStdString();
    QSqlQuery q = data().exec(QStringLiteral("SELECT 数量, 单价, 总额 FROM 入库记录表"));
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), c.quantity);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), c.total);
}

INSTANTIATE_TEST_SUITE_P(
    DecimalsAndFormatting, EntryQuantityDecimals,
    ::testing::Values(DecimalsCase{"ThreeFormatted", "3", "-1", "1.2345", 1.235, 2.47},
                      DecimalsCase{"ThreeAsTyped", "3", "0", "1.2345", 1.2345, 2.469},
                      DecimalsCase{"NoneFormatted", "0", "-1", "2.5", 2.5, 5},
                      DecimalsCase{"TwoFormatted", "2", "-1", "0.125", 0.13, 0.26}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// A posted stock-out corrected while the program prices stock-outs (consumption mode) or while the
// user prices them (sales mode): the price and total show what the corrected line will carry.
struct CorrectedOutCase
{
    const char *name;
    const char *operMode;
    const char *price;   // shown before and after the quantity is typed over
    const char *total;   // after the quantity 2 is typed over
};

class EntryCorrectedOut : public EntryOptionsTogether, public ::testing::WithParamInterface<CorrectedOutCase>
{
};

TEST_P(EntryCorrectedOut, ThePriceAndTotalShowWhatTheCorrectionPosts)
{
    const CorrectedOutCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(store({{QStringLiteral("OperMode"), QString::fromUtf8(c.operMode)}}));
    posting.ModifyMode = 1;
    loadRecordInfo = [](GoodInfLine &line) {
        line.sTexts = QStringList{"五金", "螺丝", "M3", "A区", "个", "张三", "甲厂", ""};
        line.sValues = QStringList{"7", "3", "3.6667", "11", "A01"};
        return true;
    };
    auto w = shown(1);
    EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("0000007"));
    EXPECT_EQ(w->txtGoodInf[2]->text(), QString::fromUtf8(c.price));
    EXPECT_EQ(w->txtGoodInf[2]->isEnabled(), settings.OperMode != 0);
    typeInto(w->txtGoodInf[1], QStringLiteral("2"));
    QTest::keyClick(w->txtGoodInf[1], Qt::Key_Tab);
    EXPECT_EQ(w->txtGoodInf[2]->text(), QString::fromUtf8(c.price));
    EXPECT_EQ(w->txtGoodInf[3]->text(), QString::fromUtf8(c.total));
    EXPECT_EQ(w->txtGoodInf[3]->isEnabled(), settings.OperMode != 0);
}

INSTANTIATE_TEST_SUITE_P(OperModes, EntryCorrectedOut,
                         ::testing::Values(CorrectedOutCase{"Consumption", "0", "自动", "自动"},
                                           CorrectedOutCase{"Sales", "1", "3.6667", "￥7.33"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// The handler and party locks of an existing document, each on or off, over two lines of one
// stock-in whose goods were last handled and supplied by different people: a locked field keeps the
// document's value on the second line, an unlocked one takes the second goods' own.
struct LocksCase
{
    const char *name;
    const char *operShield;
    const char *custShield;
    const char *secondHandler;
    const char *secondSupplier;
};

class EntryHeaderLocks : public EntryOptionsTogether, public ::testing::WithParamInterface<LocksCase>
{
};

TEST_P(EntryHeaderLocks, TheSecondLineKeepsWhatIsLockedAndTakesTheRest)
{
    const LocksCase &c = GetParam();
    addEmployee(QStringLiteral("李四"), QStringLiteral("ITrans"));
    addPartner(QStringLiteral("乙厂"), QStringLiteral("Supplier"));
    const long second = addGoods(QStringLiteral("B01"), QStringLiteral("五金"), QStringLiteral("螺母"), QStringLiteral("M3"));
    data().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价=4, 默认货位='A区', "
                               "ITrans_ID=(SELECT Emp_ID FROM 雇员信息表 WHERE 姓名='李四'), "
                               "Sup_ID=(SELECT Cus_ID FROM 客户信息表 WHERE 客户名称='乙厂') WHERE ID=?"),
                {qlonglong(second)});
    ASSERT_NO_FATAL_FAILURE(store({{QStringLiteral("OperShield"), QString::fromUtf8(c.operShield)},
                                   {QStringLiteral("CustShield"), QString::fromUtf8(c.custShield)}}));
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("1"));
    click(w->cmdCommand[1]);
    ASSERT_TRUE(w->isVisible());
    ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(w->cmbGoodInf[5]->isEnabled(), !settings.OperShield);
    EXPECT_EQ(w->cmbGoodInf[6]->isEnabled(), !settings.CustShield);

    typeCode(*w, QStringLiteral("B01"));
    EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QString::fromUtf8(c.secondHandler));
    EXPECT_EQ(w->cmbGoodInf[6]->currentText(), QString::fromUtf8(c.secondSupplier));
    typeInto(w->txtGoodInf[1], QStringLiteral("2"));
    click(w->cmdCommand[2]);
    EXPECT_FALSE(w->isVisible()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(x, ';') FROM (SELECT r.入库单号 || '|' || g.货品编码 || '|' || e.姓名 || '|' "
                                   "|| p.客户名称 || '|' || printf('%g', r.总额) AS x FROM 入库记录表 r JOIN 货品信息表 g ON g.ID=r.ID "
                                   "JOIN 雇员信息表 e ON e.Emp_ID=r.经办人ID JOIN 客户信息表 p ON p.Cus_ID=r.Sup_ID ORDER BY g.货品编码)")),
              QStringLiteral("1|A01|张三|甲厂|2.5;1|B01|%1|%2|8").arg(QString::fromUtf8(c.secondHandler), QString::fromUtf8(c.secondSupplier)));
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, EntryHeaderLocks,
                         ::testing::Values(LocksCase{"BothLocked", "-1", "-1", "张三", "甲厂"},
                                           LocksCase{"HandlerLocked", "-1", "0", "张三", "乙厂"},
                                           LocksCase{"PartyLocked", "0", "-1", "李四", "甲厂"},
                                           LocksCase{"NoneLocked", "0", "0", "李四", "乙厂"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test
