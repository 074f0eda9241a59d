/*
 * Covers the record picker from the functions that build its search pattern, column list and SQL
 * up to the window itself on an account set with a few goods and customers. A picker built
 * directly takes its table and columns through ShowInfo(), then its text, mode or filter, and
 * reads its rows in TrackData(). TrackLookup() does all of this in one modal call and returns the
 * picked key, with the record's ID in a reference argument. Those tests set an onModal() handler
 * first and check afterwards what came back, what was stored and which messages were given.
 */
#include "PickerFixture.h"
#include "support/ui/DialogsDriver.h"

#include "core/RegistrySettings.h"
#include "core/TrackQuery.h"
#include "core/frmTrack.h"
#include "platform/Recordset.h"
#include "support/TempAccountSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

TEST(CoreTrackQuery, PatternsOfTheFiveMatchModes)
{
    // The mode decides where the asterisks go: after the text for a match on the left, before it
    // on the right, and on both sides for a match anywhere. An empty pattern means no condition,
    // which is what mode 4 and an exact match on empty text both give.
    EXPECT_EQ(trackPattern(0, QStringLiteral("A1")), QStringLiteral("A1*"));
    EXPECT_EQ(trackPattern(1, QStringLiteral("A1")), QStringLiteral("*A1"));
    EXPECT_EQ(trackPattern(2, QStringLiteral("A1")), QStringLiteral("*A1*"));
    EXPECT_EQ(trackPattern(3, QStringLiteral("A1")), QStringLiteral("A1"));
    EXPECT_EQ(trackPattern(4, QStringLiteral("A1")), QString());
    EXPECT_EQ(trackPattern(3, QString()), QString());
    EXPECT_EQ(trackMatchModes(), (QStringList{QStringLiteral("0-左端匹配"), QStringLiteral("1-右端匹配"),
                                             QStringLiteral("2-任意匹配"), QStringLiteral("3-严格匹配"),
                                             QStringLiteral("4-所有记录")}));
}

TEST(CoreTrackQuery, ColumnListAndStatement)
{
    // The ID column is put in front when the list lacks it, since a pick needs it. It is looked
    // for without regard to case, so "id" already counts as "ID" and keeps its spelling.
    EXPECT_EQ(trackColumnList({QStringLiteral("客户名称")}, QStringLiteral("Cus_ID")),
              (QStringList{QStringLiteral("Cus_ID"), QStringLiteral("客户名称")}));
    EXPECT_EQ(trackColumnList({QStringLiteral("id"), QStringLiteral("名称")}, QStringLiteral("ID")),
              (QStringList{QStringLiteral("id"), QStringLiteral("名称")}));
    EXPECT_EQ(trackColumnList({}, QStringLiteral("ID")), QStringList{QStringLiteral("ID")});
    // The pattern travels as a parameter and not inside the SQL text, so its quote needs no
    // doubling.
    const TrackStatement st = buildTrackStatement({QStringLiteral("ID"), QStringLiteral("货品编码")},
                                                  QStringLiteral("货品信息表"), QStringLiteral("货品编码"),
                                                  QStringLiteral("*'a*"), QString());
    EXPECT_EQ(st.sql, QStringLiteral("SELECT \"ID\", \"货品编码\" FROM \"货品信息表\" WHERE \"货品编码\" LIKE ? "
                                     "ORDER BY \"货品编码\""));
    EXPECT_EQ(st.params, QVariantList{QStringLiteral("*'a*")});
    // Without a pattern the WHERE part falls away along with its parameter; the order by the key
    // field stays.
    const TrackStatement all = buildTrackStatement({QStringLiteral("ID")}, QStringLiteral("T"), QStringLiteral("K"),
                                                   QString(), QString());
    EXPECT_EQ(all.sql, QStringLiteral("SELECT \"ID\" FROM \"T\" ORDER BY \"K\""));
    EXPECT_TRUE(all.params.isEmpty());
}

