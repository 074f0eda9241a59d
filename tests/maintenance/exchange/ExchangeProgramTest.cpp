// The export and import commands of the running program, the import window, its options and the
// error list with its log.
#include "AccessFiles.h"
#include "ImportFixture.h"
#include "mainwin/ProgramFixture.h"

#include "core/NewAccountSet.h"
#include "core/RegistrySettings.h"
#include "core/RuledLines.h"
#include "core/SystemPasswords.h"
#include "platform/Recordset.h"
#include "maintenance/DataExport.h"
#include "maintenance/ExportFormats.h"
#include "maintenance/ImportSources.h"
#include "maintenance/frmErrors.h"
#include "maintenance/frmImpOptions.h"
#include "maintenance/frmImports.h"
#include "maintenance/ui/ExchangeWindows.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/ui/DataGrid.h"
#include "users/clsPrivate.h"
#include "workspace/Workspace.h"
#include "support/FileSizeLimit.h"
#include "support/GrantedRights.h"
#include "support/ImmutableFile.h"
#include "support/ui/ComboClicks.h"
#include "support/ui/FileDialogs.h"
#include "support/ui/Typing.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QTreeWidget>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace kv::test {
namespace {

class ExchangeProgram : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        ASSERT_TRUE(makeAccountSet());
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerExchangeWindows(ws); }));
    }
    Database &db() { return workspace->core.CurrentDB.get(); }
    // Answers the next file dialog with a path.
    void chooseFile(const QString &path)
    {
        whenModal<QFileDialog>([path](QFileDialog &d) {
            chooseInDialog(d, path);
            QMetaObject::invokeMethod(&d, "accept");
        });
    }
    QPushButton *button(QWidget &w, const QString &name) { return w.findChild<QPushButton *>(name); }
    // In the open import window: 雇员信息表 as the target, the file browsed to as the source, and
    // the first target field paired with the first source field by the keyboard.
    void pairFirstStaffFields(QWidget &w, const QString &file)
    {
        auto *target = w.findChild<QComboBox *>(QStringLiteral("cboTarget"));
        target->setCurrentIndex(target->findText(QStringLiteral("雇员信息表")));
        chooseFile(file);
        QTest::mouseClick(button(w, QStringLiteral("cmdCmd_0")), Qt::LeftButton);
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.findChild<QListWidget *>(QStringLiteral("lstTarget"))->setCurrentRow(0);
        QTest::keyClick(w.findChild<QListWidget *>(QStringLiteral("lstSource")), Qt::Key_Space);
    }
};

TEST_F(ExchangeProgram, TextExportOfTheMainViewsWritesOneFilePerView)
{
    ASSERT_TRUE(action(QStringLiteral("mnuDBNText"))->isEnabled());
    const QString target = folder.filePath(QStringLiteral("export/chosen.csv"));
    QDir().mkpath(folder.filePath(QStringLiteral("export")));
    chooseFile(target);
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuDBNText"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜您!数据导出操作成功!"));
    const QStringList files = QDir(folder.filePath(QStringLiteral("export"))).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 2) << files.join(QLatin1Char(',')).toStdString();
    for (const QString &f : files)
        EXPECT_TRUE(f.endsWith(QStringLiteral(".csv")));
}

// Both views answered No: a file chosen to be replaced keeps what it held, and no workbook is
// made; a new database is made when the target is opened.
TEST_F(ExchangeProgram, MainViewsAnsweredNoLeaveTheChosenFileAsItWas)
{
    const struct
    {
        const char *command, *file;
        bool existing;
    } cases[] = {
        {"mnuDBNExcel7", "views.xls", false}, {"mnuDBNExcel7", "views.xls", true},
        {"mnuDBNMDB70", "views.MDB", false},  {"mnuDBNMDB70", "views.MDB", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.existing ? " over an existing file" : " to a new file"));
        const QString place = folder.filePath(QStringLiteral("export"));
        QDir(place).removeRecursively();
        QDir().mkpath(place);
        const QString target = QDir(place).filePath(QString::fromLatin1(c.file));
        if (c.existing) {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old content");
        }
        ui.clear();
        chooseFile(target);
        if (c.existing)
            ui.answer(MsgAnswer::No);   // 选'否'覆盖该文件
        ui.answer(MsgAnswer::No);
        ui.answer(MsgAnswer::No);
        click(QString::fromLatin1(c.command));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("没有导出任何数据."));
        const QStringList left = QDir(place).entryList(QDir::Files | QDir::Hidden);
        if (c.existing) {
            EXPECT_EQ(left, QStringList{QString::fromLatin1(c.file)});
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), QByteArray("old content"));
        } else if (QString::fromLatin1(c.command) == u"mnuDBNExcel7") {
            EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(',')).toStdString();
        } else {
            EXPECT_EQ(left, QStringList{QString::fromLatin1(c.file)});
        }
    }
}

// The main views exported to a workbook, read back sheet by sheet as a spreadsheet reader sees
// them: the record view's handler comes with his name, not with the key of his row, and no other
// column named with ID is written either.
TEST_F(ExchangeProgram, AWorkbookOfTheMainViewsHoldsNoColumnNamedWithId)
{
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES ('A01', '五金', '螺栓', 'M8', '个')"));
    db().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '一号库', 37)"));
    click(QStringLiteral("mnuViewRefresh"));
    const QString target = folder.filePath(QStringLiteral("views.xlsx"));
    chooseFile(target);
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuDBNExcel7"));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜您!数据导出操作成功!"));
    std::unique_ptr<ImportSource> book = OpenXlsxSource(target);
    ASSERT_EQ(book->tables().size(), 2) << book->tables().join(QLatin1Char(',')).toStdString();
    const QStringList record = book->fields(0);
    EXPECT_TRUE(record.contains(QStringLiteral("经办人"))) << record.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(record.contains(QStringLiteral("名称"))) << record.join(QLatin1Char(',')).toStdString();
    for (int t = 0; t < 2; ++t)
        for (const QString &f : book->fields(t))
            EXPECT_FALSE(f.contains(QStringLiteral("ID"), Qt::CaseInsensitive)) << t << ' ' << f.toStdString();
    const QStringList stock = book->fields(1);
    std::unique_ptr<ImportRows> rows = book->rows(1);
    QVector<QVariant> values;
    ASSERT_TRUE(rows->next(values));
    EXPECT_EQ(values.value(int(stock.indexOf(QStringLiteral("货品编码")))).toString(), QStringLiteral("A01"));
    EXPECT_EQ(values.value(int(stock.indexOf(QStringLiteral("数量")))).toDouble(), 37.0);
    EXPECT_FALSE(rows->next(values));
}

