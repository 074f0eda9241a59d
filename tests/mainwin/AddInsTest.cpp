// The registered add-ins: the stored list, registering and unregistering from this program and from
// another one through the shared library, the tools-menu entries, and starting the sample add-in.
#include "mainwin/AddInHost.h"
#include "addins/AddIns.h"
#include "platform/ScriptedUserService.h"
#include "support/FileSizeLimit.h"
#include "support/ImmutableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Every test has a settings store of its own in a fresh temporary folder.
class MainwinAddIns : public ::testing::Test
{
protected:
    // Runs before each test body, so the redirection is in place before the body builds its first
    // Add_Ins. A temporary folder that could not be made ends the setup here, because its path
    // would not be usable as a settings location.
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        // setPath holds for the whole process and acts on QSettings objects created afterwards. An
        // object opened before this line would still use the earlier folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        // The log hangs on the application object, which outlives a single test, so lines from the
        // test before must be dropped here.
        qApp->setProperty("kvAddInLog", QStringList());
    }

    // Returned as a temporary without a copy, which QSettings does not allow. The organisation and
    // application names must be those that Add_Ins opens, otherwise writeRaw would plant values
    // that no list finds.
    QSettings store() const
    {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("StockKeeper"),
                         QStringLiteral("ZELMSTOCK"));
    }
    // Goes around the checks in Add, so a test can plant short, oversized or otherwise unreadable
    // values. Anything written here skips validation, and the list has to cope with it on loading.
    void writeRaw(const QString &className, const QString &data)
    {
        QSettings s = store();
        s.setValue(QStringLiteral("AddIns/") + className, data);
        s.sync();
    }
    // The sync picks up what another process has written to the file. childKeys gives only the
    // keys directly in the section, so a name with a slash, stored one group deeper, would not
    // show up.
    QStringList storedNames() const
    {
        QSettings s = store();
        s.sync();
        s.beginGroup(QStringLiteral("AddIns"));
        return s.childKeys();
    }
    // A missing key and a key with an empty value both give an empty string. Where the difference
    // matters the tests ask storedNames instead.
    QString storedValue(const QString &className) const
    {
        QSettings s = store();
        s.sync();
        return s.value(QStringLiteral("AddIns/") + className).toString();
    }

    QTemporaryDir settingsDir;
};

// Turns a refusal into a number that EXPECT_EQ can compare: 0 means that nothing was thrown. Only
// AddInError is caught, so an exception of another type leaves the function and fails the test by
// itself.
int errorNumberOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const AddInError &e) {
        return e.number();
    }
    return 0;
}

// --- the stored value ---------------------------------------------------------------------------

TEST(MainwinAddInRegistry, ValuesAreReadLineByLine)
{
    // The title, views and method are compared only when listed is true. For refused values they
    // are fillers.
    struct Case
    {
        const char *data;
        bool listed;
        const char *title;
        qint32 views;
        const char *method;
    };
    // The number is rounded to a whole one and must fit in 32 bits. 3.5 gives 4 and 2.5 gives 2,
    // both the even neighbour; 2147483647.5 would give 2147483648, one past the limit, so the
    // value is refused. &H41 is hexadecimal, 4 * 16 + 1 = 65. Text without a number counts as 0
    // and keeps the entry, while a number out of range loses it.
    const Case cases[] = {
        {"统计报表\r\n65\r\nRun", true, "统计报表", 65, "Run"},
        {"T\r\n65\r\nRun\r\nextra\r\nmore", true, "T", 65, "Run"}, // lines after the third are ignored
        {"T\r\n3.5\r\n", true, "T", 4, ""},                      // an empty method line is still a line
        {"T\r\n2.5\r\nRun", true, "T", 2, "Run"},                // halves go to the even neighbour
        {"T\r\n12abc\r\nRun", true, "T", 12, "Run"},             // the number the line begins with
        {"T\r\nabc\r\nRun", true, "T", 0, "Run"},                // no number: listed, never shown
        {"T\r\n\r\nRun", true, "T", 0, "Run"},
        {"T\r\n-\r\nRun", true, "T", 0, "Run"},
        {"T\r\n 6 5\r\nRun", true, "T", 65, "Run"},              // blanks inside the number are skipped
        {"T\r\n&H41\r\nRun", true, "T", 65, "Run"},
        {"T\r\n1e3\r\nRun", true, "T", 1000, "Run"},
        {"T\r\n-2147483648\r\nRun", true, "T", -2147483647 - 1, "Run"},
        {"T\r\n2147483647\r\nRun", true, "T", 2147483647, "Run"},
        {"T\r\n2147483648\r\nRun", false, "", 0, ""},             // beyond 32 bits: skipped
        {"T\r\n2147483647.5\r\nRun", false, "", 0, ""},
        {"T\r\n-2147483649\r\nRun", false, "", 0, ""},
        {"T\r\n1e400\r\nRun", false, "", 0, ""},
        {"T\r\n65", false, "", 0, ""},                            // fewer than three lines
        {"T", false, "", 0, ""},
        {"", false, "", 0, ""},
        {"T\n65\nRun", false, "", 0, ""},                         // only CR LF separates lines
        {"T\r65\rRun", false, "", 0, ""},
    };
    for (const Case &c : cases) {
        // The line breaks are written out as visible escapes, so a failure shows which separators
        // the value had and the trace stays on one line.
        SCOPED_TRACE(QString::fromUtf8(c.data).replace("\r", "\\r").replace("\n", "\\n").toStdString());
        const auto value = ParseAddInValue(QString::fromUtf8(c.data));
        // A mismatch here ends the whole test, not just this case, so the reads through value
        // below cannot meet an empty optional that the table calls listed.
        ASSERT_EQ(value.has_value(), c.listed);
        if (!value)
            continue;
        EXPECT_EQ(value->title, QString::fromUtf8(c.title));
        EXPECT_EQ(value->views, c.views);
        EXPECT_EQ(value->majorMethod, QString::fromUtf8(c.method));
    }
    EXPECT_EQ(FormatAddInValue(QStringLiteral("统计"), 65, QStringLiteral("Run")), QStringLiteral("统计\r\n65\r\nRun"));
    // An empty method still gets the CR LF before it. Without that the text would have two lines,
    // and ParseAddInValue would refuse what FormatAddInValue wrote.
    EXPECT_EQ(FormatAddInValue(QStringLiteral("T"), -3, QString()), QStringLiteral("T\r\n-3\r\n"));
}