TEST(CoreTrackQuery, KindsAndHiddenFields)
{
    EXPECT_EQ(trackKind(0, {}, {}).title, QStringLiteral("辅助货品选择"));
    EXPECT_EQ(trackKind(2, {}, {}).keyField, QStringLiteral("姓名"));
    // The general kind builds its title around the field name it is given and takes "ID" as the
    // name of the ID column.
    const TrackKind general = trackKind(9, QStringLiteral("项目表"), QStringLiteral("项目"));
    EXPECT_EQ(general.title, QStringLiteral("辅助项目选择"));
    EXPECT_EQ(general.idName, QStringLiteral("ID"));
    // The hidden list is split at semicolons, and a leading asterisk matches any beginning.
    // "*Trans" hides both ITrans and dtrans, so the case of the letters does not matter.
    const QList<FieldDef> fields{FieldDef::longAuto(QStringLiteral("Emp_ID")), FieldDef::text(QStringLiteral("姓名"), 20),
                                 FieldDef::of(QStringLiteral("ITrans"), FieldType::Boolean),
                                 FieldDef::of(QStringLiteral("dtrans"), FieldType::Boolean),
                                 FieldDef::text(QStringLiteral("电话"), 20)};
    EXPECT_EQ(visibleTrackFields(fields, QStringLiteral("Emp_ID;*Trans")),
              (QStringList{QStringLiteral("姓名"), QStringLiteral("电话")}));
}

class CoreRecordPicker : public PickerFixture
{
protected:
    void SetUp() override
    {
        // The base set-up must run first, because the rows below are inserted into its database.
        PickerFixture::SetUp();
        // The codes differ by what they test: A1 at the start, at the end and in lower case, a
        // quote inside B1'X, and KIT1 as the only kit. Row counts in the tests rest on these five.
        addGoods(QStringLiteral("A1"), QStringLiteral("螺丝"), false);
        addGoods(QStringLiteral("a10"), QStringLiteral("螺母"), false);
        addGoods(QStringLiteral("B1'X"), QStringLiteral("垫片"), false);
        addGoods(QStringLiteral("KIT1"), QStringLiteral("套件甲"), true);
        addGoods(QStringLiteral("XA1"), QStringLiteral("弹簧"), false);
        database().exec(QStringLiteral("INSERT INTO 客户信息表(客户名称, Supplier) VALUES(?, 1)"), {QStringLiteral("东方公司")});
        database().exec(QStringLiteral("INSERT INTO 客户信息表(客户名称) VALUES(?)"), {QStringLiteral("西城商店")});
    }
    // The code also fills the 型号 column, so it is passed twice.
    void addGoods(const QString &code, const QString &name, bool kit)
    {
        database().exec(QStringLiteral("INSERT INTO 货品信息表(货品编码, 类别, 名称, 型号, Complex) VALUES(?, ?, ?, ?, ?)"),
                        {code, QStringLiteral("配件"), name, code, kit ? 1 : 0});
    }
    // Capitals are off and there is no finder by default; a test that needs either changes its own
    // copy.
    TrackServices services() { return TrackServices{database(), ui, settings.get(), false, {}}; }
    // Reads the first grid column, which is the key for goods and customers, as their ID column is
    // fetched but not shown.
    static QStringList keys(frmTrack &d)
    {
        QStringList list;
        QAbstractItemModel *m = d.dbgTrack->model();
        for (int r = 0; r < m->rowCount(); ++r)
            list.append(m->index(r, 0).data().toString());
        return list;
    }
    std::unique_ptr<frmTrack> goodsPicker(const QString &text, int mode)
    {
        auto d = std::make_unique<frmTrack>(services());
        const TrackKind k = trackKind(0, {}, {});
        d->sTrack = text;
        EXPECT_EQ(d->ShowInfo(k.table, k.keyField, k.colCaps, k.idName, k.title, k.hids), 1);
        // Text and mode are both settled before TrackData() reads the rows, so the result belongs
        // to this pair and not to a remembered mode.
        d->cboMatchMode->setCurrentIndex(mode);
        d->TrackData();
        return d;
    }
};

