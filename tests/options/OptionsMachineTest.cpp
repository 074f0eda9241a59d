// The options dialog on the machine it runs on: the account set named for the next start made in a
// folder of Chinese words and blanks, on a disk that fills up while it is made.
#include "OptionsFixture.h"

#include "options/Options.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace kv::test {
namespace {

class OptionsMachine : public OptionsFixture
{
public:
    using OptionsFixture::click;
    using OptionsFixture::type;
};

QStringList filesUnder(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// A disk that fills up while the new account set is written refuses it with the dialog's word and
// leaves nothing of it behind: no half-made file that the next save would take for a set, and none
// of the folders made for it.
TEST_F(OptionsMachine, AStartSetTheDiskCannotHoldLeavesNothingBehind)
{
    const QString top = dir.filePath(QStringLiteral("新 帐套"));
    const QString target = top + QStringLiteral("/二 号/下次 用.dat");
    open();
    click("optDataPath_1");
    type("txtDataAddress", target);
    ui.answer(MsgAnswer::Yes);
    {
        FileSizeLimit full(4096);
        ASSERT_TRUE(full.ok());
        click("cmdApply");
    }
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!无法创建数据库,可能是无权访问指定的路径."));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(storeValue("DataPath"), "<none>");
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(top)) << filesUnder(top).join(u',').toStdString();

    // With room on the disk the same path is made and stored.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    click("cmdApply");
    EXPECT_TRUE(ui.messages.size() == 1 && ui.messages.first().text == kAskCreate) << ui.lastMessage().toStdString();
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_EQ(storeValue("DataPath"), target);
    EXPECT_EQ(filesUnder(top), QStringList{target});
}

} // namespace
} // namespace kv::test
