#include "platform/ui/ButtonKeys.h"
#include "platform/ui/SingleLinePaste.h"
#include "support/ui/WhenModal.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// What a test left waiting for a modal dialog ends with the test.
class DropPendingModalAnswers : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override { kv::test::dropPendingModalAnswers(); }
};

} // namespace

// Window tests run inside a QApplication on the offscreen platform, so no test needs a display.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setOrganizationName("StockKeeperTests");
    // Keys reach the windows as they do in the program.
    kv::PressFocusedButtonsOnEnter(app);
    kv::PasteFirstLineInLineEdits(app);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropPendingModalAnswers);
    return RUN_ALL_TESTS();
}
