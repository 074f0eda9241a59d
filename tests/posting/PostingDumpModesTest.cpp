// Processing modes stored in 系统信息表: create, load, save and delete.
#include "PostingFixture.h"

#include "posting/clsDumpMode.h"
#include "support/ActingWhileAsked.h"
#include "support/RefusedWrite.h"

using namespace kv;
using namespace kv::test;

namespace {

// Checks how clsDumpMode moves a mode between memory and its row of Type 'DumpMode', where Value
// holds the name, No the ID of the related mode and Demo the code. Tests put rows in place
// directly or through Create and Save, load them by name, then save or kill them. The outcome is
// read in three places: CurrentState, the messages recorded by the ui, and the row itself. A
// refused operation can leave the state at Loaded, so the state alone does not show whether
// something was written.
class PostingDumpModes : public PostingFixture
{
protected:
    // Writes the row without going through Save, so a test can store a code that Load will refuse.
    // The ID is looked up by name, so a name may be used only once in a test.
    long addMode(const QString &name, const QString &code, long related = 0)
    {
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('DumpMode', ?, ?, ?)"),
                 {qlonglong(related), name, code});
        return long(db->scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type='DumpMode' AND Value=?"), {name})
                        .toLongLong());
    }
    // Includes the built-in modes of a new account set, so tests compare with an earlier list or
    // look at the last entry. Order by ID puts a newly added mode at the end.
    QStringList modes()
    {
        return rows(QStringLiteral("SELECT Value, No, Demo FROM 系统信息表 WHERE Type='DumpMode' ORDER BY ID"));
    }
    clsDumpMode loaded(const QString &name)
    {
        clsDumpMode m;
        m.Describe = name;
        // false searches by the name in Describe, the only field set here; true, as used in later
        // saves, goes by the ID.
        m.Load(*db, ui, false);
        return m;
    }
};

} // namespace