TEST_F(CoreRecordPicker, EachMatchModeNarrowsTheRows)
{
    struct Case { int mode; const char *text; QStringList expected; };
    // Letters match in either case, and a question mark stands for one character, so "a?0" finds
    // a10 even in the exact mode. Mode 4 ignores its text, and empty text in mode 2 matches all
    // five codes.
    const Case cases[] = {
        {0, "a1", {QStringLiteral("A1"), QStringLiteral("a10")}},
        {1, "a1", {QStringLiteral("A1"), QStringLiteral("XA1")}},
        {2, "A1", {QStringLiteral("A1"), QStringLiteral("a10"), QStringLiteral("XA1")}},
        {3, "A1", {QStringLiteral("A1")}},
        {3, "a?0", {QStringLiteral("a10")}},
        {4, "zzz", {QStringLiteral("A1"), QStringLiteral("a10"), QStringLiteral("B1'X"), QStringLiteral("KIT1"),
                    QStringLiteral("XA1")}},
        {2, "'", {QStringLiteral("B1'X")}},
        {2, "", {QStringLiteral("A1"), QStringLiteral("a10"), QStringLiteral("B1'X"), QStringLiteral("KIT1"),
                 QStringLiteral("XA1")}},
    };
    for (const Case &c : cases) {
        auto d = goodsPicker(QString::fromUtf8(c.text), c.mode);
        EXPECT_EQ(keys(*d), c.expected) << "mode " << c.mode << " text " << c.text;
        // A quote in the text must not upset the statement, which would show up as a message here.
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    }
}

TEST_F(CoreRecordPicker, RowsWithoutAKeyAreLeftOutByThePatternModesOnly)
{
    // Empty text in mode 0 still gives the pattern "*", and NULL never matches LIKE, so five rows
    // remain. Modes 3 and 4 give no pattern and so no condition, and the sixth row appears.
    database().exec(QStringLiteral("INSERT INTO 货品信息表(货品编码, 类别, 名称, 型号) VALUES(NULL, 'x', 'y', 'z')"));
    EXPECT_EQ(keys(*goodsPicker({}, 0)).size(), 5);
    EXPECT_EQ(keys(*goodsPicker({}, 3)).size(), 6);
    EXPECT_EQ(keys(*goodsPicker({}, 4)).size(), 6);
}

TEST_F(CoreRecordPicker, NarrowsWhileTypingWhenAutoTrackIsOn)
{
    auto d = goodsPicker({}, 0);
    d->chkTrack->setChecked(true);
    activate(d.get());
    d->txtTrack->setFocus();
    QTest::keyClicks(d->txtTrack, QStringLiteral("a1"));
    EXPECT_EQ(keys(*d), (QStringList{QStringLiteral("A1"), QStringLiteral("a10")}));
    // The position of the current row, then the number of rows.
    EXPECT_EQ(d->lblInfo[2]->text(), QStringLiteral("1/2"));
    QTest::keyClicks(d->txtTrack, QStringLiteral("0"));
    EXPECT_EQ(keys(*d), QStringList{QStringLiteral("a10")});

    // Unticking stores the choice at once, without waiting for the window to close.
    d->chkTrack->setChecked(false);
    EXPECT_EQ(settings->setting(QStringLiteral("AutoTrack")), QStringLiteral("0"));
    d->txtTrack->setText(QStringLiteral("X"));
    EXPECT_EQ(keys(*d), QStringList{QStringLiteral("a10")});   // waits for 刷新
    d->cmdRefresh->click();
    EXPECT_EQ(keys(*d), QStringList{QStringLiteral("XA1")});
    d->cmdClear->click();
    EXPECT_EQ(d->txtTrack->text(), QString());
    // Clearing reads the rows again by itself, even with automatic tracking off.
    EXPECT_EQ(keys(*d).size(), 5);
}

