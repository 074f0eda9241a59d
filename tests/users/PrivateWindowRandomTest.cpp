// The administration window driven by a bounded random run of a user's commands (entries clicked,
// tabs switched, accounts added, deleted, renamed, cloned and locked, rights ticked, saved and
// cleared, memberships moved, questions answered either way). After every command the window must
// still show what the account set holds: its entries, and for the account it holds, the rights
// list, the membership lists and the lock box.
#include "PrivateWindowFixture.h"

#include "users/Sessions.h"
#include "users/frmPrivate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

using namespace kv;
using namespace kv::test;

namespace {

// Answers questions and input boxes from a generator started at a given number, and records every message.
class RandomService : public ScriptedUserService
{
public:
    // The test draws its commands from this same generator, so one start number fixes both the
    // commands and the answers, and a failing run can be repeated from it.
    explicit RandomService(quint32 start) : rng(start) {}

    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultAnswer,
                      const QString &title) override
    {
        MsgAnswer reply = defaultAnswer;
        // Just the yes-or-no questions are answered at random; other messages get their default
        // answer. The scripted answers of the base class are not consulted.
        if (buttons == MsgButtons::YesNo)
            reply = rng.bounded(2) ? MsgAnswer::Yes : MsgAnswer::No;
        messages.append({text, icon, buttons, reply, title});
        return reply;
    }
    std::optional<QString> inputBox(const QString &prompt, const QString &, const QString &) override
    {
        prompts.append(prompt);
        // The names mix differences of case alone, outer and inner spaces, both kinds of quotes,
        // Chinese text, blanks and an empty string.
        static const char *const names[] = {"Ann", "ann", " Bob ", "王 小明", "O'Neil", "\"Q\"", "销售部",
                                            "  ", "", "Ann Lee", "系统管理员", "Z'\"9"};
        // One value more than there are names: with 12 names pick runs from 0 to 12, and 12 stands
        // for a cancelled box.
        const int pick = int(rng.bounded(int(std::size(names)) + 1));
        if (pick == int(std::size(names)))
            return std::nullopt;
        return QString::fromUtf8(names[pick]);
    }

    QRandomGenerator rng;
};

