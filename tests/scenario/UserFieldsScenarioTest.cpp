// User fields of the stock-out records followed from the customization window through the entry
// window, the record view and its columns, the filter, the query window, the totals and a printed
// report, then renamed and removed again: names with blanks and apostrophes, values of each type.
#include "ScenarioFixture.h"
#include "support/ui/ComboClicks.h"

#include "core/frmSearch.h"

#include "options/frmCustomize.h"
#include "options/frmOptions.h"
#include "options/ui/CustomizeWindows.h"
#include "options/ui/OptionsWindows.h"
#include "platform/print/PrintDevice.h"
#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "query/frmQuery.h"
#include "query/frmTotalMan.h"
#include "reports/frmAdvantage.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "support/PdfText.h"
#include "support/ui/ScriptedProgramUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class UserFieldsScenario : public ScenarioFixture
{
protected:
    // What the windows ask of the views reaches the main window, as in the running program.
    bool viewsFollowWindows() const override { return true; }
    void registerMoreWindows(Workspace &ws) override
    {
        registerCustomizeWindows(ws);
        registerOptionsWindows(ws);
        registerReportsWindows(ws);
    }

    template <typename T = QWidget>
    static T *child(QWidget &w, const QString &name)
    {
        T *found = w.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static void press(QWidget &w, const char *name)
    {
        auto *b = child<QAbstractButton>(w, QString::fromLatin1(name));
        ASSERT_TRUE(b && b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void selectLine(QListWidget *list, const QString &text)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
        ASSERT_EQ(list->currentItem()->text(), text);
    }
    static QStringList lines(QListWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    // 文件 → 数据库定制 with the stock-out records chosen; the action works in the window, which is
    // closed afterwards.
    void customize(const std::function<void(frmCustomize &)> &action)
    {
        bool shown = false;
        whenModal<frmCustomize>([&](frmCustomize &w) {
            shown = true;
            auto *tables = child<QComboBox>(w, QStringLiteral("cboTables"));
            int at = tables->findText(s("出库登记表"));
            if (at < 0)
                at = tables->findText(s("出库记录表"));
            EXPECT_GE(at, 0);
            tables->setCurrentIndex(at);
            action(w);
            w.close();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileCustomize")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
    }
    static void addField(frmCustomize &w, ScriptedUserService &ui, const QString &name, const QString &type,
                         const QString &width = {})
    {
        ui.answerInput(name);
        press(w, "cmdAdd");
        auto *style = child<QComboBox>(w, QStringLiteral("cboStyle"));
        const int at = style->findText(type);
        ASSERT_GE(at, 0) << type.toStdString();
        style->setCurrentIndex(at);
        if (!width.isEmpty()) {
            auto *box = child<QLineEdit>(w, QStringLiteral("txtValue"));
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, width);
        }
    }
    void apply(frmCustomize &w)
    {
        ui.answer(MsgAnswer::Yes);
        press(w, "cmdExcute");
    }

    // 工具 → 系统选项, page 显示/报表 on the stock-out records: moves the named columns from the
    // available list into the list of the title kind (display or report) and saves.
    void showColumns(bool report, const QStringList &names, QStringList *selected = nullptr,
                     QStringList *available = nullptr, bool onlyThese = false,
                     const QList<QPair<QString, QString>> &widths = {})
    {
        bool shown = false;
        whenModal<frmOptions>([&](frmOptions &d) {
            shown = true;
            auto *tabs = child<QTabWidget>(d, QStringLiteral("tbsOptions"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
            auto *sets = child<QComboBox>(d, QStringLiteral("cmbTabs"));
            const int set = sets->findText(s("出库记录"));
            sets->setCurrentIndex(set);
            emit sets->activated(set);
            if (report)
                QTest::mouseClick(child<QRadioButton>(d, QStringLiteral("optTitle_1")), Qt::LeftButton);
            auto *all = child<QListWidget>(d, QStringLiteral("lstAll"));
            auto *chosen = child<QListWidget>(d, QStringLiteral("lstSelected"));
            if (available)
                *available = lines(all);
            if (onlyThese)
                press(d, "cmdTitle_0");
            for (const QString &name : names) {
                selectLine(all, name);
                if (chosen->count() > 0)
                    QTest::mouseClick(chosen->viewport(), Qt::LeftButton, {},
                                      chosen->visualItemRect(chosen->item(chosen->count() - 1)).center());
                press(d, "cmdTitle_3");
                // "->" puts it before the selected line: move it to the end
                while (chosen->currentRow() < chosen->count() - 1)
                    press(d, "cmdTitle_5");
            }
            if (!names.isEmpty())
                press(d, "cmdTitle_6");
            if (!widths.isEmpty()) {
                // 高级: the widths of the columns just added, stored by the next 保存.
                bool advanced = false;
                whenModal<frmAdvantage>([&](frmAdvantage &a) {
                    advanced = true;
                    auto *list = child<QListWidget>(a, QStringLiteral("lstField"));
                    for (const auto &[caption, width] : widths) {
                        selectLine(list, caption);
                        auto *box = child<QLineEdit>(a, QStringLiteral("txtWidth"));
                        box->setFocus();
                        box->selectAll();
                        QTest::keyClicks(box, width);
                    }
                    press(a, "cmdOK");
                });
                press(d, "cmdTitle_8");
                EXPECT_TRUE(advanced);
                press(d, "cmdTitle_6");
            }
            if (selected)
                *selected = lines(chosen);
            press(d, "cmdCancel");
            if (d.isVisible())
                d.reject();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
    }

    // 过滤入库登记 on the record view with the field, operator and value given.
    void filterRecords(const QString &field, const QString &op, const QString &value)
    {
        bool shown = false;
        whenModal<frmFilter>([&](frmFilter &w) {
            shown = true;
            auto *fields = child<QComboBox>(w, QStringLiteral("cboField"));
            const int i = fields->findText(field);
            EXPECT_GE(i, 0) << field.toStdString();
            if (i >= 0) {
                fields->setCurrentIndex(i);
                emit fields->activated(i);
                auto *ops = child<QComboBox>(w, QStringLiteral("cboOperator"));
                ops->setCurrentIndex(ops->findText(op));
                auto *values = child<QComboBox>(w, QStringLiteral("cboValue"));
                values->lineEdit()->setFocus();
                typeText(values->lineEdit(), value);
                QTest::mouseClick(child<QPushButton>(w, QStringLiteral("cmdOK")), Qt::LeftButton);
            }
            if (w.isVisible())
                w.reject();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubFilter_0")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
    }
    void dropFilter()
    {
        bool shown = false;
        whenModal<frmFilter>([&](frmFilter &w) {
            shown = true;
            QTest::mouseClick(child<QPushButton>(w, QStringLiteral("cmdCancel")), Qt::LeftButton);
            if (w.isVisible())
                w.reject();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubFilter_0")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
    }

    // 综合数据查询 over the issues' register: the fields chosen, the condition typed, run; the rows of
    // the result window as "a|b" texts. With a name, the query is saved under it afterwards.
    QStringList query(const QStringList &fields, const QString &condition, const QString &saveAs = {})
    {
        QStringList result;
        if (!clickEntry(QStringLiteral("mnuQuery"))) {
            ADD_FAILURE() << "no query command";
            return result;
        }
        frmQuery *w = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *q = qobject_cast<frmQuery *>(top); q && q->isVisible())
                    w = q;
            return w != nullptr;
        }, 5000));
        if (!w)
            return result;
        auto *tables = child<QListWidget>(*w, QStringLiteral("lstTables"));
        selectLine(tables, s("出库登记表"));
        auto *list = child<QListWidget>(*w, QStringLiteral("lstShowFields"));
        for (const QString &f : fields) {
            const auto items = list->findItems(f, Qt::MatchExactly);
            EXPECT_EQ(items.size(), 1) << f.toStdString();
            if (items.size() == 1)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
        }
        child<QPlainTextEdit>(*w, QStringLiteral("txtCriteria"))->setPlainText(condition);
        whenModal<frmDataGrid>([&result](frmDataGrid &g) {
            QAbstractItemModel *m = g.grid()->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < m->columnCount(); ++c)
                    cells << m->index(r, c).data().toString();
                result << cells.join(u'|');
            }
            QTest::mouseClick(g.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        ui.answer(MsgAnswer::Yes);
        press(*w, "cmdRunQuery");
        if (!saveAs.isEmpty()) {
            ui.answerInput(saveAs);
            press(*w, "cmdSaveQDF");
        }
        press(*w, "cmdClose");
        return result;
    }

    // The captions of the record grid's columns, in order.
    QStringList recordColumns()
    {
        QStringList captions;
        DataGrid *grid = window()->DBGrid(0);
        for (int c = 0; c < grid->columnCount(); ++c)
            captions << grid->columnCaption(c);
        return captions;
    }

    // The record view's values of a column, as the grid holds them, in view order.
    QStringList shown(const QString &field)
    {
        return column(records(), field);
    }

    QStringList stored(const QString &columns)
    {
        return rows(QStringLiteral("SELECT %1 FROM 出库记录表 ORDER BY rowid").arg(columns));
    }

    void printMonthReport(const QString &file)
    {
        pdf = QDir(folder.path()).filePath(file);
        PrinterState &printers = workspace->services().get<CurrentPrinter>()();
        printers.selectPrinter(pdfPrinterName());
        printers.current.outputFile = pdf;
        ASSERT_NO_FATAL_FAILURE(showThisMonth());
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubPrint_1")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    }

    QString pdf;
};

TEST_F(UserFieldsScenario, UserFieldsFromCustomizationToReportsAndAfterARename)
{
    // Two deliveries in.
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{"A01", "10", "5", {}}, Line{"B01", "10", "2", {}}}));

    // Five user fields of the stock-out records, two with a blank in their names.
    ASSERT_NO_FATAL_FAILURE(customize([this](frmCustomize &w) {
        addField(w, ui, s("送货 地点"), s("文本型"), QStringLiteral("20"));
        addField(w, ui, s("件数"), s("长整型"));
        addField(w, ui, s("运 费"), s("货币型"));
        addField(w, ui, s("交货日期"), s("日期/时间型"));
        addField(w, ui, s("已开票"), s("是/否型"));
        apply(w);
    }));
    ASSERT_EQ(workspace->settings.ActionEXDefs.value(1), s("送货 地点,,0;件数,,0;运 费,,0;交货日期,,0;已开票,,0"))
        << ui.lastMessage().toStdString();

    // One issue of two lines carrying values in them.
    ASSERT_NO_FATAL_FAILURE(post(1, {Line{"A01", "3", {}, s("城西工地"), {}, {}, {s("西门 3号"), "2", "12.345", "2026-12-20", "-1"}},
                                     Line{"B01", "4", {}, s("城西工地"), {}, {}, {s("O'BRIEN 仓"), "5", "0.335", "2026-12-21", "0"}}}));
    EXPECT_EQ(stored(s("\"送货 地点\", 件数, \"运 费\", 交货日期, 已开票, 总额")),
              (QStringList{s("西门 3号|2|12.345|2026-12-20 00:00:00|1|15"), s("O'BRIEN 仓|5|0.335|2026-12-21 00:00:00|0|8")}));

    // The title page offers them for the stock-out records; three are shown on screen and printed.
    QStringList selected, available;
    ASSERT_NO_FATAL_FAILURE(showColumns(false, {s("送货 地点"), s("运 费"), s("已开票")}, &selected, &available));
    for (const char *name : {"送货 地点", "件数", "运 费", "交货日期", "已开票"})
        EXPECT_TRUE(available.contains(s(name))) << name;
    EXPECT_EQ(selected.mid(selected.size() - 3), (QStringList{s("送货 地点"), s("运 费"), s("已开票")}));
    // A report of the issue numbers, goods and two of the fields.
    ASSERT_NO_FATAL_FAILURE(showColumns(true, {s("出库单号"), s("货品编码"), s("送货 地点"), s("运 费")}, &selected, nullptr, true,
                                        {{s("送货 地点"), QStringLiteral("30")}, {s("运 费"), QStringLiteral("20")}}));
    EXPECT_EQ(selected, (QStringList{s("出库单号"), s("货品编码"), s("送货 地点"), s("运 费")}));

    // The record view of the issues shows them with their values once it builds its columns again.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    const QStringList captions = recordColumns();
    for (const char *name : {"送货 地点", "运 费", "已开票"})
        EXPECT_TRUE(captions.contains(s(name))) << name << " " << captions.join(u',').toStdString();
    EXPECT_EQ(shown(s("送货 地点")), (QStringList{s("西门 3号"), s("O'BRIEN 仓")}));

    // The filter finds each line by each kind of value.
    struct Case { const char *field, *op, *value; QStringList goods; };
    const Case cases[] = {
        {"送货 地点", "=", "O'BRIEN 仓", {"B01"}},
        {"运 费", ">", "0.335", {"A01"}},
        {"运 费", "=", "0.335", {"B01"}},
        {"件数", "<=", "2", {"A01"}},
        // compared as numbers, not as texts
        {"运 费", ">", "9", {"A01"}},
        {"件数", "<", "10", {"A01", "B01"}},
        {"交货日期", "=", "2026-12-21", {"B01"}},
        {"已开票", "=", "True", {"A01"}},
        {"已开票", "=", "False", {"B01"}},
    };
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(filterRecords(s(c.field), s(c.op), s(c.value)));
        EXPECT_EQ(shown(s("货品编码")), c.goods) << c.field << c.op << c.value << " " << ui.lastMessage().toStdString()
                                              << " " << workspace->view.ViewFilter[0].toStdString();
        ASSERT_NO_FATAL_FAILURE(dropFilter());
    }

    // The month report prints the two columns with their values.
    ASSERT_NO_FATAL_FAILURE(printMonthReport(QStringLiteral("issues.pdf")));
    const QString text = pdfText(pdf);
    // (pdftotext loses the blank between two Chinese characters of a heading.)
    for (const char *part : {"送货 地点", "运费", "西门 3号", "O'BRIEN 仓", "12.345", "0.335"})
        EXPECT_TRUE(text.contains(s(part))) << part << "\n" << text.toStdString();

    // The profit view carries the fields too: filtered by one, the tax and profit totals sum that
    // issue's line only (the 3 螺栓 cost 15; consumption mode sells at cost).
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_4")));
    ASSERT_NO_FATAL_FAILURE(filterRecords(s("送货 地点"), QStringLiteral("="), s("西门 3号")));
    ASSERT_EQ(shown(s("货品编码")), QStringList{QStringLiteral("A01")});
    QString totals;
    whenModal<frmTotalMan>([&totals](frmTotalMan &t) {
        QTest::mouseClick(t.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
        totals = t.findChild<QLabel *>(QStringLiteral("lblTotalInf_1"))->text();
        QTest::mouseClick(t.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTotal")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !totals.isEmpty(); }, 5000));
    EXPECT_EQ(totals, s("￥15.00\n\n￥15.00\n\n￥0.00\n\n￥0.00\n\n￥0.00\n\n"));
    ASSERT_NO_FATAL_FAILURE(dropFilter());
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));

    // A query over the register picks the invoiced issue by its yes/no field and is kept.
    EXPECT_EQ(query({s("出库登记表.[送货 地点]"), s("出库登记表.[运 费]")}, s("出库登记表.已开票 = True"), s("运费 清单")),
              QStringList{s("西门 3号|12.345")})
        << ui.lastMessage().toStdString();
    ASSERT_TRUE(db().viewExists(s("运费 清单")));

    // A filter on the amount field is still set when the field is renamed and another deleted.
    ASSERT_NO_FATAL_FAILURE(filterRecords(s("运 费"), QStringLiteral(">"), QStringLiteral("0.335")));
    ASSERT_EQ(shown(s("货品编码")), QStringList{QStringLiteral("A01")});
    ASSERT_NO_FATAL_FAILURE(customize([this](frmCustomize &w) {
        auto *list = child<QListWidget>(w, QStringLiteral("lstField"));
        selectLine(list, s("运 费"));
        ui.answerInput(s("运费(元)"));
        press(w, "cmdRename");
        selectLine(list, s("件数"));
        press(w, "cmdDelete");
        apply(w);
    }));
    EXPECT_EQ(workspace->settings.ActionEXDefs.value(1), s("送货 地点,,0;运费(元),,0;交货日期,,0;已开票,,0"))
        << ui.lastMessage().toStdString();
    EXPECT_EQ(stored(s("\"运费(元)\", 总额")), (QStringList{s("12.345|15"), s("0.335|8")}));
    EXPECT_TRUE(db().columnNames(s("出库登记表")).contains(s("运费(元)")));
    EXPECT_FALSE(db().columnNames(s("出库登记表")).contains(s("件数")));
    // The saved query keeps its text, naming the old field.
    ASSERT_TRUE(db().viewExists(s("运费 清单")));
    EXPECT_TRUE(db().viewSql(s("运费 清单")).contains(s("运 费")));
    // The filter named a field that is gone: it is dropped and the view shows every issue again.
    EXPECT_TRUE(workspace->view.ViewFilter[0].isEmpty()) << workspace->view.ViewFilter[0].toStdString();
    EXPECT_EQ(shown(s("货品编码")), (QStringList{QStringLiteral("A01"), QStringLiteral("B01")}));

    // The stored column follows its field to the new name, in its place; the deleted field is
    // offered no more.
    ASSERT_NO_FATAL_FAILURE(showColumns(false, {}, &selected, &available));
    EXPECT_TRUE(selected.contains(s("运费(元)"))) << selected.join(u',').toStdString();
    EXPECT_FALSE(selected.contains(s("运 费"))) << selected.join(u',').toStdString();
    EXPECT_FALSE(available.contains(s("件数")));
    EXPECT_FALSE(available.contains(s("运 费")));

    // Built again, the grid shows the renamed field's amounts under the new name.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    DataGrid *grid = window()->DBGrid(0);
    EXPECT_LT(gridColumnCaptioned(grid, s("运 费")), 0);
    const int renamed = gridColumnCaptioned(grid, s("运费(元)"));
    ASSERT_GE(renamed, 0);
    QStringList amounts;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        amounts << grid->model()->index(r, renamed).data().toString();
    EXPECT_EQ(amounts, (QStringList{QStringLiteral("12.345"), QStringLiteral("0.335")}));
    EXPECT_EQ(shown(s("送货 地点")), (QStringList{s("西门 3号"), s("O'BRIEN 仓")}));

    // The month report prints the renamed field's column under its new title.
    QFile::remove(pdf);
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(printMonthReport(QStringLiteral("issues.pdf")));
    const QString renamedText = pdfText(pdf);
    for (const char *part : {"运费(元)", "12.345", "0.335"})
        EXPECT_TRUE(renamedText.contains(s(part))) << part << "\n" << renamedText.toStdString();
}

// A date user field of the issues typed as people type dates: an impossible day (30 February) is
// refused with the general failure, posts nothing and leaves every box as typed; mended to the
// leap day late in the evening it posts. That day, the first of March
// and New Year's Eve are stored as typed. The filter and the query window then find each line by
// the day boundaries around it; a filter date that is no day is refused and leaves the view alone.
TEST_F(UserFieldsScenario, ADateUserFieldFromTheEntryWindowToTheFilterAndTheQuery)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{"A01", "10", "5", {}}}));
    ASSERT_NO_FATAL_FAILURE(customize([this](frmCustomize &w) {
        addField(w, ui, s("交货日期"), s("日期/时间型"));
        apply(w);
    }));
    ASSERT_EQ(workspace->settings.ActionEXDefs.value(1), s("交货日期,,0")) << ui.lastMessage().toStdString();

    // 30 February typed, 确定 refused: the window stays with every box as typed, nothing is posted;
    // the day mended in its box, 确定 posts the line.
    QString refusal, kept, quantityKept;
    bool stayedOpen = false, postedAfterMend = false;
    int storedWhileOpen = -1;
    entryAction = [&](frmInOut &w) {
        QLineEdit *date = w.txtGoodInf.value(w.txtGoodInf.lastKey());
        ASSERT_NE(date, nullptr);
        w.txtGoodInf[4]->setFocus();
        QTest::keyClicks(w.txtGoodInf[4], QStringLiteral("A01"));
        QTest::keyClick(w.txtGoodInf[4], Qt::Key_Return);
        w.txtGoodInf[1]->setFocus();
        w.txtGoodInf[1]->selectAll();
        QTest::keyClicks(w.txtGoodInf[1], QStringLiteral("1"));
        QTest::keyClick(w.txtGoodInf[1], Qt::Key_Tab);
        w.cmbGoodInf[6]->setFocus();
        w.cmbGoodInf[6]->lineEdit()->selectAll();
        typeText(w.cmbGoodInf[6]->lineEdit(), s("城西工地"));
        QTest::keyClick(w.cmbGoodInf[6], Qt::Key_Tab);
        date->setFocus();
        date->selectAll();
        typeText(date, QStringLiteral("2024-2-30"));
        const int before = int(ui.messages.size());
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        stayedOpen = w.isVisible();
        refusal = int(ui.messages.size()) > before ? ui.lastMessage() : QString();
        kept = date->text();
        quantityKept = w.txtGoodInf[1]->text();
        storedWhileOpen = int(stored(s("交货日期")).size());
        date->setFocus();
        date->selectAll();
        typeText(date, QStringLiteral("2024-2-29 23:30"));
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        postedAfterMend = !w.isVisible();
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_1")));
    entryAction = {};
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(refusal, s("对不起!数据处理过程中出现异常错误.处理过程被安全撤消!"));
    EXPECT_EQ(kept, QStringLiteral("2024-2-30"));
    EXPECT_EQ(quantityKept, QStringLiteral("1.00"));
    EXPECT_EQ(storedWhileOpen, 0);
    EXPECT_TRUE(postedAfterMend) << ui.lastMessage().toStdString();
    EXPECT_EQ(stored(s("数量, 交货日期")), QStringList{s("1|2024-02-29 23:30:00")});
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("9"));

    ASSERT_NO_FATAL_FAILURE(post(1, {Line{"A01", "2", {}, s("城西工地"), {}, {}, {"2024/3/1"}},
                                     Line{"A01", "3", {}, s("城西工地"), {}, {}, {"2024-12-31"}}}));
    EXPECT_EQ(stored(s("数量, 交货日期")),
              (QStringList{s("1|2024-02-29 23:30:00"), s("2|2024-03-01 00:00:00"), s("3|2024-12-31 00:00:00")}));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("4"));

    struct Case { const char *op, *value; QStringList quantities; };
    const Case cases[] = {
        {"<", "2024-3-1", {"1"}},
        {">=", "2024-03-01", {"2", "3"}},
        {">", "2024-2-29", {"1", "2", "3"}},
        {"=", "2024-3-1", {"2"}},
        {"<=", "2024-12-31 0:00", {"1", "2", "3"}},
        {">", "2024-12-30 23:59:59", {"3"}},
    };
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(filterRecords(s("交货日期"), s(c.op), s(c.value)));
        QStringList quantities;
        for (const QString &q : shown(s("数量")))
            quantities << QString::number(q.toDouble());
        std::sort(quantities.begin(), quantities.end());
        EXPECT_EQ(quantities, c.quantities) << c.op << c.value << " " << ui.lastMessage().toStdString() << " "
                                            << workspace->view.ViewFilter[0].toStdString();
        ASSERT_NO_FATAL_FAILURE(dropFilter());
    }

    ui.clear();
    ASSERT_NO_FATAL_FAILURE(filterRecords(s("交货日期"), s("<"), s("2024-2-30")));
    EXPECT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(workspace->view.ViewFilter[0].isEmpty()) << workspace->view.ViewFilter[0].toStdString();
    EXPECT_EQ(shown(s("数量")).size(), 3);

    EXPECT_EQ(query({s("出库登记表.数量")}, s("出库登记表.交货日期 >= #2024-02-29# AND 出库登记表.交货日期 < #2024-3-2#")),
              (QStringList{s("1.00"), s("2.00")}))
        << ui.lastMessage().toStdString();
}

// An amount user field has no number format in the record view: its values show in their plain
// form, a round 100000 as 100000 and not "1e+05", and a cell opened for typing starts from that text.
TEST_F(UserFieldsScenario, AnAmountUserFieldShowsItsRoundValuesPlainInTheRecordView)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{"A01", "10", "5", {}}, Line{"B01", "10", "2", {}}}));
    ASSERT_NO_FATAL_FAILURE(customize([this](frmCustomize &w) {
        addField(w, ui, s("运费"), s("货币型"));
        apply(w);
    }));
    ASSERT_NO_FATAL_FAILURE(post(1, {Line{"A01", "3", {}, s("城西工地"), {}, {}, {"100000"}},
                                     Line{"B01", "4", {}, s("城西工地"), {}, {}, {"2500000.5"}}}));
    ASSERT_NO_FATAL_FAILURE(showColumns(false, {s("运费")}));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    DataGrid *grid = window()->DBGrid(0);
    int c = -1;
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->columnCaption(i) == s("运费"))
            c = i;
    ASSERT_GE(c, 0) << recordColumns().join(u',').toStdString();
    ASSERT_TRUE(grid->columns().at(c).format.isEmpty());
    QStringList shownCells, editedCells;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        shownCells << grid->model()->index(r, c).data().toString();
        editedCells << grid->model()->index(r, c).data(Qt::EditRole).toString();
    }
    shownCells.sort();
    editedCells.sort();
    EXPECT_EQ(shownCells, (QStringList{"100000", "2500000.5"}));
    EXPECT_EQ(editedCells, (QStringList{"100000", "2500000.5"}));
}

