// The split window given its commands in an order drawn from a printed starting number, as a user gives them:
// tabs clicked, 显示选中项目 and 条件取反 ticked and unticked, entries of the list ticked and
// unticked, categories and codes added and removed by patterns, conditions added (the filter
// dialog answered), removed and combined, 保留冗余货品 ticked and unticked, the tab cleared, and
// 执行 now and then. The test keeps the chosen items of each tab itself and checks the list, the reports and
// the goods of every new set against them. KV_SPLIT_START gives the starting number of one run again.
#include "core/SystemPasswords.h"
#include "mainwin/ProgramFixture.h"
#include "maintenance/frmDevider.h"
#include "maintenance/ui/SplitWindows.h"
#include "platform/Database.h"
#include "workspace/Workspace.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/FileDialogs.h"
#include "SetContents.h"
#include "support/RandomStart.h"

#include <QCheckBox>
#include <QCollator>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <iostream>
#include <random>

namespace kv::test {
namespace {

// Runs the real split window beside a small model of it and compares the two after each command
// carried out. SetUp fills an account set with the six goods below and seeds the random engine.
// The test then draws a command, clicks it in the window and makes the same change in the model.
// The model keeps two layers: `items` holds what is chosen per tab, `listed` what the list shows
// at the moment. store() reads the shown list back into `items` and fill() shows it anew, so a
// command that refreshes the list calls them in that order. keptGoods() works out from `items`
// which goods a new set must hold, with wildMatch() as the test's own reading of the patterns.
struct SplitGoods
{
    const char *code, *category;
};
// In the order of their codes and of their categories.
const SplitGoods kSplitGoods[] = {{"A1", "A"}, {"A2", "A"}, {"B1", "B"}, {"C1", "C"}, {"C2", "C"}, {"X9", "X"}};
// Small and capital letters are mixed to test that case is ignored. Some patterns overlap and "Z*"
// fits no category, so the refusals of adding and removing come up too; "[!A]" gives B, C and X.
const char *const kCategoryPatterns[] = {"A", "a", "*", "?", "b*", "[AC]", "[!A]", "Z*", "[a-b]"};
// "#*" fits none of the codes, since each begins with a letter; "[!a]2" fits C2 but not A2.
const char *const kCodePatterns[] = {"A*", "a#", "*", "?1", "c?", "[ab]*", "#*", "x9", "[!a]2"};
// Conditions over the goods' names (each goods is named by its code), as the filter dialog gives
// them, with the pattern each tests.
const char *const kConditions[][2] = {{"名称 LIKE 'A*'", "A*"}, {"名称 LIKE '*1'", "*1"}, {"名称 LIKE 'C?'", "C?"},
                                      {"名称 LIKE '[BX]*'", "[BX]*"}};

// The old wildcards, letter case ignored: * any run, ? one character, # one digit, [..] one of the
// list (ranges allowed), [!..] one outside it.
bool wildMatch(const QString &text, const QString &pattern)
{
    // at(t, p) tells whether the text from t on fits the pattern from p on. It calls itself, hence
    // the std::function held by reference. Both must end together: "A1" against "A" fails because
    // text is left over.
    const std::function<bool(int, int)> at = [&](int t, int p) -> bool {
        if (p == pattern.size())
            return t == text.size();
        const QChar c = pattern[p];
        if (c == u'*') {
            // The run may be empty or reach the end of the text, so k goes up to text.size()
            // itself. For "A1" and "A*", k = 1 leaves the 1 over and fails, k = 2 succeeds.
            for (int k = t; k <= text.size(); ++k)
                if (at(k, p + 1))
                    return true;
            return false;
        }
        // Comes after the star, which can still match at the end of the text; all the wildcards
        // below need a character and read text[t].
        if (t == text.size())
            return false;
        const QChar ch = text[t].toUpper();
        if (c == u'?')
            return at(t + 1, p + 1);
        if (c == u'#')
            return ch.isDigit() && at(t + 1, p + 1);
        if (c == u'[') {
            // A list must be closed by its "]", as it is in the patterns above; the match goes on
            // behind that bracket.
            const int close = int(pattern.indexOf(u']', p + 1));
            QString list = pattern.mid(p + 1, close - p - 1).toUpper();
            const bool outside = list.startsWith(u'!');
            if (outside)
                list.remove(0, 1);
            bool in = false;
            for (int i = 0; i < list.size(); ++i) {
                // With "a-b" the range takes three places: i moves by two here and by one in the
                // loop. A "-" with nothing behind it is compared as a plain character.
                if (i + 2 < list.size() && list[i + 1] == u'-') {
                    in = in || (ch >= list[i] && ch <= list[i + 2]);
                    i += 2;
                } else {
                    in = in || ch == list[i];
                }
            }
            // Membership must differ from the negation. For "[!a]2" and "C2", C is not in the list
            // and `outside` is true, so the match goes on with "2"; for "A2" both are true and it
            // fails.
            return in != outside && at(t + 1, close + 1);
        }
        return ch == c.toUpper() && at(t + 1, p + 1);
    };
    return at(0, 0);
}

// The order the account set sorts its text in: Chinese by pinyin, letters without regard to case.
const QCollator &textOrder()
{
    // Built at the first call and shared by all later comparisons.
    static const QCollator order = [] {
        QCollator c{QLocale(QLocale::Chinese, QLocale::China)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return order;
}

bool containsNoCase(const QStringList &list, const QString &value)
{
    return list.contains(value, Qt::CaseInsensitive);
}

class MaintSplitWindowRandom : public WorkspaceProgramFixture
{
protected:
    // The goods are written through a connection that ends with the inner block, before the
    // program starts. Name and code are the same text, which lets keptGoods() test a condition on
    // 名称 against the code.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        {
            std::unique_ptr<Database> db = makeAccountSet();
            for (const SplitGoods &g : kSplitGoods)
                db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES (?, ?, ?, '个')"),
                         {QString::fromUtf8(g.code), QString::fromUtf8(g.category), QString::fromUtf8(g.code)});
        }
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerSplitWindows(ws); }));
        // Kept apart from the engine so that it can be printed with the steps. Every draw of the
        // test comes from `random`, so adding, dropping or reordering a draw changes what a given
        // number replays.
        startNumber = randomStart("KV_SPLIT_START", 1218u);
        random = std::mt19937(startNumber);
    }
    // `count` must be at least 1, since both ends of the distribution are included: pick(3) gives
    // 0, 1 or 2.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    // Numbers count the noted commands from 1. A drawn step that is skipped leaves no entry, so
    // they can fall behind the loop's `step`.
    void note(const QString &step) { history << QStringLiteral("%1: %2").arg(history.size() + 1).arg(step); }

    static void clickTab(frmDevider *w, int index)
    {
        QTest::mouseClick(w->tbsOption, Qt::LeftButton, {}, w->tbsOption->tabRect(index).center());
        // Lets events still waiting after the click be handled before the list is compared.
        QApplication::processEvents();
    }
    // Half the height in from the left edge lands on the box itself; the middle of a wide widget
    // could lie beyond its caption.
    static void clickBox(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2)); }
    static void tick(frmDevider *w, int row)
    {
        QListWidgetItem *item = w->lstDivider->item(row);
        // Scrolling comes first because visualItemRect() gives the place in the viewport as it is
        // scrolled now; a row out of view could not be hit.
        w->lstDivider->scrollToItem(item);
        const QRect box = w->lstDivider->visualItemRect(item);
        QTest::mouseClick(w->lstDivider->viewport(), Qt::LeftButton, {}, QPoint(box.left() + box.height() / 2, box.center().y()));
    }
    // The list as it shows: each entry with "+" when ticked.
    static QStringList shown(frmDevider *w)
    {
        QStringList all;
        for (int i = 0; i < w->lstDivider->count(); ++i)
            all << (w->lstDivider->item(i)->checkState() == Qt::Checked ? QStringLiteral("+") : QString())
                       + w->lstDivider->item(i)->text();
        return all;
    }

    // The model: the items of the categories' and the codes' tabs, the tab shown and the ticks.
    QStringList items[3];
    // Per condition, the patterns that must all hold (a combined condition holds all of its parts').
    QHash<QString, QStringList> conditionPatterns;
    int tab = 0;              // 0 categories, 1 codes, 2 conditions
    bool onlyChosen = true;   // 显示选中项目
    bool reverse = false;     // 条件取反
    bool keepGoods = false;   // 保留冗余货品
    // Ticks made since the last store() are only here; `items` of the tab shown lags behind until
    // then.
    QStringList listed;       // what the list shows, "+" before a ticked entry

    // Each value once, in the order of the goods: six goods give the categories A, B, C, X. Asked
    // for tabs 0 and 1 only.
    QStringList fieldValues(int t) const
    {
        QStringList all;
        for (const SplitGoods &g : kSplitGoods) {
            const QString v = QString::fromUtf8(t == 0 ? g.category : g.code);
            if (!all.contains(v))
                all << v;
        }
        return all;
    }
    // Rebuilds the list from `items`, dropping whatever was not stored. With B chosen, the
    // categories' tab shows "+B" alone when onlyChosen is set, otherwise "A", "+B", "C", "X".
    void fill()
    {
        listed.clear();
        if (tab == 2) {
            listed = items[2];   // the conditions, unticked
            return;
        }
        if (onlyChosen) {
            for (const QString &i : items[tab])
                listed << QStringLiteral("+") + i;
        } else {
            for (const QString &v : fieldValues(tab))
                listed << (containsNoCase(items[tab], v) ? QStringLiteral("+") : QString()) + v;
        }
    }
    // On the first two tabs a tick is the choice, so unticked entries are dropped. On the
    // conditions' tab a tick only marks an entry for removing or combining: every condition stays,
    // and its tick is lost at the next fill().
    void store()
    {
        if (tab == 2) {
            items[2].clear();
            for (const QString &e : std::as_const(listed))
                items[2] << (e.startsWith(u'+') ? e.mid(1) : e);
            return;
        }
        QStringList ticked;
        for (const QString &e : std::as_const(listed))
            if (e.startsWith(u'+'))
                ticked << e.mid(1);
        items[tab] = ticked;
    }
    // The goods a split keeps, by the rules of the condition: a goods is taken out when the
    // condition holds for it.
    QStringList keptGoods() const
    {
        // Categories, codes and conditions are joined by "or", and a goods is kept when that
        // result differs from `reverse`. With category A chosen, A1 and A2 are kept; reversed, B1,
        // C1, C2 and X9.
        QStringList kept;
        for (const SplitGoods &g : kSplitGoods) {
            bool any = false;
            if (!items[0].isEmpty() && containsNoCase(items[0], QString::fromUtf8(g.category)))
                any = true;
            if (!items[1].isEmpty() && containsNoCase(items[1], QString::fromUtf8(g.code)))
                any = true;
            for (const QString &c : items[2]) {
                // The patterns of one condition are joined by "and": a combined "A*" and "*1"
                // holds for A1 only. No patterns at all would hold for every goods, so a condition
                // needs its entry in conditionPatterns before this is called.
                bool all = true;
                for (const QString &p : conditionPatterns.value(c))
                    all = all && wildMatch(QString::fromUtf8(g.code), p);
                any = any || all;
            }
            // Nothing chosen makes a full copy, whichever way the choice is read.
            if ((items[0].isEmpty() && items[1].isEmpty() && items[2].isEmpty()) || any != reverse)
                kept << QString::fromUtf8(g.code);
        }
        return kept;
    }

    unsigned long startNumber = 0;
    std::mt19937 random;
    QStringList history;
};