TEST_F(MainwinAddIns, AnAbsentSectionGivesAnEmptyList)
{
    Add_Ins addIns;
    EXPECT_EQ(addIns.Count(), 0);
    EXPECT_TRUE(addIns.NewEnum().isEmpty());
    const AddInMenu menu = BuildAddInMenu(addIns, 0, 0);
    EXPECT_TRUE(menu.items.isEmpty());
    EXPECT_FALSE(menu.separatorVisible);
}

TEST_F(MainwinAddIns, LoadingSkipsValuesThatCannotBeReadAndKeepsTheOthers)
{
    // The class names start with A to D so that the order of the stored keys, and with it the
    // positions in the list, is known in advance.
    writeRaw(QStringLiteral("A.Good"), QStringLiteral("好的\r\n65\r\nRun"));
    writeRaw(QStringLiteral("B.Short"), QStringLiteral("短\r\n65"));
    writeRaw(QStringLiteral("C.Huge"), QStringLiteral("大\r\n99999999999\r\nRun"));
    writeRaw(QStringLiteral("D.Words"), QStringLiteral("字\r\nall\r\nGo"));
    Add_Ins addIns;
    // Skipped values leave no gap: B.Short and C.Huge drop out, so D.Words moves up from fourth
    // key to position 2.
    ASSERT_EQ(addIns.Count(), 2);
    EXPECT_EQ(addIns.Item(1)->ClassName(), QStringLiteral("A.Good"));
    EXPECT_EQ(addIns.Item(1)->Title(), QStringLiteral("好的"));
    EXPECT_EQ(addIns.Item(1)->Views(), 65);
    EXPECT_EQ(addIns.Item(1)->MajorMethod(), QStringLiteral("Run"));
    EXPECT_EQ(addIns.Item(2)->ClassName(), QStringLiteral("D.Words"));
    EXPECT_EQ(addIns.Item(2)->Views(), 0);
    // Loaded entries carry no key: a class name finds nothing.
    EXPECT_EQ(errorNumberOf([&] { addIns.Item(QStringLiteral("A.Good")); }), 5);
    // Positions run from 1 to Count. Both neighbours of that range give 9, which sets a bad
    // position apart from the unknown key above with its 5.
    EXPECT_EQ(errorNumberOf([&] { addIns.Item(0); }), 9);
    EXPECT_EQ(errorNumberOf([&] { addIns.Item(3); }), 9);
    // A number held as a double is still taken as a position, not turned into text and looked up
    // as a key.
    EXPECT_EQ(addIns.Item(QVariant(2.0))->ClassName(), QStringLiteral("D.Words"));
}

// --- registering and unregistering ----------------------------------------------------------------

TEST_F(MainwinAddIns, RegisteringWritesTheValueAndUnregisteringDeletesIt)
{
    Add_Ins addIns;
    // The title has a comma, a blank and quotes, characters that the INI format must quote or
    // escape. Reading it back unchanged, here and in a second list, shows that the stored text
    // survives that.
    const auto added = addIns.Add(QStringLiteral("Vendor.Report"), QStringLiteral("月报表, \"汇总\""),
                                  aivIn + aivStock, QStringLiteral("Show"));
    EXPECT_EQ(storedValue(QStringLiteral("Vendor.Report")), QStringLiteral("月报表, \"汇总\"\r\n65\r\nShow"));
    EXPECT_EQ(added->Sum(), smSumOnly);
    ASSERT_EQ(addIns.Count(), 1);
    // The entry that Add appended carries its class name as key, found without case.
    EXPECT_EQ(addIns.Item(QStringLiteral("vendor.report")), added);

    // A second list loads what the first one stored. From here on each keeps its own entries, so a
    // removal through one does not shorten the other.
    Add_Ins again;
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.Item(1)->Title(), QStringLiteral("月报表, \"汇总\""));
    EXPECT_EQ(again.Item(1)->Views(), 65);

    // Removing by name works because Add gave this entry its key; in the reloaded list the same
    // name would find nothing.
    addIns.Remove(QStringLiteral("Vendor.Report"));
    EXPECT_EQ(addIns.Count(), 0);
    EXPECT_TRUE(storedNames().isEmpty());
    // The other list still holds the entry; its value is gone, so removing fails and keeps it.
    EXPECT_EQ(errorNumberOf([&] { again.Remove(1); }), 5);
    EXPECT_EQ(again.Count(), 1);
    EXPECT_EQ(Add_Ins().Count(), 0);
}