// A user field of the issues tied to the goods' 型号 and saved back, set up in the customization
// window: the entry window proposes the goods' 型号 in it, and the value the user types there is
// posted into the record and written back to the goods, so the next issue proposes it.
TEST_F(UserFieldsScenario, AUserFieldTiedToAGoodsColumnProposesItAndWritesTheNewValueBack)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{"A01", "10", "5", {}}}));
    ASSERT_NO_FATAL_FAILURE(customize([this](frmCustomize &w) {
        addField(w, ui, s("规格"), s("文本型"), QStringLiteral("20"));
        auto *goodsColumn = child<QComboBox>(w, QStringLiteral("cboDefault"));
        clickComboEntry(goodsColumn, s("型号"));
        auto *saveBack = child<QCheckBox>(w, QStringLiteral("chkOption_2"));
        QTest::mouseClick(saveBack, Qt::LeftButton, {}, QPoint(6, saveBack->height() / 2));
        apply(w);
    }));
    ASSERT_EQ(workspace->settings.ActionEXDefs.value(1), s("规格,型号,1")) << ui.lastMessage().toStdString();

    // The box of the field shows the goods' 型号 once the code is entered.
    QString proposed;
    entryAction = [&](frmInOut &w) {
        typeOverBox(w, 4, QStringLiteral("A01"));
        QLineEdit *box = w.txtGoodInf.value(w.txtGoodInf.lastKey());
        proposed = box ? box->text() : QStringLiteral("<no box>");
        cancelEntry(w);
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_1")));
    entryAction = {};
    EXPECT_EQ(proposed, s("M8"));

    // Another value typed over it is stored in the record and becomes the goods' 型号.
    ASSERT_NO_FATAL_FAILURE(post(1, {Line{"A01", "3", {}, s("城西工地"), {}, {}, {s("M8×40")}}}));
    EXPECT_EQ(stored(s("规格")), QStringList{s("M8×40")});
    EXPECT_EQ(rows(s("SELECT 型号 FROM 货品信息表 WHERE 货品编码 = 'A01'")), QStringList{s("M8×40")});
    EXPECT_EQ(rows(s("SELECT 型号 FROM 货品信息表 WHERE 货品编码 = 'B01'")), QStringList{s("M8")});

    // The next issue proposes the new value; left as proposed, it is stored again.
    ASSERT_NO_FATAL_FAILURE(post(1, {Line{"A01", "2", {}, s("城西工地")}}));
    EXPECT_EQ(stored(s("规格")), (QStringList{s("M8×40"), s("M8×40")}));
}

