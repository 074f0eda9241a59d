// Settings of an account set: reading, writing one row or several pieces split by byte length in the
// Simplified-Chinese code page, nesting in the caller's transaction, and the bounded lock retry.
#include "core/CurrentDB.h"
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "platform/TextUtil.h"
#include "support/ActingWhileAsked.h"
#include "support/RefusedWrite.h"
#include "support/TempAccountSet.h"

#include <QElapsedTimer>

namespace kv {
namespace {

// Writes settings with SetSysValue, reads them back with GetSysValue and compares both with the
// raw rows of 系统信息表, where a long value is spread over pieces numbered from 0. The tests share the
// fixture's account set db and the message-recording ui, so a refusal shows as a false return plus
// a message, and rows() tells what a refused or rolled-back write left behind. The last two tests
// do without the fixture: one has no open account set, the other calls SplitByBytes directly.
class CoreSysValues : public test::TempAccountSet
{
protected:
    struct Piece
    {
        int no;
        QString value;
    };
    QList<Piece> rows(const QString &key)
    {
        QList<Piece> result;
        QSqlQuery q = db->exec("SELECT No, Value FROM 系统信息表 WHERE Type = ? ORDER BY No, ID", {key});
        while (q.next())
            result.append({q.value(0).toInt(), q.value(1).toString()});
        return result;
    }
};

TEST_F(CoreSysValues, MissingKeyGivesTheDefaultAndAFirstWriteAddsOneRow)
{
    EXPECT_EQ(GetSysValue("CostMode", "0", *db, ui), "0");
    EXPECT_TRUE(rows("CostMode").isEmpty());   // reading never creates the setting
    ASSERT_TRUE(SetSysValue("CostMode", "1", *db, ui));
    EXPECT_EQ(GetSysValue("CostMode", "0", *db, ui), "1");
    EXPECT_EQ(rows("CostMode").size(), 1);
    ASSERT_TRUE(SetSysValue("CostMode", "0", *db, ui));
    EXPECT_EQ(rows("CostMode").size(), 1);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CoreSysValues, ChineseValueIsSplitNeverInsideACharacterAndShrinksBack)
{
    const QString value = QString(200, QChar(0x4E2D));   // 中 × 200: 400 bytes
    ASSERT_TRUE(SetSysValue("ActScript1", value, *db, ui));
    const auto pieces = rows("ActScript1");
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].no, 0);
    // A row takes 255 bytes. 127 two-byte characters make 254 and the next would end at 256, so it
    // moves on whole, leaving 200 - 127 = 73 for the second row.
    EXPECT_EQ(pieces[0].value.size(), 127);
    EXPECT_EQ(pieces[1].no, 1);
    EXPECT_EQ(pieces[1].value.size(), 73);
    EXPECT_EQ(GetSysValue("ActScript1", {}, *db, ui), value);

    // One row is enough now, so the old row with No 1 has to go; left in place it would be a stale
    // tail to the new text.
    ASSERT_TRUE(SetSysValue("ActScript1", "short", *db, ui));
    ASSERT_EQ(rows("ActScript1").size(), 1);
    EXPECT_EQ(GetSysValue("ActScript1", {}, *db, ui), "short");
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(CoreSysValues, SixHundredBytesTakeThreeRowsAndAMixedTextReadsBackWhole)
{
    const QString ascii = QString(600, 'x');
    ASSERT_TRUE(SetSysValue("ActionEX0", ascii, *db, ui));
    const auto pieces = rows("ActionEX0");
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].value.size(), 255);
    EXPECT_EQ(pieces[1].value.size(), 255);
    EXPECT_EQ(pieces[2].value.size(), 90);
    EXPECT_EQ(GetSysValue("ActionEX0", {}, *db, ui), ascii);

    // A two-byte character that would straddle the boundary starts the next piece.
    const QString mixed = QString(254, 'a') + QString(3, QChar(0x5B57)) + "z";
    // After 254 single bytes the first 字 would end at byte 256, so the first piece closes one byte
    // short and the second takes 3 * 2 + 1 = 7 bytes.
    ASSERT_TRUE(SetSysValue("ActionEX0", mixed, *db, ui));
    const auto again = rows("ActionEX0");
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(gbkByteLength(again[0].value), 254);
    EXPECT_EQ(GetSysValue("ActionEX0", {}, *db, ui), mixed);
}

TEST_F(CoreSysValues, NestedWriteRollsBackWithItsCaller)
{
    ASSERT_TRUE(SetSysValue("TaxRate", "170", *db, ui));
    db->beginTrans();
    ASSERT_TRUE(SetSysValue("TaxRate", "130", *db, ui));
    ASSERT_TRUE(SetSysValue("LastCode0", QString(300, 'n'), *db, ui));
    EXPECT_EQ(GetSysValue("TaxRate", {}, *db, ui), "130");
    // Depth 1 is the caller's own transaction: the writes have closed whatever they opened and
    // left this one running.
    EXPECT_EQ(db->transactionDepth(), 1);
    db->rollback();
    EXPECT_EQ(GetSysValue("TaxRate", {}, *db, ui), "170");
    EXPECT_TRUE(rows("LastCode0").isEmpty());

    db->beginTrans();
    ASSERT_TRUE(SetSysValue("TaxRate", "90", *db, ui));
    db->commitTrans();
    EXPECT_EQ(GetSysValue("TaxRate", {}, *db, ui), "90");
}

