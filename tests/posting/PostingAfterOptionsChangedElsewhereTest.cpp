// Another workstation's options change how the account set keeps kits or document numbers while
// this workstation runs with the settings it read when it opened the account set. The lines posted
// here are written as the account set keeps them now.
#include "DispatcherFixture.h"

#include "core/ViewSql.h"

using namespace kv;
using namespace kv::test;

namespace {

class PostingAfterOptionsChangedElsewhere : public DispatcherFixture
{
protected:
    // Runs change on a connection of another workstation, in one transaction.
    void elsewhere(const std::function<void(Database &)> &change)
    {
        OpenOptions options;
        options.password = kTestPassword;
        std::unique_ptr<Database> other = Database::open(path, options);
        Transaction t(*other);
        change(*other);
        t.commit();
    }
    long toolKit()
    {
        const long kit = addGoods(QStringLiteral("K01"), QStringLiteral("工具包"), true);
        screw = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
        nut = addGoods(QStringLiteral("A02"), QStringLiteral("螺母"));
        addComponent(kit, screw, "2", "1.5", settings.MultiPos ? QStringLiteral("二号库") : QString());
        addComponent(kit, nut, "1", "1", settings.MultiPos ? QStringLiteral("二号库") : QString());
        return kit;
    }
    GoodInfLine kitsIn(const QString &number)
    {
        return line(QStringLiteral("工具包"), QStringLiteral("一号库"), QStringLiteral("3"), QStringLiteral("4"),
                    QStringLiteral("12"), QStringLiteral("甲厂"), number);
    }
    long screw = 0;
    long nut = 0;
};

// The option that keeps kit components at locations of their own (套件存放支持分散货位) switched
// off elsewhere: the column 套件配置表.Position is gone. Formerly every kit line failed here with the
// general message until the account set was opened again.
TEST_F(PostingAfterOptionsChangedElsewhere, KitsArePostedWithTheirComponentsAtTheLineLocation)
{
    settings.MultiPos = true;
    db->addField(QStringLiteral("套件配置表"), FieldDef::text(QStringLiteral("Position"), 10));
    toolKit();
    elsewhere([](Database &other) { other.dropField(QStringLiteral("套件配置表"), QStringLiteral("Position")); });

    EXPECT_EQ(post(DocKind::StockIn, kitsIn(QStringLiteral("1001"))), 0) << ui.lastMessage().toStdString();
    EXPECT_EQ(positions(screw), QStringList{QStringLiteral("一号库|6")});
    EXPECT_EQ(positions(nut), QStringList{QStringLiteral("一号库|3")});

    GoodInfLine move = line(QStringLiteral("工具包"), QStringLiteral("一号库"), QStringLiteral("1"), {}, {}, {},
                            QStringLiteral("5001"));
    move.sTexts[LineText::Party] = QStringLiteral("三号库");
    EXPECT_EQ(post(DocKind::Transfer, move), 0) << ui.lastMessage().toStdString();
    EXPECT_EQ(positions(screw), (QStringList{QStringLiteral("三号库|2"), QStringLiteral("一号库|4")}));

    GoodInfLine out = line(QStringLiteral("工具包"), QStringLiteral("一号库"), QStringLiteral("1"), QStringLiteral("5"),
                           QStringLiteral("5"), QStringLiteral("车间"), QStringLiteral("2001"));
    EXPECT_EQ(post(DocKind::StockOut, out), 0) << ui.lastMessage().toStdString();
    EXPECT_EQ(positions(nut), (QStringList{QStringLiteral("三号库|1"), QStringLiteral("一号库|1")}));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

// Document numbers turned into text elsewhere (单据编号允许字母): the number columns hold text
// while this workstation still reads numbers as whole numbers. The kit lines of one document still
// get batch numbers 1, 2, ... Formerly each was looked for as a floating number among the texts, was
// never found, and every kit line of the document got batch 1.
TEST_F(PostingAfterOptionsChangedElsewhere, KitLinesOfOneDocumentGetTheirOwnBatchNumbers)
{
    toolKit();
    elsewhere([](Database &other) {
        other.dropField(QStringLiteral("入库记录表"), QStringLiteral("入库单号"));
        other.addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("入库单号"), 12));
        WorkingSettings there;
        there.AlphaNo = true;
        RebuildRegisterQueries(DocKind::StockIn, other, there);
    });
    ASSERT_FALSE(settings.AlphaNo);

    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(post(DocKind::StockIn, kitsIn(QStringLiteral("12"))), 0) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT BID FROM 入库记录表 WHERE 入库单号='12' ORDER BY BID")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

} // namespace
