// Account sets written by other tools or earlier builds, read through the main window: a goods
// item's kit flag held as a word or left empty is still a plain goods item, and its records show.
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

} // namespace
} // namespace kv::test