// The store another user left unchangeable, and a disk that is full: registering and unregistering
// are refused with the store's name, and what was refused stays undone: the list and the store keep
// what they had, also once the store can be written again (a refused change is not written later
// by the next registration or the end of the program).
TEST_F(MainwinAddIns, AStoreThatCannotBeWrittenRefusesAndLaterWritesNothingRefused)
{
    const QString original = QStringLiteral("月报\r\n65\r\nShow");
    writeRaw(QStringLiteral("Vendor.Report"), original);
    // The path is needed twice: to block writing to exactly this file, and to check that the
    // refusal names it.
    const QString file = store().fileName();
    // Reads the file itself and not through QSettings, which can answer from values it holds in
    // memory. Only the raw bytes show that nothing reached the disk.
    const auto bytes = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    const auto names = [](const Add_Ins &list) {
        QStringList out;
        for (const auto &a : list.NewEnum())
            out << a->ClassName();
        return out;
    };

    // hold puts the obstacle in place and returns the object that keeps it there; it ends when the
    // last pointer goes. shared_ptr<void> hides the two different guard types and still runs the
    // right destructor. A null pointer means that the obstacle could not be set up on this
    // machine.
    struct Way
    {
        const char *what;
        std::function<std::shared_ptr<void>()> hold;
    };
    const Way ways[] = {
        {"unchangeable", [&]() -> std::shared_ptr<void> {
             auto f = std::make_shared<kv::test::ImmutableFile>(file);
             return f->ok() ? f : nullptr;
         }},
        {"disk full", []() -> std::shared_ptr<void> {
             auto f = std::make_shared<kv::test::FileSizeLimit>(16);
             return f->ok() ? f : nullptr;
         }},
    };
    // Both ways use the same store, so each pass must leave it with Vendor.Report alone. The
    // closing checks of one pass are therefore the starting condition of the next.
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        Add_Ins addIns;
        ASSERT_EQ(names(addIns), QStringList{QStringLiteral("Vendor.Report")});
        {
            // Lives in an inner block on purpose: the closing brace lifts the obstacle, and only
            // then does the list named later try to write.
            const std::shared_ptr<void> held = way.hold();
            if (!held) {
                ADD_FAILURE() << "cannot be set up here";
                // Records the failure and goes on with the next way, so an environment that cannot
                // provide one obstacle still tests the other.
                continue;
            }
            // The three kinds of change: a new class, a registered class spelled in other case,
            // and a removal. They run one after another on the same list, so a trace left by one
            // refusal would show in the checks after the next.
            const std::function<void()> acts[] = {
                [&] { addIns.Add(QStringLiteral("Vendor.Count"), QStringLiteral("盘点"), aivStock, QStringLiteral("Run")); },
                [&] { addIns.Add(QStringLiteral("VENDOR.REPORT"), QStringLiteral("新"), aivIn, QStringLiteral("Go")); },
                [&] { addIns.Remove(1); },
            };
            for (const auto &act : acts) {
                // errorNumberOf is not enough here, because the text is checked too: it must open
                // with the fixed wording and contain the path of the store.
                try {
                    act();
                    ADD_FAILURE() << "not refused";
                } catch (const AddInError &e) {
                    EXPECT_EQ(e.number(), 5);
                    EXPECT_TRUE(e.description().startsWith(QStringLiteral("不能写入加载项的登记"))) << e.description().toStdString();
                    EXPECT_TRUE(e.description().contains(file)) << e.description().toStdString();
                }
                // Looks at both sides after each act: the list that made the attempt, and a fresh
                // list that loads from the store as this process sees it. The second would reveal
                // a refused change still waiting in memory to be written.
                EXPECT_EQ(names(addIns), QStringList{QStringLiteral("Vendor.Report")});
                EXPECT_EQ(names(Add_Ins()), QStringList{QStringLiteral("Vendor.Report")});
            }
            EXPECT_EQ(bytes(), before);
        }
        // The store can be written again: another registration writes only itself.
        Add_Ins later;
        later.Add(QStringLiteral("Vendor.Plan"), QStringLiteral("计划"), aivIn, QStringLiteral("Plan"));
        // This successful write is the moment when a refused change left pending would be written
        // along with it. Vendor.Count must not appear, and Vendor.Report must keep its first
        // value.
        EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("Vendor.Plan"), QStringLiteral("Vendor.Report")}));
        EXPECT_EQ(storedValue(QStringLiteral("Vendor.Report")), original);
        later.Remove(QStringLiteral("Vendor.Plan"));
        EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Vendor.Report")});
    }
}