TEST_F(CoreSysValues, KeyWithAnApostropheIsItsOwnSetting)
{
    ASSERT_TRUE(SetSysValue("It's", "v'1", *db, ui));
    EXPECT_EQ(GetSysValue("It's", "none", *db, ui), "v'1");
    EXPECT_EQ(GetSysValue("Its", "none", *db, ui), "none");
}

TEST_F(CoreSysValues, CheckDateStoresTheWorkingCheckDate)
{
    WorkingSettings ws;
    ws.CheckDate = QDateTime(QDate(2024, 6, 30), QTime(17, 5, 9));
    // With working settings passed in, the text argument is ignored and ws.CheckDate is stored,
    // its parts padded to two digits. Without them, as below, the text itself must read as a date.
    ASSERT_TRUE(SetSysValue("CheckDate", "whatever", *db, ui, &ws));
    EXPECT_EQ(GetSysValue("CheckDate", {}, *db, ui), "2024-06-30 17:05:09");
    ASSERT_TRUE(SetSysValue("checkdate", "2024-07-01 08:00:00", *db, ui));
    EXPECT_EQ(GetSysValue("CheckDate", {}, *db, ui), "2024-07-01 08:00:00");
    EXPECT_FALSE(SetSysValue("CheckDate", "not a date", *db, ui));
    EXPECT_EQ(ui.lastMessage(), "对不起!您输入的字符不合法!");
    EXPECT_EQ(GetSysValue("CheckDate", {}, *db, ui), "2024-07-01 08:00:00");
}

TEST_F(CoreSysValues, EmptyValueIsWrittenEvenWhereTheFieldRefusedEmptyTexts)
{
    auto value = db->field("系统信息表", "Value");
    ASSERT_TRUE(value.has_value());
    // The column now refuses empty texts, so the write below has to lift that restriction on the
    // field itself, which the last check confirms.
    value->allowZeroLength = false;
    db->alterField("系统信息表", *value);
    ASSERT_TRUE(SetSysValue("ActionEX2", "", *db, ui));
    EXPECT_EQ(rows("ActionEX2").size(), 1);
    // The default stands in for a missing row, not for a stored empty text.
    EXPECT_EQ(GetSysValue("ActionEX2", "default", *db, ui), "");
    EXPECT_TRUE(db->field("系统信息表", "Value")->allowZeroLength);
}

TEST_F(CoreSysValues, ACharacterWiderThanTheFieldIsRefusedWithTheMessage)
{
    auto value = db->field("系统信息表", "Value");
    value->size = 1;
    db->alterField("系统信息表", *value);
    EXPECT_FALSE(SetSysValue("Remark", QString(3, QChar(0x4E2D)), *db, ui));
    EXPECT_EQ(ui.lastMessage(), "系统信息表不足以容纳设置值,请增加系统信息表中[Value]字段的宽度。");
    EXPECT_TRUE(rows("Remark").isEmpty());
}

// A value the field cannot hold even piece by piece is refused once the write's transaction has
// ended, so that no other workstation waits on the message.
TEST_F(CoreSysValues, AValueTheFieldCannotHoldIsRefusedOnceTheWriteHasEnded)
{
    auto value = db->field("系统信息表", "Value");
    value->size = 1;
    db->alterField("系统信息表", *value);
    // The callback runs while a message is being shown and notes whether db is still in a
    // transaction, so one message outside a transaction leaves exactly one false.
    test::ActingWhileAsked asked{QString()};
    QList<bool> inTransaction;
    asked.meanwhile = [&] { inTransaction << db->inTransaction(); };
    EXPECT_FALSE(SetSysValue("Remark", QString(3, QChar(0x4E2D)), *db, asked));
    ASSERT_EQ(asked.messages.size(), 1);
    EXPECT_EQ(asked.lastMessage(), "系统信息表不足以容纳设置值,请增加系统信息表中[Value]字段的宽度。");
    EXPECT_EQ(inTransaction, QList<bool>{false});
    EXPECT_TRUE(rows("Remark").isEmpty());
}