TEST_F(CoreRecordPicker, KitColumnShowsYesOrNoAndTheFilterNarrows)
{
    auto d = std::make_unique<frmTrack>(services());
    const TrackKind k = trackKind(0, {}, {});
    d->ShowInfo(k.table, k.keyField, k.colCaps, k.idName, k.title, k.hids);
    // The filter is set after ShowInfo() and takes effect when TrackData() next runs.
    d->sFilter = QStringLiteral("Complex=True");
    d->TrackData();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("辅助货品选择"));
    EXPECT_EQ(d->columnList(), QStringLiteral("ID,货品编码,类别,名称,型号,Complex"));
    QAbstractItemModel *m = d->dbgTrack->model();
    ASSERT_EQ(m->rowCount(), 1);
    // Complex is the sixth column fetched, but the ID is not shown, so it stands at index 4 of the
    // grid.
    EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), QStringLiteral("套件"));
    EXPECT_EQ(m->index(0, 4).data().toString(), QStringLiteral("是"));
    d->sFilter = QStringLiteral("Complex=False");
    d->TrackData();
    // The model pointer taken before is still good here: a new filter refills the same model.
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->index(0, 4).data().toString(), QStringLiteral("否"));
}

TEST_F(CoreRecordPicker, CustomerPickerReturnsTheNameAndItsID)
{
    // The database hands out the ID, so it is looked up rather than assumed.
    const qint64 id = database().scalar(QStringLiteral("SELECT Cus_ID FROM 客户信息表 WHERE 客户名称=?"),
                                        {QStringLiteral("西城商店")}).toLongLong();
    QStringList headers;
    QString title;
    onModal<frmTrack>([&](frmTrack *d) {
        title = d->windowTitle();
        for (int c = 0; c < d->dbgTrack->model()->columnCount(); ++c)
            headers.append(d->dbgTrack->model()->headerData(c, Qt::Horizontal).toString());
        d->dbgTrack->setCurrentIndex(d->dbgTrack->model()->index(0, 0));
        d->OKButton->click();
    });
    // No record has this value, so an ID left unset would be noticed.
    qint32 lID = -5;
    // The spaces around the text do not take part in the search, or the name would not be found.
    EXPECT_EQ(TrackLookup(services(), QStringLiteral(" 西城 "), lID, 1), QStringLiteral("西城商店"));
    EXPECT_EQ(lID, id);
    EXPECT_EQ(title, QStringLiteral("辅助客户选择"));
    // The ID comes back to the caller although the grid has no column for it.
    EXPECT_EQ(headers, QStringList{QStringLiteral("客户名称")});
}

TEST_F(CoreRecordPicker, ClosingReturnsNothingAndTheModeIsRememberedForNextTime)
{
    onModal<frmTrack>([](frmTrack *d) {
        EXPECT_EQ(d->cboMatchMode->currentIndex(), 2);   // the default
        d->cboMatchMode->setCurrentIndex(0);
        d->CancelButton->click();
    });
    // Closing without a pick resets the ID to 0, so a caller cannot take the old value for a
    // choice.
    qint32 lID = 77;
    EXPECT_EQ(TrackLookup(services(), QStringLiteral("A"), lID, 0), QString());
    EXPECT_EQ(lID, 0);
    EXPECT_EQ(settings->setting(QStringLiteral("MatchMode")), QStringLiteral("0"));

    int mode = -1;
    QStringList shown;
    onModal<frmTrack>([&](frmTrack *d) {
        mode = d->cboMatchMode->currentIndex();
        // In the remembered mode 0 "a" finds A1 and a10; the default mode 2 would have listed XA1
        // as well.
        shown = keys(*d);
        d->reject();   // Esc or the frame
    });
    lID = 3;
    EXPECT_EQ(TrackLookup(services(), QStringLiteral("a"), lID, 0), QString());
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("A1"), QStringLiteral("a10")}));
    EXPECT_EQ(lID, 0);
    // The grid's own layout is stored under the names of its columns, here after closing by
    // reject().
    EXPECT_TRUE(settings->setting(QStringLiteral("TrackGrid")).contains(QStringLiteral("货品编码=")));
}

