// The options and customization windows under an impatient user: the same command pressed again
// while the first press is still asking its question. The work is done once, on what the question
// named, with no failure reported for work that was done.
#include "options/OptionsFixture.h"
#include "options/DumpModePageFixture.h"
#include "options/RepairTableFixture.h"
#include "options/BillNoStyle.h"
#include "options/Options.h"
#include "options/frmCustomize.h"
#include "options/ApplyFieldChanges.h"
#include "options/frmUsrTBLs.h"
#include "core/SchemaHelpers.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"
#include "platform/FieldDef.h"
#include "platform/ui/DataGrid.h"
#include "support/ui/ComboClicks.h"
#include "support/ui/GridTyping.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <functional>

namespace kv::test {

namespace {

class OptionsImpatient : public OptionsFixture
{
};

TEST_F(OptionsImpatient, SavePressedAgainWhileItsQuestionIsOpen)
{
    const struct
    {
        const char *name;
        std::function<void()> prepare;   // what the user changed before saving
        const char *first;                                 // the button pressed first
        const char *second;                                // pressed again while it asks
        QString question;
        bool closed;                                       // the dialog closed by the save
    } cases[] = {
        {"确定 twice, asked to make the start set",
         [this] {
             click("optDataPath_1");
             type("txtDataAddress", dir.filePath(QStringLiteral("新帐套/start1.dat")));
         },
         "cmdOK", "cmdOK", kAskCreate, true},
        {"应用 twice, asked to make the start set",
         [this] {
             click("optDataPath_1");
             type("txtDataAddress", dir.filePath(QStringLiteral("新帐套/start2.dat")));
         },
         "cmdApply", "cmdApply", kAskCreate, false},
        {"应用 then 确定, asked to convert the numbers",
         [this] {
             tab(4);
             click("chkTNStyle");
         },
         "cmdApply", "cmdOK", kAskConvertNumbers, false},
        {"确定 twice, asked to drop the kit positions",
         [this] {
             tab(4);
             click("chkMultiPos");
             click("cmdApply");
             ui.clear();
             click("chkMultiPos");
         },
         "cmdOK", "cmdOK", kAskDropPositions, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        c.prepare();
        ui.clear();
        bool pressed = false;
        ui.whileShown = [&](const QString &text) {
            if (text == c.question && !std::exchange(pressed, true))
                click(QString::fromLatin1(c.second));
        };
        ui.answer(MsgAnswer::Yes);
        ui.answer(MsgAnswer::Yes);
        click(QString::fromLatin1(c.first));
        ui.whileShown = nullptr;
        ASSERT_TRUE(pressed) << "the question was not asked";
        QStringList shown;
        for (const auto &m : ui.messages)
            shown << m.text;
        EXPECT_EQ(shown, QStringList{c.question}) << "asked once and nothing reported";
        EXPECT_EQ(dialog->isVisible(), !c.closed);
        if (c.question == kAskCreate) {
            // The set made stays: the next cases start from it and are asked nothing about it.
            const QString made = storeValue(QStringLiteral("DataPath"));
            EXPECT_EQ(made, control<QLineEdit>(QStringLiteral("txtDataAddress"))->text());
            EXPECT_TRUE(made.startsWith(dir.filePath(QStringLiteral("新帐套/start"))));
            EXPECT_TRUE(QFileInfo(made).isFile());
            EXPECT_EQ(storeValue(QStringLiteral("AppMode")), QStringLiteral("1"));
        }
        if (c.question == kAskConvertNumbers) {
            EXPECT_EQ(stored(QStringLiteral("AlphaNo")), QStringLiteral("True"));
            EXPECT_EQ(db().field(QStringLiteral("入库记录表"), QStringLiteral("入库单号"))->type, FieldType::Text);
        }
        if (c.question == kAskDropPositions) {
            EXPECT_FALSE(FieldExists(&db(), QStringLiteral("套件配置表"), QStringLiteral("Position")));
        }
        dialog.reset();
    }
}


// The dialog closed by its title bar's close box with changes on several pages: nothing of them is
// stored and the program goes on with what it had, as after 取消; what 应用 stored before stays.
TEST_F(OptionsImpatient, CloseBoxStoresNothingNotApplied)
{
    open();
    click("chkBackUp_2");
    click("cmdApply");
    ASSERT_EQ(stored("AffirmNeeded"), QStringLiteral("-1"));
    pickEntry("cboCost", QStringLiteral("后进先出法"));
    tab(1);
    click("optCancel_1");
    tab(4);
    pickEntry("cboDecimals", QStringLiteral("0.000"));
    ui.clear();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(stored("CostMode"), QStringLiteral("0"));
    EXPECT_EQ(stored("CancelStrict"), QStringLiteral("0"));
    EXPECT_EQ(stored("Decimals"), QStringLiteral("<none>"));
    EXPECT_EQ(stored("AffirmNeeded"), QStringLiteral("-1"));
    EXPECT_EQ(ws->settings.CostMode, 0);
    EXPECT_EQ(ws->settings.CancelStrict, 0);
    EXPECT_EQ(ws->settings.Decimals, 2);
    EXPECT_TRUE(ws->settings.AffirmNeeded);
}

class DumpModesImpatient : public DumpModePageFixture
{
};

// 删除 or 保存 of the page 特殊处理 pressed again, or another mode chosen in its list, while the first
// press asks: the mode asked about is deleted or renamed once; no other mode is touched and no
// refusal follows the work done.
TEST_F(DumpModesImpatient, PageButtonPressedAgainWhileItAsks)
{
    const struct
    {
        const char *name;
        const char *button;
        const char *question;
        const char *typedName;   // typed into the name box first, or null
        QStringList storedAfter; // of 甲修, 乙修, 丙修: the modes stored afterwards
        const char *chosen;      // the mode chosen in the list meanwhile instead of pressing again, or null
    } cases[] = {
        {"删除 twice", "cmdDel", "您确实要尝试删除指定处理方式吗?", nullptr, {"乙修"}, nullptr},
        {"保存 twice with a new name", "cmdSave", "处理方式的名称已改变,保存新名称吗?", "丙修", {"乙修", "丙修"}, nullptr},
        {"删除 asked, 乙修 chosen meanwhile", "cmdDel", "您确实要尝试删除指定处理方式吗?", nullptr, {"乙修"}, "乙修"},
        {"保存 of a new name asked, 乙修 chosen meanwhile", "cmdSave", "处理方式的名称已改变,保存新名称吗?", "丙修",
         {"乙修", "丙修"}, "乙修"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type = 'DumpMode' AND Value IN ('甲修', '乙修', '丙修')"));
        openPage();
        addMode(QStringLiteral("甲修"));
        addMode(QStringLiteral("乙修"));
        pick(0, QStringLiteral("甲修"));
        if (c.typedName)
            type("txtDumpMode", QString::fromUtf8(c.typedName));
        ui.clear();
        bool pressed = false;
        const QString question = QString::fromUtf8(c.question);
        ui.whileShown = [&](const QString &text) {
            if (text.startsWith(question) && !std::exchange(pressed, true)) {
                if (c.chosen)
                    pick(0, QString::fromUtf8(c.chosen));
                else
                    click(QString::fromLatin1(c.button));
            }
        };
        ui.answer(MsgAnswer::Yes);
        ui.answer(MsgAnswer::Yes);
        click(QString::fromLatin1(c.button));
        ui.whileShown = nullptr;
        ASSERT_TRUE(pressed) << "the question was not asked";
        ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
        QStringList stored;
        for (const char *name : {"甲修", "乙修", "丙修"})
            if (storedMode(QString::fromUtf8(name)).CurrentState() == DumpModeState::Loaded)
                stored << QString::fromUtf8(name);
        EXPECT_EQ(stored, c.storedAfter);
        dialog.reset();
    }
}

class CustomizeImpatient : public RepairTableFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RepairTableFixture::SetUp());
        ws->users->CurrentUser = ws->users->newAccount();
        ws->users->CurrentUser->setID(13);
        ws->users->CurrentUser->Load(true, false, 0);
        ui.clear();
    }
    // The customization window shown, with the repair table (listed as 维修登记 or 维修记录) chosen in
    // its list: its table list, or null when the window did not come up.
    QComboBox *showOnRepairTable(frmCustomize &w)
    {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return nullptr;
        auto *tables = w.findChild<QComboBox *>(QStringLiteral("cboTables"));
        const QString shown =
            tables->findText(QStringLiteral("维修登记")) >= 0 ? QStringLiteral("维修登记") : QStringLiteral("维修记录");
        clickComboEntry(tables, shown);
        return tables;
    }
    // A field 备注 added through 添加 and not yet applied: the window's 应用.
    QAbstractButton *addNoteField(frmCustomize &w)
    {
        ui.answerInput(QStringLiteral("备注"));
        QTest::mouseClick(w.findChild<QAbstractButton *>(QStringLiteral("cmdAdd")), Qt::LeftButton);
        return w.findChild<QAbstractButton *>(QStringLiteral("cmdExcute"));
    }
    // The first record picked by its record selector, as the Delete key wants it.
    static void pickFirstRecord(DataGrid *grid)
    {
        QHeaderView *selectors = grid->verticalHeader();
        QTest::mouseClick(selectors->viewport(), Qt::LeftButton, {},
                          QPoint(selectors->width() / 2, selectors->sectionViewportPosition(0) + selectors->sectionSize(0) / 2));
    }
    QStringList rows(const QString &table)
    {
        QStringList texts;
        QSqlQuery q = db().exec(QStringLiteral("SELECT 内容 FROM \"%1\" ORDER BY ID").arg(table));
        while (q.next())
            texts << q.value(0).toString();
        return texts;
    }
};

// 删除 of the customization window pressed again while it asks: the table asked about is dropped
// once, and the table the list shows after it is kept.
TEST_F(CustomizeImpatient, DropPressedAgainWhileItAsks)
{
    for (const char *name : {"配件甲", "配件乙", "配件丙"})
        db().createTable(QString::fromUtf8(name), {FieldDef::longAuto(QStringLiteral("ID"))});
    frmCustomize w(*ws);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *tables = w.findChild<QComboBox *>(QStringLiteral("cboTables"));
    clickComboEntry(tables, QStringLiteral("配件乙"));
    ASSERT_EQ(tables->currentText(), QStringLiteral("配件乙"));
    auto *drop = w.findChild<QAbstractButton *>(QStringLiteral("cmdDrop"));
    ASSERT_TRUE(drop && drop->isEnabled());
    bool pressed = false;
    ui.question = QStringLiteral("您确实要删除数据表[配件乙]吗?");
    ui.meanwhile = [&] {
        if (!std::exchange(pressed, true))
            QTest::mouseClick(drop, Qt::LeftButton);
    };
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(drop, Qt::LeftButton);
    ui.meanwhile = nullptr;
    ASSERT_TRUE(pressed);
    EXPECT_FALSE(db().tableExists(QStringLiteral("配件乙")));
    EXPECT_TRUE(db().tableExists(QStringLiteral("配件甲")));
    EXPECT_TRUE(db().tableExists(QStringLiteral("配件丙")));
    EXPECT_TRUE(db().tableExists(QStringLiteral("维修记录")));
    for (const auto &m : ui.messages)
        EXPECT_EQ(m.icon, MsgIcon::Question) << m.text.toStdString();
    EXPECT_LT(tables->findText(QStringLiteral("配件乙")), 0);
    for (const char *name : {"配件甲", "配件丙"})
        EXPECT_GE(tables->findText(QString::fromUtf8(name)), 0) << name;
}

// 删除 of the user-tables browser, or the Delete key in its grid, pressed again while it asks: the
// record asked about is deleted once, and the record that became current after it is kept.
TEST_F(CustomizeImpatient, BrowserDeletePressedAgainWhileItAsks)
{
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "the Delete key" : "删除");
        db().exec(QStringLiteral("DELETE FROM 维修记录"));
        db().exec(QStringLiteral("INSERT INTO 维修记录(内容, 金额) VALUES('换轮胎', 12.5), ('补漆', 3), ('洗车', 1)"));
        frmUsrTBLs w(*ws);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        clickComboEntry(w.findChild<QComboBox *>(QStringLiteral("cboUsrTBLs")), QStringLiteral("维修记录"));
        auto *grid = w.findChild<DataGrid *>(QStringLiteral("DBGrid"));
        ASSERT_TRUE(grid);
        auto *del = w.findChild<QPushButton *>(QStringLiteral("cmdDelete"));
        ASSERT_TRUE(del && del->isEnabled());
        const auto press = [&] {
            if (byKey) {
                grid->setFocus();
                QTest::keyClick(grid, Qt::Key_Delete);
            } else {
                QTest::mouseClick(del, Qt::LeftButton);
            }
        };
        if (byKey) {
            pickFirstRecord(grid);
        }
        ui.clear();
        bool pressed = false;
        ui.question = QStringLiteral("您确实要删除当前记录吗?");
        ui.meanwhile = [&] {
            if (!std::exchange(pressed, true))
                press();
        };
        ui.answer(MsgAnswer::Yes);
        ui.answer(MsgAnswer::Yes);
        press();
        ui.meanwhile = nullptr;
        ASSERT_TRUE(pressed) << "the question was not asked";
        EXPECT_EQ(rows(QStringLiteral("维修记录")), (QStringList{"补漆", "洗车"}));
        for (const auto &m : ui.messages)
            EXPECT_EQ(m.icon, MsgIcon::Question) << m.text.toStdString();
    }
}