TEST_F(PostingDumpModes, CreateAndSaveANewMode)
{
    const QStringList before = modes();
    clsDumpMode m;
    // The apostrophe would end a quoted SQL string early, so the name has to reach the database
    // intact as a value.
    m.Create(QStringLiteral("委托'加工"));
    m.Save(*db, ui, false);
    EXPECT_EQ(m.CurrentState(), DumpModeState::Loaded);
    EXPECT_EQ(modes(), before + QStringList{"委托'加工|0|11001140"});
    // Save has to hand the new row's ID back to the object, because the later save by ID depends
    // on it.
    EXPECT_EQ(value(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Value=?"), {m.Describe}), QString::number(m.DumpID));

    // The same name again: refused, nothing added.
    clsDumpMode twin;
    twin.Create(QStringLiteral("委托'加工"));
    twin.Save(*db, ui, false);
    EXPECT_EQ(twin.CurrentState(), DumpModeState::Duplicate);
    EXPECT_EQ(modes().size(), before.size() + 1);

    // Saved by ID: renamed and recoded in place.
    m.Describe = QStringLiteral("外协加工");
    m.setOperDirection(1);
    m.setDeelPrice(3);
    // The name has changed in memory, so only the ID still leads to the stored row.
    m.Save(*db, ui, true);
    // Direction 1 changes the fourth digit and price rule 3 the seventh, so 11001140 becomes
    // 11011130. The row keeps its ID and therefore stays last.
    EXPECT_EQ(modes().last(), QStringLiteral("外协加工|0|11011130"));
}

TEST_F(PostingDumpModes, LoadingTable)
{
    const long plain = addMode(QStringLiteral("空代码"), QString());
    addMode(QStringLiteral("出库处理"), QStringLiteral("01111070"), plain);
    // Stored directly because it is not a usable code: it is too short and contains a letter.
    addMode(QStringLiteral("坏代码"), QStringLiteral("01x"));

    clsDumpMode a = loaded(QStringLiteral("空代码"));
    EXPECT_EQ(a.CurrentState(), DumpModeState::Loaded);
    EXPECT_EQ(a.DumpModeCode(), QStringLiteral("11001140"));   // an empty code gives the defaults

    clsDumpMode b = loaded(QStringLiteral("出库处理"));
    EXPECT_EQ(b.RalDumpID(), plain);
    EXPECT_EQ(b.OperDirection(), 1);
    EXPECT_EQ(b.DeelPrice(), 7);
    EXPECT_EQ(b.RalRoles, 1);

    clsDumpMode c;
    // Create gives the object the state New first, so the check below can tell an unchanged state
    // from one set by Load.
    c.Create(QStringLiteral("坏代码"));
    c.Load(*db, ui, false);
    EXPECT_EQ(c.CurrentState(), DumpModeState::New);   // the state stays after a reported failure
    // The messages were not cleared before, so a count of one also shows that the two earlier
    // loads reported nothing.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);

    clsDumpMode d;
    d.Create(QStringLiteral("没有"));
    // A value other than the default 4, to show that a search without a match leaves the fields
    // alone.
    d.setDeelPrice(6);
    d.Load(*db, ui, false);
    EXPECT_EQ(d.CurrentState(), DumpModeState::NotFound);
    EXPECT_EQ(d.DeelPrice(), 6);

    // A loaded mode whose row has gone cannot be saved.
    db->exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Value='出库处理'"));
    // The object still says Loaded from before the row was deleted; Save has to notice the missing
    // row itself.
    b.Save(*db, ui, true);
    EXPECT_EQ(b.CurrentState(), DumpModeState::NotFound);

    // The built-in modes of a new account set load as built in.
    clsDumpMode gain = loaded(QStringLiteral("盘盈入库"));
    EXPECT_EQ(gain.CurrentState(), DumpModeState::Loaded);
    EXPECT_TRUE(gain.SysRemained());
}

TEST_F(PostingDumpModes, KillRefusals)
{
    clsDumpMode builtIn = loaded(QStringLiteral("盘亏出库"));
    builtIn.Kill(*db, ui);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!系统定义的特殊处理禁止删除!"));
    EXPECT_EQ(builtIn.CurrentState(), DumpModeState::Loaded);

    const long used = addMode(QStringLiteral("报废"), QStringLiteral("11011140"));
    // One processing record that names the mode is enough to make it count as in use.
    db->exec(QStringLiteral("INSERT INTO 处理记录表 (ID, 处理单号, DumpMode_ID) VALUES (1, 1, ?)"), {qlonglong(used)});
    clsDumpMode m = loaded(QStringLiteral("报废"));
    ui.clear();
    m.Kill(*db, ui);
    // No answer was queued, and the ui's own reply lets Kill go on. The use by records is
    // therefore reported after the question, not before it.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("您确实要尝试删除指定处理方式吗?\n处理方式标识—\"报废\"."));
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("对不起!不能删除指定处理方式,尚有记录采用该种方式."));
    EXPECT_EQ(m.CurrentState(), DumpModeState::Loaded);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE ID=?"), {qlonglong(used)}), QStringLiteral("1"));

    // Declined at the first question.
    addMode(QStringLiteral("空闲"), QStringLiteral("11001140"));
    clsDumpMode free = loaded(QStringLiteral("空闲"));
    // The answer is queued before the call, since Kill asks its question while it runs.
    ui.answer(MsgAnswer::No);
    free.Kill(*db, ui);
    EXPECT_EQ(free.CurrentState(), DumpModeState::Loaded);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE Value='空闲'")), QStringLiteral("1"));
}

TEST_F(PostingDumpModes, KillUnlinksTheModesThatRelateToIt)
{
    const long main = addMode(QStringLiteral("借出"), QStringLiteral("11001140"));
    addMode(QStringLiteral("归还"), QStringLiteral("00101140"), main);
    addMode(QStringLiteral("赔偿"), QStringLiteral("00111140"), main);

    // No at the second question: nothing changes.
    clsDumpMode m = loaded(QStringLiteral("借出"));
    // Answers are used in the order they are queued: Yes to the deletion, then No to unlinking the
    // two related modes.
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::No);
    m.Kill(*db, ui);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("存在相关处理方式,需将其置为\"无相关\",继续吗?\n(共计2项)"));
    EXPECT_EQ(m.CurrentState(), DumpModeState::Loaded);
    // Both links still stand, so the second question comes before anything is written.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE No=?"), {qlonglong(main)}), QStringLiteral("2"));

    // The same object can be killed again after a refusal. Nothing is queued this time, and both
    // questions count as accepted.
    m.Kill(*db, ui);
    EXPECT_EQ(m.CurrentState(), DumpModeState::Deleted);
    // 借出 is gone, and the other two have their No set to 0 while their codes stay as they were.
    EXPECT_EQ(rows(QStringLiteral("SELECT Value, No, Demo FROM 系统信息表 WHERE Value IN ('借出','归还','赔偿') ORDER BY ID")),
              (QStringList{"归还|0|00101140", "赔偿|0|00111140"}));
}

