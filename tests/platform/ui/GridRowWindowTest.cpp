// A grid of more rows than its threshold gives its view only the rows on the screen; driven as a
// user drives it (scroll bar, wheel, keys, clicks, typing, the row header), it must behave as the
// grid that shows every row: the same rows on the screen, the same current row, writes to the row
// typed into, deletions of the row picked.
#include "GridFixture.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "support/ui/ScrollBarThumb.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <functional>

namespace kv::test {
namespace {

constexpr int kName = 1;   // the 名称 column of the view (ID, 名称, 数量, 金额, 时间)

QString nameOf(int row)
{
    return QStringLiteral("N%1").arg(row + 1, 4, 10, QLatin1Char('0'));
}

class GridRowWindow : public GridFixture
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        threshold = DataGrid::rowWindowThreshold();
        DataGrid::setRowWindowThreshold(50);
        grid = std::make_unique<DataGrid>();
        grid->setUserService(&ui);
        grid->setDataSource(&source);
        grid->resize(600, 300);
    }
    void TearDown() override
    {
        grid.reset();
        DataGrid::setRowWindowThreshold(threshold);
        GridFixture::TearDown();
    }

    void openRows(int n, const QString &order = QStringLiteral(" ORDER BY ID"))
    {
        addRows(n);
        source.open(*db, kView + order, {}, QStringLiteral("货品表"));
        source.model()->fetchAll();
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        grid->setFocus();
        QCoreApplication::processEvents();
    }

    // The rows the view is given: those on the screen.
    int viewRows() const { return grid->model()->rowCount(); }
    QString shownAt(int viewRow, int column = kName) const
    {
        return grid->model()->index(viewRow, column).data().toString();
    }
    QString firstShown() const { return shownAt(0); }
    // The text of the current cell as the screen shows it; empty when it is off the screen.
    QString currentShown() const { return grid->currentIndex().data().toString(); }
    bool currentOnScreen() const
    {
        return grid->currentIndex().isValid()
            && grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex()));
    }

    // Turns the wheel a notch at a time (down for a positive count).
    void wheel(int notches)
    {
        const QPoint at = grid->viewport()->rect().center();
        for (int i = 0; i < qAbs(notches); ++i) {
            QWheelEvent event(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? -120 : 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid->viewport(), &event);
        }
        QCoreApplication::processEvents();
    }

    QRect thumb() const { return scrollBarThumb(*grid->verticalScrollBar()); }

    void dragThumbTo(int y)
    {
        QScrollBar *bar = grid->verticalScrollBar();
        const QPoint from = thumb().center();
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(bar, QPoint(from.x(), y));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(from.x(), y));
        QCoreApplication::processEvents();
    }

    void clickCell(int viewRow, int column)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(viewRow, column)).center());
    }

    // The grid's pixels as the screen has them, against a fresh rendering of it.
    void expectDrawnAsRendered(const char *when)
    {
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        const QImage shown = grid->screen()->grabWindow(grid->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, grid->grab().toImage().convertToFormat(QImage::Format_RGB32)) << when;
    }

    int threshold = 0;
    DataSource source;
    std::unique_ptr<DataGrid> grid;
};