// A user field's value typed with an issue stays with the record through a correction of its
// quantity, also when the goods column it is tied to says otherwise, and a cancelled issue takes its
// value with it.
TEST_F(UserFieldsScenario, AUserFieldValueStaysWithACorrectedIssue)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{"A01", "10", "5", {}}}));
    ASSERT_NO_FATAL_FAILURE(customize([this](frmCustomize &w) {
        addField(w, ui, s("批号"), s("文本型"), QStringLiteral("20"));
        addField(w, ui, s("规格"), s("文本型"), QStringLiteral("20"));
        auto *goodsColumn = child<QComboBox>(w, QStringLiteral("cboDefault"));
        clickComboEntry(goodsColumn, s("型号"));
        apply(w);
    }));
    ASSERT_EQ(workspace->settings.ActionEXDefs.value(1), s("批号,,0;规格,型号,0")) << ui.lastMessage().toStdString();
    ASSERT_NO_FATAL_FAILURE(post(1, {Line{"A01", "3", {}, s("城西工地"), {}, {}, {s("L-7"), s("M8×40")}}}));
    ASSERT_NO_FATAL_FAILURE(post(1, {Line{"A01", "2", {}, s("城西工地"), {}, {}, {s("L-8"), s("M8×30")}}}));
    ASSERT_EQ(stored(s("数量, 批号, 规格")), (QStringList{s("3|L-7|M8×40"), s("2|L-8|M8×30")}));

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=3")));
    QStringList shown;
    ASSERT_NO_FATAL_FAILURE(correctCurrentLine({{1, QStringLiteral("4")}}, [&](frmInOut &w) {
        for (int box = w.txtGoodInf.lastKey() - 1; box <= w.txtGoodInf.lastKey(); ++box)
            shown << w.txtGoodInf.value(box)->text();
    }));
    EXPECT_EQ(shown, (QStringList{s("L-7"), s("M8×40")}));
    EXPECT_EQ(stored(s("数量, 批号, 规格")), (QStringList{s("2|L-8|M8×30"), s("4|L-7|M8×40")}));
    EXPECT_EQ(stockRows(), QStringList{s("A01|一号库|4")});

    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=2")));
    ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(stored(s("数量, 批号, 规格")), QStringList{s("4|L-7|M8×40")});
    EXPECT_EQ(stockRows(), QStringList{s("A01|一号库|6")});
}

} // namespace
} // namespace kv::test
