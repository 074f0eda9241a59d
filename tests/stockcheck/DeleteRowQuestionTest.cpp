// Deleting a stock row by hand asks first, listing the row's fields. The question may stay open while
// other workstations post: what Yes then deletes is the row the question listed.
#include "StockcheckFixture.h"

#include "core/SystemPasswords.h"
#include "platform/Recordset.h"
#include "stockcheck/RecordCorrections.h"

#include <functional>

namespace kv::test {
namespace {

// Answers Yes to a deletion question (a stock row's, a posted record's) after running what other workstations do while it is open.
class WhileAsked : public ScriptedUserService
{
public:
    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultAnswer,
                      const QString &title) override
    {
        if ((text.startsWith(QStringLiteral("您确实想删除下列记录吗?")) || text.startsWith(QStringLiteral("警告:删除记录易导致数据紊乱!")))
            && meanwhile)
            meanwhile();
        return ScriptedUserService::message(text, icon, buttons, defaultAnswer, title);
    }
    std::function<void()> meanwhile;
};

class DeleteRowQuestion : public StockcheckFixture
{
public:
    std::unique_ptr<Database> otherWorkstation()
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        return Database::open(db().path(), options);
    }
};

// B01's row at 二 is on the question. Meanwhile another workstation either issues B01's stock there
// to nothing (the row is deleted) and gives C01 stock, whose new row takes the key B01's row had, or
// only takes 3 of B01 out. The first leaves C01's stock alone and says the row is gone; the second
// deletes B01's row, which is still the row asked about.
TEST_F(DeleteRowQuestion, YesDeletesTheRowTheQuestionListedOrNothing)
{
    struct Case
    {
        const char *name;
        bool replaced;
        QStringList left;
        const char *message;
    };
    const qint64 a = goods(QStringLiteral("A01"));
    const qint64 b = goods(QStringLiteral("B01"));
    const qint64 c = goods(QStringLiteral("C01"));
    const QString aRow = QStringLiteral("%1|一|10").arg(a);
    for (const Case &t : {Case{"replaced", true, {aRow, QStringLiteral("%1|二|4").arg(c)}, "记录已被删除。"},
                          Case{"quantity changed", false, {aRow}, nullptr}}) {
        SCOPED_TRACE(t.name);
        db().exec(QStringLiteral("DELETE FROM 当前库存表"));
        stock(a, QStringLiteral("一"), 10);
        stock(b, QStringLiteral("二"), 8);
        Recordset row(db(), QStringLiteral("SELECT * FROM 当前库存表 WHERE ID=?"), {b});
        ASSERT_EQ(row.count(), 1);
        WhileAsked asked;
        asked.answer(MsgAnswer::Yes);
        asked.meanwhile = [&] {
            std::unique_ptr<Database> other = otherWorkstation();
            ASSERT_TRUE(other);
            const QVariant key = other->scalar(QStringLiteral("SELECT rowid FROM 当前库存表 WHERE ID=?"), {b});
            if (!t.replaced) {
                other->exec(QStringLiteral("UPDATE 当前库存表 SET 数量=5 WHERE rowid=?"), {key});
                return;
            }
            other->exec(QStringLiteral("DELETE FROM 当前库存表 WHERE rowid=?"), {key});
            other->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '二', 4)"), {c});
            ASSERT_EQ(other->scalar(QStringLiteral("SELECT rowid FROM 当前库存表 WHERE ID=?"), {c}), key);
        };
        EXPECT_EQ(DeleteCurrentRecord(asked, row, QString(), true), t.message == nullptr);
        EXPECT_EQ(rows(QStringLiteral("SELECT ID, 货位, 数量 FROM 当前库存表 ORDER BY rowid")), t.left);
        ASSERT_FALSE(asked.messages.isEmpty());
        if (t.message) {
            EXPECT_EQ(asked.lastMessage(), QString::fromUtf8(t.message));
            EXPECT_EQ(asked.messages.last().icon, MsgIcon::Warning);
        } else {
            EXPECT_EQ(asked.messages.size(), 1);
        }
    }
}

// 删除当前记录 on the last stock-in record, 1002. While its warning is open, another workstation either
// cancels it and posts stock-in 1003, whose row takes the key 1002 had, or leaves it alone. Yes
// deletes 1002 when it is still there and never the record that took its place.
TEST_F(DeleteRowQuestion, YesDeletesThePostedRecordAskedAboutOrNothing)
{
    const qint64 a = goods(QStringLiteral("A01"));
    const auto stockIn = [&](Database &on, int number, double quantity) {
        on.exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位) "
                               "VALUES (?, ?, ?, 2, ?, '2004-03-02 08:00:00', '一')"),
                {a, number, quantity, quantity * 2});
    };
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "replaced" : "untouched");
        db().exec(QStringLiteral("DELETE FROM 入库记录表"));
        stockIn(db(), 1001, 5);
        stockIn(db(), 1002, 4);
        Recordset record(db(), QStringLiteral("SELECT * FROM 入库记录表 WHERE 入库单号=1002"));
        ASSERT_EQ(record.count(), 1);
        WhileAsked asked;
        asked.answer(MsgAnswer::Yes);
        asked.meanwhile = [&] {
            if (!replaced)
                return;
            std::unique_ptr<Database> other = otherWorkstation();
            ASSERT_TRUE(other);
            const QVariant key = other->scalar(QStringLiteral("SELECT rowid FROM 入库记录表 WHERE 入库单号=1002"));
            other->exec(QStringLiteral("DELETE FROM 入库记录表 WHERE rowid=?"), {key});
            stockIn(*other, 1003, 3);
            ASSERT_EQ(other->scalar(QStringLiteral("SELECT rowid FROM 入库记录表 WHERE 入库单号=1003")), key);
        };
        EXPECT_EQ(DeletePostedRecord(asked, record), !replaced);
        EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, 数量 FROM 入库记录表 ORDER BY rowid")),
                  replaced ? (QStringList{QStringLiteral("1001|5"), QStringLiteral("1003|3")})
                           : QStringList{QStringLiteral("1001|5")});
        if (replaced) {
            EXPECT_EQ(asked.lastMessage(), QStringLiteral("记录已被删除。"));
            EXPECT_EQ(asked.messages.last().icon, MsgIcon::Warning);
        } else {
            EXPECT_EQ(asked.messages.size(), 1);
        }
    }
}

} // namespace
} // namespace kv::test
