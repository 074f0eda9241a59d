// The plans and shortage windows on the desktop they open on: a place remembered on a larger
// desktop or on a second screen that is no longer there.
#include "planning/PlanningFixture.h"
#include "planning/frmPlans.h"
#include "planning/frmRefers.h"
#include "planning/frmShort.h"
#include "planning/ui/PlanningWindows.h"
#include "core/RegistrySettings.h"
#include "core/WindowState.h"
#include "core/ui/FormZoom.h"
#include "core/ui/WholeOnScreen.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/FileDialogs.h"
#include "workspace/WindowServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace kv::test {

namespace {

class PlanningScreen : public PlanningFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PlanningFixture::SetUp());
        registerPlanningWindows(*ws);
    }
    static void remember(const QString &key, const QString &placement)
    {
        RegistrySettings store;
        store.setSetting(key, placement);
        ASSERT_TRUE(store.sync());
    }
    static QString remembered(const QString &key) { return RegistrySettings().setting(key); }
    // Where the window of that type stood while it was open, and the desktop it stood on.
    template<typename W>
    void openAndMeasure(const std::function<void()> &open, QRect &placed, QRect &desktop)
    {
        onModal<W>([&](W *w) {
            placed = w->frameGeometry();
            desktop = w->screen()->availableGeometry();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        open();
    }
};

// Twips at 96 dots per inch: 15 to a pixel.
QString twips(int left, int top, int width, int height)
{
    return QStringLiteral("%1;%2;%3;%4;Normal").arg(left * 15).arg(top * 15).arg(width * 15).arg(height * 15);
}

struct Remembered
{
    const char *what;
    int left, top;
};

// A place stored on a second screen, right of or below this one, or beyond its top left: the modal
// window would stand where no one sees it and the program would look hung.
const Remembered kPlaces[] = {
    {"on a second screen to the right", 2200, 100},
    {"on a second screen below", 100, 1400},
    {"left of and above the desktop", -900, -700},
    {"overlapping the right and bottom edges", 700, 520},
};

TEST_F(PlanningScreen, APlaceRememberedOffTheDesktopOpensTheWindowWholeOnIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(area.width(), 2000);
    ASSERT_LT(area.height(), 1300);
    for (const Remembered &c : kPlaces) {
        SCOPED_TRACE(c.what);
        for (const char *key : {"FormPlan", "FormShort"}) {
            SCOPED_TRACE(key);
            remember(QString::fromLatin1(key), twips(c.left, c.top, 470, 340));
            QRect placed, desktop;
            if (QLatin1String(key) == QLatin1String("FormPlan"))
                openAndMeasure<frmPlans>([&] { ws->services().get<ShowPlans>()(); }, placed, desktop);
            else
                openAndMeasure<frmShort>([&] { ws->services().get<ShowShortage>()(QString(), Currency()); }, placed,
                                         desktop);
            ASSERT_TRUE(placed.isValid());
            EXPECT_TRUE(desktop.contains(placed))
                << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height() << " on "
                << desktop.width() << "x" << desktop.height();
        }
    }
}

// A place that lies whole on the desktop is kept to the pixel, and stored back as it was.
TEST_F(PlanningScreen, APlaceOnTheDesktopIsKept)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.width() < 700 || area.height() < 500)
        GTEST_SKIP() << "a screen this small has no place that holds the window beside its top left corner";
    for (const char *key : {"FormPlan", "FormShort"}) {
        SCOPED_TRACE(key);
        const QString place = twips(120, 90, 470, 340);
        remember(QString::fromLatin1(key), place);
        QRect placed, desktop;
        if (QLatin1String(key) == QLatin1String("FormPlan"))
            openAndMeasure<frmPlans>([&] { ws->services().get<ShowPlans>()(); }, placed, desktop);
        else
            openAndMeasure<frmShort>([&] { ws->services().get<ShowShortage>()(QString(), Currency()); }, placed, desktop);
        // Twips become pixels at the screen's own dots per inch.
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        EXPECT_EQ(placed.topLeft(), QPoint(twipsToPixels(1800, dpi), twipsToPixels(1350, dpi)));
        EXPECT_TRUE(remembered(QString::fromLatin1(key)).startsWith(QStringLiteral("1800;1350;")))
            << remembered(QString::fromLatin1(key)).toStdString();
    }
}