TEST_F(MainwinAddIns, RegisteringAClassAgainReplacesItsValueAndListsItTwiceUntilReloaded)
{
    writeRaw(QStringLiteral("Vendor.Report"), QStringLiteral("旧\r\n1\r\nOld"));
    writeRaw(QStringLiteral("Vendor.Other"), QStringLiteral("其他\r\n2\r\nGo"));
    Add_Ins addIns;
    // Taken before Add reloads the list. Shared ownership keeps the entry alive for the caller
    // after the list has replaced its own entries.
    const auto held = addIns.Item(2);
    // Differs from the stored name only in case. The store treats both as one class, replacing the
    // old key and keeping the new spelling.
    const auto added = addIns.Add(QStringLiteral("vendor.REPORT"), QStringLiteral("新"), aivOut, QStringLiteral("New"));
    // The reload gives the stored entries (the old one of the class among them, without key); the
    // new entry follows with its key.
    ASSERT_EQ(addIns.Count(), 3);
    EXPECT_EQ(addIns.Item(1)->ClassName(), QStringLiteral("Vendor.Other"));
    EXPECT_EQ(addIns.Item(2)->ClassName(), QStringLiteral("Vendor.Report"));
    EXPECT_EQ(addIns.Item(2)->Title(), QStringLiteral("旧"));
    EXPECT_EQ(addIns.Item(3), added);
    EXPECT_EQ(addIns.Item(QStringLiteral("Vendor.Report")), added);
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("Vendor.Other"), QStringLiteral("vendor.REPORT")}));
    EXPECT_EQ(storedValue(QStringLiteral("vendor.REPORT")), QStringLiteral("新\r\n2\r\nNew"));
    // An entry a caller held before the reload is still whole.
    EXPECT_EQ(held->Title(), QStringLiteral("旧"));
    // A fresh list shows the store alone: one value for each class, so two entries where the list
    // that did the registering holds three.
    Add_Ins again;
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again.Item(2)->MajorMethod(), QStringLiteral("New"));

    // Another Add reloads first: the entries added before lose their keys.
    addIns.Add(QStringLiteral("Vendor.Third"), QStringLiteral("三"), aivIn, QStringLiteral("Go"));
    ASSERT_EQ(addIns.Count(), 3);
    EXPECT_EQ(addIns.Item(2)->Title(), QStringLiteral("新"));
    EXPECT_EQ(errorNumberOf([&] { addIns.Item(QStringLiteral("Vendor.Report")); }), 5);
    EXPECT_EQ(addIns.Item(QStringLiteral("vendor.third"))->Title(), QStringLiteral("三"));

    // Removing the keyed entry deletes the stored value; the stale twin then cannot be removed.
    Add_Ins twice;
    // The list loads three stored entries, Add reloads the same three and appends the keyed one,
    // which makes four. The store still has three values, since Vendor.Other was replaced and not
    // added.
    twice.Add(QStringLiteral("Vendor.Other"), QStringLiteral("其他2"), 2, QStringLiteral("Go"));
    ASSERT_EQ(twice.Count(), 4);
    twice.Remove(QStringLiteral("Vendor.Other"));
    EXPECT_EQ(twice.Count(), 3);
    // Position 1 is the entry of Vendor.Other that came from the reload. Its value went with the
    // keyed twin, so the removal is refused and the count stays at 3.
    EXPECT_EQ(errorNumberOf([&] { twice.Remove(1); }), 5);
    EXPECT_EQ(twice.Count(), 3);
    EXPECT_EQ(Add_Ins().Count(), 2);
}

TEST_F(MainwinAddIns, ValuesThatWouldCorruptTheStoreAreRefused)
{
    Add_Ins addIns;
    // A line break in the title or method would shift the lines of the stored value, and even a
    // lone CR or LF is refused although only the pair separates lines. A slash in the class name
    // would make QSettings open a subgroup, where the entry would not be listed. An empty class
    // name leaves no key to store under.
    const struct
    {
        QString className, title, method;
    } bad[] = {
        {QStringLiteral("A.B"), QStringLiteral("两\r\n行"), QStringLiteral("Run")},
        {QStringLiteral("A.B"), QStringLiteral("标题\n"), QStringLiteral("Run")},
        {QStringLiteral("A.B"), QStringLiteral("标题"), QStringLiteral("Ru\rn")},
        {QString(), QStringLiteral("标题"), QStringLiteral("Run")},
        {QStringLiteral("A/B"), QStringLiteral("标题"), QStringLiteral("Run")},
        {QStringLiteral("A\\B"), QStringLiteral("标题"), QStringLiteral("Run")},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.className.toStdString() + " " + b.title.toStdString());
        EXPECT_EQ(errorNumberOf([&] { addIns.Add(b.className, b.title, 1, b.method); }), 5);
    }
    // The checks must come before the change: after all the refusals neither the list nor the
    // store holds anything.
    EXPECT_EQ(addIns.Count(), 0);
    EXPECT_TRUE(storedNames().isEmpty());
}

TEST_F(MainwinAddIns, SumIsKeptWithTheEntryOnlyAndClearUnregistersAll)
{
    Add_Ins addIns;
    addIns.Add(QStringLiteral("A.One"), QStringLiteral("一"), 1, QStringLiteral("Run"));
    const auto two = addIns.Add(QStringLiteral("A.Two"), QStringLiteral("二"), 2, QStringLiteral("Run"));
    // Add returns the very entry that the list holds, so a change through this pointer is seen by
    // Item. The stored value has no line for the sum, and a fresh list starts again at smSumOnly.
    two->setSum(smBoth);
    EXPECT_EQ(addIns.Item(QStringLiteral("A.Two"))->Sum(), smBoth);
    EXPECT_EQ(storedValue(QStringLiteral("A.Two")), QStringLiteral("二\r\n2\r\nRun"));
    EXPECT_EQ(Add_Ins().Item(2)->Sum(), smSumOnly);
    addIns.Clear();
    EXPECT_EQ(addIns.Count(), 0);
    EXPECT_TRUE(storedNames().isEmpty());
}

