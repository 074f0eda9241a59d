// The order the user chose by clicking a column header of the plans and shortage grids is the order
// the rows are printed and exported in.
#include "planning/PlanningFixture.h"
#include "planning/Plans.h"
#include "planning/frmPlans.h"
#include "planning/frmShort.h"
#include "platform/Recordset.h"
#include "core/RegistrySettings.h"
#include "platform/print/PrinterState.h"
#include "platform/ui/DataGrid.h"
#include "reports/ReportPrinter.h"
#include "support/PdfText.h"
#include "support/ui/DialogsDriver.h"
#include "workspace/WindowServices.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace kv::test {

namespace {

class PlanningOrder : public PlanningFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PlanningFixture::SetUp());
        ASSERT_TRUE(printers.selectPrinter(pdfPrinterName()));
        pdf = dir.filePath(QStringLiteral("report.pdf"));
        printers.current.outputFile = pdf;
        ws->services().provide<CurrentPrinter>([this]() -> PrinterState & { return printers; });
    }
    // Clicks the header of the grid column of that caption.
    static void clickHeader(DataGrid *grid, const QString &caption)
    {
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->model()->headerData(c, Qt::Horizontal).toString() != caption)
                continue;
            QHeaderView *header = grid->horizontalHeader();
            const int x = header->sectionViewportPosition(c) + header->sectionSize(c) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
            return;
        }
        ADD_FAILURE() << "no column " << caption.toStdString();
    }
    static QStringList shown(DataGrid *grid, const QString &caption)
    {
        QStringList texts;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
                for (int r = 0; r < grid->model()->rowCount(); ++r)
                    texts << grid->model()->index(r, c).data().toString();
        return texts;
    }
    // The codes in the order the printed lines hold them.
    QStringList printedCodes(const QStringList &codes) const
    {
        QStringList order;
        for (const QString &line : pdfLines(pdf))
            for (const QString &code : codes)
                if (line.contains(QStringLiteral(" ") + code + QStringLiteral(" ")) || line.startsWith(code + QStringLiteral(" ")))
                    order << code;
        return order;
    }

    PrinterState printers;
    QString pdf;
};