// A user who may export but sees none of the four stock views works with the record grid alone:
// the export offers the views the user sees, and the stock quantities of the hidden grid are not
// written to a file.
class ExportRightsProgram : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        std::unique_ptr<Database> db = makeAccountSet();
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES ('A01', '五金', '螺栓', 'M8', '个')"));
        db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '一号库', 37)"));
        // Wu sees the stock-in records and may export, nothing more.
        const RightsDigits rights{granted(0, {0}), granted(1, {}), granted(2, {}), granted(3, {7})};
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, 'Wu', '')"));
        const int wu = int(db->lastInsertRowId());
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('UPrivate', ?, NULL, ?)"),
                 {wu, packRights(rights)});
        db.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerExchangeWindows(ws); }));
        changeUser(QStringLiteral("Wu"), QString());
        ASSERT_EQ(workspace->currentUser()->Name, QStringLiteral("Wu"));
        ui.clear();
    }
};

TEST_F(ExportRightsProgram, TheHiddenStockViewIsNotExported)
{
    ASSERT_FALSE(program->mainWindow()->DBGrid(1)->isVisible());
    ASSERT_TRUE(action(QStringLiteral("mnuDBNText"))->isEnabled());
    const QString target = folder.filePath(QStringLiteral("export/chosen.csv"));
    QDir().mkpath(folder.filePath(QStringLiteral("export")));
    whenModal<QFileDialog>([target](QFileDialog &d) {
        chooseInDialog(d, target);
        QMetaObject::invokeMethod(&d, "accept");
    });
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuDBNText"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜您!数据导出操作成功!"));
    QStringList asked;
    for (const auto &m : ui.messages)
        if (m.text.startsWith(QStringLiteral("导出'")))
            asked << m.text;
    EXPECT_EQ(asked.size(), 1) << asked.join(QLatin1Char('|')).toStdString();
    const QStringList files = QDir(folder.filePath(QStringLiteral("export"))).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 1) << files.join(QLatin1Char(',')).toStdString();
    for (const QString &f : files) {
        QFile file(QDir(folder.filePath(QStringLiteral("export"))).filePath(f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(QString::fromLocal8Bit(file.readAll()).contains(QStringLiteral("一号库"))) << f.toStdString();
    }
}

// The default of a target field typed as a user types it, and the box left with Tab: a number field
// keeps the number the text starts with and shows it, with a beep; a text field takes Chinese from
// the input method and shows it without the blanks around it, which are not used either.
TEST_F(ExchangeProgram, ADefaultTypedIntoTheImportWindowShowsWhatWillBeUsed)
{
    frmImports w(*workspace);
    w.LoadTables();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *target = w.findChild<QComboBox *>(QStringLiteral("cboTarget"));
    target->setCurrentIndex(target->findText(QStringLiteral("货品信息表")));
    auto *targets = w.findChild<QListWidget *>(QStringLiteral("lstTarget"));
    auto *box = w.findChild<QLineEdit *>(QStringLiteral("txtDefault"));
    const auto typeDefault = [&](const QString &field, const QString &text) -> ImportField & {
        const QList<QListWidgetItem *> found = targets->findItems(field, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << field.toStdString();
        QTest::mouseClick(targets->viewport(), Qt::LeftButton, {}, targets->visualItemRect(found.value(0)).center());
        box->setFocus();
        box->selectAll();
        typeText(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
        return w.importFields()[targets->row(found.value(0))];
    };

    const ImportField &price = typeDefault(QStringLiteral("入库单价"), QStringLiteral("12kg"));
    EXPECT_EQ(price.DefaultValue, QStringLiteral("12"));
    EXPECT_EQ(box->text(), QStringLiteral("12"));
    EXPECT_EQ(ui.beeps, 1);

    ui.clear();
    const ImportField &name = typeDefault(QStringLiteral("名称"), QStringLiteral(" 螺栓 "));
    EXPECT_EQ(name.DefaultValue, QStringLiteral("螺栓"));
    EXPECT_EQ(box->text(), QStringLiteral("螺栓")) << "the box shows the value that will be used";
    EXPECT_EQ(ui.beeps, 0);
}

TEST_F(ExchangeProgram, ImportWindowMapsByClicksAndImportsADbfTable)
{
    const QString file = folder.filePath(QStringLiteral("staff.dbf"));
    writeDbf(file, {{QStringLiteral("编号"), 'N', 4}, {QStringLiteral("姓名"), 'C', 12}},
             {{QStringLiteral("1"), QStringLiteral("王五")}, {QStringLiteral("2"), QStringLiteral("赵六")}});
    ASSERT_TRUE(action(QStringLiteral("mnuFileImport"))->isEnabled());
    QString caption, state;
    whenModal<frmImports>([&](frmImports &w) {
        auto *target = w.findChild<QComboBox *>(QStringLiteral("cboTarget"));
        target->setCurrentIndex(target->findText(QStringLiteral("雇员信息表")));
        chooseFile(file);
        QTest::mouseClick(button(w, QStringLiteral("cmdCmd_0")), Qt::LeftButton);
        caption = w.windowTitle();
        auto *targets = w.findChild<QListWidget *>(QStringLiteral("lstTarget"));
        auto *sources = w.findChild<QListWidget *>(QStringLiteral("lstSource"));
        targets->setCurrentRow(0);   // 姓名: the source field of that name becomes current
        EXPECT_EQ(sources->currentItem()->text(), QStringLiteral("姓名"));
        QTest::keyClick(sources, Qt::Key_Space);
        EXPECT_EQ(targets->item(0)->text(), QStringLiteral("姓名 [1]"));
        QTest::mouseClick(button(w, QStringLiteral("cmdCmd_3")), Qt::LeftButton);
        state = w.findChild<QLabel *>(QStringLiteral("lblState"))->text();
        QTest::mouseClick(button(w, QStringLiteral("cmdCmd_5")), Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileImport"));
    EXPECT_TRUE(caption.startsWith(QStringLiteral("导入数据-\""))) << caption.toStdString();
    EXPECT_EQ(state, QStringLiteral("待命.."));
    EXPECT_TRUE(ui.messages.last().text.startsWith(QStringLiteral("恭喜!数据导入成功!\r\n新增记录:\t2")))
        << ui.lastMessage().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表 WHERE 姓名 IN ('王五','赵六')")).toInt(), 2);
}

// The import window by keyboard alone: Tab walks the target, then the source, the field's default
// and combine mode, then the buttons; the keys of the buttons browse, move a source field, open the
// options, import and close, and what was chosen with the keys is imported.
TEST_F(ExchangeProgram, TheImportWindowWorksByKeyboardAlone)
{
    const QString file = folder.filePath(QStringLiteral("staff.dbf"));
    writeDbf(file, {{QStringLiteral("编号"), 'N', 4}, {QStringLiteral("姓名"), 'C', 12}},
             {{QStringLiteral("1"), QStringLiteral("钱七")}, {QStringLiteral("2"), QStringLiteral("孙八")}});
    QStringList tabOrder, sourcesAfterMove;
    QString targetShown, mapped;
    bool optionsShown = false, closed = false;
    whenModal<frmImports>([&](frmImports &w) {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), key, mods);
        };
        auto *target = w.findChild<QComboBox *>(QStringLiteral("cboTarget"));
        auto *targets = w.findChild<QListWidget *>(QStringLiteral("lstTarget"));
        auto *sources = w.findChild<QListWidget *>(QStringLiteral("lstSource"));
        target->setFocus(Qt::TabFocusReason);
        do {
            tabOrder << QApplication::focusWidget()->objectName();
            press(Qt::Key_Tab);
        } while (QApplication::focusWidget() != target && tabOrder.size() < 30);

        for (int i = 0; i < target->count() && target->currentText() != QStringLiteral("雇员信息表"); ++i)
            press(Qt::Key_Down);
        targetShown = target->currentText();
        chooseFile(file);
        press(Qt::Key_B, Qt::AltModifier);   // 浏览(&B)
        ASSERT_TRUE(QTest::qWaitFor([&] { return sources->count() == 2; }, 3000));
        w.activateWindow();                  // back from the file dialog
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ASSERT_EQ(QApplication::focusWidget(), target);
        press(Qt::Key_Tab);                  // the target's fields
        ASSERT_EQ(QApplication::focusWidget(), targets);
        press(Qt::Key_Home);                 // 姓名: its source field of that name becomes current
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);                  // the source's fields
        ASSERT_EQ(QApplication::focusWidget(), sources);
        press(Qt::Key_Space);
        mapped = targets->item(0)->text();
        press(Qt::Key_U, Qt::AltModifier);   // 上移(&U)
        EXPECT_TRUE(QTest::qWaitFor([&] { return sources->currentRow() == 0; }, 3000));
        for (int i = 0; i < sources->count(); ++i)
            sourcesAfterMove << sources->item(i)->text();
        whenModal<frmImpOptions>([&](frmImpOptions &d) {
            optionsShown = true;
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        press(Qt::Key_O, Qt::AltModifier);   // 选项(&O)
        EXPECT_TRUE(QTest::qWaitFor([&] { return optionsShown && QApplication::activeModalWidget() == &w; }, 3000));
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        press(Qt::Key_I, Qt::AltModifier);   // 导入(&I)
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui.lastMessage().startsWith(QStringLiteral("恭喜!数据导入成功!")); }, 5000))
            << ui.lastMessage().toStdString();
        press(Qt::Key_C, Qt::AltModifier);   // 关闭(&C)
        closed = QTest::qWaitFor([&] { return !w.isVisible(); }, 3000);
        if (!closed)
            w.reject();
    });
    click(QStringLiteral("mnuFileImport"));
    EXPECT_EQ(tabOrder, (QStringList{QStringLiteral("cboTarget"), QStringLiteral("lstTarget"), QStringLiteral("cboSource"),
                                     QStringLiteral("lstSource"), QStringLiteral("txtDefault"), QStringLiteral("cboCombine"),
                                     QStringLiteral("cmdCmd_0"), QStringLiteral("cmdCmd_1"), QStringLiteral("cmdCmd_2"),
                                     QStringLiteral("cmdCmd_3"), QStringLiteral("cmdCmd_4"), QStringLiteral("cmdCmd_5")}));
    EXPECT_EQ(targetShown, QStringLiteral("雇员信息表"));
    EXPECT_EQ(mapped, QStringLiteral("姓名 [1]"));
    EXPECT_EQ(sourcesAfterMove, (QStringList{QStringLiteral("姓名"), QStringLiteral("编号")}));
    EXPECT_TRUE(optionsShown);
    EXPECT_TRUE(closed);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表 WHERE 姓名 IN ('钱七','孙八')")).toInt(), 2);
}

// Source fields chosen for a target field belong to the source they were chosen from: when another
// file is opened in its place (one without tables, or one that is refused), the source lists are
// empty and no target field still counts the fields of the file that was closed. The target list
// went on showing 姓名 [1], and the source list the closed file's fields.
TEST_F(ExchangeProgram, AnotherSourceOpenedInPlaceDropsTheFieldsChosenFromTheFirst)
{
    const QString staff = folder.filePath(QStringLiteral("staff.dbf"));
    writeDbf(staff, {{QStringLiteral("编号"), 'N', 4}, {QStringLiteral("姓名"), 'C', 12}},
             {{QStringLiteral("1"), QStringLiteral("王五")}});
    const QString empty = folder.filePath(QStringLiteral("empty.db"));
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("empty-source"));
        c.setDatabaseName(empty);
        ASSERT_TRUE(c.open());
        QSqlQuery(c).exec(QStringLiteral("PRAGMA user_version = 7"));
        c.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("empty-source"));
    const QString unknown = folder.filePath(QStringLiteral("notes.xls"));
    {
        QFile notes(unknown);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("no table of any kind\r\n");
    }
    struct Seen
    {
        QString target;
        int sources = -1, tables = -1;
    };
    QList<Seen> seen;
    whenModal<frmImports>([&](frmImports &w) {
        auto *target = w.findChild<QComboBox *>(QStringLiteral("cboTarget"));
        target->setCurrentIndex(target->findText(QStringLiteral("雇员信息表")));
        auto *targets = w.findChild<QListWidget *>(QStringLiteral("lstTarget"));
        auto *sources = w.findChild<QListWidget *>(QStringLiteral("lstSource"));
        auto *tables = w.findChild<QComboBox *>(QStringLiteral("cboSource"));
        for (const QString &next : {empty, unknown}) {
            chooseFile(staff);
            QTest::mouseClick(button(w, QStringLiteral("cmdCmd_0")), Qt::LeftButton);
            targets->setCurrentRow(0);
            QTest::keyClick(sources, Qt::Key_Space);
            seen << Seen{targets->item(0)->text(), int(sources->count()), int(tables->count())};
            chooseFile(next);
            QTest::mouseClick(button(w, QStringLiteral("cmdCmd_0")), Qt::LeftButton);
            seen << Seen{targets->item(0)->text(), int(sources->count()), int(tables->count())};
        }
        ui.clear();
        QTest::mouseClick(button(w, QStringLiteral("cmdCmd_3")), Qt::LeftButton);
        QTest::mouseClick(button(w, QStringLiteral("cmdCmd_5")), Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileImport"));
    ASSERT_EQ(seen.size(), 4);
    for (int i : {0, 2}) {
        EXPECT_EQ(seen[i].target, QStringLiteral("姓名 [1]"));
        EXPECT_EQ(seen[i].sources, 2);
    }
    for (int i : {1, 3}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].target, QStringLiteral("姓名"));
        EXPECT_EQ(seen[i].sources, 0);
        EXPECT_EQ(seen[i].tables, 0);
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();   // no source: nothing to import
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表 WHERE 姓名 = '王五'")).toInt(), 0);
}

// A source holding no table leaves nothing to import from: 导入 asks whether to end the run, and the
// run fails whichever the answer, with the words of a refused run and nothing written.
TEST_F(ExchangeProgram, ImportFromASourceWithoutTablesAsksToEndAndFails)
{
    const QString empty = folder.filePath(QStringLiteral("no-tables.db"));
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("no-tables"));
        c.setDatabaseName(empty);
        ASSERT_TRUE(c.open());
        QSqlQuery(c).exec(QStringLiteral("PRAGMA user_version = 7"));
        c.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("no-tables"));
    const QString question = QStringLiteral("未指定可用的数据表!确实要终止吗?");
    const QString failed = QStringLiteral("对不起!数据导入失败!");
    const struct
    {
        MsgAnswer answer;
        QStringList shown;
    } cases[] = {
        {MsgAnswer::Yes, {question, failed}},
        {MsgAnswer::No, {question, QStringLiteral("未指定可用的数据表!\r\n\r\n[错误:1000]"), failed}},
    };
    const int staffBefore = db().scalar(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表")).toInt();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer == MsgAnswer::Yes ? "Yes" : "No");
        QStringList shown;
        QString importCaption;
        bool importEnabled = false;
        whenModal<frmImports>([&](frmImports &w) {
            auto *target = w.findChild<QComboBox *>(QStringLiteral("cboTarget"));
            clickComboEntry(target, QStringLiteral("雇员信息表"));
            chooseFile(empty);
            QTest::mouseClick(button(w, QStringLiteral("cmdCmd_0")), Qt::LeftButton);
            ui.clear();
            ui.answer(c.answer);
            QTest::mouseClick(button(w, QStringLiteral("cmdCmd_3")), Qt::LeftButton);
            for (const auto &m : ui.messages)
                shown << m.text;
            importCaption = button(w, QStringLiteral("cmdCmd_3"))->text();
            importEnabled = button(w, QStringLiteral("cmdCmd_0"))->isEnabled();
            QTest::mouseClick(button(w, QStringLiteral("cmdCmd_5")), Qt::LeftButton);
        });
        click(QStringLiteral("mnuFileImport"));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(importCaption, QStringLiteral("导入(&I)"));
        EXPECT_TRUE(importEnabled);   // the window is left usable
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表")).toInt(), staffBefore);
    }
}

