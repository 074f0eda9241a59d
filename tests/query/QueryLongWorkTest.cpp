// Long work in the result window and what the user can still reach while it runs: printing a large
// result lets the window's buttons through (the program stays alive while the pages are laid out),
// so 打印 may be pressed again, or 关闭, 刷新, 排序 or 导出, while the first print is on its way.
#include "QueryPrintFixture.h"

#include "platform/print/PrinterState.h"
#include "platform/ui/DataGrid.h"
#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "reports/ReportPrinter.h"
#include "support/PdfText.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>

namespace kv::test {
namespace {

class QueryLongWork : public QueryPrintFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(QueryPrintFixture::SetUp());
        // Enough goods that laying out the print lets the window's buttons through before its end.
        db().beginTrans();
        for (int i = 0; i < kGoods; ++i)
            db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价) VALUES (?, '杂货', ?, '个', 3)"),
                      {QStringLiteral("Z%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("杂%1").arg(i)});
        db().commitTrans();
    }
    QStringList printedLines() const { return pdfLines(pdf).filter(QRegularExpression(QStringLiteral("\\S"))); }
    int printedCount(const QString &wanted) const
    {
        int n = 0;
        for (const QString &line : printedLines())
            n += line.contains(wanted) ? 1 : 0;
        return n;
    }
    // Clicks 打印 (title and grouping answered) and runs meanwhile once, the first time the print
    // lets events through.
    void printWhile(frmDataGrid &w, const std::function<void()> &meanwhile, bool *happened)
    {
        *happened = false;
        QTimer presser;
        presser.setInterval(0);
        QObject::connect(&presser, &QTimer::timeout, [&] {
            if (*happened || !ui.waitCursor)
                return;
            *happened = true;
            meanwhile();
        });
        ui.answerInput(QStringLiteral("货品清单"));
        ui.answer(MsgAnswer::No);   // not by groups
        presser.start();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
        presser.stop();
    }

    static constexpr int kGoods = 1200;
};

// 打印 pressed again while the first print runs starts no second print into the first: one print
// comes out, with every row once.
TEST_F(QueryLongWork, PrintPressedAgainWhileItPrintsPrintsOnce)
{
    auto w = PrepareQueryWindow(*ws, goodsSql, QString(), true, false);
    ASSERT_TRUE(w);
    w->show();
    auto *print = w->findChild<QPushButton *>(QStringLiteral("cmdPrint"));
    bool pressed = false;
    bool pressable = true;
    ui.clear();
    printWhile(*w,
               [&] {
                   pressable = print->isEnabled();
                   QTest::mouseClick(print, Qt::LeftButton);
                   QTest::keyClick(w.get(), Qt::Key_P, Qt::AltModifier);
               },
               &pressed);
    ASSERT_TRUE(pressed) << "the print let nothing through";
    EXPECT_FALSE(pressable) << "打印 can be pressed while it prints";
    EXPECT_TRUE(print->isEnabled()) << "打印 stays disabled after the print";
    EXPECT_EQ(ui.prompts.count(QStringLiteral("请输入打印内容的标题:")), 1) << ui.prompts.join(QLatin1Char('\n')).toStdString();
    for (const auto &m : ui.messages)
        EXPECT_NE(m.icon, MsgIcon::Warning) << m.text.toStdString();
    EXPECT_EQ(printedCount(QStringLiteral("A1 电器 电视")), 1) << printedLines().mid(0, 20).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(printedCount(QStringLiteral("Z1199 杂货 杂1199")), 1);

    // Pressed again once it is done, it prints again, whole.
    QFile::remove(pdf);
    ui.answerInput(QStringLiteral("货品清单"));
    ui.answer(MsgAnswer::No);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    EXPECT_EQ(printedCount(QStringLiteral("A1 电器 电视")), 1);
    EXPECT_EQ(printedCount(QStringLiteral("Z1199 杂货 杂1199")), 1);
}

// A summary's window (predefined) asks once whether to print; pressed again while it prints, it
// neither asks again nor prints twice.
TEST_F(QueryLongWork, APredefinedPrintPressedAgainAsksOnce)
{
    auto w = PrepareQueryWindow(*ws, goodsSql, QStringLiteral("货品清单"), true, true);
    ASSERT_TRUE(w);
    w->show();
    auto *print = w->findChild<QPushButton *>(QStringLiteral("cmdPrint"));
    bool happened = false;
    QTimer presser;
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (happened || !ui.waitCursor)
            return;
        happened = true;
        QTest::mouseClick(print, Qt::LeftButton);
    });
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实要打印报表吗?
    ui.answer(MsgAnswer::Yes);   // the same question, were it asked again
    presser.start();
    QTest::mouseClick(print, Qt::LeftButton);
    presser.stop();
    ASSERT_TRUE(happened);
    int asked = 0;
    for (const auto &m : ui.messages)
        asked += m.text == QStringLiteral("您确实要打印报表吗?") ? 1 : 0;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(printedCount(QStringLiteral("Z1199 杂货 杂1199")), 1);
    EXPECT_TRUE(print->isEnabled());
}

// The window's other buttons pressed while it prints: the print comes out whole, and what they do
// is done on the rows as they are.
TEST_F(QueryLongWork, TheOtherButtonsWhileItPrints)
{
    const struct
    {
        const char *button;
    } cases[] = {{"cmdClose"}, {"cmdRefresh"}, {"cmdTotal"}, {"cmdSort"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        QFile::remove(pdf);
        auto w = PrepareQueryWindow(*ws, goodsSql, QString(), true, false);
        ASSERT_TRUE(w);
        w->show();
        bool pressed = false;
        ui.clear();
        printWhile(*w, [&] { QTest::mouseClick(w->findChild<QPushButton *>(QLatin1String(c.button)), Qt::LeftButton); },
                   &pressed);
        ASSERT_TRUE(pressed);
        EXPECT_EQ(printedCount(QStringLiteral("A1 电器 电视")), 1);
        EXPECT_EQ(printedCount(QStringLiteral("Z1199 杂货 杂1199")), 1);
        EXPECT_FALSE(ui.waitCursor) << "the pointer stays busy";
    }
}

} // namespace
} // namespace kv::test