TEST_F(CoreRecordPicker, InsertOnAnEmptyResultTakesNothing)
{
    // With no row to take, 插入 still closes the window and gives the same result as cancelling.
    onModal<frmTrack>([](frmTrack *d) { d->OKButton->click(); });
    qint32 lID = 9;
    EXPECT_EQ(TrackLookup(services(), QStringLiteral("nothing-like-this"), lID, 0), QString());
    EXPECT_EQ(lID, 0);
}

TEST_F(CoreRecordPicker, AutoCapitalTurnsTypedLettersIntoCapitals)
{
    // A copy of the services, so the option is on for this picker alone.
    TrackServices s = services();
    s.AutoCapital = true;
    frmTrack d(s);
    const TrackKind k = trackKind(0, {}, {});
    d.ShowInfo(k.table, k.keyField, k.colCaps, k.idName, k.title, k.hids);
    d.TrackData();
    activate(&d);
    d.txtTrack->setFocus();
    QTest::keyClicks(d.txtTrack, QStringLiteral("ab1_"));
    EXPECT_EQ(d.txtTrack->text(), QStringLiteral("AB1_"));

    // Letters an input method commits (a spelling committed as typed, or its Latin mode) are typed
    // letters too, as they are in the entry window; the composition shown meanwhile stays as it is.
    QInputMethodEvent spelling(QStringLiteral("cd"), {});
    QApplication::sendEvent(d.txtTrack, &spelling);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("cd中"));
    QApplication::sendEvent(d.txtTrack, &commit);
    EXPECT_EQ(d.txtTrack->text(), QStringLiteral("AB1_CD中"));
}

TEST_F(CoreRecordPicker, FindUsesTheGridsFinderOnTheCurrentColumn)
{
    QString field, title;
    int calls = 0;
    bool lastAgain = false;
    TrackServices s = services();
    // Takes the place of the grid's finder: it records what it was asked for and moves to the last
    // record, which the grid then has to follow.
    s.findRecord = [&](const QString &t, Recordset &rs, const QString &f, const QString &, bool again) {
        ++calls;
        title = t;
        field = f;
        lastAgain = again;
        rs.moveLast();
    };
    frmTrack d(s);
    const TrackKind k = trackKind(0, {}, {});
    d.ShowInfo(k.table, k.keyField, k.colCaps, k.idName, k.title, k.hids);
    d.TrackData();
    activate(&d);
    // Column 2 is 名称, since the columns shown start with 货品编码 and 类别. The search takes its field
    // from the current cell.
    d.dbgTrack->setCurrentIndex(d.dbgTrack->model()->index(0, 2));
    d.cmdSearch->click();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(title, QStringLiteral("货品信息表"));
    EXPECT_EQ(field, QStringLiteral("名称"));
    EXPECT_FALSE(lastAgain);
    // The finder moved only the recordset, so row 4 and "5/5" show that both the grid and the
    // position label were brought into line with it.
    EXPECT_EQ(d.dbgTrack->currentIndex().row(), 4);
    EXPECT_EQ(d.lblInfo[2]->text(), QStringLiteral("5/5"));
    // F3 repeats the search, which the finder learns from its last argument.
    QTest::keyClick(&d, Qt::Key_F3);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(lastAgain);

    // Without a finder there is nothing to call, so the button is disabled.
    frmTrack without(services());
    EXPECT_FALSE(without.cmdSearch->isEnabled());
}

TEST_F(CoreRecordPicker, ABadFilterIsReportedAndLeavesNoRows)
{
    auto d = std::make_unique<frmTrack>(services());
    const TrackKind k = trackKind(0, {}, {});
    d->ShowInfo(k.table, k.keyField, k.colCaps, k.idName, k.title, k.hids);
    // The statement fails on the unknown column. The error ends as one warning, with an empty grid
    // and the wait cursor taken back.
    d->sFilter = QStringLiteral("NoSuchColumn=1");
    d->TrackData();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(d->dbgTrack->model()->rowCount(), 0);
    EXPECT_FALSE(ui.waitCursor);
}