// The scroll bar stands for every row; the bar, the wheel and a click on a row show and pick the
// rows they do in a grid that shows every row, and the rows are drawn as a fresh rendering draws them.
TEST_F(GridRowWindow, ScrollBarWheelAndClickShowAndPickTheRowsTheyName)
{
    ASSERT_NO_FATAL_FAILURE(openRows(300));
    const int fit = viewRows();
    ASSERT_GT(fit, 3);
    ASSERT_LT(fit, 50);
    QScrollBar *bar = grid->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 300 - fit);
    EXPECT_EQ(bar->pageStep(), fit);
    EXPECT_EQ(source.currentRow(), 0);
    QSignalSpy moved(&source, &DataSource::reposition);

    // A click in the groove below the thumb: a page on.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - bar->width() - 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), fit);
    EXPECT_EQ(firstShown(), nameOf(fit));
    EXPECT_EQ(viewRows(), fit);
    ASSERT_NO_FATAL_FAILURE(expectDrawnAsRendered("a page on"));

    wheel(2);
    EXPECT_EQ(bar->value(), fit + 2 * QApplication::wheelScrollLines());
    EXPECT_EQ(firstShown(), nameOf(bar->value()));
    ASSERT_NO_FATAL_FAILURE(expectDrawnAsRendered("wheel"));

    // The thumb dragged to the foot of the bar: the last rows.
    dragThumbTo(bar->height() - 1);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(shownAt(fit - 1), nameOf(299));
    ASSERT_NO_FATAL_FAILURE(expectDrawnAsRendered("the thumb at the foot"));

    // Scrolling moved no row of the data source: its current row is off the screen.
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_FALSE(grid->currentIndex().isValid());

    wheel(-10);
    const int top = bar->value();
    EXPECT_EQ(top, 300 - fit - 10 * QApplication::wheelScrollLines());
    QSignalSpy rowCol(grid.get(), &DataGrid::rowColChange);
    clickCell(2, kName);
    EXPECT_EQ(source.currentRow(), top + 2);
    EXPECT_EQ(grid->currentRow(), top + 2);
    EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), nameOf(top + 2));
    ASSERT_EQ(rowCol.count(), 1);
    EXPECT_EQ(rowCol.at(0).at(0).toInt(), 0);   // from the row it stood on, off the screen
    EXPECT_EQ(bar->value(), top);               // a click on a row on the screen scrolls nothing
}

// Up, Down, PageUp, PageDown, Ctrl+Home and Ctrl+End go past the rows on the screen to the row the
// grid that shows every row goes to, and put it on the screen.
TEST_F(GridRowWindow, KeysGoPastTheRowsOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(openRows(300));
    const int fit = viewRows();
    grid->setCurrentCell(0, kName);
    struct Step
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int presses;
        int row;   // where the current row is then
    };
    const Step steps[] = {
        {"Down to the foot of the screen", Qt::Key_Down, {}, fit - 1, fit - 1},
        {"Down past it", Qt::Key_Down, {}, 1, fit},
        {"PageDown", Qt::Key_PageDown, {}, 1, 2 * fit},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 1, 299},
        {"Down at the last row", Qt::Key_Down, {}, 1, 299},
        {"PageUp", Qt::Key_PageUp, {}, 2, 299 - 2 * fit},
        {"Up", Qt::Key_Up, {}, 3, 296 - 2 * fit},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 1, 0},
        {"Up at the first row", Qt::Key_Up, {}, 1, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const int before = grid->currentRow();
        QSignalSpy rowCol(grid.get(), &DataGrid::rowColChange);
        for (int i = 0; i < step.presses; ++i)
            QTest::keyClick(grid.get(), step.key, step.modifiers);
        EXPECT_EQ(source.currentRow(), step.row);
        EXPECT_EQ(grid->currentRow(), step.row);
        EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), nameOf(step.row));
        EXPECT_TRUE(currentOnScreen());
        EXPECT_EQ(shownAt(grid->currentIndex().row()), nameOf(step.row));
        if (step.row != before) {
            ASSERT_FALSE(rowCol.isEmpty());
            EXPECT_EQ(rowCol.at(0).at(0).toInt(), before);
        }
        EXPECT_EQ(viewRows(), fit);
    }
    // From a current row scrolled off the screen, Down goes on from it.
    grid->setCurrentCell(100, kName);
    wheel(20);
    ASSERT_FALSE(grid->currentIndex().isValid());
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(source.currentRow(), 101);
    EXPECT_EQ(currentShown(), nameOf(101));
    ASSERT_NO_FATAL_FAILURE(expectDrawnAsRendered("after the keys"));
}

