#pragma once
// The whole program as the application puts it together, started on a fresh account set with two
// goods, a supplier, a customer and a handling employee, and driven only through its windows: menu
// entries clicked, keys and texts typed into the entry window and the stock grid, questions and
// file dialogs answered as a user answers them.
#include "core/SysValues.h"
#include "core/ViewSql.h"
#include "core/WorkingSettings.h"
#include "core/frmSearch.h"
#include "core/frmTrack.h"
#include "entry/frmInOut.h"
#include "entry/ui/EntryWindows.h"
#include "maintenance/ui/AccountFileWindows.h"
#include "maintenance/ui/ExchangeWindows.h"
#include "mainwin/MenuDriver.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainMenus.h"
#include "platform/print/PrinterState.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/StatusPanel.h"
#include "query/frmDataGrid.h"
#include "query/frmQuery.h"
#include "query/frmTotalMan.h"
#include "reports/ReportPrinter.h"
#include "script/ui/ScriptWidgets.h"
#include "query/ui/QueryWindows.h"
#include "stockcheck/ui/StockCheckWindows.h"
#include "stockcheck/frmModify.h"
#include "stockcheck/frmVerify.h"
#include "stockcheck/ui/VerifyWindows.h"
#include "users/clsPrivate.h"
#include "support/PdfText.h"
#include "support/Rows.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/FileDialogs.h"
#include "support/ui/ComboClicks.h"
#include "support/ui/RowClicks.h"
#include "support/ui/GridTyping.h"

#include <functional>
#include "support/ui/ScriptedProgramUi.h"
#include "support/ui/Typing.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

