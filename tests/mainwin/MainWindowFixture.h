#pragma once
// The main window itself over the fixture's account set: shown at 1000 by 600 on the offscreen
// screen, its views on the fixture's clock (5 November 2003).
#include "MainwinFixture.h"

#include "mainwin/frmMain.h"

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

    std::unique_ptr<frmMain> window;
};

} // namespace kv::test
