// Queries under options changed together through 系统选项: the document numbers turned into text while
// numbers are typed the way users write them, read in the query result and on its print.
#include "ScenarioFixture.h"

#include "options/OptionsChoices.h"
#include "options/ui/OptionsWindows.h"
#include "query/frmDataGrid.h"
#include "reports/ui/ReportsWindows.h"
#include "query/frmQuery.h"
#include "support/ui/ComboClicks.h"
#include "support/ui/Typing.h"
#include "support/ui/WhenModal.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace kv::test {
namespace {

class QueryOptionsCombinedScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        registerOptionsWindows(ws);
        registerReportsWindows(ws);
    }
    static void clickItem(QListWidget *list, const QString &text)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
};

// Numbers with letters allowed and 数字自动格式化 off: the converted number stays 0000001 and the ones typed afterwards
// (2026.10, 1E3, 88) are shown and printed by the query result as they were typed. Read as numbers
// and padded to seven digits they became 0002026, 0001000 and 0000088: numbers no document has, and
// that a condition typed as seen finds nothing with.
TEST_F(QueryOptionsCombinedScenario, NumbersWithLettersAllowedAreShownAndPrintedAsTyped)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("2.5")));
    // 杂项: 单据编号允许字母 ticked (the conversion agreed to) and 多行列宽 60 mm, so that a number prints
    // on one line.
    bool shown = false;
    answerOptionsCheck(4, QStringLiteral("chkTNStyle"), true, shown, [this] {
        ui.answer(MsgAnswer::Yes);
        QWidget *options = QApplication::activeModalWidget();
        ASSERT_TRUE(options);
        retypeBox(options->findChild<QLineEdit *>(QStringLiteral("txtWrapWidth")), QStringLiteral("60"));
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
    ASSERT_TRUE(workspace->settings.AlphaNo);
    // 输入控制 → 数字自动格式化 off: the numbers are kept as typed.
    shown = false;
    answerOptionsCheck(1, QStringLiteral("chkIME_4"), false, shown);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
    for (const char *number : {"2026.10", "1E3", "88"})
        ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("B01"), QStringLiteral("1"), QStringLiteral("2"), {}, {},
                                              QString::fromUtf8(number)}}));
    ASSERT_EQ(rows(QStringLiteral("SELECT 入库单号 FROM 入库记录表 ORDER BY rowid")),
              (QStringList{"0000001", "2026.10", "1E3", "88"}));

    QPointer<frmQuery> query = openQueryWindow();
    ASSERT_TRUE(query);
    ASSERT_NO_FATAL_FAILURE(clickItem(query->findChild<QListWidget *>(QStringLiteral("lstTables")), QStringLiteral("入库登记表")));
    auto *fields = query->findChild<QListWidget *>(QStringLiteral("lstShowFields"));
    for (const char *field : {"入库单号", "名称"})
        ASSERT_NO_FATAL_FAILURE(clickItem(fields, QStringLiteral("入库登记表.") + QString::fromUtf8(field)));
    ASSERT_NO_FATAL_FAILURE(clickComboEntry(query->findChild<QComboBox *>(QStringLiteral("cboOrderByField")),
                                         QStringLiteral("入库登记表.入库单号")));

    const QString pdf = printInto(QStringLiteral("numbers.pdf"));
    QStringList listed;
    bool opened = false;
    whenModal<frmDataGrid>([&](frmDataGrid &w) {
        opened = true;
        listed = resultRows(w);
        ui.answerInput(QStringLiteral("入库单"));
        ui.answer(MsgAnswer::No);   // not by groups
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
    ASSERT_TRUE(opened) << ui.lastMessage().toStdString();
    query->close();

    EXPECT_EQ(listed, (QStringList{"0000001|螺栓", "1E3|螺母", "2026.10|螺母", "88|螺母"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000));
    const QStringList lines = pdfLines(pdf);
    for (const char *line : {"0000001 螺栓", "1E3 螺母", "2026.10 螺母", "88 螺母"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace kv::test