// The kit window offers plain goods only (Complex=False) as components. A goods item made a kit on
// another workstation while the list was open is no longer one of those: 插入 does not hand it back,
// so it never becomes a component of a kit; the list is read again without it.
TEST_F(CoreRecordPicker, ARowThatNoLongerFitsTheCallersFilterIsNotHandedBack)
{
    QStringList shownAfter;
    onModal<frmTrack>([&](frmTrack *d) {
        ASSERT_EQ(keys(*d).first(), QStringLiteral("A1"));
        // Done while the list is open, so the grid still offers A1 although it no longer meets
        // Complex=False.
        database().exec(QStringLiteral("UPDATE 货品信息表 SET Complex=1 WHERE 货品编码='A1'"));
        d->dbgTrack->setCurrentIndex(d->dbgTrack->model()->index(0, 0));
        d->OKButton->click();
        // The refused pick leaves the window open; the rows are read here, after the list was
        // renewed, and the cancel then lets the call return.
        shownAfter = keys(*d);
        d->CancelButton->click();
    });
    qint32 lID = 0;
    EXPECT_EQ(TrackLookup(services(), QStringLiteral("A1"), lID, 0, QString(), QString(), QStringLiteral("Complex=False")),
              QString());
    // The ID must stay 0 as well, or a caller going by the ID alone would still take the record.
    EXPECT_EQ(lID, 0);
    EXPECT_FALSE(shownAfter.contains(QStringLiteral("A1"))) << shownAfter.join(u',').toStdString();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("记录已被修改,不再符合选择条件。"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
}

// A stored script opens the picker on any table and field it names (GetFromList). The stored
// password forms of the users and of the account set are no key to pick and no column to read there,
// as in every other statement a script runs.
TEST_F(CoreRecordPicker, AScriptsPickerNeverShowsOrHandsBackStoredPasswords)
{
    // Read straight from the database, to be compared with what the picker shows.
    const QString userHash =
        database().scalar(QStringLiteral("SELECT Demo FROM 系统信息表 WHERE Type='Operator' AND ID=13")).toString();
    const QString kStoredForm = QStringLiteral("$argon2");
    // Makes sure the marker really occurs in the stored value; otherwise the checks below would
    // pass without testing anything.
    ASSERT_TRUE(userHash.contains(kStoredForm)) << userHash.toStdString();
    const QString adminName =
        database().scalar(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='Operator' AND ID=13")).toString();
    // What the pick of the administrator's row hands back: nothing for the password column, the name
    // for the name column; the program's own tables stay closed.
    struct Case { const char *table; const char *field; QString picked; qint32 id; };
    const Case cases[] = {{"系统信息表", "Demo", QString(), 0},
                          {"系统信息表", "Value", adminName, 13},
                          {"MSysKV_Info", "Value", QString(), 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        ui.messages.clear();
        QStringList cells;
        onModal<frmTrack>([&](frmTrack *d) {
            // Mode 4 lists all records, so the wanted row does not depend on the mode remembered
            // from the case before.
            d->cboMatchMode->setCurrentIndex(4);
            QAbstractItemModel *m = d->dbgTrack->model();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int col = 0; col < m->columnCount(); ++col)
                    cells.append(m->index(r, col).data().toString());
            // The senior administrator's account row (ID 13).
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, 0).data().toString() == QLatin1String("13"))
                    d->dbgTrack->setCurrentIndex(m->index(r, 0));
            d->OKButton->click();
        });
        qint32 lID = 0;
        // Kind 9 is the general one and takes table and field from the caller, as a script names
        // them.
        const QString picked = TrackLookup(services(), QString(), lID, 9, QString::fromUtf8(c.table),
                                           QString::fromUtf8(c.field), QString());
        EXPECT_EQ(picked, c.picked);
        EXPECT_EQ(lID, c.id);
        // Every visible cell is checked and not just the picked one, since showing the value would
        // already be too much.
        for (const QString &cell : cells)
            EXPECT_FALSE(cell.contains(kStoredForm) || cell == userHash) << cell.toStdString();
        // An error text could quote the value too, so the messages are searched for it as well.
        for (const auto &m : ui.messages)
            EXPECT_FALSE(m.text.contains(kStoredForm)) << m.text.toStdString();
    }
}

} // namespace