// A move of a few rows shows the rows the window keeps by moving what was drawn of them; after each
// such move (keys past the edges, a wheel notch, a row put in at the end and stood on, as a posting
// does) the screen must show what a fresh rendering shows, also with a row made higher by hand.
TEST_F(GridRowWindow, SmallMovesAreDrawnAsAFreshRenderingDrawsThem)
{
    ASSERT_NO_FATAL_FAILURE(openRows(300, QStringLiteral(" ORDER BY ID")));
    const int fit = viewRows();
    struct Step
    {
        const char *name;
        std::function<void()> act;
        int firstShownRow;
    };
    const auto press = [this](Qt::Key key, int times) {
        return [this, key, times] {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(grid.get(), key);
        };
    };
    const Step steps[] = {
        {"stood on the foot of the screen", [this, fit] { grid->setCurrentCell(fit - 1, kName); }, 0},
        {"Down past the foot", press(Qt::Key_Down, 1), 1},
        {"Down again", press(Qt::Key_Down, 1), 2},
        {"three Downs", press(Qt::Key_Down, 3), 5},
        {"a wheel notch down", [this] { wheel(1); }, 5 + QApplication::wheelScrollLines()},
        {"a wheel notch up", [this] { wheel(-1); }, 5},
        {"Up to the top of the screen and past it", press(Qt::Key_Up, fit + 1), 3},
        {"Up again", press(Qt::Key_Up, 1), 2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(firstShown(), nameOf(step.firstShownRow));
        ASSERT_NO_FATAL_FAILURE(expectDrawnAsRendered(step.name));
    }

    // Rows put in at the end while the grid stands on the last row, each stood on in turn.
    source.setReadByKeys(true);
    source.open(*db, kView + QStringLiteral(" ORDER BY ID"), {}, QStringLiteral("货品表"));
    source.model()->fetchAll();
    source.setCurrentRow(299);
    ASSERT_NO_FATAL_FAILURE(expectDrawnAsRendered("on the last row"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        addRow(QStringLiteral("Z%1").arg(i), 1, 0.5);
        const int placed = source.model()->insertKeyInOrder(db->scalar(QStringLiteral("SELECT max(ID) FROM 货品表")));
        ASSERT_EQ(placed, 300 + i);
        source.setCurrentRow(placed);
        EXPECT_EQ(currentShown(), QStringLiteral("Z%1").arg(i));
        EXPECT_EQ(shownAt(fit - 1), QStringLiteral("Z%1").arg(i));
        ASSERT_NO_FATAL_FAILURE(expectDrawnAsRendered("a row put in at the end and stood on"));
    }

    // A row made higher by hand: the window's rows are no longer of one height.
    grid->verticalHeader()->resizeSection(2, 3 * grid->verticalHeader()->defaultSectionSize());
    QCoreApplication::processEvents();
    grid->setCurrentCell(100, kName);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QTest::keyClick(grid.get(), Qt::Key_Up);
    ASSERT_NO_FATAL_FAILURE(expectDrawnAsRendered("with a higher row"));
}

// A cell being typed into and then scrolled off the screen by the wheel or the scroll bar is written
// to its own row, once; the rows that take its place on the screen keep their values.
TEST_F(GridRowWindow, ACellTypedIntoThenScrolledAwayIsWrittenToItsRow)
{
    ASSERT_NO_FATAL_FAILURE(openRows(300));
    grid->setAllowUpdate(true);
    struct Case
    {
        const char *name;
        int row;
        std::function<void()> scroll;
    };
    const Case cases[] = {
        {"wheel", 5, [this] { wheel(10); }},
        {"scroll bar", 40,
         [this] {
             QScrollBar *bar = grid->verticalScrollBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - bar->width() - 3));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid->setCurrentCell(c.row, kName);
        QTest::keyClick(grid.get(), 'Z');
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, QStringLiteral("ed"));
        const int top = grid->verticalScrollBar()->value();
        c.scroll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_NE(grid->verticalScrollBar()->value(), top);
        EXPECT_FALSE(grid->viewport()->findChild<QLineEdit *>());
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT 名称 FROM 货品表 WHERE ID = ?"), {c.row + 1}).toString(),
                  QStringLiteral("Zed"));
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品表 WHERE 名称 = 'Zed'")).toInt(), 1);
        // The rows now where the cell was keep their values.
        for (int r = 0; r < viewRows(); ++r)
            EXPECT_EQ(shownAt(r), nameOf(grid->verticalScrollBar()->value() + r));
        EXPECT_TRUE(ui.messages.isEmpty());
        db->exec(QStringLiteral("UPDATE 货品表 SET 名称 = ? WHERE ID = ?"), {nameOf(c.row), c.row + 1});
        source.requery();
    }
}