// The import window offers Access databases and Excel workbooks in its file dialog, and the files the
// Access and Excel export commands write, and imports a table of each.
TEST_F(ExchangeProgram, ImportWindowImportsATableOfADatabaseOrWorkbook)
{
    const QString mdb = folder.filePath(QStringLiteral("staff.mdb"));
    writeFile(mdb, JetFile(true).database(QStringLiteral("职员"), {{QStringLiteral("编号"), 4}, {QStringLiteral("姓名"), 10}},
                                          {{1, QStringLiteral("欧阳明")}, {2, QStringLiteral("司马青")}}));
    const QString exported = folder.filePath(QStringLiteral("staff.db"));
    {
        Recordset staff(db(), QStringLiteral("SELECT '欧阳明' AS 姓名, 1 AS 编号 UNION ALL SELECT '司马青', 2"));
        ExportEnvironment e{ui, db().path(), {}, {}, {}};
        e.chooseFile = [exported](const QString &, const ExportTarget &) { return exported; };
        ASSERT_EQ(RunDataExport(e, QStringLiteral("Microsoft Access;"), 32, &staff, QStringLiteral("职员")), ExportOutcome::Done);
    }
    const QString workbook = folder.filePath(QStringLiteral("staff.xlsx"));
    {
        Recordset staff(db(), QStringLiteral("SELECT '欧阳明' AS 姓名, 1 AS 编号 UNION ALL SELECT '司马青', 2"));
        ExportEnvironment e{ui, db().path(), {}, {}, {}};
        e.chooseFile = [workbook](const QString &, const ExportTarget &) { return workbook; };
        ASSERT_EQ(RunDataExport(e, QStringLiteral("Excel 8.0;"), 32, &staff, QStringLiteral("职员")), ExportOutcome::Done);
    }
    struct Case { const char *name; QString file; QString pattern; };
    const Case cases[] = {
        {"an Access database", mdb, QStringLiteral("*.mdb")},
        {"what the Access export wrote", exported, QStringLiteral("*.db")},
        {"what the Excel export wrote", workbook, QStringLiteral("*.xlsx")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM 雇员信息表 WHERE 姓名 IN ('欧阳明','司马青')"));
        QStringList filters, sourceTables;
        whenModal<frmImports>([&](frmImports &w) {
            auto *target = w.findChild<QComboBox *>(QStringLiteral("cboTarget"));
            target->setCurrentIndex(target->findText(QStringLiteral("雇员信息表")));
            whenModal<QFileDialog>([&](QFileDialog &d) {
                filters = d.nameFilters();
                chooseInDialog(d, c.file);
                QMetaObject::invokeMethod(&d, "accept");
            });
            QTest::mouseClick(button(w, QStringLiteral("cmdCmd_0")), Qt::LeftButton);
            auto *tables = w.findChild<QComboBox *>(QStringLiteral("cboSource"));
            for (int i = 0; i < tables->count(); ++i)
                sourceTables << tables->itemText(i);
            auto *targets = w.findChild<QListWidget *>(QStringLiteral("lstTarget"));
            auto *sources = w.findChild<QListWidget *>(QStringLiteral("lstSource"));
            targets->setCurrentRow(0);   // 姓名: the source field of that name becomes current
            QTest::keyClick(sources, Qt::Key_Space);
            QTest::mouseClick(button(w, QStringLiteral("cmdCmd_3")), Qt::LeftButton);
            QTest::mouseClick(button(w, QStringLiteral("cmdCmd_5")), Qt::LeftButton);
        });
        click(QStringLiteral("mnuFileImport"));
        EXPECT_TRUE(filters.join(QLatin1Char('|')).contains(c.pattern)) << filters.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(sourceTables, QStringList{QStringLiteral("职员")});
        EXPECT_TRUE(ui.messages.last().text.startsWith(QStringLiteral("恭喜!数据导入成功!\r\n新增记录:\t2")))
            << ui.lastMessage().toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表 WHERE 姓名 IN ('欧阳明','司马青')")).toInt(), 2);
    }
}

// The options open with their top left corner on the middle of the import window, showing the
// options in force, and Esc leaves them as they were.
TEST_F(ExchangeProgram, ImportOptionsOpenOnTheMiddleOfTheImportWindow)
{
    frmImports w(*workspace);
    w.move(200, 120);
    w.show();
    const QRect frame = w.frameGeometry();
    const QPoint middle(frame.left() + frame.width() / 2, frame.top() + frame.height() / 2);
    QPoint shownAt;
    bool errPreset = false, expPreset = false, zeroPreset = false;
    whenModal<frmImpOptions>([&](frmImpOptions &d) {
        shownAt = d.frameGeometry().topLeft();
        errPreset = d.findChild<QRadioButton *>(QStringLiteral("optImport_1"))->isChecked();
        expPreset = d.findChild<QRadioButton *>(QStringLiteral("optImport_3"))->isChecked();
        zeroPreset = d.findChild<QCheckBox *>(QStringLiteral("chkNoneZero"))->isChecked();
        QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optImport_2")), Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    QTest::mouseClick(button(w, QStringLiteral("cmdCmd_4")), Qt::LeftButton);
    EXPECT_EQ(shownAt, middle);
    EXPECT_TRUE(errPreset && expPreset && zeroPreset);
    EXPECT_EQ(w.options.errAction, 1) << "Esc applies nothing";
}

TEST_F(ExchangeProgram, ImportOptionsAreStoredOnlyWhenApplied)
{
    frmImports w(*workspace);
    w.show();
    whenModal<frmImpOptions>([&](frmImpOptions &d) {
        QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optImport_0")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optImport_5")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QCheckBox *>(QStringLiteral("chkNoneZero")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    QTest::mouseClick(button(w, QStringLiteral("cmdCmd_4")), Qt::LeftButton);
    EXPECT_EQ(w.options.errAction, 1);
    EXPECT_EQ(w.options.expAction, 0);
    EXPECT_TRUE(w.options.noneZero);
    EXPECT_FALSE(RegistrySettings().contains(RegistrySettings::settingsSection(), QStringLiteral("ErrAction")));

    whenModal<frmImpOptions>([&](frmImpOptions &d) {
        QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optImport_2")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optImport_4")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QCheckBox *>(QStringLiteral("chkNoneZero")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdApply")), Qt::LeftButton);
    });
    QTest::mouseClick(button(w, QStringLiteral("cmdCmd_4")), Qt::LeftButton);
    EXPECT_EQ(w.options.errAction, 2);
    EXPECT_EQ(w.options.expAction, 1);
    EXPECT_FALSE(w.options.noneZero);
    RegistrySettings store;
    EXPECT_EQ(store.setting(QStringLiteral("ErrAction")), QStringLiteral("2"));
    EXPECT_EQ(store.setting(QStringLiteral("ExpAction")), QStringLiteral("1"));
    EXPECT_EQ(store.setting(QStringLiteral("NoneZero")), QStringLiteral("False"));
    frmImports next(*workspace);
    EXPECT_EQ(next.options.errAction, 2) << "a new window reads them";
}

// The options by keyboard alone: arrows choose within a frame, Tab moves on, Space ticks, and the
// buttons answer their keys. The window has no default button: Enter applies nothing, since only
// 应用(&A) stores the options.
TEST_F(ExchangeProgram, ImportOptionsByKeyboardAlone)
{
    frmImports w(*workspace);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    bool openAfterEnter = false, storedAfterEnter = true;
    whenModal<frmImpOptions>([&](frmImpOptions &d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), key, mods);
        };
        auto *chosen = d.findChild<QRadioButton *>(QStringLiteral("optImport_1"));
        chosen->setFocus(Qt::TabFocusReason);
        // On a busy machine the focus arrives from the event loop: the keys go where it is.
        ASSERT_TRUE(QTest::qWaitFor([chosen] { return QApplication::focusWidget() == chosen; }));
        press(Qt::Key_Down);   // 略过错误继续
        press(Qt::Key_Return);
        QTest::qWait(200);     // a pressed button answers the moment after the key
        openAfterEnter = d.isVisible();
        storedAfterEnter = RegistrySettings().contains(RegistrySettings::settingsSection(), QStringLiteral("ErrAction"));
        press(Qt::Key_Tab);    // the conflict frame, on its chosen button 报错
        press(Qt::Key_Down);   // 略过继续
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("chkNoneZero"));
        press(Qt::Key_Space);
        press(Qt::Key_A, Qt::AltModifier);   // 应用(&A)
    });
    QTest::mouseClick(button(w, QStringLiteral("cmdCmd_4")), Qt::LeftButton);
    EXPECT_TRUE(openAfterEnter);
    EXPECT_FALSE(storedAfterEnter);
    EXPECT_EQ(w.options.errAction, 2);
    EXPECT_EQ(w.options.expAction, 1);
    EXPECT_FALSE(w.options.noneZero);
    EXPECT_EQ(RegistrySettings().setting(QStringLiteral("ExpAction")), QStringLiteral("1"));
}

// Options found in the settings store that are no choice the window offers (edited by hand, left
// by another program) open as the defaults, each on its own: a number past the last choice was
// taken for the last one, a word for the first, and a stored 0 ticked the zero filter.
TEST_F(ExchangeProgram, StoredImportOptionsThatAreNoChoiceOpenAsTheDefaults)
{
    struct Case
    {
        const char *errAction, *expAction, *noneZero;
        int errShown, expShown;
        bool zeroShown;
    };
    const Case cases[] = {
        {"7", "-1", "yes", 1, 0, true},
        {"abc", "3", "0", 1, 0, false},
        {" 2 ", "1", "-1", 2, 1, true},
        {"", "", "", 1, 0, true},
        {"0", "2", "false", 0, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.errAction) + "|" + c.expAction + "|" + c.noneZero);
        {
            RegistrySettings store;
            store.setSetting(QStringLiteral("ErrAction"), QString::fromLatin1(c.errAction));
            store.setSetting(QStringLiteral("ExpAction"), QString::fromLatin1(c.expAction));
            store.setSetting(QStringLiteral("NoneZero"), QString::fromLatin1(c.noneZero));
            store.sync();
        }
        QList<int> shown;
        bool zero = false;
        whenModal<frmImports>([&](frmImports &w) {
            whenModal<frmImpOptions>([&](frmImpOptions &d) {
                for (int i = 0; i < 6; ++i)
                    if (d.findChild<QRadioButton *>(QStringLiteral("optImport_%1").arg(i))->isChecked())
                        shown << i;
                zero = d.findChild<QCheckBox *>(QStringLiteral("chkNoneZero"))->isChecked();
                QTest::keyClick(&d, Qt::Key_Escape);
            });
            QTest::mouseClick(button(w, QStringLiteral("cmdCmd_4")), Qt::LeftButton);
            QTest::mouseClick(button(w, QStringLiteral("cmdCmd_5")), Qt::LeftButton);
        });
        click(QStringLiteral("mnuFileImport"));
        EXPECT_EQ(shown, (QList<int>{c.errShown, c.expShown + 3}));
        EXPECT_EQ(zero, c.zeroShown);
    }
}

