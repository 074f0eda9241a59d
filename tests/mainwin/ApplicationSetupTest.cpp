// What the program sets on the application before its first window: Qt's own texts in Chinese, no
// name appended to window titles, and a Chinese character as wide as the windows were drawn for.
#include "core/WindowState.h"
#include "mainwin/ui/ApplicationSetup.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;

namespace {

// Prepares the application as the program does and puts back what other tests rely on afterwards.
class MainwinApplicationSetup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_name = QCoreApplication::applicationName();
        m_font = QApplication::font();
        const QList<QTranslator *> before = qApp->findChildren<QTranslator *>();
        PrepareApplication(*qApp);
        for (QTranslator *t : qApp->findChildren<QTranslator *>())
            if (!before.contains(t))
                m_added << t;
    }
    void TearDown() override
    {
        for (QTranslator *t : m_added) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        QApplication::setFont(m_font);
        QCoreApplication::setApplicationName(m_name);
    }

private:
    QString m_name;
    QFont m_font;
    QList<QTranslator *> m_added;
};

} // namespace

TEST_F(MainwinApplicationSetup, QtsOwnTextsAreChinese)
{
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_TRUE(menu->actions().first()->text().startsWith(QStringLiteral("撤消"))) << menu->actions().first()->text().toStdString();
}

TEST_F(MainwinApplicationSetup, WindowTitlesGetNothingAppended)
{
    // The desktop appends a display name to every title when one is set.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("StockKeeper"));
}

TEST_F(MainwinApplicationSetup, AChineseCharacterIsAsWideAsInTheOldNinePointFace)
{
    QWidget w;
    const QFontMetrics metrics(w.font());
    // 9 points: 180 twips.
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("系")), twipsToPixels(180, w.logicalDpiX()));
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("系统管理员")), 5 * twipsToPixels(180, w.logicalDpiX()));
}
