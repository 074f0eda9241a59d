// The options dialog on the machine it runs on: the account set named for the next start made in a
// folder of Chinese words and blanks, on a disk that fills up while it is made.
#include "OptionsFixture.h"

#include "options/Options.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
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

// The start path leads through a link to a set on a share that is not mounted now: the link is the
// user's way to the set, and making a new set must not put a file in its place or under it, which
// the next start would open instead of the set on the share. The making is refused with the
// dialog's word; the link stays as it was.
TEST_F(OptionsMachine, AStartPathLinkedToASetOutOfReachIsNotReplacedByANewSet)
{
    const struct
    {
        const char *what;
        const char *link;     // under the test folder
        const char *target;   // where it leads, under the share
        const char *typed;    // the start path, under the test folder
    } cases[] = {
        {"the file is a link", "当前 帐套.dat", "帐套.dat", "当前 帐套.dat"},
        {"its folder is a link", "共享 帐套", "", "共享 帐套/帐套.dat"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString share = dir.filePath(QStringLiteral("共享 盘 ") + QString::fromUtf8(c.what));   // not mounted
        const QString link = dir.filePath(QString::fromUtf8(c.link));
        const QString target = QString::fromUtf8(c.target).isEmpty() ? share : share + u'/' + QString::fromUtf8(c.target);
        const QString typed = dir.filePath(QString::fromUtf8(c.typed));
        ASSERT_TRUE(QFile::link(target, link));
        open();
        click("optDataPath_1");
        type("txtDataAddress", typed);
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        click("cmdApply");
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!无法创建数据库,可能是无权访问指定的路径."));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
        EXPECT_FALSE(QFileInfo::exists(share));
        EXPECT_EQ(storeValue("DataPath"), "<none>");

        // Once the share is back the path leads to the set, and it is stored as typed.
        ASSERT_TRUE(QDir().mkpath(share));
        ASSERT_TRUE(QFile::copy(path, share + QStringLiteral("/帐套.dat")));
        ui.clear();
        click("cmdApply");
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(storeValue("DataPath"), typed);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        RegistrySettings(ws->core.AppRegKey).remove(RegistrySettings::settingsSection(), QStringLiteral("DataPath"));
        dialog.reset();
    }
}

// A start path typed with the home folder's "~", as the desktop's shells and file dialogs read it:
// the set is made in the user's home folder and stored by its full path, and no folder named "~"
// appears where the program was started.
TEST_F(OptionsMachine, AStartPathTypedFromTheHomeFolderIsMadeThere)
{
    const QString home = dir.filePath(QStringLiteral("家"));
    const QString started = dir.filePath(QStringLiteral("启动"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkpath(started));
    const QByteArray oldHome = qgetenv("HOME");
    const QString oldCurrent = QDir::currentPath();
    open();
    click("optDataPath_1");
    type("txtDataAddress", QStringLiteral("~/帐套 二/下次.dat"));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(QDir::setCurrent(started));
    qputenv("HOME", QFile::encodeName(home));
    click("cmdApply");
    qputenv("HOME", oldHome);
    QDir::setCurrent(oldCurrent);
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    const QString made = home + QStringLiteral("/帐套 二/下次.dat");
    EXPECT_TRUE(QFileInfo(made).isFile());
    EXPECT_EQ(storeValue("DataPath"), made);
    EXPECT_TRUE(filesUnder(started).isEmpty() && QDir(started).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << QDir(started).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(u',').toStdString();
}

} // namespace
} // namespace kv::test
