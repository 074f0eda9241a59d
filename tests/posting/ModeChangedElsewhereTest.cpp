// A processing mode is loaded when the user picks it in the entry window and may stay loaded for a
// whole day of lines. Another workstation's options may delete it, or turn its goods direction or
// its side of a relation, while no record uses it yet. A line posted after that must not be written
// under the mode as it was picked: its record would name a mode that no longer exists (never to be
// cancelled), or be cancelled later under the direction the mode has then, the other way round.
#include "DispatcherFixture.h"

#include <cstring>
#include <sqlite3.h>

using namespace kv;
using namespace kv::test;

namespace {

class ModeChangedElsewhere : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        screw = addScrewInStock();
        views->show(3);
    }
    // The options page of the other workstation, on a mode object of its own.
    void changeElsewhere(const QString &name, const std::function<void(clsDumpMode &)> &change)
    {
        clsDumpMode other;
        other.Describe = name;
        other.Load(*db, ui, false);
        ASSERT_EQ(other.CurrentState(), DumpModeState::Loaded);
        change(other);
        ASSERT_TRUE(other.CurrentState() == DumpModeState::Loaded || other.CurrentState() == DumpModeState::Deleted);
    }

    long screw = 0;
};

TEST_F(ModeChangedElsewhere, ALinePickedUnderAModeDeletedOrTurnedElsewhereIsRefusedAndWritesNothing)
{
    struct Case
    {
        const char *name;
        long direction;   // of the mode as picked
        std::function<void(clsDumpMode &)> change;
    };
    const Case cases[] = {
        {"deleted", 1, [this](clsDumpMode &m) {
             ui.answer(MsgAnswer::Yes);   // 您确实要尝试删除指定处理方式吗?
             m.Kill(*db, ui);
         }},
        {"goods out turned into goods in", 1, [this](clsDumpMode &m) {
             m.setOperDirection(0);
             m.Save(*db, ui, true);
         }},
        {"goods in turned into goods out", 0, [this](clsDumpMode &m) {
             m.setOperDirection(1);
             m.Save(*db, ui, true);
         }},
        {"given a related mode", 1, [this](clsDumpMode &m) {
             m.setRalDumpID(addMode(QStringLiteral("归还"), 0, 2, 1));
             m.Save(*db, ui, true);
         }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("外借") + QString::number(++n);
        addMode(name, c.direction, 2);
        useMode(name);
        ASSERT_EQ(state.CurrentDumpMode.CurrentState(), DumpModeState::Loaded);
        ASSERT_NO_FATAL_FAILURE(changeElsewhere(name, c.change));
        const QStringList before = dump();

        ui.clear();
        EXPECT_EQ(post(3, processingLine(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("4"), name)),
                  code(PostResult::Failed));
        EXPECT_EQ(ui.messages.size(), 1);
        if (!ui.messages.isEmpty()) {
            EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!数据处理过程中出现异常错误.处理过程被安全撤消!"));
            EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
        }
        EXPECT_EQ(dump(), before);
    }
}

// What the other workstation may change freely (the name, the price rule, the flags) does not stop
// the line, and a mode picked again after a turn posts under what it is now; every record so posted
// is cancelled back to the stock it came from.
TEST_F(ModeChangedElsewhere, AModeRenamedOrRepricedElsewherePostsAndAModePickedAgainPostsAsItIsNow)
{
    addMode(QStringLiteral("外借"), 1, 2);
    useMode(QStringLiteral("外借"));
    ASSERT_NO_FATAL_FAILURE(changeElsewhere(QStringLiteral("外借"), [this](clsDumpMode &m) {
        m.Describe = QStringLiteral("借出");
        m.setDeelPrice(4);
        m.Save(*db, ui, true);
    }));
    EXPECT_EQ(post(3, processingLine(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("4"),
                                     QStringLiteral("外借"))),
              0) << ui.lastMessage().toStdString();
    EXPECT_EQ(positions(screw), QStringList{QStringLiteral("一号库|6")});

    ASSERT_NO_FATAL_FAILURE(changeElsewhere(QStringLiteral("借出"), [this](clsDumpMode &m) {
        m.Describe = QStringLiteral("借出");
        m.Save(*db, ui, true);   // in use now: a rename only
    }));
    addMode(QStringLiteral("领回"), 1, 2);
    useMode(QStringLiteral("领回"));
    ASSERT_NO_FATAL_FAILURE(changeElsewhere(QStringLiteral("领回"), [this](clsDumpMode &m) {
        m.setOperDirection(0);
        m.Save(*db, ui, true);
    }));
    useMode(QStringLiteral("领回"));   // picked again in the entry window
    EXPECT_EQ(post(3, processingLine(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("3"),
                                     QStringLiteral("领回"), QStringLiteral("0"), QStringLiteral("0"),
                                     QStringLiteral("3002"))),
              0) << ui.lastMessage().toStdString();
    EXPECT_EQ(positions(screw), QStringList{QStringLiteral("一号库|9")});

    for (const char *number : {"3002", "3001"}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(cancel(3, QStringLiteral("处理单号=") + QString::fromLatin1(number)), 0)
            << ui.lastMessage().toStdString();
    }
    EXPECT_EQ(positions(screw), QStringList{QStringLiteral("一号库|10")});
    EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();
}

// The options of this workstation turn a mode that no record uses yet, while another workstation
// posts a line under it: the other's record comes in after the check that the mode is unused and
// before the new direction is written. The turn and the record must not both stay.
struct OtherPosting
{
    Database *other = nullptr;
    long goodsId = 0;
    long modeId = 0;
    bool posted = false;
    bool tried = false;
};

int postBeforeTheModeIsWritten(unsigned, void *context, void *, void *sqlText)
{
    auto *o = static_cast<OtherPosting *>(context);
    const char *sql = static_cast<const char *>(sqlText);
    if (o->tried || !std::strstr(sql, "UPDATE") || !std::strstr(sql, "Demo"))
        return 0;
    o->tried = true;
    try {
        Transaction t(*o->other);
        o->other->execAffected(QStringLiteral("INSERT INTO 处理记录表 (ID, 处理单号, 数量, 单价, 价值, 时间, 货位, DumpMode_ID) "
                                              "VALUES (?, 3001, 4, 0, 0, '2024-03-01 10:00:00', '一号库', ?)"),
                               {qlonglong(o->goodsId), qlonglong(o->modeId)});
        t.commit();
        o->posted = true;
    } catch (const DbError &) {
        // It met this workstation's writer lock: it posts once the options are done, and then
        // meets the mode as it is by then.
    }
    return 0;
}

TEST_F(ModeChangedElsewhere, ATurnOfAModeAndALinePostedUnderItElsewhereDoNotBothStay)
{
    const long id = addMode(QStringLiteral("外借"), 1, 2);
    OpenOptions o;
    o.password = kTestPassword;
    o.lockWait = std::chrono::milliseconds(300);
    std::unique_ptr<Database> other = Database::open(path, o);
    OtherPosting posting{other.get(), screw, id};

    clsDumpMode options;
    options.Describe = QStringLiteral("外借");
    options.Load(*db, ui, false);
    options.setOperDirection(0);
    sqlite3_trace_v2(db->handle(), SQLITE_TRACE_STMT, postBeforeTheModeIsWritten, &posting);
    options.Save(*db, ui, true);
    sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);
    ASSERT_TRUE(posting.tried);

    const QString stored = value(QStringLiteral("SELECT Demo FROM 系统信息表 WHERE ID=?"), {qlonglong(id)});
    const bool turned = stored.mid(3, 1) == QStringLiteral("0");
    const bool used = value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表 WHERE DumpMode_ID=?"), {qlonglong(id)})
                      != QStringLiteral("0");
    EXPECT_FALSE(turned && used) << stored.toStdString();
    EXPECT_EQ(used, posting.posted);
    if (used) {
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!不能改变指定处理方式的货品方向或相关处理,尚有记录采用该种方式."));
    }
}

} // namespace
