// The administration window in the program's interface font: no right or caption is cut.
#include "PrivateWindowFixture.h"
#include "support/ClippedTexts.h"

#include "platform/ui/InterfaceFont.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>

namespace kv::test {
namespace {

class UsersPrivateWindowFont : public PrivateWindowFixture
{
protected:
    void SetUp() override
    {
        m_font = QApplication::font();
        QApplication::setFont(InterfaceFont());
        PrivateWindowFixture::SetUp();
    }
    void TearDown() override
    {
        PrivateWindowFixture::TearDown();
        QApplication::setFont(m_font);
    }
    // Written to the folder named by KV_SCREENSHOTS when it is set, for a look at the window.
    void keepPicture(QWidget &w, const QString &name)
    {
        const QString folder = qEnvironmentVariable("KV_SCREENSHOTS");
        if (!folder.isEmpty())
            w.grab().save(QDir(folder).filePath(name));
    }

private:
    QFont m_font;
};

} // namespace

TEST_F(UsersPrivateWindowFont, RightsAndCaptionsAreShownWhole)
{
    frmPrivate &w = open();
    QCoreApplication::processEvents();
    keepPicture(w, QStringLiteral("private-users.png"));
    EXPECT_EQ(clippedTexts(&w).join(QStringLiteral(" | ")).toStdString(), "");
    // Every right of every category.
    auto *categories = find<QComboBox>(QStringLiteral("cboPrivate"));
    for (int c = 0; c < categories->count(); ++c) {
        chooseCategory(c);
        QCoreApplication::processEvents();
        EXPECT_EQ(clippedTexts(&w).join(QStringLiteral(" | ")).toStdString(), "") << c;
    }

    switchTab(1);
    QCoreApplication::processEvents();
    keepPicture(w, QStringLiteral("private-groups.png"));
    EXPECT_EQ(clippedTexts(&w).join(QStringLiteral(" | ")).toStdString(), "");
}

} // namespace kv::test
