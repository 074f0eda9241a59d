// Stock-in lines entered, corrected, moved in time and deleted, and the column settings of the stock-in
// bill changed, deleted and fitted, in an order drawn from a starting number; a share of the column steps
// goes through the 高级配置 dialog as a user works it. After every step the document briefs, the document,
// employee and supplier summaries of February and March 2024 (and of 29 February alone) and every reading
// of the column set agree with what the test itself kept. The starting number is printed;
// REPORT_RANDOM_START runs another one.
#include "platform/Format.h"
#include "platform/DbError.h"
#include "platform/TextUtil.h"
#include "platform/Values.h"
#include "query/QueryEngine.h"
#include "reports/ColumnSettings.h"
#include "reports/SubTotals.h"
#include "reports/ViewReports.h"
#include "reports/frmAdvantage.h"
#include "support/Rows.h"
#include "support/TempAccountSet.h"
#include "support/ui/RowClicks.h"
#include "support/ui/Typing.h"
#include "workspace/Workspace.h"
#include "support/RandomStart.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>

namespace kv::test {
namespace {

// One cent is 100 currency units, so 5555 cents become 555500 units, which is 55.55. The text goes
// through the program's own Currency format, because the briefs and supplier headings hold the
// amount as formatted text.
QString money(qint64 cents) { return FormatValue(Currency::fromUnits(cents * 100).toVariant(), QStringLiteral("Currency")); }

// One column of the set as the test keeps it.
struct Col
{
    QString caption;
    bool shown = false;
    int seq = 0;
    double width = 0;
    bool printed = false;
    int prnOrder = 0;
    double prnWidth = 0;
    bool wrap = false;
    int align = 0;
    QString format;   // empty: none
    int rowOrder = 0;  // the order the rows were stored in
};

// One stock-in line as the test keeps it.
struct Line
{
    // The key by which the steps update and delete the stored row. It is needed because several
    // lines may share document, goods and time.
    qint64 rowid = 0;
    int doc = 0;
    int goods = 0;   // 1 and 3 plain goods, 2 a kit
    qint64 cents = 0;
    bool noAmount = false;   // an amount never filled in
    QString time;
    int emp = 1;   // 1 张三, 2 李四, 3 an employee without a row
    int sup = 1;   // 1 华东公司, 2 城西商店, 3 a supplier without a row
};

// Indexed directly by the ids 1 and 2, so entry 0 is only a filler. Id 3 has no entry in either
// list, and lines with it must be dropped before a name is looked up.
const char *const kEmployees[] = {"", "张三", "李四"};
const char *const kSuppliers[] = {"", "华东公司", "城西商店"};
// Indexed by goods id, with the fields in the order category, name, model, unit, as the supplier
// summary shows them. The texts must match the goods rows inserted in SetUp.
const char *const kGoodsRows[][4] = {{}, {"五金", "扳手", "L", "把"}, {"套件", "工具箱", "", "套"}, {"五金", "锤子", "M", "把"}};

// Times around the ends of February and March 2024 (a leap year) and of the year before.
const char *const kTimes[] = {
    "2023-12-31 23:59:59", "2024-01-01 00:00:00", "2024-01-31 23:59:59", "2024-02-01 00:00:00",
    "2024-02-15 12:30:00", "2024-02-28 23:59:59", "2024-02-29 00:00:00", "2024-02-29 23:59:59",
    "2024-03-01 00:00:00", "2024-03-15 08:00:00", "2024-03-31 23:59:59", "2024-04-01 00:00:00",
};

// Keeps a second copy of the data in cols and lines. Each step changes the database through the
// program or plain SQL and makes the same change in the copy. The expect functions then read the
// database through the report code and compare it with results worked out from the copy alone. A
// new step must change both sides, or the next check fails.
class ReportRandomOrder : public TempAccountSet
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TempAccountSet::SetUp());
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES "
                                "(1, 'A01', '五金', '扳手', 'L', '把', 0), (2, 'K01', '套件', '工具箱', '', '套', 1), "
                                "(3, 'A02', '五金', '锤子', 'M', '把', 0)"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '华东公司'), (2, '城西商店')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三'), (2, '李四')"));
        // The id of the column set that LoadPrintColumns finds by the names Normal and ITabItem.
        // The steps address the set by this id, so both ways of reading must meet the same rows.
        set = db->scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type = 'Item' AND Demo = 'Normal' AND Value = 'ITabItem'"))
                  .toLongLong();
        ASSERT_GT(set, 0);
        // The set as the new account set holds it is the starting point of the test's own copy.
        QSqlQuery q = db->exec(QStringLiteral("SELECT 主题, 显示, 序号, 宽度, PrnVisible, PrnOrder, PrnWidth, PrnWrap, 对齐, 格式 "
                                              "FROM 项目信息表 WHERE ID = ? ORDER BY rowid"),
                               {set});
        while (q.next()) {
            Col c;
            c.caption = q.value(0).toString();
            c.shown = q.value(1).toBool();
            c.seq = q.value(2).toInt();
            c.width = q.value(3).toDouble();
            c.printed = q.value(4).toBool();
            c.prnOrder = q.value(5).toInt();
            c.prnWidth = q.value(6).toDouble();
            c.wrap = q.value(7).toBool();
            c.align = q.value(8).toInt();
            // The table stores the word Null for a column without a format. The copy keeps an
            // empty string for it, which is also what the loaded settings are expected to give.
            c.format = q.value(9).toString() == QLatin1String("Null") ? QString() : q.value(9).toString();
            c.rowOrder = ++lastRowOrder;
            cols.push_back(c);
        }
        ASSERT_GE(cols.size(), 4u);
        ws = std::make_unique<Workspace>(ui);
        // The account set passes to the workspace here, because the dialog works on the
        // workspace's current database. From this point the steps use d, not db.
        ws->core.CurrentDB.replace(std::move(db));
        d = &ws->core.CurrentDB.get();
    }
    void TearDown() override
    {
        // d points into the workspace, so it is cleared before the workspace goes. The workspace
        // in turn goes before the base class cleans up.
        d = nullptr;
        ws.reset();
        TempAccountSet::TearDown();
    }

    // An amount never filled in is bound as SQL NULL, not as 0. The sums tell the two apart: a
    // lone NULL gives no sum, a lone 0 gives zero.
    static QVariant amountOf(const Line &l) { return l.noAmount ? QVariant() : QVariant(l.cents / 100.0); }
    // Gives 0 to n - 1, and n must be at least 1, so callers check for an empty list first. Each
    // call advances the generator: adding, removing or reordering a draw changes everything that
    // follows for a given starting number.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(int percent) { return pick(100) < percent; }
    // The pointer goes into cols and is no longer valid once a column is added or erased. It is
    // null for an unknown caption. Callers that use it unchecked rely on the copy and the database
    // holding the same captions, which the checks after the previous step established.
    Col *colNamed(const QString &caption)
    {
        for (Col &c : cols)
            if (c.caption == caption)
                return &c;
        return nullptr;
    }
    // The columns in the order a style lists them.
    std::vector<Col> inOrder(bool report) const
    {
        std::vector<Col> out = cols;
        // Equal order numbers fall back to the order in which the rows were stored. Two columns
        // with order 3, stored as rows 2 and 5, are listed 2 before 5. Arranging draws only from 0
        // to 7, so this second key is often what decides.
        std::stable_sort(out.begin(), out.end(), [report](const Col &a, const Col &b) {
            const int ka = report ? a.prnOrder : a.seq, kb = report ? b.prnOrder : b.seq;
            return ka != kb ? ka < kb : a.rowOrder < b.rowOrder;
        });
        return out;
    }

    // --- the steps ---

    void addLine(std::string &what)
    {
        Line l;
        l.doc = 1 + pick(6);
        l.goods = 1 + pick(3);
        // Drawn even when the amount is then left out, since the unit price is still stored from
        // it. Starting at 1 keeps new lines above zero; a corrected amount may be 0.
        l.cents = 1 + pick(999999);
        l.noAmount = chance(8);
        l.time = QString::fromLatin1(kTimes[pick(std::size(kTimes))]);
        l.emp = 1 + pick(3);
        l.sup = 1 + pick(3);
        // The quantity is always 1, so the unit price equals the amount and counting lines gives
        // the delivered quantity. The supplier check depends on this.
        d->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                               "VALUES (?, ?, 1, ?, ?, ?, '甲', ?, ?, ?)"),
                {l.goods, l.doc, l.cents / 100.0, amountOf(l), l.time, l.emp, l.sup, l.goods == 2 ? 1 : 0});
        // SQLite gives a new row a rowid above the largest one in the table, so the maximum is the
        // row just inserted. A number freed by deleting the last row may come back, which does no
        // harm because the copy dropped that line too.
        l.rowid = d->scalar(QStringLiteral("SELECT max(rowid) FROM 入库记录表")).toLongLong();
        lines.push_back(l);
        what = "add doc " + std::to_string(l.doc) + " goods " + std::to_string(l.goods) + " cents "
               + (l.noAmount ? std::string("none") : std::to_string(l.cents)) + " at " + l.time.toStdString() + " emp "
               + std::to_string(l.emp) + " sup " + std::to_string(l.sup);
    }
    void changeLine(std::string &what)
    {
        // With no lines there is nothing to pick from, and pick(0) would be an invalid range, so
        // the step adds a line instead.
        if (lines.empty())
            return addLine(what);
        Line &l = lines[pick(int(lines.size()))];
        switch (pick(3)) {
        case 0:   // a corrected amount
            l.cents = pick(999999);
            l.noAmount = chance(10);
            d->exec(QStringLiteral("UPDATE 入库记录表 SET 总额 = ?, 单价 = ? WHERE rowid = ?"), {amountOf(l), l.cents / 100.0, l.rowid});
            what = "amount of line " + std::to_string(l.rowid) + " to "
                   + (l.noAmount ? std::string("none") : std::to_string(l.cents));
            break;
        case 1:   // dated back or forward, often across the end of a month
            l.time = QString::fromLatin1(kTimes[pick(std::size(kTimes))]);
            d->exec(QStringLiteral("UPDATE 入库记录表 SET 时间 = ? WHERE rowid = ?"), {l.time, l.rowid});
            what = "time of line " + std::to_string(l.rowid) + " to " + l.time.toStdString();
            break;
        default:   // moved into another document
            // The move may take the last line out of a document. That document then counts as
            // missing, and expectBriefs expects its brief to throw.
            l.doc = 1 + pick(6);
            d->exec(QStringLiteral("UPDATE 入库记录表 SET 入库单号 = ? WHERE rowid = ?"), {l.doc, l.rowid});
            what = "line " + std::to_string(l.rowid) + " into doc " + std::to_string(l.doc);
            break;
        }
    }
    void deleteLine(std::string &what)
    {
        if (lines.empty())
            return addLine(what);
        const int i = pick(int(lines.size()));
        d->exec(QStringLiteral("DELETE FROM 入库记录表 WHERE rowid = ?"), {lines[i].rowid});
        what = "delete line " + std::to_string(lines[i].rowid);
        lines.erase(lines.begin() + i);
    }
    // The options page stores a column's place and visibility; ties in the order are common.
    void arrange(std::string &what)
    {
        if (cols.empty())
            return;
        Col &c = cols[pick(int(cols.size()))];
        c.printed = chance(70);
        c.prnOrder = pick(8);
        c.shown = chance(70);
        c.seq = pick(8);
        // Visibility is stored as -1 or 0, the same values the loaded settings carry as text in
        // Tag.
        d->exec(QStringLiteral("UPDATE 项目信息表 SET PrnVisible = ?, PrnOrder = ?, 显示 = ?, 序号 = ? WHERE ID = ? AND 主题 = ?"),
                {c.printed ? -1 : 0, c.prnOrder, c.shown ? -1 : 0, c.seq, set, c.caption});
        what = "arrange " + c.caption.toStdString();
    }
    // A column comes (back) into the set, as the options page adds one.
    void addColumn(std::string &what)
    {
        // The pool holds a caption with an apostrophe, which breaks SQL put together without
        // quoting, and 单价２ beside 单价, which must stay two different columns.
        const QStringList pool{"货品编码", "名称", "型号", "单位", "数量", "单价", "总额", "备注", "B's", "单价２"};
        const QString caption = pool.at(pick(int(pool.size())));
        what = "add column " + caption.toStdString();
        // A caption already in the set leaves both sides as they are, because the copy finds
        // columns by caption and needs each one once.
        if (colNamed(caption))
            return;
        Col c;
        c.caption = caption;
        c.shown = chance(70);
        c.seq = pick(8);
        c.width = 800;
        c.printed = chance(70);
        c.prnOrder = pick(8);
        c.prnWidth = 20;
        c.align = pick(3);
        c.rowOrder = ++lastRowOrder;
        d->exec(QStringLiteral("INSERT INTO 项目信息表 (ID, 主题, 显示, 序号, 宽度, PrnVisible, PrnOrder, PrnWidth, PrnWrap, 对齐, 格式) "
                               "VALUES (?, ?, ?, ?, 800, ?, ?, 20, 0, ?, 'Null')"),
                {set, caption, c.shown ? -1 : 0, c.seq, c.printed ? -1 : 0, c.prnOrder, c.align});
        cols.push_back(c);
    }
    // What the options page does with the settings a dialog gave back: saved, by caption.
    void saveSettings(std::string &what)
    {
        const bool report = chance(50);
        std::unique_ptr<cColumns> loaded = LoadColumnSettings(*d, set, report);
        what = std::string("save ") + (report ? "report" : "display");
        // Items are numbered from 1. Columns skipped by the draw are still saved below with their
        // loaded values, so this also checks that an untouched column survives a load and save
        // unchanged.
        for (int i = 1; i <= loaded->Count(); ++i) {
            if (!chance(40))
                continue;
            cColumn &c = loaded->Item(i);
            Col *m = colNamed(c.Caption());
            c.setAlignment(pick(3));
            c.setDataFormat(QStringList{"", "0.00", " #,##0.0 ", "Null", "yyyy-mm-dd"}.at(pick(5)));
            c.setWidth(QList<double>{0, 12, 33.3, 45.5, 1234567, 0.1}.at(pick(6)));
            c.setWordWrap(chance(50));
            // The copy takes the values back from the column object rather than the ones drawn, so
            // whatever the setters make of them is followed. What is checked is that saving and
            // loading keep them.
            m->align = c.Alignment();
            m->format = c.DataFormat() == QLatin1String("Null") ? QString() : c.DataFormat();
            (report ? m->prnWidth : m->width) = c.Width();
            // Wrapping belongs to the report style. Saving the display style must leave the stored
            // value alone although it was set on the object, and expectColumnSettings checks this
            // in both styles.
            if (report)
                m->wrap = c.WordWrap();
            what += " " + c.Caption().toStdString();
        }
        // A column deleted meanwhile by another user's dialog is still in this copy: it stays gone.
        if (chance(20)) {
            loaded->Add(QStringLiteral("已删除的列"));
            what += " +gone";
        }
        SaveColumnSettings(*d, set, report, *loaded);
    }
    void deleteDefinition(std::string &what)
    {
        // The names differ from real captions by a space inside or at the end, by full-width
        // letters, or are a lone quote. The copy is not touched, so a delete that matches too
        // loosely shows up as a missing column.
        if (cols.empty() || chance(30)) {
            // Names that are not the set's: nothing may go.
            const QString caption = QStringList{"名 称", "名称 ", "ＩＤ", "不存在", "'"}.at(pick(5));
            DeleteColumnDefinition(*d, set, caption);
            what = "delete no column " + caption.toStdString();
            return;
        }
        const int i = pick(int(cols.size()));
        DeleteColumnDefinition(*d, set, cols[i].caption);
        what = "delete column " + cols[i].caption.toStdString();
        cols.erase(cols.begin() + i);
    }
    // A print fitted the widths and writes them back.
    void storeWidths(std::string &what)
    {
        what = "store widths";
        const bool anyPrinted = std::any_of(cols.begin(), cols.end(), [](const Col &c) { return c.printed; });
        // A set without a printed column cannot be printed: loading it must throw, and there are
        // no widths to store.
        if (!anyPrinted) {
            EXPECT_THROW(LoadPrintColumns(*d, QStringLiteral("Normal"), QStringLiteral("ITabItem")), DbError);
            return;
        }
        PrintColumnSet printed = LoadPrintColumns(*d, QStringLiteral("Normal"), QStringLiteral("ITabItem"));
        for (PrintColumn &p : printed.columns) {
            p.Width = QList<float>{7.5f, 20.0f, 33.3f, 61.25f, 0.1f}.at(pick(5));
            // Going through text removes the error of widening a float. 33.3f as a double is about
            // 33.2999992, but QString::number gives six significant digits, "33.3", which reads
            // back as 33.3. The later check compares doubles exactly, so a direct cast would fail
            // it.
            colNamed(p.DataField)->prnWidth = QString::number(p.Width).toDouble();
        }
        StorePrintWidths(*d, printed);
    }

    // The 高级配置 dialog worked by the user; the options page takes what it gives back.
    void dialog(std::string &what)
    {
        const bool report = chance(50);
        what = std::string("dialog ") + (report ? "report:" : "display:");
        frmAdvantage dlg(*ws);
        std::unique_ptr<cColumns> callerCols;
        dlg.ShowInfo(set, callerCols, report ? 1 : 0);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // The edits go into this list and reach cols only if the dialog is applied. Deleted
        // columns leave both at once, because a delete takes effect immediately.
        std::vector<Col> listed = inOrder(report);
        int sel = listed.empty() ? -1 : 0;
        // Compares the whole dialog with listed and sel. The ASSERT on the count leaves only this
        // lambda; it is there so that the loop does not read past the end of either list.
        const auto expectShown = [&] {
            ASSERT_EQ(dlg.lstField->count(), int(listed.size()));
            for (int i = 0; i < int(listed.size()); ++i) {
                EXPECT_EQ(dlg.lstField->item(i)->text(), listed[i].caption);
                EXPECT_EQ(dlg.lstField->item(i)->checkState() == Qt::Checked, report ? listed[i].printed : listed[i].shown)
                    << listed[i].caption.toStdString();
            }
            EXPECT_EQ(dlg.txtWidth->isEnabled(), sel >= 0);
            if (sel < 0) {
                EXPECT_EQ(dlg.txtWidth->text(), QStringLiteral("0"));
                return;
            }
            const Col &c = listed[sel];
            // Compared as numbers and not as text, since the box may hold what was typed, with a
            // unit behind it or in full-width digits. The typed text is converted the same way
            // when it is kept below.
            EXPECT_EQ(leadingNumber(halfWidthForms(dlg.txtWidth->text())), report ? c.prnWidth : c.width) << c.caption.toStdString();
            EXPECT_EQ(dlg.txtFormat->text().trimmed(), c.format) << c.caption.toStdString();
            EXPECT_TRUE(dlg.optAlign[c.align]->isChecked()) << c.caption.toStdString();
            if (report) {
                EXPECT_EQ(dlg.chkWordWrap->isChecked(), c.wrap) << c.caption.toStdString();
            }
        };
        // A disabled box takes no keys and no text from the input method.
        const auto retype = [](QLineEdit *edit, const QString &text) {
            if (!edit->isEnabled())
                return;
            edit->setFocus();
            // Real key strokes, so the dialog sees the edits as a user makes them. Clearing first
            // matters for the empty format, where nothing is typed afterwards and the box must end
            // up blank.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            typeText(edit, text);
        };
        // Clicks on the mark at the left edge. The middle of a wide option can lie beyond its
        // text, where Qt does not take the click.
        const auto clickAtLeft = [](QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); };
        expectShown();
        for (int acts = 1 + pick(6); acts > 0; --acts) {
            switch (pick(6)) {
            case 0:
                if (listed.empty())
                    break;
                sel = pick(int(listed.size()));
                clickRow(dlg.lstField, sel);
                what += " row" + std::to_string(sel);
                break;
            case 1: {
                const int a = pick(3);
                clickAtLeft(dlg.optAlign[a]);
                // Without a chosen column the click is still sent, but nothing is kept, so the
                // dialog has to cope with it and change no column.
                if (sel >= 0)
                    listed[sel].align = a;
                what += " align" + std::to_string(a);
                break;
            }
            case 2: {
                const QString typed = QStringList{"12", "33.5", "40mm", "abc", "0", "150", "２５"}.at(pick(7));
                retype(dlg.txtWidth, typed);
                if (sel >= 0)
                    (report ? listed[sel].prnWidth : listed[sel].width) = leadingNumber(halfWidthForms(typed));
                what += " width " + typed.toStdString();
                break;
            }
            case 3: {
                const QString typed = QStringList{"0.00", "#,##0.0", "", " 0 "}.at(pick(4));
                retype(dlg.txtFormat, typed);
                if (sel >= 0)
                    listed[sel].format = typed.trimmed();
                what += " format '" + typed.toStdString() + "'";
                break;
            }
            case 4:
                clickAtLeft(dlg.chkWordWrap);
                // In the display style the click must have no lasting effect, so the copy flips
                // the value for reports only.
                if (sel >= 0 && report)
                    listed[sel].wrap = !listed[sel].wrap;
                what += " wrap";
                break;
            default: {
                const bool yes = chance(60);
                // Without a chosen column nothing is asked.
                if (sel >= 0)
                    ui.answer(yes ? MsgAnswer::Yes : MsgAnswer::No);
                const qsizetype asked = ui.messages.size();
                QTest::mouseClick(dlg.cmdDelete, Qt::LeftButton);
                what += yes ? " delete-yes" : " delete-no";
                // Exactly one question is expected when a column is chosen, and none otherwise.
                EXPECT_EQ(ui.messages.size(), asked + (sel >= 0 ? 1 : 0));
                if (sel < 0)
                    break;
                EXPECT_EQ(ui.lastMessage(), QStringLiteral("您确实要删除关于列[") + listed[sel].caption
                                                + QStringLiteral("]的设置信息吗？\r\n删除将立即生效，不可恢复。"));
                if (yes) {
                    const QString gone = listed[sel].caption;
                    // Removed from the lasting copy straight away: even if the dialog is cancelled
                    // later, the column stays deleted. The search always finds it, since listed
                    // began as a copy of cols and both lose the same captions.
                    cols.erase(std::find_if(cols.begin(), cols.end(), [&](const Col &c) { return c.caption == gone; }));
                    listed.erase(listed.begin() + sel);
                    // The choice stays at the same position, which is now the next column, or
                    // moves to the new last one. With five columns, deleting row 1 leaves row 1
                    // chosen, while deleting row 4 leaves min(4, 3) = 3. An empty list gives -1.
                    sel = listed.empty() ? -1 : std::min(sel, int(listed.size()) - 1);
                }
                break;
            }
            }
            expectShown();
        }
        switch (pick(4)) {
        case 0:
            QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
            what += " OK";
            break;
        case 3: {
            // Enter in a box, the list or an option works as 确定; on a button it presses that
            // button, so there the user leaves with Esc.
            QWidget *focused = QApplication::focusWidget();
            // The key goes to the widget that has the focus, as it would for a user. If the focus
            // is nowhere inside the dialog, the dialog itself gets it.
            QWidget *target = focused && dlg.isAncestorOf(focused) ? focused : static_cast<QWidget *>(&dlg);
            const bool onButton = qobject_cast<QPushButton *>(target) && target != dlg.cmdOK;
            QTest::keyClick(target, onButton ? Qt::Key_Escape : Qt::Key_Return);
            what += onButton ? " Esc" : " Enter";
            EXPECT_EQ(dlg.Apply, !onButton);
            break;
        }
        case 1:
            QTest::mouseClick(dlg.cmdCancel, Qt::LeftButton);
            what += " cancel";
            break;
        default:
            QTest::keyClick(&dlg, Qt::Key_Escape);
            what += " Esc";
            break;
        }
        EXPECT_FALSE(dlg.isVisible());
        // Everything kept in listed is dropped here, while confirmed deletes are already in cols.
        // The check after the step then proves that a cancelled dialog saved nothing else.
        if (!dlg.Apply)
            return;
        SaveColumnSettings(*d, set, report, *dlg.cCols);
        for (const Col &e : listed) {
            // Matched by caption, because listed is in the order of the style and cols in the
            // order of storage. Only the fields of the chosen style are taken over, so an edit in
            // one style must not leak into the widths of the other.
            Col *m = colNamed(e.caption);
            m->align = e.align;
            m->format = e.format;
            if (report) {
                m->prnWidth = e.prnWidth;
                m->wrap = e.wrap;
            } else {
                m->width = e.width;
            }
        }
    }

    // --- what must always hold ---

    void expectColumnSettings()
    {
        // Both styles are read after every step, whichever one the step changed, so a save that
        // spills into the other style is noticed at once.
        for (const bool report : {false, true}) {
            const std::unique_ptr<cColumns> loaded = LoadColumnSettings(*d, set, report);
            const std::vector<Col> expected = inOrder(report);
            ASSERT_EQ(loaded->Count(), int(expected.size())) << (report ? "report" : "display");
            for (int i = 0; i < int(expected.size()); ++i) {
                const cColumn &c = loaded->Item(i + 1);
                const Col &e = expected[i];
                SCOPED_TRACE(e.caption.toStdString() + (report ? " report" : " display"));
                EXPECT_EQ(c.Caption(), e.caption);
                EXPECT_EQ(c.Alignment(), e.align);
                EXPECT_EQ(c.DataFormat(), e.format);
                EXPECT_EQ(c.Width(), report ? e.prnWidth : e.width);
                EXPECT_EQ(c.WordWrap(), e.wrap);
                EXPECT_EQ(c.Tag, (report ? e.printed : e.shown) ? QStringLiteral("-1") : QStringLiteral("0"));
            }
        }
        std::vector<Col> printed;
        for (const Col &c : inOrder(true))
            if (c.printed)
                printed.push_back(c);
        if (printed.empty()) {
            EXPECT_THROW(LoadPrintColumns(*d, QStringLiteral("Normal"), QStringLiteral("ITabItem")), DbError);
            return;
        }
        const PrintColumnSet p = LoadPrintColumns(*d, QStringLiteral("Normal"), QStringLiteral("ITabItem"));
        ASSERT_EQ(p.columns.size(), qsizetype(printed.size()));
        for (int i = 0; i < int(printed.size()); ++i) {
            SCOPED_TRACE(printed[i].caption.toStdString() + " printed");
            EXPECT_EQ(p.columns[i].DataField, printed[i].caption);
            // The copy holds a double and the print column a float, so the expected value is
            // narrowed first. 33.3 as a double would not equal 33.3f.
            EXPECT_EQ(p.columns[i].Width, float(printed[i].prnWidth));
            EXPECT_EQ(p.columns[i].Alignment, printed[i].align);
            EXPECT_EQ(p.columns[i].DataFormat, printed[i].format);
            EXPECT_EQ(p.columns[i].WordWrap, printed[i].wrap);
        }
    }
    void expectBriefs()
    {
        // Covers every document number the steps can draw, including those that have no lines at
        // the moment.
        for (int doc = 1; doc <= 6; ++doc) {
            int count = 0;
            qint64 cents = 0;
            for (const Line &l : lines)
                if (l.doc == doc) {
                    ++count;
                    if (l.goods != 2 && !l.noAmount)   // the kit's own line is counted, its amount is its components'
                        cents += l.cents;
                }
            if (count == 0) {
                EXPECT_THROW(DocumentBrief(*d, *DocumentKindOf(0), doc, false), DbError) << doc;
                continue;
            }
            // The number is padded to seven digits, so document 3 reads 0000003. The count
            // includes kit lines and lines without an amount, while the sum leaves both out.
            EXPECT_EQ(DocumentBrief(*d, *DocumentKindOf(0), doc, false),
                      QStringLiteral("入库单号:%1\r\n\r\n记录数量:%2\r\n\r\n金额共计:").arg(doc, 7, 10, QLatin1Char('0')).arg(count)
                          + money(cents));
        }
    }
    void expectDocumentSummary(const QString &from, const QString &to)
    {
        SubTotalQuery q;
        ASSERT_TRUE(BuildSubTotal(*d, 3, 0, QStringLiteral("领料"), QStringLiteral(" #%1# AND #%2#").arg(from, to),
                                  [](int) { return QStringLiteral("入库登记月报表"); }, q));
        QSqlQuery rows = d->execLegacy(q.statement);
        // Both lists are sorted as text before comparing, so the order in which the statement
        // returns its rows is not checked.
        QStringList shown = rowTexts(rows, Amounts::AsCurrency);
        std::sort(shown.begin(), shown.end());
        std::map<int, std::pair<int, Sum>> perDoc;
        // The period includes its first moment and excludes its last: a line at 2024-03-01
        // 00:00:00 belongs to March, not February. Comparing the times as text works because they
        // all have the same fixed-width form. A document holding only kit lines gets no row.
        for (const Line &l : lines)
            if (l.goods != 2 && l.time >= from && l.time < to) {
                ++perDoc[l.doc].first;
                perDoc[l.doc].second.add(l);
            }
        QStringList expected;
        for (const auto &[doc, sum] : perDoc)
            expected << QStringLiteral("%1|%2|%3").arg(doc).arg(sum.first).arg(sum.second.text());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << from.toStdString();
    }

    // The employee summary: per named employee, the plain goods' lines of the period.
    void expectEmployeeSummary(const QString &from, const QString &to)
    {
        SubTotalQuery q;
        ASSERT_TRUE(BuildSubTotal(*d, 2, 0, QStringLiteral("领料"), QStringLiteral(" #%1# AND #%2#").arg(from, to),
                                  [](int) { return QStringLiteral("入库登记月报表"); }, q));
        QSqlQuery rows = d->execLegacy(q.statement);
        QStringList shown = rowTexts(rows, Amounts::AsCurrency);
        std::sort(shown.begin(), shown.end());
        std::map<int, Sum> perEmp;
        // Employee 3 has no row in the employee table and is left out, which also keeps the index
        // into kEmployees in range.
        for (const Line &l : lines)
            if (l.goods != 2 && l.emp != 3 && l.time >= from && l.time < to)
                perEmp[l.emp].add(l);
        QStringList expected;
        for (const auto &[emp, sum] : perEmp)
            expected << QString::fromUtf8(kEmployees[emp]) + QLatin1Char('|') + sum.text();
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << "employees " << from.toStdString();
    }
    // The supplier summary: each named supplier's subtotal over its plain goods' lines, beside the
    // goods it delivered (its kits among them) as the register lists them.
    void expectSupplierSummary(const QString &from, const QString &to)
    {
        SubTotalQuery q;
        ASSERT_TRUE(BuildSubTotal(*d, 0, 0, QStringLiteral("领料"), QStringLiteral(" #%1# AND #%2#").arg(from, to),
                                  [](int) { return QStringLiteral("入库登记月报表"); }, q));
        // Both views are created before the statement runs, as this summary comes in three parts,
        // unlike the document and employee ones, which need only the statement.
        CreateTempView(*d, QStringLiteral("qdfTmp1"), q.tmp1);
        CreateTempView(*d, QStringLiteral("qdfTmp2"), q.tmp2);
        QSqlQuery rows = d->execLegacy(q.statement);
        QStringList shown = rowTexts(rows, Amounts::AsCurrency);
        std::sort(shown.begin(), shown.end());
        std::map<int, Sum> subtotal;
        std::map<std::pair<int, int>, std::pair<int, Sum>> delivered;   // (supplier, goods): quantity, amount
        for (const Line &l : lines) {
            if (l.sup == 3 || l.time < from || l.time >= to)
                continue;
            // The subtotal leaves out kits but takes lines of any employee, while the goods rows
            // do the opposite. A wrench for 10.00 by employee 1 and a hammer for 5.00 by employee
            // 3 give a subtotal of 15.00 over a single row, the wrench with 10.00.
            if (l.goods != 2)
                subtotal[l.sup].add(l);
            if (l.emp != 3) {   // the register lists the lines of named employees
                ++delivered[{l.sup, l.goods}].first;
                delivered[{l.sup, l.goods}].second.add(l);
            }
        }
        QStringList expected;
        for (const auto &[key, goods] : delivered) {
            // A supplier whose lines in the period are all kits has no subtotal, and its goods are
            // then not listed at all.
            const auto head = subtotal.find(key.first);
            if (head == subtotal.end())
                continue;
            const char *const *g = kGoodsRows[key.second];
            // A subtotal without any amount leaves the heading blank after the colon, while a
            // goods row without one shows <null>, as a missing value reads in the other summaries.
            expected << QStringList{QString::fromUtf8(kSuppliers[key.first]) + QStringLiteral(" 小计:")
                                        + (head->second.any ? money(head->second.cents) : QString()),
                                    QString::fromUtf8(g[0]), QString::fromUtf8(g[1]), QString::fromUtf8(g[2]),
                                    QString::number(goods.first), QString::fromUtf8(g[3]), goods.second.text()}
                            .join(QLatin1Char('|'));
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << "suppliers " << from.toStdString();
    }

    // A sum as the database makes it: of the amounts filled in, none when there is none.
    struct Sum
    {
        qint64 cents = 0;
        bool any = false;
        void add(const Line &l)
        {
            if (l.noAmount)
                return;
            // A filled-in amount of 0 adds nothing but still marks the sum as present, so it is
            // shown as zero and not as <null>.
            cents += l.cents;
            any = true;
        }
        QString text() const { return any ? Currency::fromUnits(cents * 100).toString() : QStringLiteral("<null>"); }
    };

    std::unique_ptr<Workspace> ws;
    Database *d = nullptr;
    qint64 set = 0;
    std::vector<Col> cols;
    std::vector<Line> lines;
    // Only ever counts up, even after deletes, so a column added later sorts behind all older ones
    // with the same order number.
    int lastRowOrder = 0;
    std::mt19937 rng;
};

