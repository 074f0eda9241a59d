#include <QCoreApplication>
#include <gtest/gtest.h>

// Engine tests run inside a QCoreApplication: they need an event loop and settings, never a screen.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("StockKeeperTests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
