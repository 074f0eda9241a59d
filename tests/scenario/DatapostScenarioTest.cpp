// Account sets written by other tools or earlier builds, read through the main window: a goods
// item's kit flag held as a word or left empty is still a plain goods item, and its records show;
// goods whose category was left Null offer their locations in the entry window.
#include "ScenarioFixture.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

struct FlagForm
{
    const char *name;
    QVariant stored;
};

void PrintTo(const FlagForm &form, std::ostream *os) { *os << form.name; }

class StoredKitFlagScenario : public ScenarioFixture, public ::testing::WithParamInterface<FlagForm>
{
protected:
    QStringList shownCodes() { return column(records(), QStringLiteral("货品编码")); }
};

// B01 is posted as the plain goods it is; its kit flag is then rewritten in the form another tool
// stores a no, and the record view, read again in both kit display modes, still lists its line.
TEST_P(StoredKitFlagScenario, RecordsOfPlainGoodsShowWhateverFormTheirNoTakes)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("3"), {}, {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("4"), {}, {}}}));
    ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    db().exec(QStringLiteral("UPDATE 货品信息表 SET Complex = ? WHERE 货品编码 = 'B01'"), {GetParam().stored});

    for (const char *mode : {"mnuBatchMode_1", "mnuBatchMode_0"}) {
        ASSERT_TRUE(clickEntry(QString::fromLatin1(mode)));
        QStringList codes = shownCodes();
        codes.sort();
        EXPECT_EQ(codes, (QStringList{QStringLiteral("A01"), QStringLiteral("B01")})) << mode;
        EXPECT_TRUE(totalsShow(3, s("入库2次 总额:￥23.00元"))) << mode << ": " << recordTotals().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, StoredKitFlagScenario,
                         ::testing::Values(FlagForm{"zero", 0}, FlagForm{"False", QStringLiteral("False")},
                                           FlagForm{"false_lower_spaced", QStringLiteral(" false ")},
                                           FlagForm{"null", QVariant()}),
                         [](const ::testing::TestParamInfo<FlagForm> &info) {
                             return std::string(info.param.name);
                         });

class NullCategoryScenario : public ScenarioFixture
{
protected:
    // B01's category left Null, as other tools store a category left empty, and stock of it at two
    // locations.
    void prepare(Database &db) override
    {
        db.exec(QStringLiteral("UPDATE 货品信息表 SET 类别 = NULL WHERE 货品编码 = 'B01'"));
        const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = 'B01'"));
        for (const auto &[position, quantity] : {std::pair{"一号库", 5}, std::pair{"二号库", 3}})
            db.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, ?, ?)"),
                    {id, QString::fromUtf8(position), quantity});
    }
};

// 出库登记 with B01's code typed: the location list offers both locations that hold it.
TEST_F(NullCategoryScenario, StockOutOffersTheLocationsOfGoodsWithoutACategory)
{
    QStringList offered;
    QString category;
    entryAction = [&](frmInOut &w) {
        w.txtGoodInf[4]->setFocus();
        QTest::keyClicks(w.txtGoodInf[4], QStringLiteral("B01"));
        QTest::keyClick(w.txtGoodInf[4], Qt::Key_Return);
        category = w.cmbGoodInf[0]->currentText();
        for (int i = 0; i < w.cmbGoodInf[3]->count(); ++i)
            offered << w.cmbGoodInf[3]->itemText(i);
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_1")));
    EXPECT_EQ(category, QString());
    offered.sort();
    EXPECT_EQ(offered, (QStringList{s("一号库"), s("二号库")}));
}

} // namespace
} // namespace kv::test