TEST_F(ExchangeProgram, ErrorListSplitsItemsAndAppendsRuledBlocksToTheLog)
{
    const QStringList errors{QStringLiteral("3\t具有相同关键字的记录已经存在.\t张三;排它条件:[姓名]='张三'"),
                             QStringLiteral("7\t描述\t参考\t多余")};
    frmErrors w(ui, errors);
    w.logPath = folder.filePath(QStringLiteral("ImportErrors.log"));
    w.show();
    auto *list = w.findChild<QTreeWidget *>(QStringLiteral("lvwErrs"));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("参考"));
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lblInfo_1"))->text(), QStringLiteral("2"));
    auto *countCaption = w.findChild<QLabel *>(QStringLiteral("lblInfo_0"));
    ASSERT_NE(countCaption, nullptr);
    EXPECT_EQ(countCaption->text(), QStringLiteral("错误总计:"));
    QTest::mouseClick(button(w, QStringLiteral("cmdOpen")), Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!无日志文件!"));
    ui.answer(MsgAnswer::No);
    ui.answer(MsgAnswer::No);
    QTest::mouseClick(button(w, QStringLiteral("cmdSave")), Qt::LeftButton);
    QTest::mouseClick(button(w, QStringLiteral("cmdSave")), Qt::LeftButton);
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("错误列表被成功写入日志文件.查看其内容吗?")));
    QFile log(w.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QStringDecoder("GB18030").decode(log.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 32);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("数据导入错误日志")));
    EXPECT_EQ(lines[3], QStringLiteral(";") + QString(24, u'-'));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral(";Date:\t")));
    EXPECT_EQ(lines[6], QString());
    EXPECT_EQ(lines[7], QStringLiteral(";行号\t错误描述\t参考"));
    EXPECT_EQ(lines[9], errors[0]);
    EXPECT_EQ(lines[10], errors[1]) << "the log keeps the whole item";
    EXPECT_EQ(lines[11], QStringLiteral(";") + QString(9, u'-'));
    EXPECT_EQ(lines[12], QStringLiteral(";Record:\t2"));
    EXPECT_EQ(lines[14], QStringLiteral(";##############"));
    EXPECT_EQ(lines[15], QStringLiteral(";END OF THE LOG"));
    EXPECT_EQ(lines[17], lines[0]) << "a second save appends a second block";
}