// Del deletes the row picked by its row header, on the screen or scrolled off it, and only that row.
TEST_F(GridRowWindow, DelDeletesTheRowPickedByItsRowHeader)
{
    ASSERT_NO_FATAL_FAILURE(openRows(300));
    grid->setAllowDelete(true);
    QHeaderView *selectors = grid->verticalHeader();
    selectors->setVisible(true);   // as the windows that take deletions show their record selectors
    QCoreApplication::processEvents();
    const auto pickRow = [&](int viewRow) {
        QTest::mouseClick(selectors->viewport(), Qt::LeftButton, {},
                          QPoint(selectors->width() / 2,
                                 selectors->sectionViewportPosition(viewRow) + selectors->sectionSize(viewRow) / 2));
    };
    auto rows = [this] { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品表")).toInt(); };

    wheel(30);
    const int top = grid->verticalScrollBar()->value();
    ASSERT_GT(top, 0);
    pickRow(4);
    EXPECT_EQ(source.value(QStringLiteral("名称")).toString(), nameOf(top + 4));
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    EXPECT_EQ(rows(), 299);
    EXPECT_EQ(stored(QStringLiteral("ID"), nameOf(top + 4)), QVariant());

    // Picked, then scrolled off the screen: still that row.
    wheel(-30);
    const int again = grid->verticalScrollBar()->value();
    pickRow(1);
    const QString picked = source.value(QStringLiteral("名称")).toString();
    wheel(40);
    ASSERT_GT(grid->verticalScrollBar()->value(), again + 1);
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    EXPECT_EQ(rows(), 298);
    EXPECT_EQ(stored(QStringLiteral("ID"), picked), QVariant());

    // A row on the screen that was not picked is not deleted: the selection did not travel with the
    // screen's rows.
    pickRow(2);
    wheel(5);
    clickCell(0, kName);
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    EXPECT_EQ(rows(), 298);
}

// A whole column selected (Ctrl and a header click) stays selected whichever rows are on the screen.
TEST_F(GridRowWindow, AColumnSelectionCoversEveryRowOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(openRows(300));
    QHeaderView *header = grid->horizontalHeader();
    const int column = 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    ASSERT_EQ(grid->selStartCol(), column);
    for (const int notches : {7, 30, -12}) {
        wheel(notches);
        EXPECT_EQ(grid->selStartCol(), column);
        EXPECT_EQ(grid->selEndCol(), column);
        for (int r = 0; r < viewRows(); ++r) {
            EXPECT_TRUE(grid->selectionModel()->isSelected(grid->model()->index(r, column))) << r;
            EXPECT_FALSE(grid->selectionModel()->isSelected(grid->model()->index(r, column + 1))) << r;
        }
    }
}

// Rows put in place (a posting's) above, among and below the rows on the screen: the screen keeps
// showing what a fresh rendering shows, the current row stays on its row, and the grid stands on the
// new row when told to, with it on the screen.
TEST_F(GridRowWindow, RowsPutInPlaceKeepTheCurrentRowAndCanBeStoodOn)
{
    struct Case
    {
        const char *name;
        QString newName;   // sorts the new row into its place
        bool standOnIt;
    };
    const Case cases[] = {
        {"on the screen above the current row", QStringLiteral("N0107a"), false},
        {"above the screen", QStringLiteral("N0002a"), false},
        {"on the screen below the current row", QStringLiteral("N0111a"), false},
        {"below the screen", QStringLiteral("N0250a"), false},
        {"far below, stood on", QStringLiteral("N0280a"), true},
        {"far above, stood on", QStringLiteral("N0001a"), true},
    };
    ASSERT_NO_FATAL_FAILURE(openRows(300));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        source.setReadByKeys(true);
        source.open(*db, kView + QStringLiteral(" ORDER BY 名称, \"_RowKey\""), {}, QStringLiteral("货品表"));
        source.model()->fetchAll();
        grid->setCurrentCell(108, kName);
        grid->scrollTo(grid->currentIndex(), QAbstractItemView::PositionAtCenter);
        ASSERT_EQ(grid->verticalScrollBar()->value(), 108 - viewRows() / 2);
        const QString standing = source.value(QStringLiteral("名称")).toString();
        ASSERT_TRUE(currentOnScreen());
        ASSERT_NO_FATAL_FAILURE(expectDrawnAsRendered("before"));

        addRow(c.newName, 7, 0.7);
        const int placed = source.model()->insertKeyInOrder(db->scalar(QStringLiteral("SELECT max(ID) FROM 货品表")));
        ASSERT_GE(placed, 0);
        EXPECT_EQ(grid->rowCount(), source.model()->rowCount());
        EXPECT_EQ(grid->verticalScrollBar()->maximum(), grid->rowCount() - viewRows());
        // The grid's current row moved with its row, as the view's current index does.
        EXPECT_EQ(grid->model()->index(grid->currentIndex().row(), kName).data().toString(), standing);
        EXPECT_EQ(source.model()->value(grid->currentRow(), QStringLiteral("名称")).toString(), standing);
        ASSERT_NO_FATAL_FAILURE(expectDrawnAsRendered("a row put in place"));
        if (c.standOnIt) {
            source.setCurrentRow(placed);
            EXPECT_EQ(grid->currentRow(), placed);
            EXPECT_TRUE(currentOnScreen());
            EXPECT_EQ(currentShown(), c.newName);
            ASSERT_NO_FATAL_FAILURE(expectDrawnAsRendered("stood on the new row"));
        }
    }
}

