// A document number typed in another form than the number its record rows hold ("1,234" for 1234,
// "12.5" for 12) is that document all the same: its kit lines count on from the batches the
// document already has, and the last number stored is the one the rows hold, so the next window
// proposes the number after it.
#include "DispatcherFixture.h"

#include "core/SysValues.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class DocumentNumberForms : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        // Kit 套装 of 甲件 (2 at 1.5) and 乙件 (1 at 3).
        const long a = addGoods(s("A"), s("甲件"));
        const long b = addGoods(s("B"), s("乙件"));
        const long k = addGoods(s("K"), s("套装"), true);
        addComponent(k, a, "2", "1.5");
        addComponent(k, b, "1", "3");
    }
    // Posts kit lines under the numbers as typed, each window handing on the last number the one
    // before it was given.
    void postKits(std::initializer_list<const char *> numbers)
    {
        QString last = GetSysValue(s("LastCode0"), QString(), *db, ui);
        for (const char *number : numbers) {
            SCOPED_TRACE(number);
            GoodInfLine l = line(s("套装"), s("一号库"), s("1"), s("6"), s("6"), s("华强公司"), s(number));
            ASSERT_EQ(post(0, l, last), 0) << ui.lastMessage().toStdString();
            last = lastCode;
        }
    }
    // Document number and batch of the kit's own rows, in posting order.
    QStringList kitBatches()
    {
        return rows(s("SELECT r.入库单号, r.BID FROM 入库记录表 r JOIN 货品信息表 g ON g.ID=r.ID "
                      "WHERE g.Complex=1 ORDER BY r.rowid"));
    }
    QString storedLastCode() { return GetSysValue(s("LastCode0"), QString(), *db, ui); }
};

TEST_F(DocumentNumberForms, KitLinesOfOneDocumentGetBatchesOfTheirOwnWhateverFormTheNumberTakes)
{
    struct Case
    {
        const char *name;
        std::initializer_list<const char *> typed;
        QStringList batches;   // 入库单号|BID of each kit row
        const char *lastCode;
    };
    const Case cases[] = {
        // Formerly both lines under "1,234" counted the batches of document 1 and shared batch 1.
        {"thousands separators", {"1,234", "1,234", "1234"}, {"1234|1", "1234|2", "1234|3"}, "1234"},
        // Formerly "12.5" and "11.5" counted the batches of no document at all: three kits, batch 1.
        {"decimals the column rounds away", {"12", "12.5", "11.5"}, {"12|1", "12|2", "12|3"}, "12"},
        // A number read whole from its start is kept as typed.
        {"leading zeros", {"0000077", "77"}, {"77|1", "77|2"}, "0000077"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->exec(s("DELETE FROM 入库记录表"));
        SetSysValue(s("LastCode0"), s("0"), *db, ui);
        postKits(c.typed);
        EXPECT_EQ(kitBatches(), c.batches);
        // Every component row carries the batch of its kit.
        EXPECT_EQ(rows(s("SELECT COUNT(*) FROM 入库记录表 GROUP BY 入库单号, BID")),
                  QStringList(qsizetype(c.batches.size()), s("3")));
        EXPECT_EQ(storedLastCode(), s(c.lastCode));
        EXPECT_EQ(lastCode, s(c.lastCode));
    }
}

TEST_F(DocumentNumberForms, TheRecordViewStandsOnTheDocumentPostedUnderASeparatedNumber)
{
    // Document 1 exists; a line under "1,234" must not leave the view on it.
    GoodInfLine first = line(s("甲件"), s("一号库"), s("5"), s("1"), s("5"), s("华强公司"), s("1"));
    ASSERT_EQ(post(0, first), 0) << ui.lastMessage().toStdString();
    GoodInfLine l = line(s("甲件"), s("一号库"), s("1"), s("1"), s("1"), s("华强公司"), s("1,234"));
    ASSERT_EQ(post(0, l, s("1")), 0) << ui.lastMessage().toStdString();
    EXPECT_EQ(views->recordView()->text(s("入库单号")), s("1234"));
    EXPECT_EQ(storedLastCode(), s("1234"));
}

} // namespace
} // namespace kv::test
