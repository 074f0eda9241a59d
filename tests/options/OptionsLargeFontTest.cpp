// The options windows on a desktop set up with a large interface font (large text for the eyes, a
// high-resolution screen without scaling): each window grows to what its controls need, and no
// control is squeezed below the least room it needs to show its caption.
#include "options/OptionsFixture.h"
#include "options/frmCustomize.h"
#include "options/frmUsrTBLs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>

namespace kv::test {
namespace {

// Runs the options windows under a 16-point application font and compares sizes after layout. The
// fixture swaps the font around the base fixture's own setup and teardown, and the test builds,
// shows and measures one window at a time.
class OptionsLargeFont : public OptionsFixture
{
protected:
    void SetUp() override
    {
        // Saved first because the application font is shared by the whole process and TearDown
        // must put it back for later tests.
        m_font = QApplication::font();
        QFont large = m_font;
        large.setPointSizeF(16);
        QApplication::setFont(large);
        // Runs after the font change, so that whatever the base setup creates already gets the
        // large font.
        ASSERT_NO_FATAL_FAILURE(OptionsFixture::SetUp());
    }
    void TearDown() override
    {
        // The base teardown goes first, so the font changes back only after it has finished.
        OptionsFixture::TearDown();
        QApplication::setFont(m_font);
    }

private:
    QFont m_font;
};

TEST_F(OptionsLargeFont, EachWindowHoldsItsControlsWhole)
{
    db().exec(QStringLiteral("CREATE TABLE 维修记录 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 送修单位 TEXT)"));
    const struct
    {
        const char *what;
        std::function<std::unique_ptr<QWidget>()> make;
    } windows[] = {
        {"数据库定制", [this] { return std::unique_ptr<QWidget>(new frmCustomize(*ws)); }},
        {"用户数据表", [this] { return std::unique_ptr<QWidget>(new frmUsrTBLs(*ws)); }},
        {"系统选项", [this] { return std::unique_ptr<QWidget>(new frmOptions(*ws)); }},
    };
    for (const auto &c : windows) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> w = c.make();
        w->show();
        // Lets pending show and layout events run, so the sizes read below are settled ones.
        QCoreApplication::processEvents();
        const QSize needed = w->minimumSizeHint();
        EXPECT_GE(w->width(), needed.width());
        EXPECT_GE(w->height(), needed.height());
        QStringList squeezed;
        for (QWidget *control : w->findChildren<QWidget *>()) {
            // Controls on a tab page that is not current are hidden relative to the window, so
            // they are skipped.
            if (!control->isVisibleTo(w.get()) || !(qobject_cast<QAbstractButton *>(control) || qobject_cast<QLabel *>(control)
                                                    || qobject_cast<QComboBox *>(control)))
                continue;
            const QSize least = control->minimumSizeHint();
            // Falling short in one direction is enough: 80x20 against a least size of 72x24 is
            // listed as "80x20 < 72x24" after the object name.
            if (control->width() < least.width() || control->height() < least.height())
                squeezed << QStringLiteral("%1 %2x%3 < %4x%5")
                                .arg(control->objectName())
                                .arg(control->width())
                                .arg(control->height())
                                .arg(least.width())
                                .arg(least.height());
        }
        EXPECT_TRUE(squeezed.isEmpty()) << squeezed.join(QStringLiteral(" | ")).toStdString();
    }
}

} // namespace
} // namespace kv::test
