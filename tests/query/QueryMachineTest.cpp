// The query windows on the desktops they run on: a small screen, the program's own font, another
// language's numbers, another time zone.
#include "QueryFixture.h"
#include "QueryListPicks.h"
#include "support/DesktopLocale.h"
#include "support/LocalTimeZone.h"

#include "platform/FieldDef.h"
#include "platform/ui/InterfaceFont.h"
#include "query/QueryEngine.h"
#include "query/frmDataGrid.h"
#include "query/frmFilter.h"
#include "query/frmQuery.h"
#include "support/ui/Typing.h"
#include "support/ui/WhenModal.h"
#include "platform/ui/DataGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTest>

namespace kv::test {
namespace {

class QueryMachine : public QueryFixture
{
protected:
    // The program's own font for the windows made in the test, as the application sets it at start.
    struct ProgramFont
    {
        ProgramFont() : before(QApplication::font()) { QApplication::setFont(InterfaceFont()); }
        ~ProgramFont() { QApplication::setFont(before); }
        QFont before;
    };
    template<class T> static T *child(QWidget &w, const char *name) { return w.findChild<T *>(QLatin1String(name)); }
    // A statement typed in direct-SQL mode and run: the result window's headings and rows as shown,
    // and the 统计 of the column captioned `statistics` (its first cell clicked, then 统计).
    struct Seen
    {
        bool opened = false;
        QStringList rows;
        QString statistics;
    };
    Seen runTyped(const QString &statement, const QString &statistics)
    {
        Seen seen;
        frmQuery w(*ws);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        auto *mode = child<QCheckBox>(w, "chkSQLMode");
        if (!mode->isChecked())
            QTest::mouseClick(mode, Qt::LeftButton);
        auto *criteria = child<QPlainTextEdit>(w, "txtCriteria");
        criteria->setFocus();
        QTest::keyClick(criteria, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(criteria, Qt::Key_Delete);
        typeText(criteria, statement);
        whenModal<frmDataGrid>([&](frmDataGrid &g) {
            seen.opened = true;
            DataGrid *grid = g.grid();
            QStringList head;
            int column = -1;
            for (int c = 0; c < grid->columnCount(); ++c) {
                head << grid->columnCaption(c);
                if (grid->columnCaption(c) == statistics)
                    column = c;
            }
            seen.rows << head.join(QLatin1Char('|'));
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < grid->columnCount(); ++c)
                    cells << grid->model()->index(r, c).data().toString();
                seen.rows << cells.join(QLatin1Char('|'));
            }
            if (column >= 0 && grid->model()->rowCount() > 0) {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(grid->model()->index(0, column)).center());
                ui.clear();
                QTest::mouseClick(child<QPushButton>(g, "cmdTotal"), Qt::LeftButton);
                seen.statistics = ui.lastMessage();
            }
            QTest::mouseClick(child<QPushButton>(g, "cmdClose"), Qt::LeftButton);
        });
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        QTest::mouseClick(child<QPushButton>(w, "cmdRunQuery"), Qt::LeftButton);
        QTest::mouseClick(mode, Qt::LeftButton);   // back to the builder for the next window
        return seen;
    }
};

} // namespace

