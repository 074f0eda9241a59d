// The query windows on the desktops they run on: a small screen, the program's own font, another
// language's numbers, another time zone.
#include "QueryFixture.h"

#include "platform/ui/InterfaceFont.h"
#include "query/frmQuery.h"

#include <QApplication>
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

} // namespace kv::test
