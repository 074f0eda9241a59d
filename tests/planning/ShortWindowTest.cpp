// The shortage window driven as a user does: typing a code and a quantity, computing, choosing the
// columns; its temporary plan goes when it closes.
#include "planning/PlanningFixture.h"
#include "planning/Plans.h"
#include "planning/frmShort.h"
#include "planning/ui/PlanningWindows.h"
#include "support/ui/DialogsDriver.h"
#include "platform/ui/DataGrid.h"
#include "support/RefusedWrite.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace kv::test {

namespace {

class ShortWindow : public PlanningFixture
{
protected:
    int plans() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'Plans'")).toInt(); }
    static QStringList headers(frmShort *w)
    {
        QStringList captions;
        for (int c = 0; c < w->DBGrid->model()->columnCount(); ++c)
            captions << w->DBGrid->model()->headerData(c, Qt::Horizontal).toString();
        return captions;
    }
    static void type(QLineEdit *box, const QString &text)
    {
        box->selectAll();
        QTest::keyClicks(box, text);
    }
};

TEST_F(ShortWindow, ComputesShortGoodsOfAKitAndRemovesItsPlanAtClose)
{
    kitShortOfB();
    {
        frmShort w(*ws);
        activate(&w);
        EXPECT_EQ(plans(), 1);
        EXPECT_EQ(headers(&w), (QStringList{QStringLiteral("货品编码"), QStringLiteral("数量差额")}));
        type(w.txtCode, QStringLiteral("K"));
        type(w.txtQuantity, QStringLiteral("3"));
        QTest::keyClick(w.txtQuantity, Qt::Key_Return);   // 计算 is the default button
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(w.lblInfo[1]->text(), QStringLiteral("Total:1"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("缺项计算-货品编码:K 需求数量:3"));
        ASSERT_EQ(w.DBGrid->model()->rowCount(), 1);
        EXPECT_EQ(w.DBGrid->model()->index(0, 0).data().toString(), QStringLiteral("B"));

        // Ticking 名称 adds its column and remembers the choice.
        QListWidgetItem *name = w.lstColumns->findItems(QStringLiteral("名称"), Qt::MatchExactly).value(0);
        ASSERT_NE(name, nullptr);
        const QRect box = w.lstColumns->visualItemRect(name);
        QTest::mouseClick(w.lstColumns->viewport(), Qt::LeftButton, {}, QPoint(box.left() + box.height() / 2, box.center().y()));
        EXPECT_EQ(headers(&w), (QStringList{QStringLiteral("货品编码"), QStringLiteral("名称"), QStringLiteral("数量差额")}));

        // A failed calculation keeps what was shown.
        type(w.txtQuantity, QStringLiteral("abc"));
        QTest::mouseClick(w.cmdCalculate, Qt::LeftButton);
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("指定的数量不合法!"));
        EXPECT_EQ(w.lblInfo[1]->text(), QStringLiteral("Total:1"));
    }
    EXPECT_EQ(plans(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 计划差额表")).toInt(), 0);
}

// A calculation the account set refuses at any of its writes says so and keeps the list, the count,
// the caption and the detail rows of the calculation before; done again it lists what it would have
// listed the first time. A window whose temporary plan could not be added writes no detail at all.
TEST_F(ShortWindow, ACalculationRefusedAtAnyWriteKeepsThePreviousResult)
{
    const KitOfTwo parts = kitShortOfB();
    const auto detail = [this] {
        QStringList rows;
        QSqlQuery q = db().exec(QStringLiteral("SELECT GID, Amount, Stock FROM 计划差额表 ORDER BY rowid"));
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() + QLatin1Char('/') + q.value(2).toString();
        return rows;
    };
    const std::pair<RefusedWrite::Write, const char *> writes[] = {
        {RefusedWrite::Write::Delete, "delete"}, {RefusedWrite::Write::Insert, "insert"}, {RefusedWrite::Write::Update, "update"}};
    for (const auto &[write, verb] : writes) {
        SCOPED_TRACE(std::string(verb) + " on 计划差额表 refused");
        frmShort w(*ws);
        activate(&w);
        type(w.txtCode, QStringLiteral("K"));
        type(w.txtQuantity, QStringLiteral("3"));
        QTest::mouseClick(w.cmdCalculate, Qt::LeftButton);
        ASSERT_EQ(w.lblInfo[1]->text(), QStringLiteral("Total:1"));
        const QStringList before = detail();
        type(w.txtQuantity, QStringLiteral("20"));
        ui.clear();
        {
            RefusedWrite refusal(db(), QStringLiteral("计划差额表"), write);
            QTest::mouseClick(w.cmdCalculate, Qt::LeftButton);
        }
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning);
        EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("disk full"))) << ui.lastMessage().toStdString();
        EXPECT_EQ(detail(), before);
        EXPECT_EQ(w.lblInfo[1]->text(), QStringLiteral("Total:1"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("缺项计算-货品编码:K 需求数量:3"));
        ASSERT_EQ(w.DBGrid->model()->rowCount(), 1);
        EXPECT_EQ(w.DBGrid->model()->index(0, 0).data().toString(), QStringLiteral("B"));

        ui.clear();
        QTest::mouseClick(w.cmdCalculate, Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(w.lblInfo[1]->text(), QStringLiteral("Total:2"));
        EXPECT_EQ(detail(), (QStringList{QStringLiteral("%1/20/10").arg(parts.a), QStringLiteral("%1/40/4").arg(parts.b)}));
    }
    EXPECT_EQ(plans(), 0);

    {
        RefusedWrite refusal(db(), QStringLiteral("系统信息表"), RefusedWrite::Write::Insert);
        ui.clear();
        frmShort w(*ws);
        activate(&w);
        EXPECT_FALSE(ui.messages.isEmpty());
        refusal.lift();
        type(w.txtCode, QStringLiteral("K"));
        type(w.txtQuantity, QStringLiteral("3"));
        ui.clear();
        QTest::mouseClick(w.cmdCalculate, Qt::LeftButton);
        EXPECT_FALSE(ui.messages.isEmpty());
        EXPECT_TRUE(detail().isEmpty());
    }
    EXPECT_EQ(plans(), 0);
    EXPECT_TRUE(detail().isEmpty());
}

// A refused calculation leaves the user in the box at fault, its text kept and selected to be typed
// over, whichever box 计算 was pressed from; the list shown stays.
TEST_F(ShortWindow, ARefusalPutsTheFocusInTheBoxAtFault)
{
    const qint32 a = goods(QStringLiteral("A"));
    stock(a, QStringLiteral("L1"), 1);
    frmShort w(*ws);
    activate(&w);
    type(w.txtCode, QStringLiteral("A"));
    type(w.txtQuantity, QStringLiteral("3"));
    QTest::keyClick(w.txtQuantity, Qt::Key_Return);
    ASSERT_EQ(w.lblInfo[1]->text(), QStringLiteral("Total:1"));
    const struct
    {
        const char *code;
        const char *quantity;
        bool byEnter;   // 计算 by Enter in the quantity box, else clicked
        const char *message;
        bool codeAtFault;
    } cases[] = {{"Z9", "3", true, "指定的货品不存在!", true},
                 {"Z9", "abc", false, "指定的货品不存在!", true},
                 {"A", "0", false, "指定的数量不合法!", false},
                 {"A", "-1", true, "指定的数量不合法!", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        type(w.txtCode, QString::fromUtf8(c.code));
        type(w.txtQuantity, QString::fromUtf8(c.quantity));
        ui.clear();
        if (c.byEnter)
            QTest::keyClick(w.txtQuantity, Qt::Key_Return);
        else
            QTest::mouseClick(w.cmdCalculate, Qt::LeftButton);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.lastMessage(), QString::fromUtf8(c.message));
        QLineEdit *fault = c.codeAtFault ? w.txtCode : w.txtQuantity;
        EXPECT_EQ(w.focusWidget(), fault);
        EXPECT_EQ(fault->selectedText(), fault->text());
        EXPECT_EQ(w.txtCode->text(), QString::fromUtf8(c.code));
        EXPECT_EQ(w.txtQuantity->text(), QString::fromUtf8(c.quantity));
        EXPECT_EQ(w.lblInfo[1]->text(), QStringLiteral("Total:1"));
    }
    // Typed over, the code computes.
    QTest::keyClicks(w.txtQuantity, QStringLiteral("2"));
    type(w.txtCode, QStringLiteral("A"));
    ui.clear();
    QTest::keyClick(w.txtQuantity, Qt::Key_Return);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("缺项计算-货品编码:A 需求数量:2"));
}

// The count names every short goods, also when the list is longer than the grid reads at once.
TEST_F(ShortWindow, CountCoversAListLongerThanOneScreenfulRead)
{
    const qint32 kit = goods(QStringLiteral("K"), true);
    {
        Transaction t(db());
        for (int i = 0; i < 300; ++i) {
            const qint32 part = goods(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')));
            component(kit, part, 1);
            if (i % 100 == 0)
                stock(part, QStringLiteral("L1"), 2);   // enough for 2 kits
        }
        t.commit();
    }
    frmShort w(*ws);
    activate(&w);
    type(w.txtCode, QStringLiteral("K"));
    type(w.txtQuantity, QStringLiteral("2"));
    QTest::keyClick(w.txtQuantity, Qt::Key_Return);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(w.lblInfo[1]->text(), QStringLiteral("Total:297"));
}

// The shortage of a quantity with decimals reads as the amounts it comes from.
TEST_F(ShortWindow, ShortageShowsTheAmountsOwnDecimals)
{
    const qint32 kit = goods(QStringLiteral("K"), true);
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 b = goods(QStringLiteral("B"));
    component(kit, a, 0.3);
    component(kit, b, 2.3);
    stock(a, QStringLiteral("L1"), 0.1);
    stock(b, QStringLiteral("L1"), 1.1);
    frmShort w(*ws);
    activate(&w);
    type(w.txtCode, QStringLiteral("K"));
    type(w.txtQuantity, QStringLiteral("1"));
    QTest::keyClick(w.txtQuantity, Qt::Key_Return);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    ASSERT_EQ(w.DBGrid->model()->rowCount(), 2);
    QStringList shown;
    for (int r = 0; r < 2; ++r)
        shown << w.DBGrid->model()->index(r, 0).data().toString() + QLatin1Char('=')
                     + w.DBGrid->model()->index(r, 1).data().toString();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("A=-0.2"), QStringLiteral("B=-1.2")}));
}