// Goods stored in the order C3, A1, B2: the plan's items shown by 货品编码 after a click on its
// header, and the other way round after a second click, print and export in that order.
TEST_F(PlanningOrder, PlanItemsPrintAndExportInTheOrderTheGridShows)
{
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    for (const char *code : {"C3", "A1", "B2"})
        AddPlanItem(db(), plan, goods(QString::fromLatin1(code)));
    QStringList exported;
    ws->services().provide<DataExport>([&exported](const QString &, int, Recordset *rs, const QString &) {
        exported.clear();
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            exported << rs->value(QStringLiteral("货品编码")).toString();
    });
    frmPlans w(*ws);
    activate(&w);
    const QStringList codes{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")};
    struct Step
    {
        const char *what;
        QStringList order;
    };
    const Step steps[] = {{"ascending", codes}, {"descending", {QStringLiteral("C3"), QStringLiteral("B2"), QStringLiteral("A1")}}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        clickHeader(w.DBGrid, QStringLiteral("货品编码"));
        ASSERT_EQ(shown(w.DBGrid, QStringLiteral("货品编码")), s.order);
        QFile::remove(pdf);
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
        EXPECT_EQ(printedCodes(codes), s.order) << pdfText(pdf).toStdString();
        QTest::mouseClick(w.cmdExport, Qt::LeftButton);
        EXPECT_EQ(exported, s.order);
    }
}

// The order chosen by a header click stays through 刷新 and through a quantity typed into a row.
TEST_F(PlanningOrder, PlanItemsKeepTheChosenOrderThroughARefreshAndAnEdit)
{
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    for (const char *code : {"C3", "A1", "B2"})
        AddPlanItem(db(), plan, goods(QString::fromLatin1(code)));
    frmPlans w(*ws);
    activate(&w);
    clickHeader(w.DBGrid, QStringLiteral("货品编码"));
    const QStringList order{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")};
    ASSERT_EQ(shown(w.DBGrid, QStringLiteral("货品编码")), order);
    QTest::mouseClick(w.cmdRefresh, Qt::LeftButton);
    EXPECT_EQ(shown(w.DBGrid, QStringLiteral("货品编码")), order);

    auto *model = w.DBGrid->model();
    int amount = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("数量"))
            amount = c;
    ASSERT_GE(amount, 0);
    w.DBGrid->setFocus();
    w.DBGrid->setCurrentIndex(model->index(1, amount));
    QTest::keyClick(w.DBGrid, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && editor != w.DBGrid);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("5"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(shown(w.DBGrid, QStringLiteral("货品编码")), order);
    EXPECT_EQ(shown(w.DBGrid, QStringLiteral("数量")), (QStringList{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("1")}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Amount FROM 计划项目表 p JOIN 货品信息表 g ON g.ID = p.GID WHERE g.货品编码 = 'B2'")).toInt(), 5);
}

// The detail sorted by a figure column comes in the order of the figures, not of their texts: a
// difference of 10 after one of 9, a need of 100 after one of 20, -12.5 before -11.5.
TEST_F(PlanningOrder, PlanDetailSortsByFiguresAsNumbers)
{
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    struct Row
    {
        const char *code;
        double need;
        double stock;
    };
    const Row rows[] = {{"D1", 20, 30}, {"D2", 100, 87.5}, {"D3", 3, 12}, {"D4", 15.5, 4}, {"D5", 9, 9}};
    for (const Row &r : rows) {
        const qint32 g = goods(QString::fromLatin1(r.code));
        db().exec(QStringLiteral("INSERT INTO 计划差额表 (ID, GID, Amount, Stock) VALUES (?, ?, ?, ?)"), {plan, g, r.need, r.stock});
    }
    frmPlans w(*ws);
    activate(&w);
    QTest::mouseClick(w.tbsStyle, Qt::LeftButton, {}, w.tbsStyle->tabRect(1).center());
    const struct
    {
        const char *column;
        QStringList order;
    } cases[] = {
        {"数量差额", {"D2", "D4", "D5", "D3", "D1"}},   // -12.5, -11.5, 0, 9, 10
        {"需求数量", {"D3", "D5", "D4", "D1", "D2"}},   // 3, 9, 15.5, 20, 100
        {"库存数量", {"D4", "D5", "D3", "D1", "D2"}},   // 4, 9, 12, 30, 87.5
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        clickHeader(w.DBGrid, QString::fromUtf8(c.column));
        EXPECT_EQ(shown(w.DBGrid, QStringLiteral("货品编码")), c.order) << shown(w.DBGrid, QString::fromUtf8(c.column)).join(QLatin1Char(' ')).toStdString();
    }
}

// Names sorted by a header click come in the account set's order of names, Chinese by pinyin
// (阿 a, 李 li, 张 zhang) and letters without regard to case, as every other list orders them.
TEST_F(PlanningOrder, PlanItemsSortNamesAsTheAccountSetOrdersThem)
{
    const qint32 plan = CreatePlan(db(), QStringLiteral("P"));
    const QStringList names{QStringLiteral("张"), QStringLiteral("b"), QStringLiteral("阿"), QStringLiteral("A"), QStringLiteral("李")};
    for (int i = 0; i < names.size(); ++i) {
        const qint32 g = goods(QStringLiteral("G%1").arg(i));
        db().exec(QStringLiteral("UPDATE 货品信息表 SET 名称 = ?, 型号 = ?, 类别 = ? WHERE ID = ?"), {names[i], names[i], names[i], g});
        AddPlanItem(db(), plan, g);
    }
    // The order the account set gives these names.
    QStringList expected;
    QSqlQuery q = db().exec(QStringLiteral("SELECT 名称 FROM 货品信息表 ORDER BY 名称"));
    while (q.next())
        expected << q.value(0).toString();
    ASSERT_EQ(expected.indexOf(QStringLiteral("阿")) < expected.indexOf(QStringLiteral("李")), true);
    ASSERT_EQ(expected.indexOf(QStringLiteral("李")) < expected.indexOf(QStringLiteral("张")), true);
    frmPlans w(*ws);
    activate(&w);
    for (const char *column : {"名称", "型号", "类别"}) {
        SCOPED_TRACE(column);
        clickHeader(w.DBGrid, QString::fromUtf8(column));
        EXPECT_EQ(shown(w.DBGrid, QString::fromUtf8(column)), expected);
    }
}

// The shortage list sorted by its 数量差额 header prints in that order.
TEST_F(PlanningOrder, ShortageListPrintsInTheOrderTheGridShows)
{
    const qint32 kit = goods(QStringLiteral("K"), true);
    const QStringList parts{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")};
    const double perKit[] = {1, 3, 2};
    for (int i = 0; i < 3; ++i)
        component(kit, goods(parts[i]), perKit[i]);
    RegistrySettings().setSetting(QStringLiteral("ShortColumns"), QStringLiteral("货品编码;数量差额"));   // chosen before
    frmShort w(*ws);
    activate(&w);
    w.txtCode->selectAll();
    QTest::keyClicks(w.txtCode, QStringLiteral("K"));
    w.txtQuantity->selectAll();
    QTest::keyClicks(w.txtQuantity, QStringLiteral("1"));
    QTest::mouseClick(w.cmdCalculate, Qt::LeftButton);
    ASSERT_EQ(w.DBGrid->model()->rowCount(), 3) << ui.lastMessage().toStdString();
    clickHeader(w.DBGrid, QStringLiteral("数量差额"));
    const QStringList order{QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P1")};   // -3, -2, -1
    ASSERT_EQ(shown(w.DBGrid, QStringLiteral("货品编码")), order);
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
    EXPECT_EQ(printedCodes(parts), order) << pdfText(pdf).toStdString();
}

} // namespace

} // namespace kv::test
