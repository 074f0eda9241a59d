// A posting whose commit is refused because another workstation is still reading the account set
// (the rollback journal of a shared folder): nothing of the line stays, the sharing conflict is
// reported, and the last document number the entry window holds is the one it held before, so that
// posting the same line again stores its number as the last one and the next window proposes the
// number after it.
#include "DispatcherFixture.h"

#include "core/SysValues.h"
#include "support/ReadingWorkstation.h"

namespace kv::test {
namespace {

class RefusedCommit : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        journal = JournalMode::Rollback;
        ASSERT_NO_FATAL_FAILURE(DispatcherFixture::SetUp());
        ASSERT_EQ(db->journalMode(), JournalMode::Rollback);
        addScrewInStock();
        // The same file opened again with a short wait, so a refused commit is reported soon.
        views.reset();
        ctx.reset();
        db.reset();
        OpenOptions options;
        options.password = kTestPassword;
        options.journal = JournalMode::Rollback;
        options.lockWait = std::chrono::milliseconds(300);
        db = Database::open(path, options);
        ASSERT_TRUE(db);
        ctx = std::make_unique<PostingContext>(PostingContext{*db, settings, state, ui, [this] { return clock; }});
        views = std::make_unique<TestViews>(*db);
        hosts.views = views.get();
        views->show(0);
        clock = at("2024-03-01 09:00:00");
    }

    QString storedLastCode(int kind)
    {
        return value(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type=?"),
                     {QStringLiteral("LastCode") + QString::number(kind)});
    }
};

TEST_F(RefusedCommit, TheEntryWindowsLastNumberStaysAndTheRetryStoresIt)
{
    struct Case
    {
        int kind;
        const char *number;
    };
    for (const Case &c : {Case{0, "1002"}, Case{1, "2002"}}) {
        SCOPED_TRACE(c.kind);
        const QString number = QString::fromLatin1(c.number);
        const QString previous = QString::number(number.toInt() - 1);
        // The last number as the window read it when it opened.
        ASSERT_TRUE(SetSysValue(QStringLiteral("LastCode") + QString::number(c.kind), previous, *db, ui));
        QString windowLast = previous;
        const GoodInfLine l = c.kind == 0 ? line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("2"),
                                                 QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("五金厂"), number)
                                          : line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("1"),
                                                 QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("车间"), number);
        const QStringList before = dump();

        std::unique_ptr<Database> reader = startReading(path, kTestPassword);
        state.EntryMode = c.kind;
        GoodInfLine first = l;
        ui.clear();
        EXPECT_EQ(PostDocument(*ctx, hosts, first.sTexts, first.sValues, windowLast, l.sExValues, l.sUserText).result,
                  code(PostResult::SharingConflict));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,发生共享冲突!请稍候再试!"));
        reader->rollback();
        reader.reset();
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(storedLastCode(c.kind), previous);
        EXPECT_EQ(windowLast, previous);

        // The user posts the same line again once the other workstation is done.
        GoodInfLine again = l;
        ui.clear();
        EXPECT_EQ(PostDocument(*ctx, hosts, again.sTexts, again.sValues, windowLast, l.sExValues, l.sUserText).result,
                  code(PostResult::Done))
            << ui.lastMessage().toStdString();
        EXPECT_EQ(windowLast, number);
        EXPECT_EQ(storedLastCode(c.kind), number);
        EXPECT_TRUE(invariantBreaks().isEmpty());
    }
}

// A cancel whose commit is refused: the record is still there, the record view stands on it again,
// and the cancel asked for once more goes through.
TEST_F(RefusedCommit, ACancelRefusedAtTheCommitLeavesTheRecordCurrent)
{
    views->show(0);
    for (const char *number : {"1001", "1002", "1003"})
        ASSERT_EQ(post(0, line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("1"), QStringLiteral("2"),
                               QStringLiteral("2"), QStringLiteral("五金厂"), QString::fromLatin1(number))),
                  code(PostResult::Done));
    views->show(0);
    ASSERT_TRUE(views->recordView()->findFirst(QStringLiteral("入库单号=1002")));
    const QStringList before = dump();

    std::unique_ptr<Database> reader = startReading(path, kTestPassword);
    GoodInfLine empty = GoodInfLine::empty(0);
    QString noCode;
    state.UndoInProgress = true;
    ui.clear();
    EXPECT_EQ(PostDocument(*ctx, hosts, empty.sTexts, empty.sValues, noCode).result, code(PostResult::SharingConflict));
    state.UndoInProgress = false;
    reader->rollback();
    reader.reset();
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,发生共享冲突!请稍候再试!"));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(storedLastCode(0), QStringLiteral("1003"));
    ASSERT_FALSE(views->recordView()->bof() || views->recordView()->eof());
    EXPECT_EQ(views->recordView()->text(QStringLiteral("入库单号")), QStringLiteral("1002"));
    EXPECT_EQ(views->recordView()->count(), 3);

    GoodInfLine again = GoodInfLine::empty(0);
    state.UndoInProgress = true;
    ui.clear();
    EXPECT_EQ(PostDocument(*ctx, hosts, again.sTexts, again.sValues, noCode).result, code(PostResult::Done))
        << ui.lastMessage().toStdString();
    state.UndoInProgress = false;
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号 FROM 入库记录表 ORDER BY rowid")), (QStringList{"1001", "1003"}));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

} // namespace
} // namespace kv::test
