// Registering goods is a right of its own (货品登记操作). A stock-in line naming goods the account set
// lacks offers their registration in a nested entry window; that window must not open the way round
// the disabled command for a user who may enter stock-ins but not register goods.
#include "ScenarioFixture.h"

#include "support/GrantedRights.h"
#include "support/ui/WhenModal.h"
#include "users/Rights.h"
#include "users/clsPrivate.h"

namespace kv::test {
namespace {

class GoodsRegistrationRightScenario : public ScenarioFixture
{
protected:
    void prepare(Database &db) override
    {
        // Goods are named by category, name and model in the entry window.
        ASSERT_TRUE(SetSysValue(QStringLiteral("ShieldMode"), QStringLiteral("0"), db, ui));
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, 'Lin', 'lin7')"));
        const qlonglong lin = db.lastInsertRowId();
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('UPrivate', ?, NULL, ?)"),
                {lin, packRights({granted(0, {0}), granted(1, {0}), granted(2, {}), granted(3, {})})});
    }
    void logInAsLin()
    {
        changeUser(QStringLiteral("Lin"), QStringLiteral("lin7"));
        ASSERT_EQ(workspace->currentUser()->Name, QStringLiteral("Lin"));
    }
    // 入库登记 of goods 新类 新名 新型, which the account set lacks, posted with 确定; a nested
    // registration window that opens is closed by the user.
    void postUnknownGoods()
    {
        entryAction = [this](frmInOut &w) {
            const QStringList texts{QStringLiteral("新类"), QStringLiteral("新名"), QStringLiteral("新型"),
                                    QStringLiteral("一号库"), QStringLiteral("个"), QStringLiteral("张三"),
                                    QStringLiteral("华东五金")};
            for (int i = 0; i < texts.size(); ++i)
                w.cmbGoodInf[i]->setEditText(texts.at(i));
            typeOverBox(w, 1, QStringLiteral("2"));
            typeOverBox(w, 2, QStringLiteral("3"));
            whenModal<frmInOut>([this](frmInOut &nested) {
                nestedTitles << nested.windowTitle();
                nested.close();
            });
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
            dropPendingModalAnswers();
        };
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
        entryAction = {};
    }
    int goodsCount() { return rows(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")).value(0).toInt(); }

    QStringList nestedTitles;
};

TEST_F(GoodsRegistrationRightScenario, OnlyAUserWhoMayRegisterGoodsIsOfferedTheRegistration)
{
    const int goods = goodsCount();
    const QString question = QStringLiteral("对不起,您的库存记录中没有该类货品及相关信息!现在创建吗?");

    // The senior administrator is asked, opens the registration, leaves it, and declines the second time.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::No);
    ASSERT_NO_FATAL_FAILURE(postUnknownGoods());
    EXPECT_EQ(nestedTitles, QStringList{QStringLiteral("货品登记")});
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages.at(0).text, question);
    EXPECT_EQ(ui.messages.at(1).text, question);

    ASSERT_NO_FATAL_FAILURE(logInAsLin());
    ASSERT_FALSE(action(QStringLiteral("mnuSubOperate_4"))->isEnabled());
    ASSERT_TRUE(action(QStringLiteral("mnuSubOperate_0"))->isEnabled());
    nestedTitles.clear();
    ui.clear();
    // Answers as above, were the registration offered: told the goods are missing, Lin answers nothing.
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::No);
    ASSERT_NO_FATAL_FAILURE(postUnknownGoods());
    EXPECT_TRUE(nestedTitles.isEmpty());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("对不起,您的库存记录中没有该类货品及相关信息!"));
    EXPECT_EQ(goodsCount(), goods);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringList{QStringLiteral("0")});
}

} // namespace
} // namespace kv::test
