// Text as users type and paste it into the plans, shortage and reference windows: full-width forms
// typed through an input method, quotes and wildcards, characters beyond the basic plane, and cells
// that hold line breaks or tabs pasted from a spreadsheet.
#include "planning/PlanningFixture.h"
#include "planning/Plans.h"
#include "planning/Refers.h"
#include "planning/frmRefers.h"
#include "planning/frmShort.h"
#include "planning/frmPlans.h"
#include "core/frmDateRange.h"
#include <QMenu>
#include "platform/Currency.h"
#include "planning/ui/PlanningWindows.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/FileDialogs.h"
#include "platform/ui/DataGrid.h"

#include <QFile>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QStringDecoder>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

namespace kv::test {

namespace {

class PlanningTypedText : public PlanningFixture
{
protected:
    // Replaces a box's text as an input method commits it: the whole text at once, pairs whole.
    static void commit(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(box, &event);
    }
    std::unique_ptr<frmRefers> openRefers(const QString &goodsCode, const QString &customer, int mode, int tab)
    {
        auto w = std::make_unique<frmRefers>(*ws);
        w->sGoods = goodsCode;
        w->sCustomer = customer;
        w->ShowInfo(true, QString(), mode, tab);
        w->JudgeGroupOrNot(mode == 1 ? customer : goodsCode, true);
        activate(w.get());
        return w;
    }
    static QStringList row(QTreeWidget *list, int r)
    {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(r)->text(c);
        return cells;
    }
};

// A quantity typed in the input method's full-width mode is the same number: the shortage of 10
// against a stock of 3 is 7 whether the 10 came as "10", "１０" or "1０".
TEST_F(PlanningTypedText, ShortageReadsAQuantityTypedInFullWidthForms)
{
    const qint32 a = goods(QStringLiteral("A"));
    stock(a, QStringLiteral("L1"), 3);
    struct Case
    {
        QString typed;
        QString shortBy;
    };
    const Case cases[] = {
        {QStringLiteral("10"), QStringLiteral("-7")},
        {QStringLiteral("１０"), QStringLiteral("-7")},
        {QStringLiteral("1０"), QStringLiteral("-7")},
        {QStringLiteral("４．５"), QStringLiteral("-1.5")},
        {QStringLiteral("\u30008"), QStringLiteral("-5")},
        {QStringLiteral("＋６"), QStringLiteral("-3")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ui.clear();
        frmShort w(*ws);
        activate(&w);
        commit(w.txtCode, QStringLiteral("A"));
        commit(w.txtQuantity, c.typed);
        QTest::mouseClick(w.cmdCalculate, Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        ASSERT_EQ(w.DBGrid->model()->rowCount(), 1);
        EXPECT_EQ(w.DBGrid->model()->index(0, 1).data().toString(), c.shortBy);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("缺项计算-货品编码:A 需求数量:") + c.typed);
    }
}

// Codes holding the characters that mean something to a statement or a pattern are looked up as
// written: the detail page shows the record and no lookup says the goods does not exist.
TEST_F(PlanningTypedText, ReferenceDetailFindsCodesHoldingStatementCharacters)
{
    const QString codes[] = {
        QStringLiteral("A'01"),      QStringLiteral("A\"01"),   QStringLiteral("A#1#"),
        QStringLiteral("A*"),        QStringLiteral("A?1"),     QStringLiteral("A[1]"),
        QStringLiteral("A%_1"),      QStringLiteral("A\\1"),    QStringLiteral("A&B"),
        QStringLiteral("A|1;2,3"),   QStringLiteral("𠮷野家01"), QStringLiteral("ＡＢＣ１２３"),
        QStringLiteral("A 1"), QStringLiteral("';DROP TABLE x--"),
    };
    for (const QString &code : codes)
        goods(code);
    for (const QString &code : codes) {
        SCOPED_TRACE(code.toStdString());
        ui.clear();
        auto w = openRefers(code, QString(), 0, 1);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(w->txtTrack->text(), code);
        EXPECT_TRUE(w->txtRefers->toPlainText().contains(QStringLiteral("名") + code)) << w->txtRefers->toPlainText().toStdString();
    }
}

// A quantity typed into the plan's grid through the input method in its full-width mode is stored
// as the number it reads, or refused with a word: never kept as a text that reads 0.
TEST_F(PlanningTypedText, PlanQuantityTypedInFullWidthFormsIsThatNumber)
{
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, a);
    struct Case
    {
        QString typed;
        QString stored;
    };
    const Case cases[] = {
        {QStringLiteral("１２"), QStringLiteral("12")},
        {QStringLiteral("７．５"), QStringLiteral("7.5")},
        {QStringLiteral("1２"), QStringLiteral("12")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ui.clear();
        db().exec(QStringLiteral("UPDATE 计划项目表 SET Amount = 1"));
        auto w = std::make_unique<frmPlans>(*ws);
        activate(w.get());
        auto *model = w->DBGrid->model();
        int amount = -1;
        for (int col = 0; col < model->columnCount(); ++col)
            if (model->headerData(col, Qt::Horizontal).toString() == QStringLiteral("数量"))
                amount = col;
        ASSERT_GE(amount, 0);
        w->DBGrid->setFocus();
        w->DBGrid->setCurrentIndex(model->index(0, amount));
        QTest::keyClick(w->DBGrid, Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != w->DBGrid);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QInputMethodEvent event;
        event.setCommitString(c.typed);
        QApplication::sendEvent(editor, &event);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        const QVariant stored = db().scalar(QStringLiteral("SELECT Amount FROM 计划项目表 WHERE GID = ?"), {a});
        if (ui.messages.isEmpty()) {
            EXPECT_EQ(Currency::fromVariant(stored).toString(), c.stored) << stored.toString().toStdString();
        } else {
            EXPECT_EQ(Currency::fromVariant(stored).toString(), QStringLiteral("1")) << ui.lastMessage().toStdString();
        }
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT typeof(Amount) FROM 计划项目表 WHERE GID = ?"), {a}).toString(),
                  QStringLiteral("real"));
    }
}

// Names pasted from a spreadsheet cell keep its line break or tab. In the brief report every list
// row is still one line of tab-separated cells, so a reader (or a spreadsheet the report is pasted
// into) finds each goods item on its own line with its cells in their columns.
TEST_F(PlanningTypedText, BriefReportKeepsEachListRowOnOneLine)
{
    const qint32 s = partner(QStringLiteral("甲公司"));
    const qint32 a = goods(QStringLiteral("A001"));
    const qint32 b = goods(QStringLiteral("B002"));
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 名称 = ?, 型号 = ? WHERE ID = ?"),
              {QStringLiteral("螺丝\r\nM6"), QStringLiteral("甲\t乙"), a});
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 名称 = ?, 型号 = ? WHERE ID = ?"),
              {QStringLiteral("𠮷垫圈\n"), QStringLiteral("丙"), b});
    stockIn(a, s, 3, 10, QStringLiteral("2003-11-01 09:00:00"));
    stockIn(b, s, 2, 7, QStringLiteral("2003-11-02 09:00:00"));
    auto w = openRefers(QString(), QStringLiteral("甲公司"), 1, 4);
    const QString typed = dir.filePath(QStringLiteral("简报.txt"));
    onModal<QFileDialog>([typed](QFileDialog *d) {
        chooseInDialog(*d, typed);
        static_cast<QDialog *>(d)->accept();
    });
    ui.answer(MsgAnswer::No);
    QTest::mouseClick(w->cmdSave, Qt::LeftButton);
    QFile file(typed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringDecoder decode("GB18030");
    const QString text = decode(file.readAll());
    const QString section = text.section(QStringLiteral(";甲公司-供应货品\r\n"), 1).section(QStringLiteral(";项目数:"), 0, 0);
    EXPECT_EQ(section, QStringLiteral(";---------------\r\n\r\n货品编码\t名称\t型号\t合计供货量\t上次供货量\t上次供货价\r\n\r\n"
                                      "A001\t螺丝 M6\t甲 乙\t3\t3\t10\r\n"
                                      "B002\t𠮷垫圈 \t丙\t2\t2\t7\r\n"
                                      "\t \t \t \t \t \r\n"
                                      "合计:\t \t \t5\t5\t \r\n\r\n"))
        << text.toStdString();
    // The list itself shows the names as stored.
    EXPECT_EQ(w->lvwReport->topLevelItem(0)->text(1), QStringLiteral("螺丝\r\nM6"));
}

// A value of the detail page holding a line break of its own (a bare line feed or carriage return,
// as other tools store pasted text): the report is a file of CR LF lines, so the break comes out as
// CR LF too, and a viewer that reads only CR LF breaks shows the value on its lines.
TEST_F(PlanningTypedText, BriefReportEndsEveryLineOfTheDetailWithCrLf)
{
    const qint32 a = goods(QStringLiteral("A001"));
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 名称 = ?, 型号 = ? WHERE ID = ?"),
              {QStringLiteral("螺丝\nM6"), QStringLiteral("甲\r乙"), a});
    auto w = openRefers(QStringLiteral("A001"), QString(), 0, 1);
    const QString typed = dir.filePath(QStringLiteral("简报.txt"));
    onModal<QFileDialog>([typed](QFileDialog *d) {
        chooseInDialog(*d, typed);
        static_cast<QDialog *>(d)->accept();
    });
    ui.answer(MsgAnswer::No);
    QTest::mouseClick(w->cmdSave, Qt::LeftButton);
    QFile file(typed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString text = QStringDecoder("GB18030")(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("\t螺丝\r\nM6\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\t甲\r\n乙\r\n"))) << text.toStdString();
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
}