TEST_F(MainwinAddIns, AnotherProgramRegistersListsAndUnregistersThroughTheSharedLibrary)
{
    // Runs the client program and returns its exit code; out, when given, receives its standard
    // output as UTF-8. QSettings::setPath does not reach another process, so XDG_CONFIG_HOME
    // points the client to the same folder. The wait is limited to 30 seconds so that a hanging
    // client fails the test and does not block it.
    const auto client = [&](const QStringList &args, QString *out = nullptr) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsDir.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KV_ADDIN_CLIENT), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    };

    ASSERT_EQ(client({QStringLiteral("add"), QStringLiteral("Vendor.Report"), QStringLiteral("月报表"),
                      QStringLiteral("65"), QStringLiteral("Show")}),
              0);
    // Built only after the client has ended, because a list loads its entries on construction and
    // does not follow later changes in the file.
    Add_Ins addIns;
    ASSERT_EQ(addIns.Count(), 1);
    EXPECT_EQ(addIns.Item(1)->ClassName(), QStringLiteral("Vendor.Report"));
    EXPECT_EQ(addIns.Item(1)->Title(), QStringLiteral("月报表"));
    EXPECT_EQ(addIns.Item(1)->Views(), 65);

    addIns.Add(QStringLiteral("Vendor.Audit"), QStringLiteral("审计"), aivDump + aivCompare, QStringLiteral("Run"));
    QString listed;
    ASSERT_EQ(client({QStringLiteral("list")}, &listed), 0);
    // The listing is sorted by class, not by time of registration: Vendor.Audit comes first
    // although it was added second. Its views are aivDump + aivCompare = 8 + 512 = 520.
    EXPECT_EQ(listed, QStringLiteral("1|Vendor.Audit|审计|520|Run\n2|Vendor.Report|月报表|65|Show\n"));

    // The rule against line breaks holds through the library as well. The client reports the
    // refusal with exit code 1, and the last check below finds no Vendor.Bad.
    EXPECT_EQ(client({QStringLiteral("add"), QStringLiteral("Vendor.Bad"), QStringLiteral("a\nb"),
                      QStringLiteral("1"), QStringLiteral("Run")}),
              1);
    // The client finds the class although its case differs from the registered name. The result is
    // read through a new list, since addIns still holds what it had before.
    ASSERT_EQ(client({QStringLiteral("remove"), QStringLiteral("vendor.report")}), 0);
    Add_Ins after;
    ASSERT_EQ(after.Count(), 1);
    EXPECT_EQ(after.Item(1)->ClassName(), QStringLiteral("Vendor.Audit"));
}

// --- menu entries and context ---------------------------------------------------------------------

TEST(MainwinAddInMenu, EntriesShowForTheViewsTheirAddInsDeclare)
{
    struct Case
    {
        AddInViewMask views;
        int goodDir, stockViewKind;
        bool visible;
    };
    // An entry shows when its mask shares at least one bit with the current view. For goodDir 1
    // and stock kind 1 the view is 2 + 128 = 130, which has no bit in common with 65, so the entry
    // is hidden; goodDir 0 with kind 3 gives 1 + 512, which meets 520 in the 512 bit. A mask of -1
    // has all bits set, yet still fails for 7 and 6, where the view has none.
    const Case cases[] = {
        {aivIn + aivStock, 0, 3, true},      {aivIn + aivStock, 1, 0, true},
        {aivIn + aivStock, 1, 1, false},     {aivDump + aivCompare, 3, 0, true},
        {aivDump + aivCompare, 0, 3, true},  {aivDump + aivCompare, 0, 2, false},
        {aivDump + aivCompare, 0, 6, false}, // a running check matches no stock bit
        {aivDump + aivCompare, 3, 6, true},  {aivGain, 4, 6, true},
        {aivCompact, 0, 0, false},           // summary mode plays no part
        {0, 0, 0, false},                    {aivSeries + aivDetail, 2, 1, true},
        {aivSeries + aivDetail, 2, 2, true}, {aivMove, 2, 9, true},
        {-1, 0, 0, true},                    {-1, 7, 6, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.views << " " << c.goodDir << " " << c.stockViewKind);
        EXPECT_EQ(AddInSuitsViews(c.views, c.goodDir, c.stockViewKind), c.visible);
    }
}

TEST_F(MainwinAddIns, TheMenuListsEveryAddInInListOrderAndTheSeparatorFollowsTheVisibleOnes)
{
    // The masks are 1, 520 and, as x is no number, 0. View (0, 0) is 1 + 64 and meets only the
    // first, (1, 6) is 2 and meets none, and (1, 3) is 2 + 512 and meets the second.
    writeRaw(QStringLiteral("A.In"), QStringLiteral("入库工具\r\n1\r\nRun"));
    writeRaw(QStringLiteral("B.Check"), QStringLiteral("盘库工具\r\n520\r\nRun"));
    writeRaw(QStringLiteral("C.Never"), QStringLiteral("从不\r\nx\r\nRun"));
    Add_Ins addIns;
    AddInMenu menu = BuildAddInMenu(addIns, 0, 0);
    // Hidden entries stay in the menu list, so an entry keeps its index whatever the view; only
    // the visible flag changes.
    ASSERT_EQ(menu.items.size(), 3);
    EXPECT_EQ(menu.items[0].title, QStringLiteral("入库工具"));
    EXPECT_EQ(menu.items[1].title, QStringLiteral("盘库工具"));
    EXPECT_EQ(menu.items[2].title, QStringLiteral("从不"));
    EXPECT_TRUE(menu.items[0].visible);
    EXPECT_FALSE(menu.items[1].visible);
    EXPECT_FALSE(menu.items[2].visible);
    EXPECT_TRUE(menu.separatorVisible);
    menu = BuildAddInMenu(addIns, 1, 6);
    EXPECT_FALSE(menu.items[0].visible || menu.items[1].visible || menu.items[2].visible);
    EXPECT_FALSE(menu.separatorVisible);
    menu = BuildAddInMenu(addIns, 1, 3);
    EXPECT_TRUE(menu.items[1].visible);
    EXPECT_TRUE(menu.separatorVisible);
}