// 应用 of the customization window pressed again while it asks whether a narrower text field may cut
// its values: the second press is ignored, the field is narrowed once, its values cut as answered,
// and nothing fails.
TEST_F(CustomizeImpatient, ApplyPressedAgainWhileItAsksAboutANarrowerField)
{
    db().exec(QStringLiteral("INSERT INTO 维修记录(内容, 金额) VALUES('ABCDEFGHIJKL', 1), ('补漆', 3)"));
    frmCustomize w(*ws);
    QComboBox *tables = showOnRepairTable(w);
    ASSERT_TRUE(tables);
    auto *fieldList = w.findChild<QListWidget *>(QStringLiteral("lstField"));
    const auto items = fieldList->findItems(QStringLiteral("内容"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    QTest::mouseClick(fieldList->viewport(), Qt::LeftButton, {}, fieldList->visualItemRect(items.first()).center());
    auto *width = w.findChild<QLineEdit *>(QStringLiteral("txtValue"));
    ASSERT_TRUE(width && width->isEnabled());
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("10"));
    auto *apply = w.findChild<QAbstractButton *>(QStringLiteral("cmdExcute"));
    ASSERT_TRUE(apply && apply->isEnabled());
    ui.clear();
    bool pressed = false;
    ui.question = QStringLiteral("您新定义的字段宽度比原来的小");
    ui.meanwhile = [&] {
        if (!std::exchange(pressed, true)) {
            for (int i = 0; i < 4; ++i)
                ui.answer(MsgAnswer::Yes);   // whatever the second press asks
            QTest::mouseClick(apply, Qt::LeftButton);
        }
    };
    for (int i = 0; i < 3; ++i)
        ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(apply, Qt::LeftButton);
    ui.meanwhile = nullptr;
    ASSERT_TRUE(pressed) << "the question was not asked";
    // The questions of the one apply, each once.
    QStringList asked;
    for (const auto &m : ui.messages)
        asked << m.text.left(12);
    EXPECT_EQ(asked, (QStringList{kApplyQuestion.left(12), QStringLiteral("您新定义的字段宽度比原来"),
                                  QStringLiteral("字段[内容]有 1 行的")}));
    const std::optional<FieldDef> field = db().field(QStringLiteral("维修记录"), QStringLiteral("内容"));
    ASSERT_TRUE(field.has_value());
    EXPECT_EQ(field->size, 10);
    EXPECT_EQ(rows(QStringLiteral("维修记录")), (QStringList{"ABCDEFGHIJ", "补漆"}));
    for (const auto &m : ui.messages)
        EXPECT_EQ(m.icon, MsgIcon::Question) << m.text.toStdString();
}

// 应用 of the customization window pressed again while it asks to apply the field changes: the
// field added is added once and nothing fails.
TEST_F(CustomizeImpatient, ApplyPressedAgainWhileItAsks)
{
    frmCustomize w(*ws);
    QComboBox *tables = showOnRepairTable(w);
    ASSERT_TRUE(tables);
    auto *apply = addNoteField(w);
    ASSERT_TRUE(apply && apply->isEnabled());
    ui.clear();
    bool pressed = false;
    ui.question = kApplyQuestion;
    ui.meanwhile = [&] {
        if (!std::exchange(pressed, true))
            QTest::mouseClick(apply, Qt::LeftButton);
    };
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(apply, Qt::LeftButton);
    ui.meanwhile = nullptr;
    ASSERT_TRUE(pressed) << "the question was not asked";
    EXPECT_EQ(db().columnNames(QStringLiteral("维修记录")), (QStringList{"ID", "内容", "金额", "备注"}));
    for (const auto &m : ui.messages)
        EXPECT_EQ(m.icon, MsgIcon::Question) << m.text.toStdString();
}

// The user-tables browser closed by its title bar's close box while a text is still being typed into
// a cell: the text is kept, as leaving the row keeps it.
TEST_F(CustomizeImpatient, BrowserCloseBoxKeepsATextStillInItsCell)
{
    db().exec(QStringLiteral("INSERT INTO 维修记录(内容, 金额) VALUES('换轮胎', 12.5), ('补漆', 3)"));
    {
        frmUsrTBLs w(*ws);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        clickComboEntry(w.findChild<QComboBox *>(QStringLiteral("cboUsrTBLs")), QStringLiteral("维修记录"));
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        auto *grid = w.findChild<DataGrid *>(QStringLiteral("DBGrid"));
        ASSERT_TRUE(grid);
        const int text = gridColumnCaptioned(grid, QStringLiteral("内容"));
        ASSERT_GE(text, 0);
        grid->setFocus();
        grid->setCurrentCell(1, text);
        QTest::keyClick(grid, 'X');
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        ASSERT_TRUE(editor) << "no cell editor opened";
        QTest::keyClicks(editor, QStringLiteral("YZ"));
        w.close();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(rows(QStringLiteral("维修记录")), (QStringList{"换轮胎", "XYZ"}));
}

// 删除表 pressed while 应用 asks to apply the field changes of that very table: the press is
// ignored, and the field is added to the table, which stays.
TEST_F(CustomizeImpatient, DropPressedWhileApplyAsks)
{
    frmCustomize w(*ws);
    QComboBox *tables = showOnRepairTable(w);
    ASSERT_TRUE(tables);
    auto *apply = addNoteField(w);
    auto *drop = w.findChild<QAbstractButton *>(QStringLiteral("cmdDrop"));
    ASSERT_TRUE(apply && drop && drop->isEnabled());
    ui.clear();
    bool pressed = false;
    ui.question = kApplyQuestion;
    ui.meanwhile = [&] {
        if (!std::exchange(pressed, true)) {
            ui.answer(MsgAnswer::Yes);   // were the drop to ask
            QTest::mouseClick(drop, Qt::LeftButton);
        }
    };
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(apply, Qt::LeftButton);
    ui.meanwhile = nullptr;
    ASSERT_TRUE(pressed) << "the question was not asked";
    ASSERT_TRUE(db().tableExists(QStringLiteral("维修记录")));
    EXPECT_EQ(db().columnNames(QStringLiteral("维修记录")), (QStringList{"ID", "内容", "金额", "备注"}));
    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages.first().text, kApplyQuestion);
}

// Another table chosen in the user-tables browser while it asks whether to delete the current
// record: the record of the same number in the table now shown is not the one asked about, and
// nothing is deleted.
TEST_F(CustomizeImpatient, BrowserTableChangedWhileDeleteAsks)
{
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "the Delete key" : "删除");
        if (db().tableExists(QStringLiteral("配件")))
            db().dropTable(QStringLiteral("配件"));
        db().createTable(QStringLiteral("配件"), {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("内容"), 10)});
        db().exec(QStringLiteral("INSERT INTO 配件(内容) VALUES('轮胎'), ('油漆')"));
        db().exec(QStringLiteral("DELETE FROM 维修记录"));
        db().exec(QStringLiteral("INSERT INTO 维修记录(ID, 内容, 金额) VALUES(1, '换轮胎', 12.5), (2, '补漆', 3)"));
        frmUsrTBLs w(*ws);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        auto *list = w.findChild<QComboBox *>(QStringLiteral("cboUsrTBLs"));
        clickComboEntry(list, QStringLiteral("维修记录"));
        auto *grid = w.findChild<DataGrid *>(QStringLiteral("DBGrid"));
        auto *del = w.findChild<QPushButton *>(QStringLiteral("cmdDelete"));
        ASSERT_TRUE(grid && del && del->isEnabled());
        if (byKey) {
            pickFirstRecord(grid);
        }
        ui.clear();
        bool chosen = false;
        ui.question = QStringLiteral("您确实要删除当前记录吗?");
        ui.meanwhile = [&] {
            if (!std::exchange(chosen, true))
                clickComboEntry(list, QStringLiteral("配件"));
        };
        ui.answer(MsgAnswer::Yes);
        if (byKey) {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Delete);
        } else {
            QTest::mouseClick(del, Qt::LeftButton);
        }
        ui.meanwhile = nullptr;
        ASSERT_TRUE(chosen) << "the question was not asked";
        EXPECT_EQ(list->currentText(), QStringLiteral("配件"));
        EXPECT_EQ(rows(QStringLiteral("配件")), (QStringList{"轮胎", "油漆"}));
        EXPECT_EQ(rows(QStringLiteral("维修记录")), (QStringList{"换轮胎", "补漆"}));
    }
}

