#include "OptionsFixture.h"
#include "mainwin/ColumnSets.h"
#include "reports/ViewReports.h"

#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

namespace kv::test {
namespace {

class TitlePageTest : public OptionsFixture
{
protected:
    void openPage()
    {
        open();
        tab(2);
        ui.clear();
    }
    QListWidget *list(const char *name) { return control<QListWidget>(QString::fromLatin1(name)); }
    static QStringList texts(QListWidget *l)
    {
        QStringList all;
        for (int i = 0; i < l->count(); ++i)
            all << l->item(i)->text();
        return all;
    }
    void select(QListWidget *l, const QString &text)
    {
        const auto found = l->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        const QRect r = l->visualItemRect(found.first());
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(l->currentItem(), found.first());
    }
    qint64 setNumber(const QString &key, const QString &layout)
    {
        return db().scalar("SELECT ID FROM 系统信息表 WHERE Type='Item' AND Value=? AND Demo=?", {key, layout}).toLongLong();
    }
    QStringList storedTitles(qint64 set, bool report)
    {
        const QString visible = report ? "PrnVisible" : "显示";
        const QString order = report ? "PrnOrder" : "序号";
        QStringList titles;
        QSqlQuery q = db().exec(QStringLiteral("SELECT 主题 FROM 项目信息表 WHERE ID=? AND \"%1\"<>0 ORDER BY \"%2\"").arg(visible, order), {set});
        while (q.next())
            titles << q.value(0).toString();
        return titles;
    }
};

TEST_F(TitlePageTest, TheFirstSetIsShownWithItsOtherColumnsOfferedWithoutIdColumns)
{
    openPage();
    const qint64 set = setNumber("InItem", "Normal");
    ASSERT_GT(set, 0);
    EXPECT_EQ(texts(list("lstSelected")), storedTitles(set, false));
    EXPECT_FALSE(texts(list("lstSelected")).isEmpty());
    for (const QString &name : texts(list("lstAll"))) {
        EXPECT_FALSE(name.contains("ID", Qt::CaseInsensitive)) << name.toStdString();
        EXPECT_FALSE(texts(list("lstSelected")).contains(name)) << name.toStdString();
    }
    EXPECT_TRUE(control("cmdTitle_8")->isEnabled());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(TitlePageTest, MovesAreStoredBySaveIntoTheSetShown)
{
    openPage();
    const qint64 set = setNumber("InItem", "Normal");
    QListWidget *selected = list("lstSelected");
    QListWidget *all = list("lstAll");
    const QStringList before = texts(selected);
    const QStringList reportBefore = storedTitles(set, true);
    ASSERT_GE(before.size(), 3);
    const QString dropped = before.at(1);

    // "<-" takes the chosen column out; "->" puts it back in front of the chosen one.
    select(selected, dropped);
    click("cmdTitle_2");
    EXPECT_FALSE(texts(selected).contains(dropped));
    EXPECT_EQ(all->currentItem()->text(), dropped);
    EXPECT_EQ(selected->currentItem()->text(), before.at(2));
    // "↓" on the last entry and "↑" on the first do nothing; "↑" moves up.
    select(selected, texts(selected).first());
    click("cmdTitle_4");
    EXPECT_EQ(texts(selected).first(), before.first());
    select(selected, before.at(2));
    click("cmdTitle_4");
    EXPECT_EQ(texts(selected).first(), before.at(2));
    EXPECT_EQ(selected->currentItem()->text(), before.at(2));

    click("cmdTitle_6");
    QStringList expected = before;
    expected.removeAt(1);
    expected.swapItemsAt(0, 1);
    EXPECT_EQ(storedTitles(set, false), expected);
    // The column taken out keeps its row, invisible, after the shown ones.
    EXPECT_EQ(db().scalar("SELECT 序号 FROM 项目信息表 WHERE ID=? AND 主题=?", {set, dropped}).toInt(), expected.size());
    // Report titles stay as they were.
    EXPECT_EQ(storedTitles(set, true), reportBefore);

    // "->" with a new column from the view makes a row for it.
    all->setCurrentRow(-1);
    const QString fresh = texts(all).last() == dropped ? texts(all).first() : texts(all).last();
    select(all, fresh);
    select(selected, expected.first());
    click("cmdTitle_3");
    EXPECT_EQ(texts(selected).first(), fresh);
    click("cmdTitle_6");
    EXPECT_EQ(storedTitles(set, false).first(), fresh);
}

// The column picked in either list stays picked when it is Ctrl+clicked: the arrows then move the
// column the user sees picked, and no other.
TEST_F(TitlePageTest, ThePickedColumnStaysPickedForTheArrows)
{
    openPage();
    QListWidget *selected = list("lstSelected");
    QListWidget *all = list("lstAll");
    const QStringList before = texts(selected);
    ASSERT_GE(before.size(), 3);
    const QString taken = before.at(1);
    select(selected, taken);
    const auto picked = [](QListWidget *l) {
        QStringList names;
        for (const QListWidgetItem *item : l->selectedItems())
            names << item->text();
        return names;
    };
    QTest::mouseClick(selected->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      selected->visualItemRect(selected->currentItem()).center());
    EXPECT_EQ(picked(selected), QStringList{taken});
    QTest::mouseClick(control("cmdTitle_2"), Qt::LeftButton);
    QStringList expected = before;
    expected.removeAt(1);
    EXPECT_EQ(texts(selected), expected);
    EXPECT_EQ(texts(all).last(), taken);
    EXPECT_EQ(picked(all), QStringList{taken});

    // The one just taken out, Ctrl+clicked in the available list, still goes back by "->".
    QTest::mouseClick(all->viewport(), Qt::LeftButton, Qt::ControlModifier, all->visualItemRect(all->currentItem()).center());
    EXPECT_EQ(picked(all), QStringList{taken});
    QTest::mouseClick(control("cmdTitle_3"), Qt::LeftButton);
    EXPECT_TRUE(texts(selected).contains(taken));
    EXPECT_FALSE(texts(all).contains(taken));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(TitlePageTest, ResetBringsBackTheStoredListsAndMoveAllEmptiesThem)
{
    openPage();
    const QStringList before = texts(list("lstSelected"));
    click("cmdTitle_0");
    EXPECT_TRUE(texts(list("lstSelected")).isEmpty());
    click("cmdTitle_7");
    EXPECT_EQ(texts(list("lstSelected")), before);
    click("cmdTitle_1");
    EXPECT_TRUE(texts(list("lstAll")).isEmpty());
}

TEST_F(TitlePageTest, ReportTitlesAreEditedApartFromDisplayTitles)
{
    openPage();
    const qint64 set = setNumber("InItem", "Normal");
    const QStringList display = storedTitles(set, false);
    click("optTitle_1");
    EXPECT_EQ(control<QLabel>("Label1_12")->text(), "打印字段");
    EXPECT_EQ(texts(list("lstSelected")), storedTitles(set, true));
    click("cmdTitle_0");
    click("cmdTitle_6");
    EXPECT_TRUE(storedTitles(set, true).isEmpty());
    EXPECT_EQ(storedTitles(set, false), display);
}

TEST_F(TitlePageTest, SummaryLayoutsOfferTheSummaryColumns)
{
    openPage();
    click("chkGather");
    EXPECT_EQ(control<QRadioButton>("optView_0")->text(), "类别汇总");
    const qint64 set = setNumber("InItem", "KindGroup");
    QStringList all = texts(list("lstSelected")) + texts(list("lstAll"));
    all.sort();
    QStringList expected = {"类别", "数量", "总额"};
    expected.sort();
    EXPECT_EQ(all, expected);
    EXPECT_EQ(texts(list("lstSelected")), storedTitles(set, false));
    click("chkGather");
    EXPECT_EQ(control<QRadioButton>("optView_0")->text(), "普通视图");
}

TEST_F(TitlePageTest, ASetTheAccountSetLacksIsMadeWhereTheViewReadsIt)
{
    db().exec("DELETE FROM 系统信息表 WHERE Type='Item' AND Value='InItem' AND Demo='Good'");
    openPage();
    click("optView_1");
    EXPECT_TRUE(texts(list("lstSelected")).isEmpty());
    select(list("lstAll"), texts(list("lstAll")).first());
    const QString column = list("lstAll")->currentItem()->text();
    click("cmdTitle_3");
    click("cmdTitle_6");
    const qint64 set = setNumber("InItem", "Good");
    ASSERT_GT(set, 0);
    EXPECT_EQ(storedTitles(set, false), QStringList({column}));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 项目信息表 WHERE ID=0").toInt(), 0);
}

// The application mode changed with 应用(&A) while the stock-out set is on the page: the page names
// its party columns with the new word, as the account set now does, so that 保存 keeps them.
TEST_F(TitlePageTest, ColumnsRenamedByAnAppliedModeKeepTheirPlaceThroughASave)
{
    openPage();
    choose("cmbTabs", 1);
    QListWidget *selected = list("lstSelected");
    ASSERT_TRUE(texts(selected).contains("领料人"));
    ASSERT_TRUE(texts(selected).contains("领料单位"));
    const QStringList before = texts(selected);
    // A move pending on the page: the first column goes to the available list.
    select(selected, before.first());
    click("cmdTitle_2");

    tab(0);
    click("optAppliance_1");
    click("cmdApply");
    ASSERT_EQ(ws->settings.OperMode, 1);
    tab(2);
    QStringList expected = before.mid(1);
    expected.replaceInStrings(QStringLiteral("领料"), QStringLiteral("提货"));
    EXPECT_EQ(texts(selected), expected);
    EXPECT_TRUE(texts(list("lstAll")).contains(before.first()));
    click("cmdTitle_6");
    EXPECT_EQ(storedTitles(setNumber("OutItem", "Normal"), false), expected);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 项目信息表 WHERE 主题 LIKE '领料%'").toInt(), 0);
}

// Another workstation changed the application mode while the stock-out set was on this page: the
// account set names the party columns with the new word, the page still with the old one. 保存
// takes the page's entries for those columns, keeping them shown in their place under the names
// the view has now, and adds no rows for names the view no longer has.
TEST_F(TitlePageTest, ColumnsRenamedElsewhereKeepTheirPlaceThroughASave)
{
    openPage();
    choose("cmbTabs", 1);
    QListWidget *selected = list("lstSelected");
    ASSERT_TRUE(texts(selected).contains("领料人"));
    const QStringList before = texts(selected);
    // The other workstation's change of mode.
    db().exec("UPDATE 项目信息表 SET 主题='提货人' WHERE 主题='领料人'");
    db().exec("UPDATE 项目信息表 SET 主题='提货单位' WHERE 主题='领料单位'");
    click("cmdTitle_6");
    QStringList expected = before;
    expected.replaceInStrings(QStringLiteral("领料"), QStringLiteral("提货"));
    EXPECT_EQ(storedTitles(setNumber("OutItem", "Normal"), false), expected);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 项目信息表 WHERE 主题 LIKE '领料%'").toInt(), 0);
}

// Older sets hold the shown flags as the words True/False. The page lists as shown exactly the columns
// the record view builds and the period report prints, offers a column whose flag reads False among
// the others, and a save without moves leaves the views as they were.
TEST_F(TitlePageTest, ShownFlagsHeldAsWordsAreListedAsTheViewsReadThem)
{
    struct Kind
    {
        bool report;
        const char *flag;
    };
    for (const Kind kind : {Kind{false, "显示"}, Kind{true, "PrnVisible"}}) {
        SCOPED_TRACE(kind.flag);
        const qint64 set = setNumber("InItem", "Normal");
        const QStringList before = storedTitles(set, kind.report);
        ASSERT_GE(before.size(), 3);
        const QString hidden = before.at(1);
        const QString shown = before.at(2);
        ASSERT_FALSE(hidden.contains("ID", Qt::CaseInsensitive));
        const QString flag = QString::fromUtf8(kind.flag);
        db().exec(QStringLiteral("UPDATE 项目信息表 SET \"%1\"='False' WHERE ID=? AND 主题=?").arg(flag), {set, hidden});
        db().exec(QStringLiteral("UPDATE 项目信息表 SET \"%1\"='True' WHERE ID=? AND 主题=?").arg(flag), {set, shown});
        const auto viewColumns = [&] {
            QStringList captions;
            if (kind.report) {
                for (const PrintColumn &c : LoadPrintColumns(db(), "Normal", "InItem").columns)
                    captions << c.DataField;
            } else {
                for (const ViewColumn &c : ReadColumnSet(db(), "Normal", "InItem"))
                    captions << c.caption;
            }
            return captions;
        };
        const QStringList viewed = viewColumns();
        ASSERT_FALSE(viewed.contains(hidden));
        ASSERT_TRUE(viewed.contains(shown));

        openPage();
        if (kind.report)
            click("optTitle_1");
        EXPECT_EQ(texts(list("lstSelected")), viewed);
        EXPECT_TRUE(texts(list("lstAll")).contains(hidden));
        click("cmdTitle_6");
        EXPECT_EQ(viewColumns(), viewed);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        dialog.reset();
    }
}

} // namespace
} // namespace kv::test