// An import run just before midnight whose error list stays open past it: the block the list adds
// to the log is dated when it is saved, by the program's clock, on the new day.
TEST_F(ExchangeProgram, AnErrorListSavedAfterMidnightIsDatedTheNewDay)
{
    // Shared with the workspace, which reads it until the program has closed.
    const auto clock = std::make_shared<QDateTime>(QDate(2024, 2, 28), QTime(23, 59, 50));
    workspace->now = [clock] { return *clock; };
    const QString file = folder.filePath(QStringLiteral("staff.dbf"));
    writeDbf(file, {{QStringLiteral("编号"), 'N', 4}, {QStringLiteral("姓名"), 'C', 12}},
             {{QStringLiteral("1"), QStringLiteral("钱七")}, {QStringLiteral("2"), QStringLiteral("钱七")}});
    const QString logPath = folder.filePath(QStringLiteral("ImportErrors.log"));
    int listed = 0;
    whenModal<frmImports>([&](frmImports &w) {
        ASSERT_NO_FATAL_FAILURE(pairFirstStaffFields(w, file));
        whenModal<frmErrors>([&](frmErrors &list) {
            listed = list.findChild<QTreeWidget *>(QStringLiteral("lvwErrs"))->topLevelItemCount();
            *clock = QDateTime(QDate(2024, 2, 29), QTime(0, 1, 30));
            list.logPath = logPath;
            ui.answer(MsgAnswer::No);   // 查看其内容吗?
            QTest::mouseClick(button(list, QStringLiteral("cmdSave")), Qt::LeftButton);
            QTest::mouseClick(button(list, QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        ui.answer(MsgAnswer::Yes);   // 数据导入失败!您是否想查看错误列表?
        QTest::mouseClick(button(w, QStringLiteral("cmdCmd_3")), Qt::LeftButton);
        QTest::mouseClick(button(w, QStringLiteral("cmdCmd_5")), Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileImport"));
    EXPECT_EQ(listed, 1);
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QStringDecoder("GB18030").decode(log.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[4], QStringLiteral(";Date:\t2024-02-29 00:01"));
}

// A log the disk cannot take whole: the save says why instead of offering to show the log, and
// the list stays open to be saved again once there is room.
TEST_F(ExchangeProgram, ErrorListSavedOntoAFullDiskSaysWhyAndCanBeSavedAgain)
{
    QStringList errors;
    for (int i = 1; i <= 200; ++i)
        errors << QStringLiteral("%1\t具有相同关键字的记录已经存在.\t客户%1").arg(i);
    frmErrors w(ui, errors);
    w.logPath = folder.filePath(QStringLiteral("ImportErrors.log"));
    w.show();
    {
        FileSizeLimit full(1000);   // the head of the block fits, the list does not
        ASSERT_TRUE(full.ok());
        QTest::mouseClick(button(w, QStringLiteral("cmdSave")), Qt::LeftButton);
    }
    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("File too large")) << "the message names the refusal";
    EXPECT_TRUE(w.isVisible());
    ui.clear();
    ui.answer(MsgAnswer::No);
    QTest::mouseClick(button(w, QStringLiteral("cmdSave")), Qt::LeftButton);
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("错误列表被成功写入日志文件.查看其内容吗?")));
    QFile log(w.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString(QStringDecoder("GB18030").decode(log.readAll())).contains(QStringLiteral(";Record:\t200")));
}

// A save the disk refuses part-way leaves the log as it was (no log at all when there was none), so
// the save done again afterwards adds the one whole block it would have added the first time,
// instead of a block cut short followed by a second copy of the items it held.
TEST_F(ExchangeProgram, ErrorListTheDiskRefusesLeavesTheLogAsItWas)
{
    QStringList errors;
    for (int i = 1; i <= 200; ++i)
        errors << QStringLiteral("%1\t具有相同关键字的记录已经存在.\t客户%1").arg(i);
    const QString logPath = folder.filePath(QStringLiteral("ImportErrors.log"));
    const auto readLog = [&logPath] {
        QFile log(logPath);
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    const auto occurrences = [](const QString &text, const QString &part) {
        return text.count(part);
    };
    for (const bool earlierBlock : {false, true}) {
        SCOPED_TRACE(earlierBlock ? "a log with an earlier block" : "no log yet");
        QFile::remove(logPath);
        if (earlierBlock) {
            frmErrors first(ui, {QStringLiteral("1\t描述\t更早的参考")});
            first.logPath = logPath;
            first.show();
            ui.clear();
            ui.answer(MsgAnswer::No);
            QTest::mouseClick(button(first, QStringLiteral("cmdSave")), Qt::LeftButton);
            ASSERT_TRUE(ui.lastMessage().startsWith(QStringLiteral("错误列表被成功写入日志文件.")));
        }
        const QByteArray before = readLog();
        ASSERT_EQ(QFileInfo::exists(logPath), earlierBlock);

        frmErrors w(ui, errors);
        w.logPath = logPath;
        w.show();
        ui.clear();
        {
            FileSizeLimit full(before.size() + 1000);   // the head of the block fits, the list does not
            ASSERT_TRUE(full.ok());
            QTest::mouseClick(button(w, QStringLiteral("cmdSave")), Qt::LeftButton);
        }
        ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
        EXPECT_FALSE(ui.lastMessage().startsWith(QStringLiteral("错误列表被成功写入日志文件."))) << "never a success";
        EXPECT_EQ(QFileInfo::exists(logPath), earlierBlock) << "no log is left behind by a save that failed";
        const QByteArray afterFailure = readLog();
        EXPECT_EQ(afterFailure.size(), before.size()) << "the log holds nothing of the refused block";
        EXPECT_TRUE(afterFailure == before);

        ui.clear();
        ui.answer(MsgAnswer::No);
        QTest::mouseClick(button(w, QStringLiteral("cmdSave")), Qt::LeftButton);
        EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("错误列表被成功写入日志文件.查看其内容吗?")));
        const QByteArray after = readLog();
        ASSERT_TRUE(after.startsWith(before)) << "the earlier blocks stay as they were";
        const QString added = QStringDecoder("GB18030").decode(after.mid(before.size()));
        EXPECT_EQ(occurrences(added, QStringLiteral("数据导入错误日志")), 1) << "one block";
        EXPECT_EQ(occurrences(added, QStringLiteral(";END OF THE LOG")), 1);
        EXPECT_EQ(occurrences(added, QStringLiteral(";Record:\t200")), 1);
        for (const int item : {1, 37, 200})
            EXPECT_EQ(occurrences(added, QStringLiteral("\t客户%1\r\n").arg(item)), 1) << "item " << item << " once";
    }
}

// A log in a folder nobody may write to: the save names the log it could not open, in words the
// user reads, and the list stays open.
TEST_F(ExchangeProgram, ErrorListSavedIntoAFolderNobodyMayWriteToNamesTheLog)
{
    const QString locked = folder.filePath(QStringLiteral("只读"));
    ASSERT_TRUE(QDir().mkpath(locked));
    frmErrors w(ui, {QStringLiteral("1\t具有相同关键字的记录已经存在.\t客户1")});
    w.logPath = QDir(locked).filePath(QStringLiteral("ImportErrors.log"));
    w.show();
    {
        ImmutableFile noWriting(locked);
        if (!noWriting.ok())
            GTEST_SKIP() << "the file system has no immutable flag";
        QTest::mouseClick(button(w, QStringLiteral("cmdSave")), Qt::LeftButton);
    }
    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("无法打开文件 ") + QDir::toNativeSeparators(w.logPath));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(QFileInfo::exists(w.logPath));
}

// The error list keeps the widths the user gives its columns, whichever way it is closed.
TEST_F(ExchangeProgram, ErrorListRemembersItsColumnWidths)
{
    const QStringList errors{QStringLiteral("3\t具有相同关键字的记录已经存在.\t张三")};
    int widthShown = 0;
    whenModal<frmErrors>([&](frmErrors &w) {
        auto *list = w.findChild<QTreeWidget *>(QStringLiteral("lvwErrs"));
        list->header()->resizeSection(1, 150);   // the user drags the divider
        QTest::mouseClick(button(w, QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    ShowErrorList(ui, errors);
    const QString stored = RegistrySettings().setting(QStringLiteral("ErrGrid"));
    EXPECT_TRUE(stored.contains(QStringLiteral("错误描述=2250"))) << stored.toStdString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("行号="))) << stored.toStdString();

    whenModal<frmErrors>([&](frmErrors &w) {
        auto *list = w.findChild<QTreeWidget *>(QStringLiteral("lvwErrs"));
        widthShown = list->header()->sectionSize(1);
        list->header()->resizeSection(0, 90);
        w.close();   // the window's close box
    });
    ShowErrorList(ui, errors);
    EXPECT_EQ(widthShown, 150) << "a new list shows the stored width";
    EXPECT_TRUE(RegistrySettings().setting(QStringLiteral("ErrGrid")).contains(QStringLiteral("行号=1350")))
        << "closing with the close box keeps the widths too";
}

// A desktop with no text viewer to start (as under the offscreen platform): every way of showing
// the log, 打开日志 (clicked, or Esc, which presses it) and Yes after 保存到日志, says once, as
// information, that the user must open the log by hand, and the list stays open.
TEST_F(ExchangeProgram, ALogNoViewerCanShowIsToBeOpenedByHand)
{
    const QString byHand = QStringLiteral("对不起!未能成功启动文本编辑器(如:NotePad),请人工打开日志.");
    frmErrors w(ui, {QStringLiteral("3\t具有相同关键字的记录已经存在.\t张三")});
    w.logPath = folder.filePath(QStringLiteral("ImportErrors.log"));
    w.show();

    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(button(w, QStringLiteral("cmdSave")), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 2) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("错误列表被成功写入日志文件.查看其内容吗?\n")));
    EXPECT_EQ(ui.messages[1].text, byHand);
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Information);

    const std::function<void()> opens[] = {
        [&] { QTest::mouseClick(button(w, QStringLiteral("cmdOpen")), Qt::LeftButton); },
        [&] { QTest::keyClick(w.findChild<QTreeWidget *>(QStringLiteral("lvwErrs")), Qt::Key_Escape); },
    };
    for (const auto &open : opens) {
        ui.clear();
        open();
        ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages[0].text, byHand);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
        EXPECT_TRUE(w.isVisible());
    }
}