TEST_F(MaintSplitWindowRandom, CommandsInAnyOrderChooseTheGoodsTheListShows)
{
    const QString target = folder.filePath(QStringLiteral("part.KVD"));
    // Handed over before the click on mnuFileSplit below opens the window; all the steps run while
    // it is open, and cmdClose at the end closes it.
    onModal<frmDevider>([&](frmDevider *w) {
        // As the window opens: the options as they were saved, the categories' tab.
        onlyChosen = w->chkOption->isChecked();
        reverse = w->chkReverse->isChecked();
        keepGoods = w->chkRemain->isChecked();
        // Nothing is chosen yet, so the list starts empty when onlyChosen is set, else with all
        // categories unticked.
        fill();
        // Ends after the first step that fails, so the printed history stops at the command that
        // broke the match.
        for (int step = 0; step < 120 && !HasFailure(); ++step) {
            // The draw weighs the commands: 0 to 11 changes the tab, 28 to 47 ticks a row, 86 and
            // above runs the split. The conditions' form of a command is tested before the general
            // one with the same bound: 50 adds a condition on tab 2, and on the others falls
            // through to the adding by pattern further down.
            const int op = pick(100);
            if (op < 12) {
                const int to = pick(3);
                note(QStringLiteral("tab %1").arg(to + 1));
                clickTab(w, to);
                // A click on the tab shown refreshes it too: the unticked entries go.
                store();
                // Changed only after store(), which must write the list to the tab being left;
                // fill() then shows the new one.
                tab = to;
                fill();
            } else if (op < 22) {
                // Skips the checks at the end of the loop as well, as nothing was clicked.
                if (tab == 2)
                    continue;
                note(QStringLiteral("显示选中项目 %1").arg(onlyChosen ? "off" : "on"));
                clickBox(w->chkOption);
                store();
                onlyChosen = !onlyChosen;
                fill();
            } else if (op < 28 && tab == 2 && pick(2) == 0) {
                // 保留冗余货品, shown with the conditions only.
                note(QStringLiteral("保留冗余货品 %1").arg(keepGoods ? "off" : "on"));
                clickBox(w->chkRemain);
                keepGoods = !keepGoods;
            } else if (op < 28) {
                note(QStringLiteral("条件取反 %1").arg(reverse ? "off" : "on"));
                clickBox(w->chkReverse);
                // Neither store() nor fill() here, nor for 保留冗余货品: these boxes must leave the list
                // and its ticks as they are.
                reverse = !reverse;
            } else if (op < 48) {
                if (listed.isEmpty())
                    continue;
                const int row = pick(int(listed.size()));
                note(QStringLiteral("tick row %1 (%2)").arg(row).arg(listed.at(row)));
                tick(w, row);
                // Changes the shown entry alone; the choice itself follows at the next store().
                QString &e = listed[row];
                e = e.startsWith(u'+') ? e.mid(1) : QStringLiteral("+") + e;
            } else if (op < 66 && tab == 2) {
                const auto &c = kConditions[pick(std::size(kConditions))];
                const QString condition = QString::fromUtf8(c[0]);
                conditionPatterns[condition] = QStringList{QString::fromUtf8(c[1])};
                note(QStringLiteral("add condition %1").arg(condition));
                ui.clear();
                // Stands in for the filter dialog and answers with the condition drawn, so it must
                // be in place before cmdAdd is clicked.
                workspace->services().provide<AskFilter>([condition](const QString &, const QString &) { return condition; });
                QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
                store();
                const bool added = !containsNoCase(items[2], condition);
                if (added) {
                    // Sorting happens only when something was there before; a first condition is
                    // simply put in.
                    const bool had = !items[2].isEmpty();
                    items[2] << condition;
                    if (had)
                        std::sort(items[2].begin(), items[2].end(),
                                  [](const QString &a, const QString &b) { return textOrder().compare(a, b) < 0; });
                }
                fill();
                EXPECT_EQ(ui.lastMessage(), added ? QStringLiteral("新增下列项目:\n\n") + condition + u'.'
                                                  : QStringLiteral("对不起,没有符合要求的项目或条件被添加!"));
            } else if (op < 80 && tab == 2) {
                // The ticked conditions go, from the last to the first.
                note(QStringLiteral("remove the ticked conditions"));
                ui.clear();
                QTest::mouseClick(w->cmdDel, Qt::LeftButton);
                QStringList removed;
                // Going backwards keeps the rows still to visit in place while takeAt() removes
                // others, and gives the order of the report: with the first and third of three
                // ticked, the third is named first.
                for (int i = int(listed.size()) - 1; i >= 0; --i)
                    if (listed[i].startsWith(u'+'))
                        removed << QStringLiteral("\n") + listed.takeAt(i).mid(1);
                // `removed` tells a list that was empty from the start, which brings no message,
                // from one emptied by this removal, which is reported.
                if (listed.isEmpty() && removed.isEmpty()) {
                    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                } else if (removed.isEmpty()) {
                    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,请先选择要删除的项目."));
                } else {
                    // No fill() is needed: the ticked entries are gone, so what is left already
                    // shows unticked, as fill() would list it.
                    store();
                    EXPECT_EQ(ui.lastMessage(), QStringLiteral("已经删除下列项目:\n\n") + removed.join(u';') + u'.');
                }
            } else if (op < 86 && tab == 2) {
                // The ticked conditions, two or more, become one.
                note(QStringLiteral("合并"));
                ui.clear();
                QTest::mouseClick(w->cmdCombine, Qt::LeftButton);
                QStringList ticked, rest;
                for (const QString &e : std::as_const(listed))
                    (e.startsWith(u'+') ? ticked : rest) << (e.startsWith(u'+') ? e.mid(1) : e);
                // The combined condition goes to the front and the unticked ones keep their order
                // behind it. `items` is replaced as a whole, so no store() comes first.
                if (ticked.size() >= 2) {
                    QStringList parts, patterns;
                    for (const QString &t : std::as_const(ticked)) {
                        parts << QStringLiteral("(%1)").arg(t);
                        // Takes over all patterns of each part, so combining an already combined
                        // condition again yields one flat list, though its text nests the
                        // brackets.
                        patterns << conditionPatterns.value(t);
                    }
                    const QString combined = parts.join(QStringLiteral(" AND "));
                    conditionPatterns[combined] = patterns;
                    items[2] = QStringList{combined} + rest;
                    fill();
                    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                } else if (listed.size() >= 2) {
                    // With two or more entries but fewer than two ticked, the window asks for a
                    // choice; with one entry or none it stays silent. The ticks remain in both
                    // cases.
                    EXPECT_EQ(ui.lastMessage(), QStringLiteral("请先选择要合并的项目!"));
                } else {
                    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
                }
            } else if (op < 66) {
                const QString pattern = QString::fromUtf8(tab == 0 ? kCategoryPatterns[pick(std::size(kCategoryPatterns))]
                                                                   : kCodePatterns[pick(std::size(kCodePatterns))]);
                note(QStringLiteral("add %1").arg(pattern));
                ui.clear();
                // Queued before the click, because cmdAdd asks for the pattern while the click is
                // being handled.
                ui.answerInput(pattern);
                QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
                // Entries just unticked leave the choice here, so a pattern that fits them adds
                // them again and the report names them as new.
                store();
                QStringList added;
                // Only values not yet chosen count: with A1 chosen, "A*" adds and reports A2
                // alone.
                for (const QString &v : fieldValues(tab))
                    if (wildMatch(v, pattern) && !containsNoCase(items[tab], v) && !containsNoCase(added, v))
                        added << v;
                if (!added.isEmpty()) {
                    // As with the conditions, only an addition to existing items sorts the list; a
                    // first one keeps the order of the goods.
                    const bool had = !items[tab].isEmpty();
                    items[tab] << added;
                    if (had)
                        std::sort(items[tab].begin(), items[tab].end(),
                                  [](const QString &a, const QString &b) { return textOrder().compare(a, b) < 0; });
                }
                fill();
                EXPECT_EQ(ui.lastMessage(), added.isEmpty() ? QStringLiteral("对不起,没有符合要求的项目或条件被添加!")
                                                             : QStringLiteral("新增下列项目:\n\n") + added.join(u';') + u'.');
            } else if (op < 80) {
                const QString pattern = QString::fromUtf8(tab == 0 ? kCategoryPatterns[pick(std::size(kCategoryPatterns))]
                                                                   : kCodePatterns[pick(std::size(kCodePatterns))]);
                note(QStringLiteral("remove %1").arg(pattern));
                ui.clear();
                ui.answerInput(pattern);
                QTest::mouseClick(w->cmdDel, Qt::LeftButton);
                store();
                QStringList removed;
                // Only chosen items can be removed; a value shown unticked has already gone with
                // store(). From A1 and C1, "?1" takes both, reported in the order of the list.
                for (const QString &i : std::as_const(items[tab]))
                    if (wildMatch(i, pattern))
                        removed << i;
                // A second loop, since the list must not be changed while it is being walked
                // through.
                for (const QString &r : std::as_const(removed))
                    items[tab].removeOne(r);
                fill();
                EXPECT_EQ(ui.lastMessage(), removed.isEmpty() ? QStringLiteral("对不起,没有符合条件的项目可以删除!")
                                                               : QStringLiteral("已经删除下列项目:\n\n") + removed.join(u';') + u'.');
            } else if (op < 86) {
                note(QStringLiteral("清除"));
                QTest::mouseClick(w->cmdClear, Qt::LeftButton);
                // Reached for the first two tabs only, as the conditions' tab combines in this
                // range. Ticks not yet stored go too, so store() is not called.
                items[tab].clear();
                fill();
            } else {
                note(QStringLiteral("执行"));
                // The split must go by the ticks as they stand. No fill() follows: the list keeps
                // showing unticked entries although they are no longer chosen.
                store();
                ui.clear();
                // Removes the set of an earlier split, so that the goods read below can only come
                // from this one.
                QFile::remove(target);
                // Decides whether an answer is queued: only a split with nothing chosen asks
                // before it copies the whole set.
                const bool nothing = items[0].isEmpty() && items[1].isEmpty() && items[2].isEmpty();
                if (nothing)
                    ui.answer(MsgAnswer::Yes);   // a copy of the whole set
                onModal<QFileDialog>([target](QFileDialog *d) {
                    chooseInDialog(*d, target);
                    // accept() is protected in QFileDialog but public in QDialog; the call is
                    // virtual and still runs the file dialog's own.
                    static_cast<QDialog *>(d)->accept();
                });
                QTest::mouseClick(w->cmdExcute, Qt::LeftButton);
                ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据拆分成功!"));
                QStringList all;
                for (const SplitGoods &g : kSplitGoods)
                    all << QString::fromUtf8(g.code);
                // With keepGoods set all six goods must be in the new set, whatever was chosen and
                // whether reversed or not.
                EXPECT_EQ(goodsCodesIn(target, AccountSetPassword()), keepGoods ? all : keptGoods())
                    << "categories " << items[0].join(u',').toStdString() << " codes " << items[1].join(u',').toStdString()
                    << " conditions " << items[2].join(u';').toStdString()
                    << (reverse ? " reversed" : "") << (keepGoods ? " keeping the goods" : "");
            }
            // Compared after every command carried out, so a difference shows at the step that
            // made it, not at a later split.
            EXPECT_EQ(shown(w), listed) << "the list";
            EXPECT_EQ(w->chkOption->isChecked(), onlyChosen);
            EXPECT_EQ(w->chkReverse->isChecked(), reverse);
            EXPECT_EQ(w->chkRemain->isChecked(), keepGoods);
        }
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileSplit"));
    // The steps are printed after a failure, or after any run when KV_SPLIT_TRACE is set.
    if (HasFailure() || std::getenv("KV_SPLIT_TRACE")) {
        std::cout << "KV_SPLIT_START=" << startNumber << ", the steps:\n";
        for (const QString &h : std::as_const(history))
            std::cout << "  " << h.toStdString() << '\n';
    }
    // The open set keeps every goods item.
    EXPECT_EQ(workspace->core.CurrentDB->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), int(std::size(kSplitGoods)));
}

} // namespace
} // namespace kv::test
