/*
 * Checks that settings written through RegistrySettings come back unchanged and stay in a private
 * place. The tests share the fixture's settings object and its temporary settingsDir, and read
 * values back through reopened() or look at the ini file directly. A sync() comes before each look
 * at the disk, since QSettings may hold writes back until then. The last test drops the shared
 * object and builds a new one, so that file and folder are created under a known umask.
 */
#include "CoreSettingsFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kv;
using namespace kv::test;

namespace {

class CoreRegistrySettings : public CoreSettingsFixture {};

TEST_F(CoreRegistrySettings, TextsRoundTripWhateverTheyHold)
{
    EXPECT_EQ(AppRegKey(), QStringLiteral("Varnolt1.3"));
    EXPECT_EQ(settings->appName(), QStringLiteral("Varnolt1.3"));
    const QString texts[] = {QStringLiteral("名称=2000;单价=900"), QStringLiteral("a,b,c"), QStringLiteral(" lead and trail "),
                             QStringLiteral("100;200;;;Normal"), QStringLiteral("引号\"与'撇号")};
    int i = 0;
    for (const QString &t : texts)
        settings->setSetting(QStringLiteral("Key%1").arg(i++), t);
    const auto again = reopened();
    // The count restarts so that each text is read under the key it was stored with, Key0 to Key4.
    i = 0;
    for (const QString &t : texts)
        EXPECT_EQ(again->setting(QStringLiteral("Key%1").arg(i++)), t);
    EXPECT_EQ(again->setting(QStringLiteral("Missing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_TRUE(again->contains(QStringLiteral("Settings"), QStringLiteral("Key0")));
    again->remove(QStringLiteral("Settings"), QStringLiteral("Key0"));
    EXPECT_FALSE(again->contains(QStringLiteral("Settings"), QStringLiteral("Key0")));
}

TEST_F(CoreRegistrySettings, AFolderPathAsApplicationNameStaysInTheSettingsFolder)
{
    EXPECT_EQ(RegistrySettings::sanitisedAppName(QStringLiteral("C:\\Program Files\\Stock")),
              QStringLiteral("C__Program Files_Stock"));
    // Each slash becomes "_" and the leading dots go: "../../etc/x" has no separator left with
    // which to climb out of the folder.
    EXPECT_EQ(RegistrySettings::sanitisedAppName(QStringLiteral("../../etc/x")), QStringLiteral("_.._etc_x"));
    RegistrySettings other(QStringLiteral("/home/u/stock"));
    other.setSetting(QStringLiteral("A"), QStringLiteral("1"));
    // Without this the write could still be pending, and the check for a stray file would prove
    // nothing.
    other.sync();
    EXPECT_EQ(other.appName(), QStringLiteral("_home_u_stock"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/home/u/stock.ini")));
}

TEST_F(CoreRegistrySettings, AValueWrittenByHandWithCommasReadsAsOneText)
{
    settings->sync();
    const QString file = settingsDir.filePath(QCoreApplication::organizationName() + QStringLiteral("/Varnolt1.3.ini"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Settings]\nList=a,b,c\n");
    }
    // QSettings parses unquoted commas in an ini file as a list, whose toString() is empty, so
    // setting() must give the parts back as one text.
    EXPECT_EQ(reopened()->setting(QStringLiteral("List")), QStringLiteral("a,b,c"));
}

TEST_F(CoreRegistrySettings, TheStoreAndItsFolderAreTheUsersAlone)
{
    // The account-set password is among the settings; the usual umask would leave them readable.
    const mode_t previous = ::umask(022);
    settings.reset();
    // An existing folder would keep its old mode, so both levels must be made anew.
    QDir(settingsDir.path()).removeRecursively();
    settings = std::make_unique<RegistrySettings>();
    settings->setSetting(QStringLiteral("AccountSetPassword"), QStringLiteral("secret"));
    settings->sync();
    ::umask(previous);
    // The umask is already restored here, because a failing ASSERT below leaves the test at once.
    const QString folder = settingsDir.filePath(QCoreApplication::organizationName().isEmpty()
                                                    ? QStringLiteral("StockKeeper")
                                                    : QCoreApplication::organizationName());
    const QString file = folder + QStringLiteral("/Varnolt1.3.ini");
    ASSERT_TRUE(QFileInfo::exists(file));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Written again (QSettings replaces the file), it stays so.
    settings->setSetting(QStringLiteral("Other"), QStringLiteral("1"));
    settings->sync();
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
