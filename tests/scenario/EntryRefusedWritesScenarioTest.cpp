// Document lines typed into the entry window while the account set refuses one of the writes the
// posting makes, as a full disk or a file locked by another program refuses it: each refusal is told,
// the set is exactly as before, the window keeps the line, and the same line posted once the write
// goes through again is stored once, under the number it would have had the first time.
#include "ScenarioFixture.h"
#include "support/RefusedWrite.h"

namespace kv::test {
namespace {

// One write to refuse: the table and the kind of statement on it. The name is a UTF-8 literal, so
// each use that needs a QString converts it with fromUtf8.
struct Step
{
    const char *table;
    RefusedWrite::Write write;
};

// The tests share one pattern: snapshot the posting tables, refuse one write, compare with the
// snapshot while the refusal still holds, then repeat the same click or command without it.
class EntryRefusedWritesScenario : public ScenarioFixture
{
protected:
    // The boxes and combos of the window as the user sees them.
    static QStringList fields(frmInOut &w)
    {
        // Text boxes go in before combos, so entry 0 is txtGoodInf[0], the document number; the
        // stock-in test reads it with value(0).
        QStringList out;
        for (int i = 0; i <= 4; ++i)
            out << w.txtGoodInf[i]->text();
        for (int i = 0; i <= 6; ++i)
            out << w.cmbGoodInf[i]->currentText();
        return out;
    }
};

TEST_F(EntryRefusedWritesScenario, AStockInLineRefusedAtEachStepIsPostedOnceWhenTypedAgain)
{
    // The order matters. Each round ends with a stored line, so only the first round starts
    // without a stock row for A01 and inserts one; the later rounds add to that row, which is why
    // the update of the same table can be refused in the third.
    const QList<Step> steps{
        // The first line finds no stock of its goods: the position's row is added.
        {"当前库存表", RefusedWrite::Write::Insert},
        {"入库记录表", RefusedWrite::Write::Insert},
        {"当前库存表", RefusedWrite::Write::Update},
        {"库存序列表", RefusedWrite::Write::Insert},
        {"货品信息表", RefusedWrite::Write::Update},
    };
    // Lines stored by the finished rounds. The lambda captures it by reference and runs before the
    // increment, so inside the window it is still the count from before this round.
    int posted = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.table);
        const QStringList before = postingTables();
        QStringList typed, afterRefusal, afterPosting;
        QString refusedMessages;
        // Runs while clickEntry below has the window open. It holds references to locals of this
        // round, so entryAction is emptied before they go out of scope.
        entryAction = [&](frmInOut &w) {
            typeGoodsLine(w, QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("2.5"));
            typed = fields(w);
            const QString recordsShown = recordTotals(), stockShown = stockTotals();
            ui.clear();
            {
                // The inner block bounds the refusal: the checks run while it is in force, and it
                // ends before the second click.
                RefusedWrite refused(db(), QString::fromUtf8(step.table), step.write);
                QTest::mouseClick(w.cmdCommand[1], Qt::LeftButton);
                EXPECT_TRUE(totalsShow(3, recordsShown)) << recordTotals().toStdString();
                EXPECT_TRUE(totalsShow(4, stockShown)) << stockTotals().toStdString();
                EXPECT_EQ(records()->recordCount(), posted);
                refusedMessages = notices().join(u'/');
                // Exactly one notice is expected, and it must not begin with 恭喜, the opening of
                // the program's success messages; a refusal reported as a success would fail here.
                EXPECT_EQ(notices().size(), 1) << refusedMessages.toStdString();
                for (const QString &text : notices())
                    EXPECT_FALSE(text.startsWith(QStringLiteral("恭喜"))) << text.toStdString();
                afterRefusal = fields(w);
                EXPECT_EQ(postingTables(), before);
            }
            ui.clear();
            // Nothing is typed again: the second click posts what the window kept. This button
            // leaves the window open, so its fields can still be read afterwards.
            QTest::mouseClick(w.cmdCommand[1], Qt::LeftButton);
            EXPECT_TRUE(notices().isEmpty()) << notices().join(u'/').toStdString();
            afterPosting = fields(w);
        };
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
        entryAction = {};
        // Two clicks, one stored line: the refused attempt does not count.
        ++posted;
        EXPECT_EQ(afterRefusal, typed);
        // Padded to seven digits, so the second round expects 0000002. The box shows it before the
        // refusal and still after the posting, so the refused attempt uses up no number.
        const QString number = QStringLiteral("%1").arg(posted, 7, 10, QLatin1Char('0'));
        EXPECT_EQ(typed.value(0), number);
        EXPECT_EQ(afterPosting.value(0), number);
        // The first arg fills both %1 places. In round three the row is 3|9|3: three lines, 9
        // pieces, highest number 3.
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*), sum(数量), max(入库单号) FROM 入库记录表")),
                  QStringList{QStringLiteral("%1|%2|%1").arg(posted).arg(3 * posted)});
        EXPECT_EQ(rows(QStringLiteral("SELECT 数量 FROM 当前库存表")), QStringList{QString::number(3 * posted)});
        // Each delivery makes a layer of its own although the price is the same, while the stock
        // above stays a single row.
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*), sum(数量) FROM 库存序列表")),
                  QStringList{QStringLiteral("%1|%2").arg(posted).arg(3 * posted)});
        EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01'")),
                  QStringList{QString::number(7.5 * posted)});
        // LastCode0 holds the last number used, not the next one: 2 after the second round.
        EXPECT_EQ(rows(QStringLiteral("SELECT CAST(Value AS INTEGER) FROM 系统信息表 WHERE Type='LastCode0'")),
                  QStringList{QString::number(posted)});
        EXPECT_EQ(records()->recordCount(), posted);
        EXPECT_EQ(stockOf(QStringLiteral("A01")), QString::number(3 * posted));
        const QString value = QString::number(7.5 * posted, 'f', 2);
        EXPECT_TRUE(totalsShow(3, QStringLiteral("入库%1次 总额:￥%2元").arg(posted).arg(value))) << recordTotals().toStdString();
        EXPECT_TRUE(totalsShow(4, QStringLiteral("库存1项 估价:￥%1元").arg(value))) << stockTotals().toStdString();
    }
}


