// Deleting a stock row by hand asks first, listing the row's fields. The question may stay open while
// other workstations post: what Yes then deletes is the row the question listed.
#include "StockcheckFixture.h"

#include "core/SystemPasswords.h"
#include "platform/Recordset.h"
#include "stockcheck/RecordCorrections.h"

#include <functional>

namespace kv::test {
namespace {

// Answers Yes to the deletion question after running what other workstations do while it is open.
class WhileAsked : public ScriptedUserService
{
public:
    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultAnswer,
                      const QString &title) override
    {
        if (text.startsWith(QStringLiteral("您确实想删除下列记录吗?")) && meanwhile)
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

} // namespace
} // namespace kv::test