// checkShown compares the window with rows that rowsOf and related read afresh from the account
// set, so a list the window failed to refresh shows up as a difference.
class UsersPrivateRandom : public UsersFixture
{
protected:
    void SetUp() override
    {
        UsersFixture::SetUp();
        state = std::make_unique<UsersState>(context);
        state->CurrentUser = loaded(kSeniorAdministratorID, true);
        // If this fails, the rest of SetUp is skipped and the settings stay null, which TearDown
        // allows for.
        ASSERT_TRUE(OpenSessionRow(current, *state->CurrentUser));
        settings = std::make_unique<RegistrySettings>(
            QStringLiteral("UsersPrivateRandom-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    void TearDown() override
    {
        if (settings)
            settings->remove(RegistrySettings::settingsSection(), QStringLiteral("PrvGrid"));
        settings.reset();
        state.reset();
        UsersFixture::TearDown();
    }

    struct Row
    {
        int id;
        QString name;
        bool locked;
        QString demo;
    };
    // Type 1 means groups and any other value users, matching the tab index. The order by ID
    // matters because checkShown compares entry by entry.
    QList<Row> rowsOf(int type)
    {
        QList<Row> out;
        QSqlQuery q = data().exec(QStringLiteral("SELECT ID, \"Value\", \"No\", Demo FROM 系统信息表 WHERE Type=? ORDER BY ID"),
                                  {type == 1 ? QStringLiteral("Group") : QStringLiteral("Operator")});
        while (q.next()) {
            Row r{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt() != 0, q.value(3).toString()};
            // A locked account's description can carry a marker character in front, which is not
            // part of the text. An unlocked one is left as it is, whatever it begins with.
            if (r.locked && r.demo.startsWith(QChar(kLockMarker)))
                r.demo.remove(0, 1);
            out.append(r);
        }
        return out;
    }
    // A membership row holds the user's ID in "No" and the group's ID as text in "Value". With
    // user 7 in group 9, related(7, 0) gives {9} and related(9, 1) gives {7}.
    QSet<int> related(int id, int type)
    {
        QSet<int> out;
        QSqlQuery q = type == 0
            ? data().exec(QStringLiteral("SELECT \"Value\" FROM 系统信息表 WHERE Type='GRelation' AND \"No\"=?"), {id})
            : data().exec(QStringLiteral("SELECT \"No\" FROM 系统信息表 WHERE Type='GRelation' AND \"Value\"=?"),
                          {QString::number(id)});
        while (q.next())
            out.insert(q.value(0).toString().toInt());
        return out;
    }

    // What the window shows against what the account set holds.
    void checkShown(frmPrivate &w, const QString &after)
    {
        SCOPED_TRACE(after.toStdString());
        const int tab = w.tbsPrivate->currentIndex();
        const QList<Row> rows = rowsOf(tab);
        QTreeWidget *list = w.lvwPrivate;
        // A fatal check, because the loop below pairs entries and rows by position and would
        // otherwise run past the shorter side.
        ASSERT_EQ(list->topLevelItemCount(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            QTreeWidgetItem *e = list->topLevelItem(i);
            EXPECT_EQ(e->text(0).toInt(), rows[i].id) << i;
            EXPECT_EQ(e->text(1), rows[i].name) << i;
            // The third column depends on the tab: the lock state for users, the description for
            // groups.
            EXPECT_EQ(e->text(2), tab == 0 ? (rows[i].locked ? QStringLiteral("禁用") : QString()) : rows[i].demo)
                << i;
        }
        if (!w.holdsAccount()) {
            // Without an account all three lists must be empty, the rights list included, and the
            // checks further down have nothing to compare with.
            for (QListWidget *l : w.lstPrivate)
                EXPECT_EQ(l->count(), 0);
            return;
        }
        const clsPrivate &a = w.workingAccount();
        EXPECT_EQ(a.PrvType(), tab);
        const QList<QTreeWidgetItem *> selected = list->selectedItems();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.first()->text(0).toInt(), a.ID());

        // The rights list is the object's shown category.
        const int category = w.shownCategory();
        // Checked fatally before the category is used as an index for the right names and counts.
        ASSERT_GE(category, 0);
        EXPECT_EQ(w.cboPrivate->currentIndex(), category);
        QListWidget *rights = w.lstPrivate[2];
        ASSERT_EQ(rights->count(), rightCount(category));
        for (int i = 0; i < rights->count(); ++i) {
            EXPECT_EQ(rights->item(i)->text(), rightNames(category).at(i));
            // A category of -1 asks the account for the category now on show.
            EXPECT_EQ(rights->item(i)->checkState() == Qt::Checked, a.prvValue(i, -1)) << "right " << i;
        }
        // Unchanged rights are the stored ones.
        if (!a.NeedSave() && a.CurrentState() == PrivateState::Done) {
            // Skipped while edits are pending, since they rightly differ from what is stored. The
            // shown category is read through -1 and the others by their number, so an edit lost in
            // a hidden category is noticed as well.
            auto stored = loaded(a.ID());
            for (int c = 0; c < kRightCategories; ++c)
                for (int i = 0; i < rightCount(c); ++i)
                    EXPECT_EQ(c == category ? a.prvValue(i, -1) : a.prvValue(i, c), stored->prvValue(i, c))
                        << "category " << c << " right " << i;
        }

        // Membership lists.
        const QSet<int> members = related(a.ID(), tab);
        QSet<int> shownMembers;
        // Items are matched by the account ID kept in their user data, not by their text.
        for (int i = 0; i < w.lstPrivate[0]->count(); ++i)
            shownMembers.insert(w.lstPrivate[0]->item(i)->data(Qt::UserRole).toInt());
        EXPECT_EQ(shownMembers, members);
        QSet<int> others;
        // The second list offers the accounts of the opposite kind that are not related yet: with
        // groups 1, 2 and 3 and a user in group 2, it must hold 1 and 3.
        for (const Row &r : rowsOf(tab == 0 ? 1 : 0))
            if (!members.contains(r.id))
                others.insert(r.id);
        QSet<int> shownOthers;
        for (int i = 0; i < w.lstPrivate[1]->count(); ++i)
            shownOthers.insert(w.lstPrivate[1]->item(i)->data(Qt::UserRole).toInt());
        EXPECT_EQ(shownOthers, others);

        if (tab == 0) {
            // Read straight from the row, so the box is compared with the stored flag and not with
            // the loaded account object.
            const bool locked = data().scalar(QStringLiteral("SELECT \"No\" FROM 系统信息表 WHERE ID=?"), {a.ID()}).toInt() != 0;
            EXPECT_EQ(w.chkPrivate->isChecked(), locked);
        }
    }

    std::unique_ptr<UsersState> state;
    std::unique_ptr<RegistrySettings> settings;
};

} // namespace

// The six runs share one account set, so each later run starts from the accounts the earlier ones
// left behind, while the service and the window are new for each.
TEST_F(UsersPrivateRandom, EveryCommandLeavesTheWindowShowingTheAccountSet)
{
    for (quint32 start : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(start);
        RandomService service(start);
        QRandomGenerator &rng = service.rng;
        frmPrivate w(*state, service, settings.get());
        ASSERT_TRUE(w.Load());
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

        // HasFailure covers the whole test, so the first mismatch ends this run and keeps the
        // later ones from taking any step.
        for (int step = 0; step < 300 && !HasFailure(); ++step) {
            QString what;
            // Commands with several case labels come up more often: the cmdCTL buttons take 4 of
            // the 16 values, a tab switch just 1.
            const int command = int(rng.bounded(16));
            switch (command) {
            case 0:
            case 1: {
                const int n = w.lvwPrivate->topLevelItemCount();
                // This leaves the switch alone; the window is still checked for the step, with an
                // empty command name.
                if (n == 0)
                    break;
                QTreeWidgetItem *item = w.lvwPrivate->topLevelItem(int(rng.bounded(n)));
                w.lvwPrivate->scrollToItem(item);
                what = QStringLiteral("click entry %1").arg(item->text(0));
                QTest::mouseClick(w.lvwPrivate->viewport(), Qt::LeftButton, {},
                                  w.lvwPrivate->visualItemRect(item).center());
                break;
            }
            case 2:
                what = QStringLiteral("tab");
                w.tbsPrivate->setCurrentIndex(1 - w.tbsPrivate->currentIndex());
                break;
            case 3:
            case 4:
            case 5:
            case 6: {
                // Gives 0 to 3. Button 4 is left out because it closes the window.
                const int i = int(rng.bounded(4));
                what = QStringLiteral("cmdCTL %1").arg(i);
                if (w.cmdCTL[i]->isEnabled())
                    QTest::mouseClick(w.cmdCTL[i], Qt::LeftButton);
                break;
            }
            case 7: {
                const int i = 1 + int(rng.bounded(3));
                what = QStringLiteral("cmdModi %1").arg(i);
                if (w.cmdModi[i]->isEnabled())
                    QTest::mouseClick(w.cmdModi[i], Qt::LeftButton);
                break;
            }
            case 8:
                what = QStringLiteral("description");
                // On the users tab this button opens the modal password dialog, which nothing here
                // would answer, so it is pressed on the groups tab alone, where the service
                // supplies the text.
                if (w.tbsPrivate->currentIndex() == 1)
                    QTest::mouseClick(w.cmdModi[0], Qt::LeftButton);
                break;
            case 9:
                what = QStringLiteral("lock box");
                // Clicks near the left edge, where the box itself is, because the middle of a wide
                // check box can lie beyond its text and miss.
                if (w.chkPrivate->isVisible() && w.chkPrivate->isEnabled())
                    QTest::mouseClick(w.chkPrivate, Qt::LeftButton, {}, QPoint(5, w.chkPrivate->height() / 2));
                break;
            case 10: {
                what = QStringLiteral("category");
                w.cboPrivate->setFocus();
                QTest::keyClick(w.cboPrivate, rng.bounded(2) ? Qt::Key_Down : Qt::Key_Up);
                break;
            }
            case 11:
            case 12: {
                QListWidget *rights = w.lstPrivate[2];
                if (rights->count() == 0)
                    break;
                const int row = int(rng.bounded(rights->count()));
                what = QStringLiteral("tick %1").arg(row);
                rights->setFocus();
                rights->setCurrentRow(row);
                // Space toggles the current row as a user at the keyboard would, so the row has to
                // be made current first.
                QTest::keyClick(rights, Qt::Key_Space);
                break;
            }
            case 13:
            case 14: {
                const int i = int(rng.bounded(4));
                // Buttons 0 and 2 work from the second list, 1 and 3 from the first. When that
                // list is empty the button is pressed all the same, which covers a move with
                // nothing to choose.
                QListWidget *from = w.lstPrivate[i == 0 || i == 2 ? 1 : 0];
                if (from->count() > 0)
                    from->setCurrentRow(int(rng.bounded(from->count())));
                what = QStringLiteral("cmdOperate %1").arg(i);
                QTest::mouseClick(w.cmdOperate[i], Qt::LeftButton);
                break;
            }
            case 15: {
                const int i = int(rng.bounded(2));
                QListWidget *list = w.lstPrivate[i];
                if (list->count() == 0)
                    break;
                QListWidgetItem *item = list->item(int(rng.bounded(list->count())));
                list->scrollToItem(item);
                const QPoint at = list->visualItemRect(item).center();
                what = QStringLiteral("double-click list %1").arg(i);
                // A real double-click begins with a plain click, so both are sent. The position is
                // taken beforehand, while the item is sure to exist.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
                break;
            }
            }
            // Lets work the window has queued finish before its contents are compared.
            QCoreApplication::processEvents();
            // Refusals and questions are expected in a random run, but a message with the warning
            // icon fails the step.
            for (const auto &m : service.messages)
                EXPECT_NE(m.icon, MsgIcon::Warning) << what.toStdString() << ": " << m.text.toStdString();
            QStringList texts;
            for (const auto &m : service.messages)
                texts << m.text;
            // Cleared after the texts are copied for the trace, so the next step is judged by its
            // own messages.
            service.clear();
            checkShown(w, QStringLiteral("step %1: %2 [%3]").arg(step).arg(what, texts.join(u'|')));
        }
    }
}
