// The role rules of the party tables: what adding a name does on each kind of tab, what deleting
// does, the order of the reference test, Null flags, and the column layout.
#include "PartnersFixture.h"

#include "masterdata/PartnerRoles.h"

using namespace kv;
using namespace kv::test;

namespace {

class PartnerRoles : public PartnersFixture
{
protected:
    PartnerMode customers = partnerMode(QStringLiteral("Customers"));
    PartnerMode employees = partnerMode(QStringLiteral("Employees"));

    QStringList tabNames(const PartnerMode &mode)
    {
        QStringList names;
        for (int tab = 1; tab <= partnerTabCount(mode); ++tab) {
            QStringList ids;
            QSqlQuery q = data().exec(partnerTabStatement(mode, tab));
            while (q.next())
                ids << q.value(2).toString();
            names << ids.join(QLatin1Char(','));
        }
        return names;
    }
};

} // namespace

TEST_F(PartnerRoles, TabsCaptionsAndChoiceOfTheFirstTab)
{
    EXPECT_EQ(partnerTabCaptions(customers, QStringLiteral("提货")),
              (QStringList{"供货单位", "提货单位", "相关单位", "其他单位", "所有单位"}));
    EXPECT_EQ(partnerTabCaptions(employees, QStringLiteral("领料")),
              (QStringList{"供货经办", "领料经办", "调拨经办", "处理经办", "其他雇员", "所有雇员"}));
    const QList<std::tuple<int, int, int>> cases{{0, 5, 6}, {7, 1, 1}, {-1, 1, 1}, {3, 3, 3}, {6, 1, 6}};
    for (const auto &[asked, customerTab, employeeTab] : cases) {
        EXPECT_EQ(resolvePartnerTab(customers, asked), customerTab) << asked;
        EXPECT_EQ(resolvePartnerTab(employees, asked), employeeTab) << asked;
    }
    EXPECT_EQ(partnerMode(QStringLiteral("customers")).table, QStringLiteral("雇员信息表"))
        << "only the exact word selects the customers";
}

TEST_F(PartnerRoles, EachTabListsTheRowsOfItsRoleAndNullFlagsCountAsNo)
{
    addCustomer(QStringLiteral("甲"), true, false, false);
    addCustomer(QStringLiteral("乙"), false, true, true);
    addCustomer(QStringLiteral("丙"), false, false, false);
    // A row whose flags hold nothing (an older file, or an import) must not vanish from every tab.
    data().exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier, Customer, Relative) VALUES ('丁', NULL, NULL, NULL)"));
    EXPECT_EQ(tabNames(customers), (QStringList{"甲", "乙", "乙", "丙,丁", "甲,乙,丙,丁"}));
}

TEST_F(PartnerRoles, ANewAccountSetGivesRoleFlagsNoRatherThanNull)
{
    data().exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称) VALUES ('无角色')"));
    data().exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES ('无角色')"));
    EXPECT_EQ(customerFlags(QStringLiteral("无角色")), QStringLiteral("000"));
    EXPECT_EQ(employeeFlags(QStringLiteral("无角色")), QStringLiteral("0000"));
    for (const QString &flag : customers.roles)
        EXPECT_EQ(data().field(customers.table, flag)->defaultValue.toInt(), 0) << flag.toStdString();
    for (const QString &flag : employees.roles)
        EXPECT_EQ(data().field(employees.table, flag)->defaultValue.toInt(), 0) << flag.toStdString();
}

