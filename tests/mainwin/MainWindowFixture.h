#pragma once
// The main window itself over the fixture's account set: shown at 1000 by 600 on the offscreen
// screen, its views on the fixture's clock (5 November 2003).
#include "MainwinFixture.h"

#include "mainwin/frmMain.h"
#include "platform/ui/DataGrid.h"

#include <QTest>
#include <memory>

namespace kv::test {

class MainWindowFixture : public MainwinFixture
{
protected:
    void SetUp() override
    {
        MainwinFixture::SetUp();
        window = std::make_unique<frmMain>(state, current, settings, ui);
        window->views().setClock([] { return QDateTime(QDate(2003, 11, 5), QTime(10, 0)); });
        window->resize(1000, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        MainwinFixture::TearDown();
    }

    DataGrid *grid(int i) const { return window->DBGrid(i); }
    // The grid column showing the caption; -1 when none does.
    int columnOf(int i, const QString &caption) const
    {
        for (int c = 0; c < grid(i)->columnCount(); ++c)
            if (grid(i)->columnCaption(c) == caption)
                return c;
        return -1;
    }
    void loadBoth()
    {
        window->views().LoadRecordView(state.TimeStep, state.SortColumn[0], state.ViewDates);
        window->views().LoadStockView(state.SortColumn[1]);
    }

    std::unique_ptr<frmMain> window;
};

} // namespace kv::test
