// Amounts pasted into the line from another program, where no key filter stands between the text
// and the box: words a number reader of some other language takes (NaN, inf, hex), exponents beyond
// every amount, and amounts too small for a cent. Each is refused with the program's word or posted
// as the figure it is; nothing half-posted.
#include "EntryLineFixture.h"

#include <QClipboard>

namespace kv::test {
namespace {

class EntryPastedAmounts : public EntryLineFixture
{
protected:
    static void pasteInto(QLineEdit *box, const QString &text)
    {
        QApplication::clipboard()->setText(text);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
    static void tabOut(QLineEdit *box) { QTest::keyClick(box, Qt::Key_Tab); }
    QString count(const QString &table) { return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)); }
};

TEST_F(EntryPastedAmounts, WordsAndExponentsAreRefusedOrPostedAsTheFigureTheyAre)
{
    const QString notANumber = QStringLiteral("对不起!您输入的某项信息不合法(无法转换成数字),请更正后重试!");
    const QString outOfRange = QStringLiteral("对不起!您输入的数值超出了允许的范围(最大为 922337203685477.5807),请更正后重试!");
    struct Case
    {
        const char *pasted;
        QString message; // empty: posted
    };
    const Case cases[] = {
        {"NaN", notANumber},  {"nan", notANumber},    {"inf", notANumber},    {"-inf", notANumber},
        {"Infinity", notANumber}, {"1.#INF", notANumber}, {"&H10", notANumber}, {"0x10", notANumber},
        {"1d3", notANumber},  {"1 000", notANumber},  {"--1", notANumber},    {"+-1", notANumber},
        {"1e", notANumber},   {".", notANumber},      {"-", notANumber},      {"1.2.3", notANumber},
        {"9e15", outOfRange}, {"1e309", outOfRange},  {"-1e309", outOfRange}, {"1e400", outOfRange},
        {"1e99999999999", outOfRange},
        {"2e3", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pasted);
        ui.clear();
        auto w = shown(0);
        typeCode(*w, QStringLiteral("A01"));
        pasteInto(w->txtGoodInf[1], QString::fromUtf8(c.pasted));
        tabOut(w->txtGoodInf[1]);
        QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
        if (!c.message.isEmpty()) {
            ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
            EXPECT_EQ(ui.messages[0].text, c.message);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(count(QStringLiteral("入库记录表")), QStringLiteral("0"));
            EXPECT_EQ(count(QStringLiteral("当前库存表")), QStringLiteral("0"));
            EXPECT_EQ(count(QStringLiteral("库存序列表")), QStringLiteral("0"));
            // The box is left for correcting; a figure beyond every amount stays bounded in it.
            EXPECT_LE(w->txtGoodInf[1]->text().size(), 10004);
            QTest::mouseClick(w->cmdCommand[3], Qt::LeftButton);   // 取消: the window is left for the next case
            continue;
        }
        // 2e3 is 2000: 2000 × 2.5 = 5000.
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(value(QStringLiteral("SELECT 数量 || '|' || 总额 FROM 入库记录表")), QStringLiteral("2000.0|5000.0"));
        EXPECT_EQ(value(QStringLiteral("SELECT 数量 FROM 当前库存表")).toDouble(), 2000.0);
    }
}

} // namespace
} // namespace kv::test