// A range typed in the input method's full-width mode is the same range, or it is refused with the
// dialog's word and the analysis has not begun: never another range than the one typed.
TEST_F(PlanningTypedText, MovementRangeTypedInFullWidthFormsIsThatRangeOrRefused)
{
    const qint32 a = goods(QStringLiteral("A"));
    const qint32 s = partner(QStringLiteral("S"));
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    AddPlanItem(db(), plan, a);
    stockIn(a, s, 4, 1, QStringLiteral("2003-11-01 10:00:00"));
    stockIn(a, s, 9, 1, QStringLiteral("2003-12-01 10:00:00"));
    struct Case
    {
        QString start;
        QString end;
    };
    const Case cases[] = {
        {QStringLiteral("２００３－１１－０１"), QStringLiteral("２００３－１１－３０　２３：５９")},
        {QStringLiteral("2003-11-01"), QStringLiteral("2003-11-30\u300023:59")},
        {QStringLiteral("2003-1１-01"), QStringLiteral("2003-11-30 23:59")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start.toStdString() + " / " + c.end.toStdString());
        ui.clear();
        db().exec(QStringLiteral("DELETE FROM 计划差额表"));
        auto w = std::make_unique<frmPlans>(*ws);
        activate(w.get());
        QTest::mouseClick(w->tbsStyle, Qt::LeftButton, {}, w->tbsStyle->tabRect(1).center());
        bool refused = false;
        onModal<frmDateRange>([&](frmDateRange *d) {
            commit(d->txtDateStart, c.start);
            commit(d->txtDateEnd, c.end);
            QTest::mouseClick(d->OKButton, Qt::LeftButton);
            if (d->isVisible()) {
                refused = true;
                QTest::mouseClick(d->CancelButton, Qt::LeftButton);
            }
        });
        QTest::mouseClick(w->cmdGenerate, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->mnuAnalyze));
        QTest::mouseClick(w->mnuAnalyze, Qt::LeftButton, {}, w->mnuAnalyze->actionGeometry(w->mnuAnalyzeOnDynamic).center());
        if (refused) {
            EXPECT_EQ(ui.lastMessage(), QStringLiteral("请检查时间格式,当前格式不合法。"));
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 计划差额表")).toInt(), 0);
        } else {
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT Stock FROM 计划差额表")).toInt(), 4) << ui.lastMessage().toStdString();
        }
    }
}

} // namespace

} // namespace kv::test