TEST_F(EntryRefusedWritesScenario, ACorrectionRefusedAtEachStepLeavesTheRecordAndIsDoneOnceWhenConfirmedAgain)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("2.5"), {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("5"), QStringLiteral("2"), {}}}));
    ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    // All of A01's stock comes from the one line, so cancelling it empties the position and
    // deletes rows instead of updating them. From the fifth step on, the cancel half has already
    // run when the refusal comes, so unchanged tables mean that half was undone too.
    const QList<Step> steps{
        // The cancel half: the record, the emptied stock position and its layer go.
        {"入库记录表", RefusedWrite::Write::Delete},
        {"当前库存表", RefusedWrite::Write::Delete},
        {"库存序列表", RefusedWrite::Write::Delete},
        {"货品信息表", RefusedWrite::Write::Update},
        // The posting half: the corrected line comes in anew.
        {"入库记录表", RefusedWrite::Write::Insert},
        {"当前库存表", RefusedWrite::Write::Insert},
        {"库存序列表", RefusedWrite::Write::Insert},
    };
    // A01's quantity at the start of a round. Each round corrects it by one, from 3 to 10 over the
    // seven steps.
    int quantity = 3;
    for (const Step &step : steps) {
        SCOPED_TRACE(QString::fromUtf8(step.table).toStdString() + " " + std::to_string(int(step.write)));
        // The command works on the current record, so A01's line is made current again in each
        // round.
        ASSERT_TRUE(records()->findFirst(QStringLiteral("货品编码='A01'")));
        // Taken anew in each round, because the previous round's correction did go through.
        const QStringList before = postingTables();
        QStringList typed, afterRefusal;
        bool closed = false;
        entryAction = [&](frmInOut &w) {
            typeOverBox(w, 1, QString::number(quantity + 1));
            typed = fields(w);
            ui.clear();
            {
                RefusedWrite refused(db(), QString::fromUtf8(step.table), step.write);
                QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
                // The window closes only on success; after a refusal it must stay open with the
                // typed quantity.
                EXPECT_TRUE(w.isVisible());
                EXPECT_EQ(notices().size(), 1) << notices().join(u'/').toStdString();
                for (const QString &text : notices())
                    EXPECT_FALSE(text.startsWith(QStringLiteral("恭喜"))) << text.toStdString();
                afterRefusal = fields(w);
                EXPECT_EQ(postingTables(), before);
                EXPECT_EQ(records()->value(QStringLiteral("货品编码")).toString(), QStringLiteral("A01"));
                EXPECT_EQ(records()->value(QStringLiteral("数量")).toString(), QString::number(quantity));
            }
            ui.clear();
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
            // Read here, while the window object is at hand, and asserted after the command has
            // returned.
            closed = !w.isVisible();
            EXPECT_TRUE(notices().isEmpty()) << notices().join(u'/').toStdString();
        };
        // Queued beforehand, because the question comes before the window opens.
        ui.answer(MsgAnswer::Yes);   // 您确实想修改指定的登记记录吗?
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_1")));
        entryAction = {};
        EXPECT_TRUE(closed);
        EXPECT_EQ(afterRefusal, typed);
        ++quantity;
        // Still two records, since a correction replaces its line: 4 + 5 = 9 after the first
        // round.
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*), sum(数量) FROM 入库记录表")),
                  QStringList{QStringLiteral("2|%1").arg(quantity + 5)});
        EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID ORDER BY 1")),
                  (QStringList{QStringLiteral("A01|%1").arg(quantity), QStringLiteral("B01|5")}));
        EXPECT_EQ(rows(QStringLiteral("SELECT count(*), sum(数量) FROM 库存序列表")),
                  QStringList{QStringLiteral("2|%1").arg(quantity + 5)});
        EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01'")),
                  QStringList{QString::number(2.5 * quantity)});
        // Both lines belong to document 1, and correcting one takes no new number.
        EXPECT_EQ(rows(QStringLiteral("SELECT CAST(Value AS INTEGER) FROM 系统信息表 WHERE Type='LastCode0'")),
                  QStringList{QStringLiteral("1")});
        EXPECT_EQ(records()->recordCount(), 2);
        EXPECT_EQ(stockOf(QStringLiteral("A01")), QString::number(quantity));
        // B01 adds a constant 5 × 2 = 10, so the first round shows 2.5 × 4 + 10 = 20.00.
        const QString value = QString::number(2.5 * quantity + 10, 'f', 2);
        EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥%1元").arg(value))) << recordTotals().toStdString();
        EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥%1元").arg(value))) << stockTotals().toStdString();
    }
}