TEST_F(PartnerRoles, AddingOnEachTabGivesTheTabsFlags)
{
    using K = PartnerAddResult::Kind;
    struct Case
    {
        int tab;
        const char *name;
        K kind;
        const char *flags;
    };
    // 老供应商 supplies; 收货方 only receives.
    const QList<Case> cases{
        {1, "新名", K::Created, "100"},     {1, "收货方", K::Changed, "110"}, {1, "老供应商", K::Existing, "100"},
        {2, "新名", K::Created, "010"},     {2, "收货方", K::Existing, "010"}, {2, "老供应商", K::Changed, "110"},
        {3, "新名", K::Created, "001"},     {3, "收货方", K::Changed, "011"}, {3, "老供应商", K::Changed, "101"},
        {4, "新名", K::Created, "000"},     {4, "收货方", K::Changed, "000"}, {4, "无角色", K::Existing, "000"},
        {5, "新名", K::Created, "111"},     {5, "收货方", K::Changed, "111"}, {5, "全角色", K::Existing, "111"},
    };
    for (const Case &c : cases) {
        data().exec(QStringLiteral("DELETE FROM 客户信息表"));
        addCustomer(QStringLiteral("老供应商"), true, false, false);
        addCustomer(QStringLiteral("收货方"), false, true, false);
        addCustomer(QStringLiteral("无角色"), false, false, false);
        addCustomer(QStringLiteral("全角色"), true, true, true);
        const QString name = QString::fromUtf8(c.name);
        const PartnerAddResult r = addPartner(data(), customers, c.tab, name);
        EXPECT_EQ(r.kind, c.kind) << c.tab << " " << c.name;
        EXPECT_EQ(customerFlags(name), QString::fromLatin1(c.flags)) << c.tab << " " << c.name;
        EXPECT_EQ(r.id, data().scalar(QStringLiteral("SELECT Cus_ID FROM 客户信息表 WHERE 客户名称=?"), {name}).toLongLong());
        EXPECT_EQ(data().scalar(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")).toInt(), c.kind == K::Created ? 5 : 4);
    }
}

TEST_F(PartnerRoles, TheEmployeesAllTabSetsAllFourFlagsAndANullFlagIsNotSet)
{
    addEmployee(QStringLiteral("张三"), {1, 0, 0, 0});
    addEmployee(QStringLiteral("李四"), {1, 1, 1, 1});
    EXPECT_EQ(addPartner(data(), employees, 6, QStringLiteral("张三")).kind, PartnerAddResult::Kind::Changed);
    EXPECT_EQ(employeeFlags(QStringLiteral("张三")), QStringLiteral("1111"));
    EXPECT_EQ(addPartner(data(), employees, 6, QStringLiteral("李四")).kind, PartnerAddResult::Kind::Existing);

    data().exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名, ITrans, OTrans, MTrans, DTrans) VALUES ('王五', NULL, 1, 1, 1)"));
    EXPECT_EQ(addPartner(data(), employees, 6, QStringLiteral("王五")).kind, PartnerAddResult::Kind::Changed);
    EXPECT_EQ(employeeFlags(QStringLiteral("王五")), QStringLiteral("1111"));
}

TEST_F(PartnerRoles, ANameWithAnApostropheIsFoundAndStoredAsTyped)
{
    const QString name = QStringLiteral("O'Brien's 商店");
    EXPECT_EQ(addPartner(data(), customers, 1, name).kind, PartnerAddResult::Kind::Created);
    EXPECT_EQ(addPartner(data(), customers, 1, name).kind, PartnerAddResult::Kind::Existing);
    EXPECT_EQ(customerFlags(name), QStringLiteral("100"));
}

TEST_F(PartnerRoles, DeletingOnEachKindOfTab)
{
    struct Case
    {
        int tab;
        QList<bool> flags;
        int error;          // 0 none
        const char *after;  // flags afterwards, or <none>
    };
    const QList<Case> cases{
        {3, {true, false, true}, 0, "100"},
        {3, {true, false, false}, PartnerError::RowGone, "100"},   // another workstation took the role
        {4, {false, false, false}, 0, "<none>"},
        {4, {false, true, false}, PartnerError::RowGone, "010"},   // another workstation gave it a role
        {5, {true, true, true}, 0, "<none>"},
    };
    for (const Case &c : cases) {
        data().exec(QStringLiteral("DELETE FROM 客户信息表"));
        const qint64 id = addCustomer(QStringLiteral("单位"), c.flags[0], c.flags[1], c.flags[2]);
        const std::optional<PartnerRow> fresh = findPartnerById(data(), customers, id);
        ASSERT_TRUE(fresh);
        int error = 0;
        try {
            deletePartner(data(), customers, c.tab, *fresh);
        } catch (const PartnerError &e) {
            error = e.number();
            EXPECT_EQ(e.message(), partnerRowGoneText());
        }
        EXPECT_EQ(error, c.error) << c.tab;
        EXPECT_EQ(customerFlags(QStringLiteral("单位")), QString::fromLatin1(c.after)) << c.tab;
    }
}

TEST_F(PartnerRoles, TheFirstReferringTableInTheFixedOrderIsNamed)
{
    const qint64 both = addCustomer(QStringLiteral("两表"), true, true, true);
    const qint64 outOnly = addCustomer(QStringLiteral("出库"), true, true, true);
    const qint64 unused = addCustomer(QStringLiteral("未用"), true, true, true);
    data().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 数量, Cus_ID) VALUES (1, 1, ?)"), {both});
    data().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 数量, Sup_ID) VALUES (1, 1, ?)"), {both});
    data().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 数量, Cus_ID) VALUES (1, 1, ?)"), {outOnly});
    auto refusal = [&](qint64 id) {
        try {
            deletePartner(data(), customers, 5, *findPartnerById(data(), customers, id));
        } catch (const PartnerError &e) {
            EXPECT_EQ(e.number(), PartnerError::StillReferred);
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal(both), QStringLiteral("禁止删除.指定信息尚与与下列数据表关联:\r\n[入库记录表]"));
    EXPECT_EQ(refusal(outOnly), QStringLiteral("禁止删除.指定信息尚与与下列数据表关联:\r\n[出库记录表]"));
    EXPECT_EQ(refusal(unused), QString());
    EXPECT_EQ(customerFlags(QStringLiteral("两表")), QStringLiteral("111"));
    EXPECT_EQ(customerFlags(QStringLiteral("未用")), QStringLiteral("<none>"));

    const qint64 handler = addEmployee(QStringLiteral("经办"), {0, 0, 0, 0});
    data().exec(QStringLiteral("INSERT INTO 调拨记录表 (ID, 数量, 经办人ID) VALUES (1, 1, ?)"), {handler});
    data().exec(QStringLiteral("INSERT INTO 处理记录表 (ID, 数量, 经办人ID) VALUES (1, 1, ?)"), {handler});
    EXPECT_EQ(firstReferringTable(data(), employees.referTables, employees.referColumns, handler),
              QStringLiteral("调拨记录表"));
}

