#include "platform/ui/ButtonKeys.h"

#include <QApplication>
#include <gtest/gtest.h>

// Window tests run inside a QApplication on the offscreen platform, so no test needs a display.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setOrganizationName("StockKeeperTests");
    // Keys reach the windows as they do in the program.
    kv::PressFocusedButtonsOnEnter(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
