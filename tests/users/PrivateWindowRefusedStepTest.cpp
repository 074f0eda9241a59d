// Deleting an account in the administration window removes its rights, its memberships and its own
// row in turn; adding and dropping a membership writes one row. Whichever of those writes the account
// set refuses (a full disk, a file locked by another program), the user is told, every row of the
// accounts stays as it was, the window lists what is stored, and the same work done again once the
// writes go through does it once.
#include "PrivateWindowFixture.h"
#include "support/RefusedWrite.h"

namespace kv::test {
namespace {

using Write = RefusedWrite::Write;

class PrivateWindowRefusedStep : public PrivateWindowFixture
{
protected:
    QStringList accountRows()
    {
        QStringList out;
        QSqlQuery q = data().exec(QStringLiteral(
            "SELECT ID, Type, \"No\", IFNULL(\"Value\",'<null>'), IFNULL(Demo,'<null>') FROM 系统信息表 "
            "WHERE Type IN ('Operator','Group','UPrivate','GPrivate','GRelation') ORDER BY ID"));
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString(), q.value(4).toString()}
                       .join(QLatin1Char('|'));
        return out;
    }
    QStringList listed()
    {
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            out << list()->topLevelItem(i)->text(1);
        return out;
    }
};

TEST_F(PrivateWindowRefusedStep, AnAccountWhoseDeletionIsRefusedAtAnyStepStaysWhole)
{
    struct Case
    {
        const char *name;
        int tab;          // 0 users, 1 groups
        const char *when; // the rows whose deletion is refused
    };
    const Case cases[] = {
        {"a user's rights", 0, "OLD.Type='UPrivate'"},
        {"a user's memberships", 0, "OLD.Type='GRelation'"},
        {"the user's own row", 0, "OLD.Type='Operator'"},
        {"a group's rights", 1, "OLD.Type='GPrivate'"},
        {"a group's memberships", 1, "OLD.Type='GRelation'"},
        {"the group's own row", 1, "OLD.Type='Group'"},
    };
    const QStringList fresh = accountRows();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int ann = create(QStringLiteral("安妮"));
        const int staff = create(QStringLiteral("仓管组"), 1);
        setRights(QStringLiteral("UPrivate"), ann, QStringLiteral("1111"));
        setRights(QStringLiteral("GPrivate"), staff, QStringLiteral("2222"));
        link(ann, staff);
        const int target = c.tab == 0 ? ann : staff;
        const QStringList before = accountRows();

        frmPrivate &w = open();
        switchTab(c.tab);
        const QStringList shown = listed();
        clickEntry(target);
        service.clear();
        service.answer(MsgAnswer::Yes);   // 确实要删除指定的用户/组吗?
        {
            RefusedWrite refused(data(), QStringLiteral("系统信息表"), Write::Delete, QString::fromLatin1(c.when));
            click(QStringLiteral("cmdCTL_1"));
        }
        ASSERT_EQ(service.messages.size(), 2) << messageTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(service.messages[1].icon, MsgIcon::Warning);
        EXPECT_FALSE(data().inTransaction());
        EXPECT_EQ(accountRows(), before);
        // The window lists the account that is still stored, with its memberships.
        EXPECT_EQ(listed(), shown);
        EXPECT_NE(entry(target), nullptr);
        clickEntry(target);
        EXPECT_EQ(selectedId(), target);
        EXPECT_EQ(texts(w.lstPrivate[0]),
                  QStringList{c.tab == 0 ? QStringLiteral("仓管组") : QStringLiteral("安妮")});

        // Deleted again: everything of it goes, once.
        service.clear();
        service.answer(MsgAnswer::Yes);
        click(QStringLiteral("cmdCTL_1"));
        EXPECT_EQ(service.messages.size(), 1) << messageTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(entry(target), nullptr);
        EXPECT_EQ(countRows(QStringLiteral("ID=?"), {target}), 0);
        EXPECT_EQ(countRows(QStringLiteral("Type='GRelation'")), 0);
        EXPECT_EQ(countRows(QStringLiteral("Type IN ('UPrivate','GPrivate') AND \"No\"=?"), {target}), 0);

        // The other account goes too, for the next case to start alike.
        window.reset();
        loaded(c.tab == 0 ? staff : ann)->Kill();
        ASSERT_EQ(accountRows(), fresh);
    }
}

TEST_F(PrivateWindowRefusedStep, AMembershipRefusedIsToldAndTheListsShowWhatIsStored)
{
    const int ann = create(QStringLiteral("安妮"));
    const int staff = create(QStringLiteral("仓管组"), 1);
    const int buyers = create(QStringLiteral("采购组"), 1);
    link(ann, staff);
    frmPrivate &w = open();
    clickEntry(ann);
    ASSERT_EQ(texts(w.lstPrivate[0]), QStringList{QStringLiteral("仓管组")});
    ASSERT_EQ(texts(w.lstPrivate[1]), QStringList{QStringLiteral("采购组")});
    const QStringList before = accountRows();

    struct Case
    {
        const char *name;
        const char *button;
        int list;   // the list whose first entry is chosen
        Write write;
    };
    const Case cases[] = {
        {"joining a group", "cmdOperate_2", 1, Write::Insert},
        {"leaving a group", "cmdOperate_3", 0, Write::Delete},
        {"joining every group", "cmdOperate_0", 1, Write::Insert},
        {"leaving every group", "cmdOperate_1", 0, Write::Delete},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QListWidget *from = w.lstPrivate[c.list];
        clickRow(from, 0);
        service.clear();
        {
            RefusedWrite refused(data(), QStringLiteral("系统信息表"), c.write,
                                 QString::fromLatin1(c.write == Write::Insert ? "NEW.Type='GRelation'"
                                                                              : "OLD.Type='GRelation'"));
            click(QString::fromLatin1(c.button));
        }
        ASSERT_FALSE(service.messages.isEmpty());
        EXPECT_EQ(service.messages.last().icon, MsgIcon::Warning);
        EXPECT_EQ(accountRows(), before);
        EXPECT_EQ(texts(w.lstPrivate[0]), QStringList{QStringLiteral("仓管组")});
        EXPECT_EQ(texts(w.lstPrivate[1]), QStringList{QStringLiteral("采购组")});
    }
    // Once the writes go through, joining is stored once.
    clickRow(w.lstPrivate[1], 0);
    service.clear();
    click(QStringLiteral("cmdOperate_2"));
    EXPECT_TRUE(service.messages.isEmpty()) << messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(texts(w.lstPrivate[0]), (QStringList{QStringLiteral("仓管组"), QStringLiteral("采购组")}));
    EXPECT_EQ(countRows(QStringLiteral("Type='GRelation' AND \"No\"=? AND \"Value\"=?"), {ann, QString::number(buyers)}), 1);
}

} // namespace
} // namespace kv::test