// An import stopped half-way through the window: Esc and the close box leave the window and its stop
// button in place while the run goes on; 停止 answered No goes on to the end, answered Yes rolls the
// run back and says so; either way the window is ready for the next import.
TEST_F(ExchangeProgram, ImportStoppedFromTheWindowIsTakenBackWhole)
{
    const QString file = folder.filePath(QStringLiteral("staff.dbf"));
    QList<QStringList> staff;
    for (int i = 1; i <= 60; ++i)
        staff << QStringList{QString::number(i), QStringLiteral("职员%1").arg(i)};
    writeDbf(file, {{QStringLiteral("编号"), 'N', 4}, {QStringLiteral("姓名"), 'C', 12}}, staff);
    const int before = db().scalar(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表")).toInt();

    struct Case { const char *name; MsgAnswer answer; int added; QString message; };
    const Case cases[] = {
        {"stop declined", MsgAnswer::No, 60, QStringLiteral("恭喜!数据导入成功!\r\n新增记录:\t60")},
        {"stop confirmed", MsgAnswer::Yes, 0, QStringLiteral("对不起!数据导入失败!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM 雇员信息表 WHERE substr(姓名, 1, 2) = '职员'"));
        ui.clear();
        bool shownAfterKeys = false, stopped = false;
        QString buttonAfter;
        bool inputsAfter = false;
        whenModal<frmImports>([&](frmImports &w) {
            auto *target = w.findChild<QComboBox *>(QStringLiteral("cboTarget"));
            ASSERT_NO_FATAL_FAILURE(pairFirstStaffFields(w, file));
            // Once the progress shows the first rows done: Esc, the close box, then 停止.
            auto *state = w.findChild<QLabel *>(QStringLiteral("lblState"));
            QTimer presser;
            presser.setInterval(0);
            QObject::connect(&presser, &QTimer::timeout, [&] {
                if (stopped || !state->text().startsWith(QStringLiteral("完成记录:")))
                    return;
                stopped = true;
                QTest::keyClick(&w, Qt::Key_Escape);
                w.close();
                shownAfterKeys = w.isVisible();
                ui.answer(c.answer);   // 处理过程被用户中断!确实要终止吗?
                QTest::mouseClick(button(w, QStringLiteral("cmdCmd_3")), Qt::LeftButton);
            });
            presser.start();
            QTest::mouseClick(button(w, QStringLiteral("cmdCmd_3")), Qt::LeftButton);
            presser.stop();
            buttonAfter = button(w, QStringLiteral("cmdCmd_3"))->text();
            inputsAfter = target->isEnabled() && button(w, QStringLiteral("cmdCmd_5"))->isEnabled();
            QTest::mouseClick(button(w, QStringLiteral("cmdCmd_5")), Qt::LeftButton);
        });
        click(QStringLiteral("mnuFileImport"));
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(shownAfterKeys) << "the window stays while its import runs";
        ASSERT_GE(ui.messages.size(), 2);
        EXPECT_EQ(ui.messages[ui.messages.size() - 2].text, QStringLiteral("处理过程被用户中断!确实要终止吗?"));
        EXPECT_TRUE(ui.lastMessage().startsWith(c.message)) << ui.lastMessage().toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表 WHERE substr(姓名, 1, 2) = '职员'")).toInt(), c.added);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表")).toInt(), before + c.added);
        EXPECT_EQ(buttonAfter, QStringLiteral("导入(&I)"));
        EXPECT_TRUE(inputsAfter);
    }
}

