// Add-in files that somebody else made: broken or look-alike plugin files in the add-in folder and a
// damaged or hand-made add-in list. Neither keeps a sound add-in from starting nor the list from
// loading, and a registration writes nothing but itself.
#include "mainwin/AddInHost.h"
#include "addins/AddIns.h"
#include "platform/ScriptedUserService.h"
#include "support/ImmutableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kv;

namespace {

// Runs AddInHost and Add_Ins on real files: the host on plugin files put in a temporary folder,
// the list on raw bytes or registrations in the settings file. SetUp points user-scope INI
// settings at a temporary folder and storeFile asks QSettings for the path, so writeStore,
// storeBytes and a newly made Add_Ins meet in one file. The list tests change the store and read
// it back through a fresh Add_Ins, so that the store is checked and not the memory of the object
// that changed it. What a plugin did is read from the application's kvAddInLog property.
class MainwinAddInFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        ASSERT_TRUE(addInDir.isValid());
        // Has to come before a test makes its first QSettings: setPath does not affect objects
        // that exist already.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        // The property belongs to the application and outlives a test, so it is emptied here for
        // counts such as that of call:Show to start at zero.
        qApp->setProperty("kvAddInLog", QStringList());
    }

    QString storeFile() const
    {
        // The object is made only to ask for its file name. Both names must be the ones Add_Ins
        // stores under, or writeStore would fill a file that the list does not read.
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("StockKeeper"),
                         QStringLiteral("ZELMSTOCK"))
            .fileName();
    }
    void writeStore(const QByteArray &bytes) const
    {
        // QFile creates a file but not its folder, and in a fresh settings folder nothing may have
        // made the subfolder yet.
        QDir().mkpath(QFileInfo(storeFile()).absolutePath());
        QFile f(storeFile());
        // A failed ASSERT leaves only this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray storeBytes() const
    {
        QFile f(storeFile());
        // A file that cannot be opened reads as empty, so a missing file and an empty one look
        // alike to the caller.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns the bytes of the first file in the fixture folder that has a library's file name and
    // can be opened. With no such file the result is empty, which the caller must check.
    static QByteArray samplePlugin()
    {
        const QDir dir(QStringLiteral(KV_ADDIN_FIXTURE_DIR));
        for (const QFileInfo &file : dir.entryInfoList(QDir::Files))
            if (QLibrary::isLibrary(file.fileName())) {
                QFile f(file.absoluteFilePath());
                if (f.open(QIODevice::ReadOnly))
                    return f.readAll();
            }
        return {};
    }
    void putFile(const QString &name, const QByteArray &bytes) const
    {
        QFile f(addInDir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QStringList log() const { return qApp->property("kvAddInLog").toStringList(); }

    // gtest makes a new fixture for each test and both folders are removed with it, so no test
    // sees another's list or plugin files.
    QTemporaryDir settingsDir;
    QTemporaryDir addInDir;
    ScriptedUserService ui;
};

// Files whose names come before the sound plugin's, so that they are looked at first.
TEST_F(MainwinAddInFiles, BrokenAndLookAlikePluginFilesDoNotKeepTheSoundOneFromStarting)
{
    const QByteArray sound = samplePlugin();
    // Stops the test when samplePlugin found nothing, and makes sure that the 64-byte and
    // 1024-byte pieces below are really cut off.
    ASSERT_GT(sound.size(), 4096);
    putFile(QStringLiteral("a_empty.so"), QByteArray());
    // Holds the very class name asked for below, so a search of the raw bytes for the name would
    // take this text for the plugin.
    putFile(QStringLiteral("a_text.so"), QByteArray("KvSample.ShowContext\r\nnot a library\r\n"));
    putFile(QStringLiteral("a_zip.so"), QByteArray("PK\x03\x04", 4) + QByteArray(200, '\0'));
    putFile(QStringLiteral("a_header.so"), sound.left(64));
    // Cut off inside the loadable part, after the declaration of its classes.
    for (const int size : {1024, 8192, 20480, 40000})
        putFile(QStringLiteral("a_cut%1.so").arg(size), sound.left(size));
    putFile(QStringLiteral("a_nul.so"), QByteArray(100000, '\0'));
    QByteArray badHeader = sound;
    // Byte 4 of an ELF file gives its class, 1 or 2. All else stays as in the sound plugin, so
    // this byte alone makes the difference. Writing to the copy detaches it, and sound stays whole
    // for z_sample.so.
    badHeader[4] = 9; // neither 32- nor 64-bit
    putFile(QStringLiteral("a_class.so"), badHeader);
    ASSERT_TRUE(QDir(addInDir.path()).mkdir(QStringLiteral("a_folder.so")));
    // A link to itself: following it ends in an error and reaches no file.
    ASSERT_TRUE(QFile::link(addInDir.filePath(QStringLiteral("a_loop.so")), addInDir.filePath(QStringLiteral("a_loop.so"))));
    // Opening a pipe for reading blocks until somebody writes to it, so a host that opened
    // whatever is named .so would hang here instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(addInDir.filePath(QStringLiteral("a_pipe.so"))).constData(), 0600), 0);
    putFile(QStringLiteral("z_sample.so"), sound);

    Add_Ins addIns;
    addIns.Add(QStringLiteral("KvSample.ShowContext"), QStringLiteral("显示"), 1, QStringLiteral("Show"));
    // Registering does not ask for a plugin: this entry is accepted and only RunAddIn refuses it.
    // The two entries are run below as 1 and 2, in the order they were added.
    addIns.Add(QStringLiteral("Nobody.Declares"), QStringLiteral("无"), 1, QStringLiteral("Show"));
    AddInHost host(ui, {addInDir.path()});
    EXPECT_EQ(QFileInfo(host.PluginFileFor(QStringLiteral("KvSample.ShowContext"))).fileName(),
              QStringLiteral("z_sample.so"));
    ASSERT_TRUE(host.RunAddIn(addIns, 1, AddInContext{}));
    EXPECT_TRUE(ui.messages.isEmpty());
    // Exactly one call: the damaged copies of the same plugin must not have run as well.
    EXPECT_EQ(log().count(QStringLiteral("call:Show")), 1);

    EXPECT_FALSE(host.RunAddIn(addIns, 2, AddInContext{}));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("不能创建加载项对象 Nobody.Declares: 加载项文件夹中没有声明该类的插件。"));
}

// Flattens an entry to class|title|views|method, so that whole lists, their order included,
// compare in one step.
QStringList classNames(const Add_Ins &list)
{
    QStringList out;
    for (const auto &a : list.NewEnum())
        out << a->ClassName() + QLatin1Char('|') + a->Title() + QLatin1Char('|') + QString::number(a->Views())
                   + QLatin1Char('|') + a->MajorMethod();
    return out;
}

// A list damaged or written by hand: what can be read is listed, the rest is skipped, and a new
// registration keeps every value that was there.
TEST_F(MainwinAddInFiles, ADamagedOrHandMadeListLoadsWhatItCanAndARegistrationKeepsTheRest)
{
    // The doubled backslashes put the characters \r\n into the file as INI escapes. The key is the
    // class and the value holds three lines, title, views and method, so this entry reads back as
    // A.Good|好|65|Run.
    const QByteArray good = "A.Good=\"\xe5\xa5\xbd\\r\\n65\\r\\nRun\"\r\n";
    QByteArray withNul("B.Nul=\"xy\\r\\n1\\r\\nGo\"\r\n");
    // Set afterwards because a QByteArray made from a plain literal ends at the first NUL. Index 8
    // is the y: B.Nul= takes 0 to 5, the quote 6 and x 7.
    withNul[8] = '\0';
    struct Case
    {
        const char *what;
        QByteArray bytes;
        // The lines that must be there, not the whole list: whether an entry such as B.Nul or
        // C.Bad is listed is left open.
        QStringList listed;
    };
    const QStringList goodListed{QStringLiteral("A.Good|好|65|Run")};
    const Case cases[] = {
        {"empty file", QByteArray(), {}},
        {"only the section", QByteArray("[AddIns]\r\n"), {}},
        {"a NUL byte", QByteArray("[AddIns]\r\n") + good + withNul, goodListed},
        {"invalid UTF-8", QByteArray("[AddIns]\r\n") + good + "C.Bad=\"\xff\xfe\xc3\\r\\n1\\r\\nGo\"\r\n", goodListed},
        {"a line of a million characters", QByteArray("[AddIns]\r\n") + good + "D.Long=" + QByteArray(1000000, 'x') + "\r\n", goodListed},
        {"an unclosed section", QByteArray("[AddIns]\r\n") + good + "[Broken\r\nE.X=1\r\n", goodListed},
        {"a byte-order mark", QByteArray("\xef\xbb\xbf[AddIns]\r\n") + good, goodListed},
        {"names holding SQL and paths",
         QByteArray("[AddIns]\r\n") + good + "F.Sql%3B%20DROP%20TABLE%20x=\"t\\r\\n1\\r\\nGo\"\r\n"
             + "..%2F..%2Fetc=\"p\\r\\n2\\r\\nGo\"\r\n",
         {QStringLiteral("A.Good|好|65|Run"), QStringLiteral("F.Sql; DROP TABLE x|t|1|Go")}},
        {"binary noise", QByteArray(4096, '\x9c'), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeStore(c.bytes);
        Add_Ins addIns;
        const QStringList listed = classNames(addIns);
        for (const QString &line : c.listed)
            EXPECT_TRUE(listed.contains(line)) << line.toStdString();
        // A value of one line, or a name that reads as a path of sections, is no add-in.
        for (const QString &line : listed)
            EXPECT_FALSE(line.startsWith(QLatin1String("D.")) || line.startsWith(QLatin1String("E."))
                         || line.contains(QLatin1String("etc")))
                << line.toStdString();

        // Caught here so that a refusal counts against its own case and the remaining cases still
        // run.
        try {
            addIns.Add(QStringLiteral("Z.New"), QStringLiteral("新"), 1, QStringLiteral("Go"));
        } catch (const AddInError &e) {
            ADD_FAILURE() << e.description().toStdString();
        }
        QStringList after = classNames(Add_Ins());
        // Compared with what was listed before the registration and not with c.listed, so entries
        // beyond the required ones must survive too, with the new one last.
        EXPECT_EQ(after, QStringList(listed) << QStringLiteral("Z.New|新|1|Go"));

        Add_Ins again;
        try {
            // Positions count from 1, so Count() is the last entry, which is the Z.New just added.
            again.Remove(again.Count());
        } catch (const AddInError &e) {
            ADD_FAILURE() << e.description().toStdString();
        }
        EXPECT_EQ(classNames(Add_Ins()), listed);
    }
}

// Such a list on a disk that takes no write: the registration is still refused, and nothing of
// the list changes.
TEST_F(MainwinAddInFiles, ADamagedListThatCannotBeWrittenStillRefuses)
{
    const QByteArray bytes("\xef\xbb\xbf[AddIns]\r\nA.Good=\"T\\r\\n65\\r\\nRun\"\r\n");
    writeStore(bytes);
    Add_Ins addIns;
    // The entry has to be loaded before the file is locked, or Remove(1) below would have nothing
    // to remove and would test something else.
    ASSERT_EQ(addIns.Count(), 1);
    {
        // The block bounds the life of this object: both refusals and the byte comparison fall
        // within it, the last listing after it.
        kv::test::ImmutableFile locked(storeFile());
        ASSERT_TRUE(locked.ok());
        // Both act on the same list, so Remove(1) runs after a refused Add and must fail with the
        // same message about the write.
        const std::function<void()> acts[] = {
            [&] { addIns.Add(QStringLiteral("Z.New"), QStringLiteral("新"), 1, QStringLiteral("Go")); },
            [&] { addIns.Remove(1); },
        };
        for (const auto &act : acts) {
            try {
                act();
                ADD_FAILURE() << "not refused";
            } catch (const AddInError &e) {
                EXPECT_EQ(e.description(), QStringLiteral("不能写入加载项的登记: ") + storeFile());
            }
        }
        // Compared byte for byte, so even a rewrite with equal content that dropped the byte-order
        // mark would show.
        EXPECT_EQ(storeBytes(), bytes);
    }
    EXPECT_EQ(classNames(Add_Ins()), QStringList{QStringLiteral("A.Good|T|65|Run")});
}

// Names and texts that mean something to the list's own file format (its comments, sections, key
// and list separators, escapes and type marks) are registered as they are and read back unchanged.
TEST_F(MainwinAddInFiles, TextsThatLookLikeTheFilesOwnSyntaxComeBackUnchanged)
{
    const QString nul = QStringLiteral("A") + QChar(0) + QStringLiteral("B");
    const struct
    {
        // The class name goes into the file as a key, title and method as lines of its value, so
        // the same character has to survive in both places.
        QString className, title, method;
    } cases[] = {
        {QStringLiteral("A=B"), QStringLiteral("a=b"), QStringLiteral("Run")},
        {QStringLiteral("A;B"), QStringLiteral("; 注释"), QStringLiteral("Run;")},
        {QStringLiteral("#A"), QStringLiteral("# 注释"), QStringLiteral("#")},
        {QStringLiteral("[AddIns]"), QStringLiteral("[General]"), QStringLiteral("[x]")},
        {QStringLiteral("A%20B"), QStringLiteral("%41%"), QStringLiteral("%")},
        {QStringLiteral("A B"), QStringLiteral(" 前后空格 "), QStringLiteral(" Run ")},
        {QStringLiteral("A,B"), QStringLiteral("甲,乙, 丙"), QStringLiteral("a,b")},
        {QStringLiteral("A\"B"), QStringLiteral("\"引号\""), QStringLiteral("'")},
        {QStringLiteral("A.Type"), QStringLiteral("@Variant(\\0\\0\\0\\x7f)"), QStringLiteral("@Invalid()")},
        {QStringLiteral("A.At"), QStringLiteral("@String(x)"), QStringLiteral("@@")},
        {QStringLiteral("A\tB"), QStringLiteral("制\t表"), QStringLiteral("Run")},
        {nul, QStringLiteral("空") + QChar(0) + QStringLiteral("字"), QStringLiteral("Run")},
        {QStringLiteral("Long.") + QString(10000, QLatin1Char('x')), QString(10000, QChar(0x4E00)), QStringLiteral("Run")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("路径"), QStringLiteral("Run")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.className.left(40).toStdString());
        // Starts from no list, so that Count() of 1 and Item(1) can only mean this case's entry.
        QFile::remove(storeFile());
        Add_Ins addIns;
        try {
            // Only a name with a slash, which QSettings takes as a group separator, may be
            // refused. Were it accepted, it would have to pass the same comparison as the others.
            addIns.Add(c.className, c.title, 65, c.method);
        } catch (const AddInError &e) {
            // A name that would be a path of sections is refused, and nothing is written.
            EXPECT_TRUE(c.className.contains(QLatin1Char('/'))) << e.description().toStdString();
            EXPECT_TRUE(Add_Ins().NewEnum().isEmpty());
            continue;
        }
        const Add_Ins again;
        ASSERT_EQ(again.Count(), 1);
        EXPECT_EQ(again.Item(1)->ClassName(), c.className);
        EXPECT_EQ(again.Item(1)->Title(), c.title);
        EXPECT_EQ(again.Item(1)->Views(), 65);
        EXPECT_EQ(again.Item(1)->MajorMethod(), c.method);
        // A new object has only the file to go by, so the removal must find the key again in its
        // escaped form.
        Add_Ins remover;
        remover.Remove(1);
        EXPECT_EQ(Add_Ins().Count(), 0);
    }
}

} // namespace