TEST_F(EntryRefusedWritesScenario, ACancelRefusedAtEachStepLeavesTheRecordAndIsDoneOnceWhenAskedAgain)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("2.5"), {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("5"), QStringLiteral("2"), {}}}));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("2"), QString()));
    ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    // A document line to cancel: kind selects the list through mnuDir_, and code finds the line in
    // it.
    struct Cancel
    {
        int kind;
        const char *code;
        QList<Step> steps;
    };
    // The issue took 2 of B01's 5, so its position and layer still exist and cancelling updates
    // them. A01's delivery is its whole stock, so cancelling that deletes both rows.
    const QList<Cancel> cancels{
        {1, "B01",
         {{"出库记录表", RefusedWrite::Write::Delete},
          {"当前库存表", RefusedWrite::Write::Update},
          {"库存序列表", RefusedWrite::Write::Update},
          {"货品信息表", RefusedWrite::Write::Update}}},
        {0, "A01",
         {{"入库记录表", RefusedWrite::Write::Delete},
          {"当前库存表", RefusedWrite::Write::Delete},
          {"库存序列表", RefusedWrite::Write::Delete},
          {"货品信息表", RefusedWrite::Write::Update}}},
    };
    for (const Cancel &c : cancels) {
        const QString criterion = QStringLiteral("货品编码='%1'").arg(QString::fromUtf8(c.code));
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_%1").arg(c.kind)));
        // One snapshot serves all four refusals, as none of them may change anything; a trace left
        // by an early step would also fail the later ones.
        const QStringList before = postingTables();
        const QString totals = recordTotals();
        for (const Step &step : c.steps) {
            SCOPED_TRACE(QString::fromUtf8(step.table).toStdString() + " " + std::to_string(int(step.write)));
            ASSERT_TRUE(records()->findFirst(criterion));
            // Lives until the end of the loop body, so the checks below run under the refusal and
            // the final cancel after the loop runs without it.
            RefusedWrite refused(db(), QString::fromUtf8(step.table), step.write);
            ASSERT_NO_FATAL_FAILURE(cancelCurrentLine());
            EXPECT_EQ(notices().size(), 1) << notices().join(u'/').toStdString();
            for (const QString &text : notices())
                EXPECT_FALSE(text.startsWith(QStringLiteral("恭喜"))) << text.toStdString();
            EXPECT_EQ(postingTables(), before);
            EXPECT_EQ(records()->value(QStringLiteral("货品编码")).toString(), QString::fromUtf8(c.code));
            EXPECT_TRUE(totalsShow(3, totals)) << recordTotals().toStdString();
        }
        ASSERT_TRUE(records()->findFirst(criterion));
        ASSERT_NO_FATAL_FAILURE(cancelCurrentLine());
        EXPECT_TRUE(notices().isEmpty()) << notices().join(u'/').toStdString();
        EXPECT_FALSE(records()->findFirst(criterion));
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM 入库记录表")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM 出库记录表")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID = s.ID ORDER BY 1")),
              QStringList{QStringLiteral("B01|5")});
    // The cancelled issue gives its 2 pieces back to B01's layer: 5 at 2 make 10 again.
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*), sum(数量), sum(总额) FROM 库存序列表")), QStringList{QStringLiteral("1|5|10")});
    // A01's value is back to 0, yet its last column keeps the 2.5 of the cancelled delivery.
    EXPECT_EQ(goodsTotals(), (QStringList{QStringLiteral("A01|0|2.5"), QStringLiteral("B01|10|2")}));
}

} // namespace
} // namespace kv::test