TEST_F(PostingDumpModes, AFailedKillIsNotReportedAsDone)
{
    addMode(QStringLiteral("借出"), QStringLiteral("11001140"));
    clsDumpMode m = loaded(QStringLiteral("借出"));
    // Without the lock row the deletion cannot take the writer lock.
    db->exec(QStringLiteral("DELETE FROM 系统信息表 WHERE ID=1"));
    ui.clear();
    m.Kill(*db, ui);
    // The state may become Deleted only after the row has really gone; otherwise a caller would
    // drop a mode that is still stored.
    EXPECT_EQ(m.CurrentState(), DumpModeState::Loaded);
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE Value='借出'")), QStringLiteral("1"));
    // A transaction left open after the failure would affect whatever the connection does next.
    EXPECT_FALSE(db->inTransaction());
}

// The cancel of a processing record reads the direction and the relation side from the record's
// mode, so a mode that records use keeps both when it is saved; everything else of it may change,
// and a mode without records may change anything.
TEST_F(PostingDumpModes, AModeInUseKeepsItsDirectionAndItsSideOfARelation)
{
    const QString refusal = QStringLiteral("对不起!不能改变指定处理方式的货品方向或相关处理,尚有记录采用该种方式.");
    // One row for each kind of change. edit alters the loaded object, and saved tells whether Save
    // may write the result.
    const struct
    {
        const char *name;
        bool used;
        long related;     // the stored related mode: 0 none, else the other mode
        const char *code; // the stored code
        std::function<void(clsDumpMode &)> edit;
        bool saved;
    } cases[] = {
        {"direction turned, in use", true, 0, "11001140", [](clsDumpMode &m) { m.setOperDirection(1); }, false},
        {"direction turned, unused", false, 0, "11001140", [](clsDumpMode &m) { m.setOperDirection(1); }, true},
        {"main side turned secondary", true, 1, "11001140", [](clsDumpMode &m) { m.RalRoles = 1; }, false},
        {"relation taken away", true, 1, "11101140", [](clsDumpMode &m) { m.setRalDumpID(0); }, false},
        {"relation given", true, 0, "11001140", [](clsDumpMode &m) { m.setRalDumpID(-1); }, false},
        {"another related mode, same side", true, 1, "11101140", [](clsDumpMode &m) { m.setRalDumpID(-1); }, true},
        {"price rule, flags and name", true, 1, "11011130",
         [](clsDumpMode &m) {
             m.setDeelPrice(7);
             m.setCheckNeeded(0);
             m.setAmountRalatived(0);
             m.Describe += QStringLiteral("(改)");
         },
         true},
    };
    // The partner for the related cases. The edits use -1 as another relation: it only has to
    // differ from 0 and from this ID.
    const long other = addMode(QStringLiteral("对方"), QString());
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are not rolled back, so each needs its own name for addMode and loaded to find
        // the right row.
        const QString name = QStringLiteral("方式%1").arg(++n);
        const long id = addMode(name, QString::fromLatin1(c.code), c.related == 0 ? 0 : other);
        if (c.used)
            db->exec(QStringLiteral("INSERT INTO 处理记录表 (ID, 处理单号, DumpMode_ID) VALUES (1, 1, ?)"), {qlonglong(id)});
        clsDumpMode m = loaded(name);
        ASSERT_EQ(m.CurrentState(), DumpModeState::Loaded);
        c.edit(m);
        // Put together before Save in the column order of the query below, Value, No, Demo, so
        // both can be compared as one text.
        const QString wanted = m.Describe + QLatin1Char('|') + QString::number(m.RalDumpID()) + QLatin1Char('|') + m.DumpModeCode();
        const QString stored = value(QStringLiteral("SELECT Value, No, Demo FROM 系统信息表 WHERE ID=?"), {qlonglong(id)});
        // From here on only messages from Save are counted.
        ui.clear();
        m.Save(*db, ui, true);
        // The state is Loaded after a refusal as well, so the row and the messages decide whether
        // the case passed.
        EXPECT_EQ(m.CurrentState(), DumpModeState::Loaded);
        EXPECT_EQ(value(QStringLiteral("SELECT Value, No, Demo FROM 系统信息表 WHERE ID=?"), {qlonglong(id)}),
                  c.saved ? wanted : stored);
        if (c.saved) {
            EXPECT_TRUE(ui.messages.isEmpty());
        } else {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.lastMessage(), refusal);
            // A refusal by rule is shown as information, while the failed deletion in the test
            // above gives a warning.
            EXPECT_EQ(ui.messages.last().icon, MsgIcon::Information);
        }
    }
}