// While an import runs its button reads 停止(&B) and answers Alt+B, the key that browses for a source
// when the window is idle: the key stops the run rather than opening a file dialog. (Enough rows
// that the run outlasts the moment a button takes to answer its key.)
TEST_F(ExchangeProgram, AnImportIsStoppedWithTheKeyOfItsStopButton)
{
    const QString file = folder.filePath(QStringLiteral("staff.dbf"));
    QList<QStringList> staff;
    for (int i = 1; i <= 20000; ++i)
        staff << QStringList{QString::number(i), QStringLiteral("职员%1").arg(i)};
    writeDbf(file, {{QStringLiteral("编号"), 'N', 4}, {QStringLiteral("姓名"), 'C', 12}}, staff);
    bool stopped = false, dialogShown = false;
    QStringList asked;
    whenModal<frmImports>([&](frmImports &w) {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ASSERT_NO_FATAL_FAILURE(pairFirstStaffFields(w, file));
        auto *state = w.findChild<QLabel *>(QStringLiteral("lblState"));
        QTimer presser;
        presser.setInterval(0);
        QObject::connect(&presser, &QTimer::timeout, [&] {
            if (qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                dialogShown = true;
                QApplication::activeModalWidget()->close();
            }
            if (stopped || !state->text().startsWith(QStringLiteral("完成记录:")))
                return;
            stopped = true;
            ui.answer(MsgAnswer::Yes);   // 处理过程被用户中断!确实要终止吗?
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget *>(&w),
                            Qt::Key_B, Qt::AltModifier);
        });
        presser.start();
        QTest::mouseClick(button(w, QStringLiteral("cmdCmd_3")), Qt::LeftButton);
        presser.stop();
        QTest::mouseClick(button(w, QStringLiteral("cmdCmd_5")), Qt::LeftButton);
    });
    click(QStringLiteral("mnuFileImport"));
    for (const auto &m : ui.messages)
        asked << m.text;
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(dialogShown);
    EXPECT_TRUE(asked.contains(QStringLiteral("处理过程被用户中断!确实要终止吗?"))) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表 WHERE substr(姓名, 1, 2) = '职员'")).toInt(), 0);
}

TEST(RuledLines, WidthCountsTabsAndDoubleByteCharacters)
{
    EXPECT_EQ(RuledTextWidth(QStringLiteral("Date:\t2003-12-01 14:05")), 24);
    EXPECT_EQ(RuledTextWidth(QStringLiteral("Record:\t120")), 11);
    EXPECT_EQ(RuledTextWidth(QStringLiteral("\t")), 8);
    EXPECT_EQ(RuledTextWidth(QStringLiteral("12345678\t")), 16);
    EXPECT_EQ(RuledTextWidth(QStringLiteral("库存")), 4);
    EXPECT_EQ(RuledBlock(QStringLiteral("ab"), QStringLiteral("#")), QStringLiteral("##\r\nab\r\n##\r\n"));
    EXPECT_EQ(RuledBlock(QStringLiteral("ab"), QString(), QStringLiteral(";"), true), QStringLiteral("\r\n;ab\r\n"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_EQ(WriteRuledLine(QStringLiteral("库"), buffer, QStringLiteral("=")), 1);
    EXPECT_EQ(QStringDecoder("GB18030").decode(buffer.data()), QStringLiteral("==\r\n库\r\n==\r\n"));
}

} // namespace
} // namespace kv::test