TEST(MainwinAddInContext, TheContextIsMadeFromTheViews)
{
    // The view is a sum of bits: goodDir 1 gives 2, a summary mode other than 0 gives 32, stock
    // kind 0 gives 64, together 98. Modes 2 and 3 both add the same 32. Values outside the known
    // kinds, such as goodDir 5 with stock kind 4, add nothing.
    EXPECT_EQ(AddInAppView(1, 2, 0), 98);
    EXPECT_EQ(AddInAppView(0, 0, 6), 1);
    EXPECT_EQ(AddInAppView(4, 3, 3), 16 + 32 + 512);
    EXPECT_EQ(AddInAppView(5, 0, 4), 0);
    EXPECT_EQ(AddInAppView(2, 0, 1), 4 + 128);

    QStringList asked;
    AddInViewState views;
    views.dataFile = QStringLiteral("/home/仓库/storage.dat");
    views.viewDates[0] = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    views.viewDates[1] = QDateTime(QDate(2026, 4, 1), QTime(0, 0));
    views.timeStep = 1;
    views.viewFilter[0] = QStringLiteral("类别='A'");
    views.goodDir = 1;
    views.stockViewKind = 0;
    // Stands in for the current row and notes each field it is asked for, so the test can tell a
    // number that was looked up from one left empty without asking.
    views.currentRecordField = [&](const QString &field) -> std::optional<QString> {
        asked << field;
        return QStringLiteral("0000123");
    };
    AddInContext c = MakeAddInContext(views);
    EXPECT_EQ(c.DataFile, views.dataFile);
    EXPECT_EQ(c.StartDate, views.viewDates[0]);
    EXPECT_EQ(c.EndDate, views.viewDates[1]);
    EXPECT_EQ(c.TimeStep, 1);
    EXPECT_EQ(c.AppSum, 0);
    EXPECT_EQ(c.DynamicFilter, QStringLiteral("类别='A'"));
    EXPECT_EQ(c.StaticFilter, QString());
    EXPECT_EQ(c.Number, QStringLiteral("0000123"));
    EXPECT_EQ(c.AppView, 2 + 64);
    // Exactly one lookup, and for the number field that belongs to goodDir 1.
    EXPECT_EQ(asked, QStringList{QStringLiteral("出库单号")});

    const char *fields[] = {"入库单号", "出库单号", "调拨单号", "处理单号"};
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(AddInNumberField(kind), QString::fromUtf8(fields[kind]));

    // Cleared once for both cases that follow. The check that it is still empty covers the summary
    // rows and the profit view together: neither may touch the current row.
    asked.clear();
    views.summaryMode = 2; // summary rows carry no document number
    c = MakeAddInContext(views);
    EXPECT_EQ(c.Number, QString());
    EXPECT_EQ(c.AppSum, 2);
    EXPECT_EQ(c.AppView, 98);
    views.summaryMode = 0;
    views.goodDir = 4; // the profit view
    EXPECT_EQ(MakeAddInContext(views).Number, QString());
    EXPECT_TRUE(asked.isEmpty());
    views.goodDir = 0;
    // Here the lookup does take place but there is no current row. No value becomes an empty
    // number, not an error.
    views.currentRecordField = [](const QString &) -> std::optional<QString> { return std::nullopt; };
    EXPECT_EQ(MakeAddInContext(views).Number, QString());
}