// A header click reloads the rows sorted; the screen shows the first of them and the grid stands on
// the first row, in the column clicked.
TEST_F(GridRowWindow, AHeaderClickShowsTheFirstRowsOfTheNewOrder)
{
    ASSERT_NO_FATAL_FAILURE(openRows(300));
    wheel(40);
    grid->setCurrentCell(150, kName);
    QHeaderView *header = grid->horizontalHeader();
    const int quantity = 2;
    for (const QString &first : {nameOf(0), nameOf(299)}) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(quantity) + 5, header->height() / 2));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
        EXPECT_EQ(firstShown(), first);
        EXPECT_EQ(source.currentRow(), 0);
        EXPECT_EQ(grid->currentRow(), 0);
        EXPECT_EQ(grid->currentColumn(), quantity);
        EXPECT_TRUE(currentOnScreen());
    }
}

// A grid read page by page while the user pages down goes past the threshold: from then on it keeps
// the rows on the screen it showed and the row the user stands on.
TEST_F(GridRowWindow, PagingDownPastTheThresholdKeepsTheScreen)
{
    addRows(300);
    source.model()->setPageSize(16);
    source.open(*db, kView + QStringLiteral(" ORDER BY ID"), {}, QStringLiteral("货品表"));
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    grid->setFocus();
    ASSERT_LE(grid->rowCount(), 50);
    EXPECT_EQ(viewRows(), grid->rowCount());
    int row = 0;
    for (int step = 0; step < 12; ++step) {
        const int rowsBefore = grid->rowCount();
        QTest::keyClick(grid.get(), Qt::Key_PageDown);
        const int now = source.currentRow();
        EXPECT_GT(now, row) << step;
        row = now;
        EXPECT_EQ(grid->currentRow(), row) << step;
        EXPECT_TRUE(currentOnScreen()) << step;
        EXPECT_EQ(shownAt(grid->currentIndex().row()), nameOf(row)) << step;
        if (rowsBefore > 50) {
            EXPECT_LT(viewRows(), 50) << step;
        }
        ASSERT_NO_FATAL_FAILURE(expectDrawnAsRendered("paging down"));
    }
    EXPECT_GT(grid->rowCount(), 50);
}

// The new-row line at the end of a long grid: Ctrl+End reaches it, and what is typed into it is added
// as a row when the user leaves it.
TEST_F(GridRowWindow, TheNewRowLineEndsALongGrid)
{
    ASSERT_NO_FATAL_FAILURE(openRows(300));
    grid->setAllowUpdate(true);
    grid->setAllowAddNew(true);
    EXPECT_EQ(grid->rowCount(), 301);
    QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
    grid->setCurrentCell(grid->currentRow(), kName);
    ASSERT_TRUE(grid->isNewRowLine(grid->currentRow()));
    EXPECT_EQ(grid->verticalHeader()->model()->headerData(grid->currentIndex().row(), Qt::Vertical).toString(),
              QStringLiteral("*"));
    QTest::keyClick(grid.get(), 'Q');
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("new"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(grid.get(), Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品表 WHERE 名称 = 'Qnew'")).toInt(), 1);
}

} // namespace
} // namespace kv::test