// 数据查询窗口 opens at the top edge of the desktop, centred across it. On a desktop of 800 × 600 it
// opens whole: the title bar a window manager adds above it, its condition box, every button and its
// status line lie on the desktop, so 运行 and 关闭 can be clicked. It was 735 pixels high and its
// buttons and status line lay below the desktop's edge.
TEST_F(QueryMachine, TheQueryWindowOpensWholeOnASmallDesktop)
{
    const ProgramFont font;
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect available = w.screen()->availableGeometry();
    const int titleBar = w.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QRect frame = w.frameGeometry();
    EXPECT_EQ(frame.top(), available.top());
    EXPECT_LE(frame.width(), 800);
    EXPECT_LE(titleBar + frame.height(), 600) << frame.height();
    // The desktop of 800 × 600, placed where this screen's top edge is, under the window's centre.
    const QRect desktop(frame.center().x() - 400, available.top(), 800, 600 - titleBar);
    QList<QWidget *> controls{w.findChild<QPlainTextEdit *>(QStringLiteral("txtCriteria")),
                              w.findChild<QStatusBar *>(QStringLiteral("sbStatusBar"))};
    for (QPushButton *b : w.findChildren<QPushButton *>())
        controls << b;
    ASSERT_EQ(controls.size(), 2 + 9);
    for (QWidget *c : controls) {
        ASSERT_TRUE(c);
        SCOPED_TRACE(c->objectName().toStdString());
        const QRect shown(c->mapToGlobal(QPoint(0, 0)), c->size());
        EXPECT_TRUE(desktop.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    }
}


// The program started on a desktop set up for another language (LANG=de_DE.UTF-8, fr_FR.UTF-8, where
// the decimal mark is a comma): a query's amounts, its Format() columns and its statistics read as
// they do everywhere else, 12.50 as 12.50. The result window showed ￥12.50 as "￥1,.25", and
// Format(1234.5, '#,##0.00') as "1,,234,.50", the comma of the C library's numbers taken for a digit.
TEST_F(QueryMachine, AQuerysFiguresReadTheSameInEveryLanguage)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 9.96 WHERE 货品编码 = 'A2'"));
    // A1 at 10: 12.5, 1.25 and 1,234.50; A2 at 9.96: 12.45, 1.245 and 1,229.562 (to the cent 1.25 and
    // 1,229.56). Their sum 24.95, on average 12.475.
    const QString statement = QStringLiteral(
        "SELECT 货品编码, 入库单价 * 1.25 AS 单价, Format(入库单价 / 8, '0.00') AS 八分之一, "
        "Format(入库单价 * 123.45, '#,##0.00') AS 千倍 FROM 货品信息表 WHERE 货品编码 IN ('A1', 'A2') ORDER BY 货品编码");
    const QStringList expected{QStringLiteral("货品编码|单价|八分之一|千倍"), QStringLiteral("A1|￥12.50|1.25|1,234.50"),
                               QStringLiteral("A2|￥12.45|1.25|1,229.56")};
    const QString sums = QStringLiteral("最小值: \t12.4500\n平均值: \t12.4750\n最大值: \t12.5000\n合计值: \t24.9500");
    const struct
    {
        const char *lang;
        QLocale qt;
    } desktops[] = {
        {"C", QLocale::c()},
        {"en_US.UTF-8", QLocale(QLocale::English, QLocale::UnitedStates)},
        {"zh_CN.UTF-8", QLocale(QLocale::Chinese, QLocale::China)},
        {"de_DE.UTF-8", QLocale(QLocale::German, QLocale::Germany)},
        {"fr_FR.UTF-8", QLocale(QLocale::French, QLocale::France)},
    };
    QStringList notSetUp;
    for (const auto &d : desktops) {
        SCOPED_TRACE(d.lang);
        const DesktopLocale desktop(d.lang, d.qt);
        if (!desktop.available()) {
            notSetUp << QString::fromLatin1(d.lang);
            continue;
        }
        const Seen seen = runTyped(statement, QStringLiteral("单价"));
        ASSERT_TRUE(seen.opened) << ui.lastMessage().toStdString();
        EXPECT_EQ(seen.rows, expected);
        EXPECT_TRUE(seen.statistics.endsWith(sums)) << seen.statistics.toStdString();
    }
    if (!notSetUp.isEmpty())
        GTEST_SKIP() << notSetUp.join(QLatin1Char(' ')).toStdString() << " cannot be set up on this machine";
}