TEST_F(CoreSysValues, LockedRowsAreRetriedABoundedTimeThenReported)
{
    OpenOptions quick;
    quick.password = test::kTestPassword;
    quick.lockWait = std::chrono::milliseconds(50);
    auto other = Database::open(path, quick);

    db->beginTrans();
    // 1 - No differs from a whole No, 0 giving 1, so the row gets a new value; the rollback below
    // undoes it and frees the lock.
    db->exec("UPDATE 系统信息表 SET No = 1 - No WHERE ID = 1");   // this workstation holds the writer lock
    QElapsedTimer timer;
    timer.start();
    try {
        SetSysValue("CostMode", "1", *other, ui);
        // A held lock must come out as an exception. Without this line a call that merely returned
        // would pass unnoticed.
        ADD_FAILURE() << "the write went through a held lock";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), DbErr::RecordLocked);
    }
    EXPECT_LT(timer.elapsed(), 5000);
    db->rollback();

    EXPECT_TRUE(SetSysValue("CostMode", "1", *other, ui));
    EXPECT_EQ(GetSysValue("CostMode", {}, *db, ui), "1");
}

// A value spread over several rows is written piece by piece: whichever of those writes the account
// set refuses, the failure is told, the setting keeps its old value whole, and the same write once
// the rows go through stores the new one.
TEST_F(CoreSysValues, AWriteRefusedAtAnyPieceKeepsTheOldValueWhole)
{
    using Write = test::RefusedWrite::Write;
    // The value in old is stored first, then value is written while the writes that match write
    // and when are refused. An empty when refuses that kind of write whatever the piece number.
    struct Case
    {
        const char *name;
        QString old;
        QString value;
        Write write;
        const char *when;
    };
    // Cut at 255 bytes this gives 127 characters, 127 characters, then 46 and the word end: 254 +
    // 254 + 95 = 603.
    const QString threePieces = QString(300, QChar(0x4E2D)) + "end";   // 603 bytes
    // These 200 bytes fit one row; doubled to 400 they take two, 255 + 145. With a z added they
    // still fit one row, which leaves old pieces 1 and 2 to be deleted.
    const QString twoPieces = QString(200, 'y');
    // Refusing the insert of No 2 over a one-row value leaves pieces 0 and 1 outside the
    // condition, so whatever was written of them has to be undone too.
    const Case cases[] = {
        {"the first piece", "short", threePieces, Write::Update, "NEW.No=0"},
        {"a later piece", "short", threePieces, Write::Insert, "NEW.No=2"},
        {"a piece over an old one", twoPieces + twoPieces, threePieces, Write::Update, "NEW.No=1"},
        {"an old piece left over", threePieces, twoPieces + "z", Write::Delete, ""},
        {"a short value over pieces", threePieces, "short", Write::Update, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetSysValue("ActScript2", c.old, *db, ui));
        const auto before = rows("ActScript2");
        ui.clear();
        // A deleted row can be named only as OLD, while an inserted or updated one is tested by
        // its new state.
        QString when = QString(c.write == Write::Delete ? "OLD." : "NEW.") + "Type='ActScript2'";
        if (*c.when)
            when += QString(" AND ") + c.when;
        {
            // The refusal lasts as long as this object, so the inner block ends it before the
            // write is repeated.
            test::RefusedWrite refused(*db, "系统信息表", c.write, when);
            EXPECT_FALSE(SetSysValue("ActScript2", c.value, *db, ui));
        }
        EXPECT_EQ(ui.messages.size(), 1);
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(GetSysValue("ActScript2", {}, *db, ui), c.old);
        // The rows must match too, because the same text could also come back cut differently.
        const auto after = rows("ActScript2");
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].no, before[i].no);
            EXPECT_EQ(after[i].value, before[i].value);
        }

        ui.clear();
        ASSERT_TRUE(SetSysValue("ActScript2", c.value, *db, ui));
        EXPECT_EQ(GetSysValue("ActScript2", {}, *db, ui), c.value);
        EXPECT_TRUE(ui.messages.isEmpty());
    }
}

TEST(CoreSysValuesCurrent, WithoutAnOpenAccountSet)
{
    ScriptedUserService ui;
    CurrentDB none;
    // Without an open account set the answer is an empty text, not the default x.
    EXPECT_EQ(GetSysValue("Version", "x", none, ui), "");
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_FALSE(SetSysValue("Version", "1", none, ui));
    EXPECT_EQ(ui.messages.size(), 1);   // no second message
}

TEST(CoreSplitByBytes, PiecesAndEdges)
{
    ScriptedUserService ui;
    // Size 0 gives no pieces at all, whereas the empty text below gives one empty piece, in line
    // with the single row an empty setting takes.
    EXPECT_TRUE(SplitByBytes("abc", 0, ui).isEmpty());
    EXPECT_EQ(ui.lastMessage(), "Ilegal Size!");
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    EXPECT_EQ(SplitByBytes("", 10, ui), QStringList{QString()});
    EXPECT_EQ(SplitByBytes("abcdef", 4, ui), (QStringList{"abcd", "ef"}));
    // With a limit of 2, a and 中 together would make 3 bytes, so they part. With a limit of 5, two
    // characters make 4 bytes and a third would make 6.
    EXPECT_EQ(SplitByBytes("a中b", 2, ui), (QStringList{"a", "中", "b"}));
    EXPECT_EQ(SplitByBytes("中中中", 5, ui), (QStringList{"中中", "中"}));
}

} // namespace
} // namespace kv