TEST_F(ReportRandomOrder, BriefsSummariesAndColumnSettingsFollowEveryStepInAnyOrder)
{
    const unsigned startNumber = randomStart("REPORT_RANDOM_START", 20240229u);
    rng = std::mt19937(startNumber);
    std::vector<std::string> done;
    // Stops after the first step with a failure, since from then on the copy and the database may
    // differ and later failures would say nothing new.
    for (int step = 0; step < 300 && !HasFailure(); ++step) {
        std::string what;
        // The shares out of 100 are 25 add, 15 change, 8 delete, 6 arrange, 4 add a column, 12
        // save settings, 6 delete a column, 10 store widths and 14 dialog. Lines are added far
        // more often than deleted, so the summaries soon have plenty to sum.
        const int kind = pick(100);
        if (kind < 25)
            addLine(what);
        else if (kind < 40)
            changeLine(what);
        else if (kind < 48)
            deleteLine(what);
        else if (kind < 54)
            arrange(what);
        else if (kind < 58)
            addColumn(what);
        else if (kind < 70)
            saveSettings(what);
        else if (kind < 76)
            deleteDefinition(what);
        else if (kind < 86)
            storeWidths(what);
        else
            dialog(what);
        done.push_back(what);
        // The trace covers only the checks below. A failure inside the step itself is reported
        // without it and is found through the list printed at the end.
        SCOPED_TRACE("start " + std::to_string(startNumber) + ", step " + std::to_string(step) + ": " + what);
        expectColumnSettings();
        expectBriefs();
        expectDocumentSummary(QStringLiteral("2024-02-01 00:00:00"), QStringLiteral("2024-03-01 00:00:00"));
        expectDocumentSummary(QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("2024-04-01 00:00:00"));
        expectEmployeeSummary(QStringLiteral("2024-02-01 00:00:00"), QStringLiteral("2024-03-01 00:00:00"));
        expectSupplierSummary(QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("2024-04-01 00:00:00"));
        // The leap day alone: of the times drawn, 2024-02-29 00:00:00 and 23:59:59 are in, while
        // 2024-02-28 23:59:59 and 2024-03-01 00:00:00 are out.
        expectSupplierSummary(QStringLiteral("2024-02-29 00:00:00"), QStringLiteral("2024-03-01 00:00:00"));
    }
    // Prints the whole path to the failure, since the state that broke may have been built up many
    // steps earlier.
    if (HasFailure())
        for (std::size_t i = 0; i < done.size(); ++i)
            std::cout << i << ": " << done[i] << "\n";
}

} // namespace
} // namespace kv::test