TEST_F(PartnerRoles, AReferenceTestThatCannotRunRefusesTheDeletion)
{
    const qint64 id = addCustomer(QStringLiteral("单位"), false, false, false);
    data().dropTable(QStringLiteral("处理记录表"));
    EXPECT_THROW(deletePartner(data(), customers, 4, *findPartnerById(data(), customers, id)), DbError);
    EXPECT_EQ(customerFlags(QStringLiteral("单位")), QStringLiteral("000"));
}

TEST_F(PartnerRoles, ColumnsLeaveOutTheFlagsAndTheStoredLayoutAdjustsThem)
{
    const QStringList fields{"Cus_ID", "客户名称", "Supplier", "Customer", "Relative", "电话", "supplier"};
    auto shown = [&](const QString &layout) {
        QList<PartnerColumn> columns = partnerColumns(customers, fields);
        applyColumnLayout(columns, layout);
        QStringList out;
        for (const PartnerColumn &c : columns)
            out << QStringLiteral("%1>%2@%3").arg(c.field, c.caption).arg(c.alignment);
        return out.join(QLatin1Char(' '));
    };
    // A field is a flag only when its name matches with case.
    EXPECT_EQ(shown(customers.colsDefault), QStringLiteral("Cus_ID>ID@1 客户名称>客户名称@0 电话>电话@0 supplier>supplier@0"));
    EXPECT_EQ(shown(QStringLiteral("客户名称,2,名称")),
              QStringLiteral("Cus_ID>Cus_ID@0 客户名称>名称@2 电话>电话@0 supplier>supplier@0"));
    // Captions compare whole and without case; earlier renames count; a word as alignment gives 0.
    EXPECT_EQ(shown(QStringLiteral("Cus_ID,1,ID;id,,编号;电话,x;无此列,2,X")),
              QStringLiteral("Cus_ID>编号@1 客户名称>客户名称@0 电话>电话@0 supplier>supplier@0"));
    EXPECT_EQ(shown(QStringLiteral("cus,1,X")), QStringLiteral("Cus_ID>Cus_ID@0 客户名称>客户名称@0 电话>电话@0 supplier>supplier@0"));
}

TEST_F(PartnerRoles, TheWindowLayoutFollowsItsClientArea)
{
    EXPECT_EQ(cusEmpMinimumOuter(QSize(5000, 9000)), QSize(6270, 9000));
    EXPECT_EQ(cusEmpMinimumOuter(QSize(8000, 4000)), QSize(8000, 5100));
    // The design's client area: buttons of 375, a label of 180.
    const CusEmpLayout l = cusEmpLayout(6135, 4695, 375, 180);
    EXPECT_EQ(l.buttonsTop, 4195);
    EXPECT_EQ(l.labelTop, 4195 + 97);
    EXPECT_EQ(l.tabs, QRect(120, 120, 5895, 3975));
    EXPECT_EQ(l.grid, QRect(240, 510, 5655, 3485));
    // An odd difference is halved with the fraction dropped.
    EXPECT_EQ(cusEmpLayout(6135, 4695, 376, 180).labelTop, 4195 + 98);
}