// A window larger than the screen it opens on (a small screen, a large scale factor), centred there,
// would have its title bar above the screen's top and its first controls left of its edge, where
// the user can neither reach nor move it: its top left corner stays on the screen.
TEST(WindowLargerThanTheScreen, KeepsItsTitleBarAndFirstControlsOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char *what;
        QSize size;
        QPoint expectedOffset;   // from the area's top left; -1: centred in that direction
    } cases[] = {
        {"taller and wider", area.size() + QSize(300, 200), {0, 0}},
        {"taller only", QSize(area.width() / 2, area.height() + 150), {-1, 0}},
        {"wider only", QSize(area.width() + 150, area.height() / 2), {0, -1}},
        {"smaller", area.size() / 2, {-1, -1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDialog window;
        window.setFixedSize(c.size);
        CentreOnScreen(&window);
        KeepWholeOnScreen(&window);
        window.show();
        QTest::qWait(0);
        const QRect frame = window.frameGeometry();
        if (c.expectedOffset.x() >= 0)
            EXPECT_EQ(frame.left(), area.left() + c.expectedOffset.x());
        else
            EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 6) << frame.left();
        if (c.expectedOffset.y() >= 0)
            EXPECT_EQ(frame.top(), area.top() + c.expectedOffset.y());
        else
            EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 6) << frame.top();
    }
}

// With a large interface font (large text for the eyes, a high-resolution screen without scaling)
// each window grows to what its controls need: none is squeezed below the least room it needs.
TEST_F(PlanningScreen, WithALargeFontEachWindowHoldsItsControlsWhole)
{
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSizeF(16);
    QApplication::setFont(large);
    goods(QStringLiteral("A001"));
    const struct
    {
        const char *what;
        std::function<std::unique_ptr<QWidget>()> make;
    } windows[] = {
        {"计划管理", [this] { return std::unique_ptr<QWidget>(new frmPlans(*ws)); }},
        {"缺项计算", [this] { return std::unique_ptr<QWidget>(new frmShort(*ws)); }},
        {"辅助信息",
         [this] {
             auto w = std::make_unique<frmRefers>(*ws);
             w->sGoods = QStringLiteral("A001");
             w->ShowInfo(true, QString(), 0, 0);
             return std::unique_ptr<QWidget>(w.release());
         }},
    };
    for (const auto &c : windows) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> w = c.make();
        w->show();
        QCoreApplication::processEvents();
        EXPECT_GE(w->width(), w->minimumSizeHint().width());
        EXPECT_GE(w->height(), w->minimumSizeHint().height());
        QStringList squeezed;
        for (QWidget *control : w->findChildren<QWidget *>()) {
            if (!control->isVisibleTo(w.get()) || !(qobject_cast<QAbstractButton *>(control) || qobject_cast<QLabel *>(control)
                                                    || qobject_cast<QComboBox *>(control)))
                continue;
            const QSize least = control->minimumSizeHint();
            if (control->width() < least.width() || control->height() < least.height())
                squeezed << control->objectName();
        }
        EXPECT_TRUE(squeezed.isEmpty()) << squeezed.join(QStringLiteral(", ")).toStdString();
    }
    QApplication::setFont(before);
}

// A desktop without a program for text files: the report is written, and the offer to show it ends
// in the one word the window has for it, not in a second message of its own before that.
TEST_F(PlanningScreen, AReportWithNoTextViewerOnTheDesktopSaysSoOnce)
{
    goods(QStringLiteral("A001"));
    frmRefers w(*ws);
    w.sGoods = QStringLiteral("A001");
    w.ShowInfo(true, QString(), 0, 0);
    w.show();
    const QString typed = dir.filePath(QStringLiteral("简报 '甲' -1"));
    onModal<QFileDialog>([typed](QFileDialog *d) {
        chooseInDialog(*d, typed);
        static_cast<QDialog *>(d)->accept();
    });
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // show it now
    QTest::mouseClick(w.cmdSave, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(typed + QStringLiteral(".txt")));
    ASSERT_EQ(ui.messages.size(), 2) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.messages.at(0).text.startsWith(QStringLiteral("已经顺利生成数据简报.是否现在查看?")));
    EXPECT_EQ(ui.messages.at(1).text, QStringLiteral("启用文本查看软件失败!"));
    EXPECT_EQ(ui.messages.at(1).icon, MsgIcon::Information);
}

} // namespace
} // namespace kv::test