TEST(MainwinAddInModel, PublishesTheEightContextPropertiesAndKeepsWhatWasWritten)
{
    AddInModel model;
    const QMetaObject *meta = model.metaObject();
    QStringList names;
    // Starts at propertyOffset to leave out what QObject itself declares, objectName among it. The
    // comparison is by order too, so moving a property in the class breaks this test.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        names << QString::fromLatin1(meta->property(i).name());
    EXPECT_EQ(names, (QStringList{QStringLiteral("AppView"), QStringLiteral("StaticFilter"),
                                  QStringLiteral("DynamicFilter"), QStringLiteral("AppSum"),
                                  QStringLiteral("TimeStep"), QStringLiteral("EndDate"),
                                  QStringLiteral("StartDate"), QStringLiteral("DataFile")}));
    EXPECT_EQ(model.AppSum(), smSumOnly);
    // setProperty returns true only for a declared property. For an unknown name Qt would create a
    // dynamic property and return false, so the result must be checked and not just the value.
    EXPECT_TRUE(model.setProperty("AppSum", smBoth));
    EXPECT_TRUE(model.setProperty("StartDate", QDateTime(QDate(2026, 5, 1), QTime(8, 0))));
    EXPECT_TRUE(model.setProperty("StaticFilter", QStringLiteral("数量>0")));
    EXPECT_EQ(model.AppSum(), smBoth);
    EXPECT_EQ(model.StartDate(), QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
    EXPECT_EQ(model.StaticFilter(), QStringLiteral("数量>0"));
    // Number is part of the context but not of this model, so an add-in class has to declare it
    // itself. A class without it fails as KvSample.NoNumber does in the tests of failures.
    EXPECT_EQ(meta->indexOfProperty("Number"), -1);
}

// --- starting add-ins -----------------------------------------------------------------------------

class MainwinAddInRun : public MainwinAddIns
{
protected:
    // The sample add-ins leave their trace as a list on the application object, which plugin and
    // test share within one process.
    QStringList log() const { return qApp->property("kvAddInLog").toStringList(); }
    void clearLog() { qApp->setProperty("kvAddInLog", QStringList()); }

    // Must be declared before host, because members are built in the order of declaration and host
    // receives ui in its initialiser.
    ScriptedUserService ui;
    AddInHost host{ui, {QStringLiteral(KV_ADDIN_FIXTURE_DIR)}};
};

TEST_F(MainwinAddInRun, TheSampleAddInReceivesTheContextInOrderAndIsCalledOnce)
{
    Add_Ins addIns;
    addIns.Add(QStringLiteral("KvSample.ShowContext"), QStringLiteral("显示上下文"), -1, QStringLiteral("Show"));
    // The class is found in the plugin folder without regard to case.
    EXPECT_FALSE(host.PluginFileFor(QStringLiteral("kvsample.showcontext")).isEmpty());

    struct ViewCase
    {
        int goodDir, summaryMode, stockViewKind, timeStep;
        const char *dynamicFilter, *staticFilter;
        bool currentRow;
        const char *number;
        int appView;
    };
    // The expected views follow the same sums as above: 1 + 64 = 65 for the first and 16 + 512 for
    // the last. The number is empty for three different reasons: the second is a summary, the
    // third has no current row, and the fourth is the profit view, which has no number although a
    // row exists.
    const ViewCase cases[] = {
        {0, 0, 0, 1, "", "", true, "R0001", 65},
        {1, 2, 1, 0, "名称 Like '*钢*'", "数量>0", true, "", 2 + 32 + 128},
        {3, 0, 6, 4, "", "", false, "", 8},
        {4, 0, 3, 3, "", "库位='一号库'", true, "", 16 + 512},
    };
    for (const ViewCase &v : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << v.goodDir << " summary " << v.summaryMode << " stock "
                                        << v.stockViewKind);
        clearLog();
        AddInViewState views;
        views.dataFile = QStringLiteral("/数据/storage.dat");
        views.viewDates[0] = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        views.viewDates[1] = QDateTime(QDate(2027, 1, 1), QTime(0, 0));
        views.timeStep = v.timeStep;
        views.summaryMode = v.summaryMode;
        views.viewFilter[0] = QString::fromUtf8(v.dynamicFilter);
        views.viewFilter[1] = QString::fromUtf8(v.staticFilter);
        views.goodDir = v.goodDir;
        views.stockViewKind = v.stockViewKind;
        const bool row = v.currentRow;
        views.currentRecordField = [row](const QString &) -> std::optional<QString> {
            return row ? std::optional<QString>(QStringLiteral("R0001")) : std::nullopt;
        };
        ASSERT_TRUE(host.RunAddIn(addIns, 1, MakeAddInContext(views)));
        EXPECT_TRUE(ui.messages.isEmpty());
        // The whole log is compared, so the order is part of the contract: create the object, set
        // each property once with AppView last, call the method, release the object. Adding or
        // reordering a property in the host has to be matched here.
        const QStringList expected{
            QStringLiteral("create:KvSample.ShowContext"),
            QStringLiteral("DataFile=/数据/storage.dat"),
            QStringLiteral("StartDate=2026-01-01T00:00:00"),
            QStringLiteral("EndDate=2027-01-01T00:00:00"),
            QStringLiteral("TimeStep=%1").arg(v.timeStep),
            QStringLiteral("AppSum=%1").arg(v.summaryMode),
            QStringLiteral("DynamicFilter=") + QString::fromUtf8(v.dynamicFilter),
            QStringLiteral("StaticFilter=") + QString::fromUtf8(v.staticFilter),
            QStringLiteral("Number=") + QString::fromUtf8(v.number),
            QStringLiteral("AppView=%1").arg(v.appView),
            QStringLiteral("call:Show"),
            QStringLiteral("released"),
        };
        EXPECT_EQ(log(), expected);
    }
}