// A moment that the clocks of the machine skip (02:30 on the morning summer time begins) is a moment
// of the account set all the same, kept as it was typed on another machine or before the zone was
// chosen. A query reads it the same in every zone: Format() shows it, Hour() and Int() (its day's
// number) count it. Format() gave an empty text and Int() the day 0 (1899-12-30) for it where the
// machine's clock skipped that hour.
TEST_F(QueryMachine, AMomentTheLocalClockSkipsIsReadAsItIsStored)
{
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 访问时间 = '2024-03-31 02:30:00' WHERE 货品编码 = 'A1'"));
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 访问时间 = '2024-03-10 02:30:00' WHERE 货品编码 = 'A2'"));
    // Int of a date is the date at the start of its day, whatever the local clock did at that hour.
    const QString statement = QStringLiteral(
        "SELECT 货品编码, Format(访问时间, 'yyyy-mm-dd hh:nn') AS 访问, Hour(访问时间) AS 时, Int(访问时间) AS 日 "
        "FROM 货品信息表 WHERE 货品编码 IN ('A1', 'A2') ORDER BY 货品编码");
    const QStringList expected{QStringLiteral("货品编码|访问|时|日"), QStringLiteral("A1|2024-03-31 02:30|2|2024-03-31 00:00:00"),
                               QStringLiteral("A2|2024-03-10 02:30|2|2024-03-10 00:00:00")};
    // Berlin skips 02:00 to 03:00 on 31 March 2024, New York on 10 March.
    for (const char *zone : {"UTC", "Asia/Shanghai", "Europe/Berlin", "America/New_York"}) {
        SCOPED_TRACE(zone);
        const LocalTimeZone local(zone);
        const Seen seen = runTyped(statement, QString());
        ASSERT_TRUE(seen.opened) << ui.lastMessage().toStdString();
        EXPECT_EQ(seen.rows, expected) << seen.rows.join(QLatin1Char(' ')).toStdString();
    }
}

// A user field with a long name on the table listed first (雇员信息表 here) is offered in the field
// lists the window opens with: the window keeps its width and stays on the desktop, and the list of a
// field box, opened, shows the long name whole. The boxes grew to the name and the window, 969
// pixels wide, reached past both edges of an 800 pixel desktop.
TEST_F(QueryMachine, AUserFieldWithALongNameLeavesTheWindowOnTheDesktop)
{
    const ProgramFont font;
    const QString name = QStringLiteral("供应商联系人电话号码及备注说明资料");
    db().addField(QStringLiteral("雇员信息表"), FieldDef::of(name, FieldType::Text, 50));
    frmQuery w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect available = w.screen()->availableGeometry();
    const QRect frame = w.frameGeometry();
    EXPECT_LE(frame.width(), 800);
    EXPECT_GE(frame.left(), available.left());
    EXPECT_LE(frame.right(), available.right());
    auto *fields = w.findChild<QComboBox *>(QStringLiteral("cboField"));
    const QString text = QStringLiteral("雇员信息表.") + name;
    ASSERT_GE(fields->findText(text), 0);
    QAbstractItemView *view = fields->view();
    QTest::mouseClick(fields, Qt::LeftButton, {}, comboArrowPoint(fields));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    EXPECT_GE(view->viewport()->width(), view->fontMetrics().horizontalAdvance(text));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
}

// The filter of a result whose column the statement names at length (an alias typed by the user)
// opens whole on the desktop, centred over the result, and its field list opened shows the name
// whole.
TEST_F(QueryMachine, AColumnNamedAtLengthLeavesTheFilterOnTheDesktop)
{
    const ProgramFont font;
    provideFilterServices(*ws);
    const QString name = QStringLiteral("供应商联系人电话号码及备注说明资料与送货地址和开票信息");
    ui.answer(MsgAnswer::Yes);
    auto w = PrepareQueryWindow(*ws, QStringLiteral("SELECT 货品编码, 名称 AS [%1] FROM 货品信息表;").arg(name), {}, true, false);
    ASSERT_TRUE(w);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    bool seen = false;
    whenModal<frmFilter>([&](frmFilter &f) {
        seen = true;
        const QRect available = f.screen()->availableGeometry();
        const QRect frame = f.frameGeometry();
        EXPECT_LE(frame.width(), 800);
        EXPECT_GE(frame.left(), available.left());
        EXPECT_LE(frame.right(), available.right());
        auto *fields = f.findChild<QComboBox *>(QStringLiteral("cboField"));
        EXPECT_GE(fields->findText(name), 0);
        QAbstractItemView *view = fields->view();
        QTest::mouseClick(fields, Qt::LeftButton, {}, comboArrowPoint(fields));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        EXPECT_GE(view->viewport()->width(), view->fontMetrics().horizontalAdvance(name));
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_FALSE(view->isVisible());
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdFilter")), Qt::LeftButton);
    EXPECT_TRUE(seen);
}

} // namespace kv::test
