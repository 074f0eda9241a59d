// How many kits the stock of each location and of all locations would make.
#include "planning/PlanningFixture.h"
#include "planning/Refers.h"
#include "posting/PostResult.h"

namespace kv::test {

namespace {

// Checks kit counts derived from component stock divided by the quantity each kit needs, with the
// scarcest component setting the limit. The parameterized test builds a kit, its components and
// their stock from a KitCase, then compares the computed counts as text. Separate tests cover an
// empty kit, a zero quantity per kit and the layout of the display rows. The structs hold plain
// literals, so one table can describe every stock situation.
struct Part
{
    const char *code;
    double perKit;
};
struct Held
{
    const char *code;
    const char *location;
    double qty;
};
struct KitCase
{
    // Becomes the test name's suffix, so it must be unique in the table and hold only characters
    // GoogleTest accepts in names.
    const char *name;
    std::vector<Part> parts;
    std::vector<Held> stock;
    std::vector<std::pair<QString, QString>> locations;   // location -> kits shown
    QString all;                                          // "" when no 全部 row
};

class KitAvailabilityTable : public PlanningFixture, public ::testing::WithParamInterface<KitCase>
{
};

TEST_P(KitAvailabilityTable, CountsKitsPerLocationAndOverAll)
{
    const KitCase &c = GetParam();
    const qint32 kit = goods(QStringLiteral("KIT"), true);
    std::map<QString, qint32> ids;
    for (const Part &p : c.parts) {
        const QString code = QString::fromUtf8(p.code);
        // A code listed twice reuses its goods record, yet each entry still adds its own component
        // line.
        if (!ids.count(code))
            ids[code] = goods(code);
        component(kit, ids[code], p.perKit);
    }
    // at() throws for a code missing from parts, so a case can stock only its own components.
    for (const Held &h : c.stock)
        stock(ids.at(QString::fromUtf8(h.code)), QString::fromUtf8(h.location), h.qty);

    const KitAvailability kits = ComputeKitAvailability(db(), false, kit);
    std::vector<std::pair<QString, QString>> shown;
    for (const auto &[location, count] : kits.locations)
        shown.emplace_back(location, count.toString());
    // Vectors compare element by element, so the order of the locations counts too.
    EXPECT_EQ(shown, c.locations);
    // Qt treats null and empty strings as equal, so an absent total matches "", while a total of
    // zero would not.
    EXPECT_EQ(kits.all ? kits.all->toString() : QString(), c.all);
}

// In smallerRatio, 10/2 = 5 and 7/1 = 7, so 5 kits. In missingComponent no location holds both
// parts, yet the overall count is min(10, 3) = 3. In spreadHalves each location gives 1/2 = 0.5,
// and the pooled stock 2/2 = 1.
INSTANTIATE_TEST_SUITE_P(
    Kits, KitAvailabilityTable,
    ::testing::Values(
        KitCase{"smallerRatio", {{"A", 2}, {"B", 1}}, {{"A", "L1", 10}, {"B", "L1", 7}}, {{"L1", "5"}}, "5"},
        KitCase{"fourDecimals", {{"A", 3}}, {{"A", "L1", 10}}, {{"L1", "3.3333"}}, "3.3333"},
        KitCase{"halfKit", {{"A", 4}}, {{"A", "L1", 10}}, {{"L1", "2.5"}}, "2.5"},
        KitCase{"missingComponent", {{"A", 1}, {"B", 1}}, {{"A", "L1", 10}, {"B", "L2", 3}}, {}, "3"},
        KitCase{"zeroStock", {{"A", 1}, {"B", 1}}, {{"A", "L1", 10}, {"B", "L1", 0}}, {}, ""},
        KitCase{"spreadHalves", {{"A", 2}, {"B", 2}},
                {{"A", "L1", 1}, {"B", "L1", 1}, {"A", "L2", 1}, {"B", "L2", 1}}, {{"L1", "0.5"}, {"L2", "0.5"}}, "1"},
        // Over all locations each component's stock is counted once, however many components the kit has.
        KitCase{"allNotDoubled", {{"A", 1}, {"B", 1}, {"C", 1}}, {{"A", "L1", 4}, {"B", "L1", 4}, {"C", "L1", 4}}, {{"L1", "4"}}, "4"},
        KitCase{"noStockAtAll", {{"A", 1}}, {}, {}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

class KitAvailabilityFaults : public PlanningFixture
{
};

TEST_F(KitAvailabilityFaults, EmptyKitRaisesTheExpansionsRefusal)
{
    const qint32 kit = goods(QStringLiteral("KIT"), true);
    try {
        ComputeKitAvailability(db(), false, kit);
        // Without this the test would pass when nothing is thrown.
        FAIL() << "no refusal";
    } catch (const EngineError &e) {
        EXPECT_EQ(e.description(), QStringLiteral("Product group is empty."));
    }
}

TEST_F(KitAvailabilityFaults, ZeroQuantityPerKitIsFlaggedOnceWithoutRows)
{
    const qint32 kit = goods(QStringLiteral("KIT"), true);
    const qint32 a = goods(QStringLiteral("A"));
    component(kit, a, 0);
    stock(a, QStringLiteral("L1"), 5);
    // Stock in a second location shows that neither place yields a row when the need is zero.
    stock(a, QStringLiteral("L2"), 5);
    const KitAvailability kits = ComputeKitAvailability(db(), false, kit);
    EXPECT_TRUE(kits.zeroNeed);
    EXPECT_TRUE(kits.locations.empty());
}

TEST_F(KitAvailabilityFaults, RowsEndWithSpacersAndFootnote)
{
    KitAvailability kits;
    kits.locations.emplace_back(QStringLiteral("L1"), Currency::fromInt(4));
    kits.all = Currency::fromInt(4);
    const auto rows = KitAvailabilityRows(kits);
    // Stops here on a wrong size, since the indexing below would run past the end.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("L1"), QStringLiteral("4"), QStringLiteral("N/A")}));
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")}));
    EXPECT_EQ(rows[2].value(0), QStringLiteral("全部"));
    EXPECT_EQ(rows[4], (QStringList{QStringLiteral("备注:"), QStringLiteral("参考套件配置"), QStringLiteral(" ")}));
}

} // namespace

} // namespace kv::test