namespace kv::test {

class ScenarioFixture : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        std::unique_ptr<Database> db = makeAccountSet();
        ASSERT_TRUE(db);
        fill(*db);
        prepare(*db);
        db.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram([this](Workspace &ws) {
            registerEntryWindows(ws, [this](frmInOut &w) { runEntry(w); });
            registerStockCheckWindows(ws);
            registerVerifyWindows(ws);
            registerAccountFileWindows(ws);
            registerExchangeWindows(ws);
            registerQueryWindows(ws);
            registerMoreWindows(ws);
        }, viewsFollowWindows() ? &programUi : nullptr));
        ui.clear();
    }
    // The windows a scenario needs beyond the entry, stock-check, account-file and query windows.
    virtual void registerMoreWindows(Workspace &) {}
    // The documents' scripts run with the program's own host functions, as the user logged in.
    static void useProgramScripts(Workspace &ws)
    {
        ws.scripts = ProgramScriptHost([&ws] {
            const clsPrivate *user = ws.currentUser();
            return user ? user->Name : QString();
        });
    }
    // Whether the program runs with its own user service (its boxes answered by the script), so that
    // a window asking for the views to be reloaded reaches the main window as it does in the program.
    virtual bool viewsFollowWindows() const { return false; }

    // The goods A01 (螺栓, stock-in price 5) and B01 (螺母, 2), both kept in 一号库 and handled by
    // 张三, bought from 华东五金 and sold to 城西工地.
    static void fill(Database &db)
    {
        db.exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名, ITrans, OTrans, MTrans, DTrans) VALUES ('张三', 1, 1, 1, 1)"));
        db.exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier) VALUES ('华东五金', 1)"));
        db.exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Customer) VALUES ('城西工地', 1)"));
        for (const auto &[code, name, price] : {std::tuple{"A01", "螺栓", 5}, std::tuple{"B01", "螺母", 2}})
            db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 入库单价, 默认货位, "
                                   "ITrans_ID, OTrans_ID, MTrans_ID, DTrans_ID, Sup_ID, Cus_ID) VALUES (?, '五金', ?, 'M8', '个', ?, '一号库', 1, 1, 1, 1, 1, 2)"),
                    {QString::fromUtf8(code), QString::fromUtf8(name), price});
    }

    // What a scenario adds to the account set before the program opens it.
    virtual void prepare(Database &) {}
    // A set that sells: the price of a stock-out is typed, its cost comes from the layers, and the
    // stock-out register names its handler and party columns as the options dialog leaves them.
    static void sellFromTheSet(Database &db)
    {
        db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='OperMode'"));
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('OperMode', 0, '1')"));
        WorkingSettings selling;
        selling.OperMode = 1;
        RebuildRegisterQueries(DocKind::StockOut, db, selling);
    }

    // Document lines typed into the entry window the launcher opens (0 stock-in, 1 stock-out,
    // 2 transfer): the goods code left with Enter, the quantity and price typed (an empty price is
    // left as proposed), the other fields as the goods propose them but the handler and the party
    // (the destination of a transfer) when they are given. 下一项 posts each line but the last, 确定
    // posts the last and closes the window. A line the window refuses leaves it open: it is then
    // cancelled, and the refusal is a failure unless the test expects it.
    struct Line
    {
        QString code, quantity, price, party;
        QString handler = {};   // empty: as the goods proposes
        QString number = {};    // typed over the proposed document number when given
        QStringList userValues = {};   // typed into the user-field boxes, in their order
    };
    // Types over an entry box as a user does and leaves it with Tab.
    static void typeOverBox(frmInOut &w, int box, const QString &text)
    {
        w.txtGoodInf[box]->setFocus();
        w.txtGoodInf[box]->selectAll();
        QTest::keyClicks(w.txtGoodInf[box], text);
        QTest::keyClick(w.txtGoodInf[box], Qt::Key_Tab);
    }
    // Types the goods code with Enter (the goods fill in their boxes), then types over the quantity,
    // price and total boxes; an empty text leaves its box as the goods filled it.
    static void typeGoodsLine(frmInOut &w, const QString &code, const QString &quantity, const QString &price = {},
                              const QString &total = {})
    {
        w.txtGoodInf[4]->setFocus();
        w.txtGoodInf[4]->selectAll();
        QTest::keyClicks(w.txtGoodInf[4], code);
        QTest::keyClick(w.txtGoodInf[4], Qt::Key_Return);
        for (const auto &[box, text] : {std::pair{1, quantity}, std::pair{2, price}, std::pair{3, total}}) {
            if (!text.isEmpty())
                typeOverBox(w, box, text);
        }
    }
    // 修改当前登记 of the record view's current line (the kind's cancel entry, mnuCancel_1): the question
    // answered yes, look called on the window as it opens, the boxes typed over (box index, text; an
    // empty text leaves its box) and the line posted with 确定.
    void correctCurrentLine(const QList<std::pair<int, QString>> &typed,
                            const std::function<void(frmInOut &)> &look = {})
    {
        entryAction = [&](frmInOut &w) {
            if (look)
                look(w);
            for (const auto &[box, text] : typed) {
                if (!text.isEmpty())
                    typeOverBox(w, box, text);
            }
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
            if (w.isVisible())
                ADD_FAILURE() << "the correction was not posted: " << ui.lastMessage().toStdString();
        };
        ui.answer(MsgAnswer::Yes);   // 您确实想修改指定的登记记录吗?
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuCancel_1")));
        entryAction = {};
    }
    // Closes the entry window as the user does, with its 取消 button.
    static void cancelEntry(frmInOut &w) { QTest::mouseClick(w.cmdCommand[3], Qt::LeftButton); }
    void runEntry(frmInOut &w)
    {
        entryWindows << w.windowTitle();
        documentNumbers << w.txtGoodInf[0]->text();
        w.show();
        activate(&w);
        if (!QTest::qWaitForWindowActive(&w)) {
            ADD_FAILURE() << "the entry window did not come up";
            cancelEntry(w);
            return;
        }
        if (entryAction) {
            entryAction(w);
            if (w.isVisible())
                cancelEntry(w);
            return;
        }
        for (int i = 0; i < lines.size(); ++i) {
            const Line &line = lines.at(i);
            if (!line.number.isEmpty()) {
                w.txtGoodInf[0]->setFocus();
                w.txtGoodInf[0]->selectAll();
                QTest::keyClicks(w.txtGoodInf[0], line.number);
            }
            typeGoodsLine(w, line.code, line.quantity, line.price);
            for (const auto &[combo, text] : {std::pair{5, line.handler}, std::pair{6, line.party}}) {
                if (text.isEmpty())
                    continue;
                w.cmbGoodInf[combo]->setFocus();
                w.cmbGoodInf[combo]->lineEdit()->selectAll();
                typeText(w.cmbGoodInf[combo]->lineEdit(), text);
                QTest::keyClick(w.cmbGoodInf[combo], Qt::Key_Tab);
            }
            // The user-field boxes are the last boxes of the window, one per field.
            const int firstUserBox = w.txtGoodInf.lastKey() - int(w.userFieldNames().size()) + 1;
            for (int k = 0; k < line.userValues.size(); ++k) {
                QLineEdit *box = w.txtGoodInf.value(firstUserBox + k);
                if (!box || k >= w.userFieldNames().size()) {
                    ADD_FAILURE() << "the entry window has no box for user field " << k;
                    break;
                }
                box->setFocus();
                box->selectAll();
                typeText(box, line.userValues.at(k));
                QTest::keyClick(box, Qt::Key_Tab);
            }
            const bool last = i == lines.size() - 1;
            const int before = int(ui.messages.size());
            QTest::mouseClick(w.cmdCommand[last ? 2 : 1], Qt::LeftButton);
            const bool refused = last ? w.isVisible() : int(ui.messages.size()) > before;
            if (refused) {
                if (!expectRefusal)
                    ADD_FAILURE() << "line " << i << " was not posted: " << ui.lastMessage().toStdString();
                refusals << ui.lastMessage();
                cancelEntry(w);
                return;
            }
        }
    }
    // Posts lines through 操作 → 入库登记 (kind 0), 出库登记 (1) or 调拨登记 (2).
    void post(int kind, const QList<Line> &typed)
    {
        lines = typed;
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_%1").arg(kind)));
    }
    void post(int kind, const QString &code, const QString &quantity, const QString &price)
    {
        post(kind, {Line{code, quantity, price, {}}});
    }

    Database &db() { return workspace->core.CurrentDB.get(); }
    QStringList rows(const QString &sql)
    {
        QSqlQuery q = db().exec(sql);
        return rowTexts(q, Amounts::AsCurrency);
    }
    bool clickEntry(const QString &name) { return clickMenuEntry(program->mainWindow(), action(name)); }
    frmMain *window() { return program->mainWindow(); }
    DataSource *records() { return window()->Data(0); }
    DataSource *stock() { return window()->Data(1); }
    QString recordTotals() { return window()->statusPanel(3)->text(); }
    QString stockTotals() { return window()->statusPanel(4)->text(); }
    // The totals are counted on connections of their own: waits until the panel shows text.
    bool totalsShow(int panel, const QString &text)
    {
        return QTest::qWaitFor([&] { return window()->statusPanel(panel)->text() == text; }, 5000);
    }
    // The values of a field over the rows of a grid's view, in the view's order.
    QStringList column(DataSource *data, const QString &field)
    {
        QStringList values;
        const int n = int(data->recordCount());
        for (int r = 0; r < n; ++r)
            values << data->model()->value(r, data->model()->fieldIndex(field)).toString();
        return values;
    }
    // The stock grid's quantity of a goods code ("" when the view has no row of it).
    QString stockOf(const QString &code)
    {
        if (!stock()->findFirst(QStringLiteral("货品编码='%1'").arg(code)))
            return QString();
        return QString::number(stock()->value(QStringLiteral("数量")).toDouble());
    }
    // Types a counted quantity into the current line's 实际数量 cell of the stock grid and leaves it
    // with Enter.
    void typeCount(const QString &text)
    {
        DataGrid *grid = window()->DBGrid(1);
        typeIntoGridCell(grid, stock()->currentRow(), gridColumnCaptioned(grid, QStringLiteral("实际数量")), text);
    }
    // Makes the line of that goods code and store the stock grid's current row.
    bool toLine(const QString &code, const QString &store)
    {
        return stock()->findFirst(QStringLiteral("货品编码='%1' AND 货位='%2'").arg(code, store));
    }
    // The check lines as 货品编码|货位|登记数量|实际数量|处理完毕|盈亏金额, in the order of the lines.
    QStringList checkLines()
    {
        return rows(QStringLiteral("SELECT g.货品编码, l.货位, l.登记数量, l.实际数量, l.处理完毕, l.盈亏金额 "
                                   "FROM 盘库记录表 AS l INNER JOIN 货品信息表 AS g ON g.ID = l.Goods_ID ORDER BY l.ID"));
    }
    // The stock positions as 货品编码|货位|数量, by goods code.
    QStringList stockRows()
    {
        return rows(QStringLiteral("SELECT g.货品编码, s.货位, s.数量 FROM 当前库存表 AS s "
                                   "INNER JOIN 货品信息表 AS g ON g.ID = s.ID ORDER BY g.货品编码, s.rowid"));
    }
    // The texts a query's result grid shows, row by row, its cells joined by "|".
    static QStringList resultRows(frmDataGrid &w)
    {
        QStringList shown;
        DataGrid *grid = w.grid();
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->columnCount(); ++c)
                cells << grid->model()->index(r, c).data().toString();
            shown << cells.join(QLatin1Char('|'));
        }
        return shown;
    }
    // 统计 of a query's result on the column captioned so, chosen by a click on its first cell.
    QString resultStatistics(frmDataGrid &w, const QString &caption)
    {
        DataGrid *grid = w.grid();
        const int c = gridColumnCaptioned(grid, caption);
        if (c < 0 || grid->model()->rowCount() == 0)
            return QStringLiteral("no column ") + caption;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, c)).center());
        ui.clear();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdTotal")), Qt::LeftButton);
        return ui.lastMessage();
    }
    // Every table a posting, a cancel or a correction writes, as text: what a refused one must leave
    // as it was.
    QStringList postingTables()
    {
        QStringList out;
        for (const char *sql : {"SELECT ID, 库存总额, 平均单价, 入库单价 FROM 货品信息表 ORDER BY ID",
                                "SELECT ID, 货位, 数量 FROM 当前库存表 ORDER BY ID, 货位",
                                "SELECT ID, 数量, 单价, 总额, 时标 FROM 库存序列表 ORDER BY ID, 时标, rowid",
                                "SELECT * FROM 入库记录表 ORDER BY rowid", "SELECT * FROM 出库记录表 ORDER BY rowid",
                                "SELECT Type, \"No\", Value FROM 系统信息表 WHERE Type LIKE 'LastCode%' ORDER BY Type"})
            out << QStringLiteral("--") + rows(QString::fromUtf8(sql)).join(u'\n');
        return out;
    }
    // The texts of the messages shown since the last clear, questions left out.
    QStringList notices() const
    {
        QStringList texts;
        for (const auto &m : ui.messages)
            if (m.buttons == MsgButtons::Ok)
                texts << m.text;
        return texts;
    }
    // The goods' stock value and average price as 货品编码|库存总额|平均单价, by goods code.
    QStringList goodsTotals()
    {
        return rows(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY 货品编码"));
    }
    // The result line of each of the five checks of 系统数据合法性校验, run tab after tab, with the
    // number of items each lists.
    QStringList verification()
    {
        QStringList results;
        whenModal<frmVerify>([&results](frmVerify &w) {
            for (int tab = 0; tab < w.tbsVerify->count(); ++tab) {
                QTest::mouseClick(w.tbsVerify, Qt::LeftButton, {}, w.tbsVerify->tabRect(tab).center());
                QTest::mouseClick(w.cmdVerify, Qt::LeftButton);
                results << w.lblLabel[1]->text() + QLatin1Char(' ') + QString::number(w.lstVerify->topLevelItemCount());
            }
            QTest::mouseClick(w.CancelButton, Qt::LeftButton);
        });
        if (!clickEntry(QStringLiteral("mnuToolVerify_0")))
            return {QStringLiteral("not opened")};
        return results;
    }
    // 货品数据统调 on the stock row of that code: the totals and the amount boxes of both tabs, and
    // what 校验 says, as "数量合计|金额合计|入库平均单价|入库累计金额" per tab and the message.
    QStringList adjustment(const QString &code)
    {
        QStringList shown;
        whenModal<frmModify>([this, &shown](frmModify &w) {
            for (int tab = 0; tab < 2; ++tab) {
                QTest::mouseClick(w.tbsStrip, Qt::LeftButton, {}, w.tbsStrip->tabRect(tab).center());
                shown << QStringList{w.lblTitle[3]->text(), w.lblTitle[5]->text(), w.txtSummary[0]->text(),
                                     w.txtSummary[1]->text()}
                             .join(QLatin1Char('|'));
            }
            ui.clear();
            QTest::mouseClick(w.cmdVerify, Qt::LeftButton);
            shown << ui.lastMessage();
            QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        });
        if (!clickEntry(QStringLiteral("mnuCheck_0")) || !stock()->findFirst(QStringLiteral("货品编码='%1'").arg(code))
            || !clickEntry(QStringLiteral("mnuSubModify_9")))
            return {QStringLiteral("not opened")};
        return shown;
    }
    // A second account set, the branch's branch.KVD beside the head office's storage.dat, made before
    // the program starts (from SetUp, before the fixture's own): filled as the head office's is, then
    // given what `more` adds.
    void makeBranch(const std::function<void(Database &)> &more = {})
    {
        branch = QDir(folder.path()).filePath(QStringLiteral("branch.KVD"));
        std::unique_ptr<Database> set = CreateAccountSet(branch, AccountSetPassword());
        ASSERT_TRUE(set);
        fill(*set);
        if (more)
            more(*set);
    }
    QString headOffice() const { return QDir(folder.path()).filePath(QStringLiteral("storage.dat")); }
    QString branch;   // once makeBranch has made it

    // What the program prints next goes into this PDF file of the test's folder, a new one each time.
    QString printInto(const QString &fileName)
    {
        const QString pdf = folder.filePath(fileName);
        QFile::remove(pdf);
        PrinterState &printers = workspace->services().get<CurrentPrinter>()();
        printers.selectPrinter(pdfPrinterName());
        printers.current.outputFile = pdf;
        return pdf;
    }

    // 文件 → 打开帐套 with the set chosen in the file dialog.
    void openSet(const QString &path)
    {
        answerFileDialog(path);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuFileAOpen")));
        ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
        ASSERT_EQ(QFileInfo(db().path()).fileName(), QFileInfo(path).fileName());
    }
    // Picks the goods of that code in the picker the next click opens.
    static void pickNext(const QString &code)
    {
        whenModal<frmTrack>([code](frmTrack &d) {
            QAbstractItemModel *m = d.dbgTrack->model();
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, 0).data().toString() == code)
                    clickRow(d.dbgTrack, r);
            QTest::mouseClick(d.OKButton, Qt::LeftButton);
        });
    }
    // 查询 from the menu: the query window it opens, or none.
    QPointer<frmQuery> openQueryWindow()
    {
        QPointer<frmQuery> query;
        if (!clickEntry(QStringLiteral("mnuQuery")))
            return query;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *q = qobject_cast<frmQuery *>(w); q && q->isVisible())
                query = q;
        return query;
    }
    // 按月 through the menu, with this month typed into the date window.
    void showThisMonth()
    {
        const QDate today = QDate::currentDate();
        whenModal<frmSearch>([today](frmSearch &d) {
            d.txtSearch[0]->setText(QString::number(today.year()));
            d.txtSearch[1]->setText(QString::number(today.month()));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_1")));
    }
    // 统计 → 税费及利润统计: 开始 clicked once and the totals read as shown.
    QString taxAndProfit()
    {
        QString totals;
        whenModal<frmTotalMan>([&totals](frmTotalMan &t) {
            QTest::mouseClick(t.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
            totals = t.findChild<QLabel *>(QStringLiteral("lblTotalInf_1"))->text();
            QTest::mouseClick(t.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        if (!clickEntry(QStringLiteral("mnuTotal")))
            return QStringLiteral("not opened");
        if (!QTest::qWaitFor([&] { return !totals.isEmpty(); }, 5000))
            return QStringLiteral("no totals shown");
        return totals;
    }
    // The documents run the user's scripts (application mode 2); the registers of the kinds given are
    // written again for that mode, as the options window writes them.
    static void runUserScripts(Database &db, std::initializer_list<int> registers = {})
    {
        db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='OperMode'"));
        db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('OperMode', 0, '2')"));
        WorkingSettings scripted;
        scripted.OperMode = 2;
        for (int kind : registers)
            RebuildRegisterQueries(kind, db, scripted);
    }
    // 单据简要 of the record view's current line, its question whether to show the lines answered No:
    // the one message it shows, or what happened instead.
    QString documentBrief()
    {
        ui.clear();
        ui.answer(MsgAnswer::No);   // 您想查看单据细目吗?
        if (!clickEntry(QStringLiteral("mnuToolTabSum")))
            return QStringLiteral("no menu entry");
        if (ui.messages.size() != 1)
            return QStringLiteral("%1 messages: ").arg(ui.messages.size()) + ui.lastMessage();
        return ui.messages.first().text;
    }
    // Prints through the File menu entry onto a PDF file and returns its pages.
    QStringList printed(const QString &entry, const QString &name)
    {
        const QString pdf = folder.filePath(name);
        PrinterState &printers = workspace->services().get<CurrentPrinter>()();
        printers.selectPrinter(pdfPrinterName());
        printers.current.outputFile = pdf;
        if (!clickEntry(entry)) {
            ADD_FAILURE() << "no menu entry " << entry.toStdString();
            return {};
        }
        if (!QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000))
            return {};
        return pdfPageTexts(pdf);
    }
    // Chooses path in the next file dialog.
    void answerFileDialog(const QString &path)
    {
        whenModal<QFileDialog>([path](QFileDialog &d) {
            chooseInDialog(d, path);
            static_cast<QDialog &>(d).accept();
        });
    }

    // One processing line through 操作 → 处理登记 under the mode, for the party typed, with the price
    // and value typed when given.
    void processLine(const QString &mode, const QString &code, const QString &quantity, const QString &party,
                     const QString &price = {}, const QString &total = {})
    {
        entryAction = [&](frmInOut &w) {
            clickComboEntry(w.cmbGoodInf[7], mode);
            typeGoodsLine(w, code, quantity, price, total);
            w.cmbGoodInf[6]->setFocus();
            w.cmbGoodInf[6]->lineEdit()->selectAll();
            typeText(w.cmbGoodInf[6]->lineEdit(), party);
            QTest::keyClick(w.cmbGoodInf[6], Qt::Key_Tab);
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
            if (w.isVisible())
                ADD_FAILURE() << "the processing line was not posted: " << ui.lastMessage().toStdString();
        };
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_3")));
        entryAction = {};
    }
    // 新建盘库登记 agreed to: the stock view shows the check now running.
    void beginCount()
    {
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
        ASSERT_EQ(program->view.StockViewKind, 6) << ui.lastMessage().toStdString();
    }
    // 撤消当前登记 of the record view's current line, the question answered yes.
    void cancelCurrentLine()
    {
        ASSERT_TRUE(action(QStringLiteral("mnuCancel_0"))->isEnabled());
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 您确实想撤消指定的登记操作吗?
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    }
    // 撤消当前登记 of the line that the criterion finds in the record view of that kind.
    void cancelLine(int kind, const QString &criterion)
    {
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_%1").arg(kind)));
        ASSERT_TRUE(records()->findFirst(criterion)) << criterion.toStdString();
        ASSERT_NO_FATAL_FAILURE(cancelCurrentLine()) << criterion.toStdString();
    }
    // 文件 → 备份 to the volume chosen in the file dialog, the question answered yes.
    void backupToVolume(const QString &volume)
    {
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        answerFileDialog(volume);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuBackup_1")));
        ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));
    }
    // 文件 → 恢复 from the volume backupToVolume wrote, the question answered yes.
    void restoreFromVolume(const QString &volume)
    {
        ui.clear();
        answerFileDialog(volume + QStringLiteral(".KVB"));
        ui.answer(MsgAnswer::Yes);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuRestore_1")));
        ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库恢复顺利完成!"));
    }
    // 文件 → 数据清理 → 清理过期数据 up to the end of a day typed into the date window, agreed to.
    void purgeUpTo(const QDate &day)
    {
        whenModal<frmSearch>([day](frmSearch &d) {
            for (const auto &[box, value] : {std::pair{0, day.year()}, {1, day.month()}, {2, day.day()}}) {
                d.txtSearch[box]->selectAll();
                QTest::keyClicks(d.txtSearch[box], QString::number(value));
            }
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        ui.answer(MsgAnswer::Yes);   // 您确实想清理数据吗?
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuClear_0")));
    }

    QList<Line> lines;
    // Replaces the typing of lines for a window that is only looked at; the window is cancelled
    // afterwards when the action left it open.
    std::function<void(frmInOut &)> entryAction;
    bool expectRefusal = false;
    QStringList refusals;
    QStringList entryWindows;
    QStringList documentNumbers;
    ScriptedProgramUi programUi{ui};
};

} // namespace kv::test