// A need beyond what an amount holds is refused as an overflow, in the user's words, and is never
// written as the largest amount: the result shown before stays.
TEST_F(ShortWindow, NeedBeyondTheAmountsRangeIsRefusedAsAnOverflow)
{
    const qint32 kit = goods(QStringLiteral("K"), true);
    const qint32 a = goods(QStringLiteral("A"));
    component(kit, a, 2);
    stock(a, QStringLiteral("L1"), 1);
    frmShort w(*ws);
    activate(&w);
    type(w.txtCode, QStringLiteral("A"));
    type(w.txtQuantity, QStringLiteral("3"));
    QTest::keyClick(w.txtQuantity, Qt::Key_Return);
    ASSERT_EQ(w.lblInfo[1]->text(), QStringLiteral("Total:1"));
    const QString caption = w.windowTitle();
    // The largest amount is 922337203685477.5807: 1e15 of a goods, and 500000000000000 kits of two
    // components each, are past it.
    for (const auto &[code, quantity] : {std::pair{"A", "1e15"}, std::pair{"A", "922337203685478"},
                                         std::pair{"K", "500000000000000"}}) {
        ui.clear();
        type(w.txtCode, QString::fromUtf8(code));
        type(w.txtQuantity, QString::fromUtf8(quantity));
        QTest::mouseClick(w.cmdCalculate, Qt::LeftButton);
        EXPECT_EQ(ui.messages.size(), 1) << code << " " << quantity;
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("溢出")) << code << " " << quantity;
        EXPECT_EQ(w.lblInfo[1]->text(), QStringLiteral("Total:1")) << quantity;
        EXPECT_EQ(w.windowTitle(), caption) << quantity;
        ASSERT_EQ(w.DBGrid->model()->rowCount(), 1) << quantity;
        EXPECT_EQ(w.DBGrid->model()->index(0, 1).data().toString(), QStringLiteral("-2")) << quantity;
    }
    // Half of that is a need like any other.
    ui.clear();
    type(w.txtCode, QStringLiteral("K"));
    type(w.txtQuantity, QStringLiteral("400000000000000"));
    QTest::mouseClick(w.cmdCalculate, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    ASSERT_EQ(w.DBGrid->model()->rowCount(), 1);
    EXPECT_EQ(w.DBGrid->model()->index(0, 1).data().toString(), QStringLiteral("-799999999999999"));
}

TEST_F(ShortWindow, ServiceCalculatesBeforeShowing)
{
    registerPlanningWindows(*ws);
    const qint32 a = goods(QStringLiteral("A"));
    stock(a, QStringLiteral("L1"), 3);
    auto show = ws->services().get<ShowShortage>();
    ASSERT_TRUE(show);
    QString total;
    onModal<frmShort>([&](frmShort *w) {
        total = w->lblInfo[1]->text();
        QTest::mouseClick(w->CancelButton, Qt::LeftButton);
    });
    show(QStringLiteral("A"), Currency::fromInt(5));
    EXPECT_EQ(total, QStringLiteral("Total:1"));
    EXPECT_EQ(plans(), 0);
}

} // namespace

} // namespace kv::test