TEST_F(MainwinAddInRun, MethodNamesMatchWithoutCaseAndTheirResultIsIgnored)
{
    Add_Ins addIns;
    addIns.Add(QStringLiteral("KvSample.ShowContext"), QStringLiteral("摘要"), aivIn, QStringLiteral("summary"));
    ASSERT_TRUE(host.RunAddIn(addIns, 1, AddInContext{}));
    const QStringList got = log();
    // Registered as summary, logged as Summary: the method is found without case and the log shows
    // the name under which the sample knows it.
    EXPECT_EQ(got.count(QStringLiteral("call:Summary")), 1);
    EXPECT_EQ(got.last(), QStringLiteral("released"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MainwinAddInRun, FailuresAreShownAsWarningsAndTheNextAddInStillRuns)
{
    Add_Ins addIns;
    addIns.Add(QStringLiteral("KvSample.Missing"), QStringLiteral("不存在"), 1, QStringLiteral("Show"));
    addIns.Add(QStringLiteral("KvSample.NoNumber"), QStringLiteral("缺属性"), 1, QStringLiteral("Show"));
    addIns.Add(QStringLiteral("KvSample.Refuses"), QStringLiteral("拒绝"), 1, QStringLiteral("Show"));
    addIns.Add(QStringLiteral("KvSample.Throws"), QStringLiteral("出错"), 1, QStringLiteral("Fail"));
    addIns.Add(QStringLiteral("KvSample.ShowContext"), QStringLiteral("无方法"), 1, QStringLiteral("Nope"));
    addIns.Add(QStringLiteral("KvSample.ShowContext"), QStringLiteral("正常"), 1, QStringLiteral("Show"));
    // The last Add reloaded the stored entries (sorted by class) before it appended its own: the
    // entry of the same class registered before stays listed at its stored place.
    ASSERT_EQ(addIns.Count(), 6);

    AddInContext context;
    context.Number = QStringLiteral("R0009");
    context.AppView = 65;
    struct Case
    {
        int index;
        QString message;
        QStringList mustLog, mustNotLog;
    };
    // The logs show how far each run came before it failed. Without Number the run stops after
    // StaticFilter, and a refused AppView stops it after Number; in both cases the method is not
    // called. Every object that was created is released, also after a failure. Positions 7 and 0
    // lie outside the six entries, so no object is made.
    const Case cases[] = {
        {1, QStringLiteral("不能创建加载项对象 KvSample.Missing: 加载项文件夹中没有声明该类的插件。"), {}, {}},
        {2, QStringLiteral("加载项对象 KvSample.NoNumber 不支持属性 Number。"),
         {QStringLiteral("StaticFilter="), QStringLiteral("released")},
         {QStringLiteral("AppView=65"), QStringLiteral("call:Show")}},
        {3, QStringLiteral("加载项对象 KvSample.Refuses 拒绝了属性 AppView 的值。"),
         {QStringLiteral("Number=R0009"), QStringLiteral("released")},
         {QStringLiteral("AppView=(object)"), QStringLiteral("call:Show")}},
        {4, QStringLiteral("加载项对象 KvSample.ShowContext 不支持方法 Nope。"),
         {QStringLiteral("AppView=65"), QStringLiteral("released")}, {QStringLiteral("call:Nope")}},
        {5, QStringLiteral("样例加载项: 无法读取数据"),
         {QStringLiteral("AppView=65"), QStringLiteral("call:Fail"), QStringLiteral("released")}, {}},
        {7, QStringLiteral("下标越界"), {}, {QStringLiteral("create:KvSample.ShowContext")}},
        {0, QStringLiteral("下标越界"), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        clearLog();
        // Messages collect in ui, so without this the check for exactly one message would count
        // those of earlier cases.
        ui.clear();
        EXPECT_FALSE(host.RunAddIn(addIns, c.index, context));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
        for (const QString &line : c.mustLog)
            EXPECT_TRUE(log().contains(line)) << line.toStdString();
        for (const QString &line : c.mustNotLog)
            EXPECT_FALSE(log().contains(line)) << line.toStdString();
    }

    clearLog();
    ui.clear();
    // Position 6 is the entry that the last Add appended, with the method Show. It runs on the
    // same host that has just failed seven times, so a failure leaves nothing behind that hinders
    // the next start.
    ASSERT_TRUE(host.RunAddIn(addIns, 6, context));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(log().count(QStringLiteral("call:Show")), 1);

    // A method the object lacks, registered for a class that exists.
    addIns.Add(QStringLiteral("KvSample.ShowContext"), QStringLiteral("无方法"), 1, QStringLiteral("Nope"));
    clearLog();
    ui.clear();
    // Add reloads the five stored classes and appends this entry, so Count is 6 again and is the
    // position of the new one.
    EXPECT_FALSE(host.RunAddIn(addIns, addIns.Count(), context));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("加载项对象 KvSample.ShowContext 不支持方法 Nope。"));
    // The missing method is noticed only after the last property has been set, and the object is
    // still released.
    EXPECT_TRUE(log().contains(QStringLiteral("AppView=65")));
    EXPECT_EQ(log().last(), QStringLiteral("released"));
}

TEST_F(MainwinAddInRun, PluginsOutsideTheAddInFoldersAreNeverLoaded)
{
    Add_Ins addIns;
    addIns.Add(QStringLiteral("KvSample.ShowContext"), QStringLiteral("显示"), 1, QStringLiteral("Show"));
    // An empty folder in place of the fixture folder. The registration in the store is the same,
    // so only the folder list decides whether the class can be created.
    QTemporaryDir elsewhere;
    AddInHost other(ui, {elsewhere.path()});
    EXPECT_TRUE(other.PluginFileFor(QStringLiteral("KvSample.ShowContext")).isEmpty());
    EXPECT_FALSE(other.RunAddIn(addIns, 1, AddInContext{}));
    EXPECT_EQ(ui.lastMessage(),
              QStringLiteral("不能创建加载项对象 KvSample.ShowContext: 加载项文件夹中没有声明该类的插件。"));
    EXPECT_TRUE(log().isEmpty());
    const QStringList folders = DefaultAddInFolders();
    ASSERT_FALSE(folders.isEmpty());
    // Only the first default folder is fixed here, the addins folder beside the program; others
    // may follow it.
    EXPECT_EQ(folders.first(), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("addins")));
}

} // namespace