// Another table chosen while 应用 asks to apply the field added to 维修记录: the field goes to
// 维修记录 and the table chosen keeps its fields.
TEST_F(CustomizeImpatient, TableChosenWhileApplyAsks)
{
    db().createTable(QStringLiteral("配件"), {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("名称"), 10)});
    db().exec(QStringLiteral("INSERT INTO 配件(名称) VALUES('轮胎')"));
    frmCustomize w(*ws);
    QComboBox *tables = showOnRepairTable(w);
    ASSERT_TRUE(tables);
    auto *apply = addNoteField(w);
    ASSERT_TRUE(apply && apply->isEnabled());
    ui.clear();
    bool chosen = false;
    ui.question = kApplyQuestion;
    ui.meanwhile = [&] {
        if (!std::exchange(chosen, true))
            clickComboEntry(tables, QStringLiteral("配件"));
    };
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(apply, Qt::LeftButton);
    ui.meanwhile = nullptr;
    ASSERT_TRUE(chosen) << "the question was not asked";
    EXPECT_EQ(db().columnNames(QStringLiteral("维修记录")), (QStringList{"ID", "内容", "金额", "备注"}));
    EXPECT_EQ(db().columnNames(QStringLiteral("配件")), (QStringList{"ID", "名称"}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 名称 FROM 配件")).toString(), QStringLiteral("轮胎"));
    EXPECT_EQ(tables->currentText(), QStringLiteral("配件"));
    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
}

} // namespace

} // namespace kv::test
