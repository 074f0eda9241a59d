// Queries under options and view choices changed together: the document numbers turned into text
// through 系统选项 while numbers are typed the way users write them, read in the query result and on
// its print; the tax and profit totals under each summary mode, a filter on a summed or a plain
// column, the period or the whole record, and 启动时立即开始统计.
#include "ScenarioFixture.h"

#include "options/OptionsChoices.h"
#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "query/frmTotalMan.h"
#include "reports/ui/ReportsWindows.h"
#include "query/frmQuery.h"
#include "support/ui/ComboClicks.h"
#include "support/ui/Typing.h"
#include "support/ui/WhenModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>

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
    QStringList listed, found;
    bool opened = false;
    whenModal<frmDataGrid>([&](frmDataGrid &w) {
        opened = true;
        listed = resultRows(w);
        ui.answerInput(QStringLiteral("入库单"));
        ui.answer(MsgAnswer::No);   // not by groups
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
        // 过滤 with the number typed as the window shows it: 入库单号 = 1E3 finds its document.
        whenModal<frmFilter>([](frmFilter &f) {
            clickComboEntry(f.findChild<QComboBox *>(QStringLiteral("cboField")), QStringLiteral("入库单号"));
            retypeBox(f.findChild<QComboBox *>(QStringLiteral("cboValue"))->lineEdit(), QStringLiteral("1E3"));
            QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            if (f.isVisible())
                f.reject();
        });
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdFilter")), Qt::LeftButton);
        found = resultRows(w);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    ui.answer(MsgAnswer::Yes);   // 执行查询吗?
    QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
    ASSERT_TRUE(opened) << ui.lastMessage().toStdString();
    query->close();

    EXPECT_EQ(listed, (QStringList{"0000001|螺栓", "1E3|螺母", "2026.10|螺母", "88|螺母"}));
    EXPECT_EQ(found, QStringList{"1E3|螺母"}) << ui.lastMessage().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000));
    const QStringList lines = pdfLines(pdf);
    for (const char *line : {"0000001 螺栓", "1E3 螺母", "2026.10 螺母", "88 螺母"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << lines.join(QLatin1Char('\n')).toStdString();
}

// The tax and profit totals of a shop's two sales (螺栓 12 sold at 4.99 across two cost layers, VAT
// 17%; 螺母 2 sold at 3.50, no VAT), with the record view summed each way, filtered on a plain or a
// summed column, for the day or the whole record, and opened to start at once: each combination
// against the figures worked out by hand.
class QueryTotalsCombinedScenario : public QueryOptionsCombinedScenario
{
protected:
    void prepare(Database &db) override
    {
        sellFromTheSet(db);
        db.exec(QStringLiteral("UPDATE 货品信息表 SET 增值税率 = 170 WHERE 货品编码 = 'A01'"));
    }
    // 过滤入库登记 with the field chosen from its list, the operator from its list and the value typed.
    void filterRecords(const QString &field, const QString &op, const QString &value)
    {
        bool shown = false;
        whenModal<frmFilter>([&](frmFilter &f) {
            shown = true;
            clickComboEntry(f.findChild<QComboBox *>(QStringLiteral("cboField")), field);
            clickComboEntry(f.findChild<QComboBox *>(QStringLiteral("cboOperator")), op);
            QLineEdit *box = f.findChild<QComboBox *>(QStringLiteral("cboValue"))->lineEdit();
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            typeText(box, value);
            QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            if (f.isVisible()) {
                ADD_FAILURE() << "the filter stayed open: " << ui.lastMessage().toStdString();
                f.reject();
            }
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubFilter_0")));
        ASSERT_TRUE(shown);
    }
    // 税费及利润统计 opened with Ctrl+G's menu entry: the totals shown as it opens, and after 开始.
    std::pair<QString, QString> totals(bool tickStartAtOnce = false)
    {
        std::pair<QString, QString> shown;
        whenModal<frmTotalMan>([&](frmTotalMan &t) {
            auto *label = t.findChild<QLabel *>(QStringLiteral("lblTotalInf_1"));
            QTest::qWait(0);   // the start at once runs as the window is up
            shown.first = label->text();
            if (tickStartAtOnce)
                QTest::mouseClick(t.findChild<QCheckBox *>(QStringLiteral("chkDoRight")), Qt::LeftButton, {},
                                  QPoint(6, t.findChild<QCheckBox *>(QStringLiteral("chkDoRight"))->height() / 2));
            QTest::mouseClick(t.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
            shown.second = label->text();
            QTest::mouseClick(t.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuTotal")));
        return shown;
    }
};

TEST_F(QueryTotalsCombinedScenario, EverySummaryFilterAndPeriodTotalsTheRowsTheViewShows)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("2.5")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("6"), QStringLiteral("3.1")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("5"), QStringLiteral("2")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("12"), QStringLiteral("4.99")));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("B01"), QStringLiteral("2"), QStringLiteral("3.5")));

    // 进货价, 出货价, 毛利润, 增值税, 纯利润. 螺栓: cost 25.00 + 2 × 3.10 = 31.20, sold for 59.88, gross
    // 28.68, VAT 28.68 × 170 ÷ 1170 = 4.1672, net 24.5128. 螺母: cost 4.00, sold for 7.00, gross and
    // net 3.00, no VAT.
    const QString both = QStringLiteral("￥35.20\n\n￥66.88\n\n￥31.68\n\n￥4.17\n\n￥27.51\n\n");
    const QString bolts = QStringLiteral("￥31.20\n\n￥59.88\n\n￥28.68\n\n￥4.17\n\n￥24.51\n\n");
    const QString nuts = QStringLiteral("￥4.00\n\n￥7.00\n\n￥3.00\n\n￥0.00\n\n￥3.00\n\n");
    const QString none = QStringLiteral("￥0.00\n\n￥0.00\n\n￥0.00\n\n￥0.00\n\n￥0.00\n\n");
    struct Case
    {
        const char *summary;   // the entry of 分类汇总方式
        bool wholeRecord;      // 显示全部
        const char *field, *op, *value;   // the filter; none when field is empty
        QString expected;
    };
    const Case cases[] = {
        {"mnuNoneSum", false, "", "", "", both},
        {"mnuNoneSum", false, "出货价", ">", "7", bolts},
        {"mnuNoneSum", true, "名称", "=", "螺母", nuts},
        {"mnuSubSum_0", false, "", "", "", both},
        {"mnuSubSum_0", false, "数量", ">", "12", both},     // 五金 sold 14
        {"mnuSubSum_0", false, "数量", ">", "14", none},
        {"mnuSubSum_0", true, "纯利润", ">=", "27.51", both},
        {"mnuSubSum_1", false, "名称", "=", "螺栓", bolts},
        {"mnuSubSum_1", false, "出货价", ">", "7", bolts},   // summed 59.88 and 7.00
        {"mnuSubSum_1", true, "纯利润", "<", "10", nuts},
        {"mnuSubSum_2", false, "名称", "=", "螺母", nuts},
        {"mnuSubSum_2", true, "数量", ">=", "2", both},
        {"mnuSubSum_2", false, "增值税", "Is", "0", none},   // IS Null: every group has a VAT sum
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_4")));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.summary) + (c.wholeRecord ? " 显示全部 " : " ") + c.field + c.op + c.value);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuRecover_0")));
        ASSERT_TRUE(clickEntry(QString::fromUtf8(c.summary)));
        if (action(QStringLiteral("mnuViewAll"))->isChecked() != c.wholeRecord) {
            ASSERT_TRUE(clickEntry(QStringLiteral("mnuViewAll")));
        }
        if (*c.field) {
            ASSERT_NO_FATAL_FAILURE(filterRecords(QString::fromUtf8(c.field), QString::fromUtf8(c.op),
                                                  QString::fromUtf8(c.value)));
        }
        ui.clear();
        const auto [atOpen, started] = totals();
        EXPECT_EQ(atOpen, QString()) << "not set to start at once";
        EXPECT_EQ(started, c.expected) << ui.lastMessage().toStdString();
    }

    // 启动时立即开始统计 ticked under the last combination: the next opening shows the totals at once,
    // worked out for the combination of that time.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRecover_0")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSum_1")));
    ASSERT_NO_FATAL_FAILURE(filterRecords(QStringLiteral("名称"), QStringLiteral("="), QStringLiteral("螺母")));
    EXPECT_EQ(totals(true).second, nuts);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRecover_0")));
    ASSERT_NO_FATAL_FAILURE(filterRecords(QStringLiteral("名称"), QStringLiteral("="), QStringLiteral("螺栓")));
    const auto [atOpen, started] = totals();
    EXPECT_EQ(atOpen, bolts);
    EXPECT_EQ(started, bolts);
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// 数量样式 chosen in 系统选项 (3 decimals, then none): the query result shows a quantity with the
// decimals chosen, and prints it with them too, as the main window's reports do. Printed with two
// decimals whatever was chosen, 0.125 kg showed as 0.125 in the window but went to paper as 0.13.
TEST_F(QueryOptionsCombinedScenario, AQuantityIsShownAndPrintedWithTheDecimalsChosen)
{
    const auto chooseDecimals = [this](const QString &style) {
        bool shown = false;
        whenModal<frmOptions>([&](frmOptions &d) {
            shown = true;
            auto *tabs = d.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(4).center());
            clickComboEntry(d.findChild<QComboBox *>(QStringLiteral("cboDecimals")), style);
            // 多行列宽 wide enough for a quantity on one line.
            retypeBox(d.findChild<QLineEdit *>(QStringLiteral("txtWrapWidth")), QStringLiteral("60"));
            QTest::mouseClick(d.findChild<QAbstractButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            if (d.isVisible())
                d.reject();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(shown);
    };
    ASSERT_NO_FATAL_FAILURE(chooseDecimals(QStringLiteral("0.000")));
    ASSERT_EQ(workspace->settings.QuantityFormat, QStringLiteral("0.000"));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("0.125"), QStringLiteral("8")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("10"), QStringLiteral("2")));
    ASSERT_EQ(rows(QStringLiteral("SELECT 数量 FROM 入库记录表 ORDER BY rowid")), (QStringList{"0.125", "10"}));

    struct Case { const char *style; QStringList shown; };
    const Case cases[] = {
        {"0.000", {"螺栓|0.125", "螺母|10.000"}},
        {"0", {"螺栓|0.125", "螺母|10"}},
    };
    int printed = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        if (workspace->settings.QuantityFormat != QString::fromUtf8(c.style).replace(QRegularExpression("^0$"), QString())) {
            ASSERT_NO_FATAL_FAILURE(chooseDecimals(QString::fromUtf8(c.style)));
        }
        QPointer<frmQuery> query = openQueryWindow();
        ASSERT_TRUE(query);
        ASSERT_NO_FATAL_FAILURE(clickItem(query->findChild<QListWidget *>(QStringLiteral("lstTables")), QStringLiteral("入库登记表")));
        auto *fields = query->findChild<QListWidget *>(QStringLiteral("lstShowFields"));
        for (const char *field : {"名称", "数量"})
            ASSERT_NO_FATAL_FAILURE(clickItem(fields, QStringLiteral("入库登记表.") + QString::fromUtf8(field)));
        ASSERT_NO_FATAL_FAILURE(clickComboEntry(query->findChild<QComboBox *>(QStringLiteral("cboOrderByField")),
                                                QStringLiteral("入库登记表.入库单号")));
        const QString pdf = printInto(QStringLiteral("quantities%1.pdf").arg(++printed));
        QStringList listed;
        whenModal<frmDataGrid>([&](frmDataGrid &w) {
            listed = resultRows(w);
            ui.answerInput(QStringLiteral("入库数量"));
            ui.answer(MsgAnswer::No);   // not by groups
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        QTest::mouseClick(query->findChild<QPushButton *>(QStringLiteral("cmdRunQuery")), Qt::LeftButton);
        query->close();
        EXPECT_EQ(listed, c.shown);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000));
        const QStringList lines = pdfLines(pdf);
        for (QString line : c.shown)
            EXPECT_TRUE(lines.contains(line.replace(QLatin1Char('|'), QLatin1Char(' '))))
                << line.toStdString() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
} // namespace kv::test