// Saving or deleting a mode whose writer lock the account set refuses: the refusal is told once the
// transaction has ended, so that no other workstation waits on the message, and the modes stay.
TEST_F(PostingDumpModes, ARefusedLockIsToldAfterTheTransactionHasEnded)
{
    addMode(QStringLiteral("报废"), QStringLiteral("11011130"));
    const QStringList before = modes();
    ActingWhileAsked asked{QString()};
    QList<bool> inTransaction;
    // Runs while a message is being shown and notes whether a transaction is open at that moment,
    // which could not be seen after the call.
    asked.meanwhile = [&] { inTransaction << db->inTransaction(); };
    // Only an update of the row with ID 1, the lock row, is refused. The modes' own rows could
    // still be written, so the failure comes from taking the lock.
    RefusedWrite refused(*db, QStringLiteral("系统信息表"), RefusedWrite::Write::Update, QStringLiteral("NEW.ID=1"));

    clsDumpMode added;
    added.Create(QStringLiteral("外协"));
    added.Save(*db, asked, false);
    clsDumpMode kept = loaded(QStringLiteral("报废"));
    kept.Describe = QStringLiteral("报损");
    kept.Save(*db, asked, true);
    // The refused rename left the old name in the table, so the object gets it back before the
    // deletion.
    kept.Describe = QStringLiteral("报废");
    asked.answer(MsgAnswer::Yes);   // 您确实要尝试删除指定处理方式吗?
    kept.Kill(*db, asked);

    EXPECT_EQ(modes(), before);
    // Messages with only an Ok button are the refusals; the Yes/No question of Kill is left out.
    // Three operations must give three of them.
    QStringList told;
    for (const auto &m : asked.messages)
        if (m.buttons == MsgButtons::Ok)
            told << m.text;
    EXPECT_EQ(told.size(), 3) << told.join(QLatin1Char('\n')).toStdString();
    for (const QString &text : told)
        EXPECT_TRUE(text.contains(QStringLiteral("disk full"))) << text.toStdString();
    // The hook ran once for each message, the question included, and found no open transaction at
    // any of them.
    EXPECT_EQ(inTransaction, QList<bool>(asked.messages.size(), false));
    EXPECT_FALSE(db->inTransaction());
}
