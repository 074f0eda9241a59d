// Opening the entry window: the number proposal, the lists filled at opening, the record being
// modified, the reference right, the user fields and the document scripts.
#include "EntryFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QStatusBar>
#include <QGroupBox>
#include <QPixmap>

#include <map>

namespace kv::test {
namespace {

// A script engine that records what the window hands it. Its "OnLoad" writes the quantity.
class RecordingScript : public ActionScript
{
public:
    // Kept apart from the engine, which belongs to whoever receives the unique_ptr. Tests can then
    // still read the log after a window opened as a temporary is gone.
    struct Log
    {
        QString imported;
        bool databaseFunctions = false;
        QStringList controls;
        QStringList runs;
    };
    explicit RecordingScript(Log &log) : m_log(log) {}

    void importScripts(const QString &stored) override { m_log.imported = stored; }
    void useDatabaseFunctions(Database &, UserService &) override { m_log.databaseFunctions = true; }
    void addControl(const QString &name, QObject *control, const QString &) override
    {
        // The map compares keys by case, so a lookup would miss "onload" against "OnLoad"; the
        // scan compares without case. The name is logged only after this check, so a refused
        // control never appears in Log::controls.
        for (const auto &[key, value] : m_controls)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                throw ScriptError(ScriptError::DuplicateKey, QStringLiteral("此键已经与该集合的一个元素相关联"));
        m_controls[name] = control;
        m_log.controls << name;
    }
    bool ExistScript(const QString &name) const override
    {
        // True when the stored text begins with the name, so "OnLoad:=SET;数量;9" has the script
        // OnLoad. A script placed later in the text would not be found.
        return m_log.imported.startsWith(name, Qt::CaseInsensitive);
    }
    long Excute(const QString &name, QVariantList &) override
    {
        // Logged before the existence check, so runs holds every name the window asked for, stored
        // or not.
        m_log.runs << name;
        // The stored text is not interpreted: whatever follows the name, the quantity becomes 9.
        // The count() check matters because operator[] would insert a null pointer for an
        // unregistered name, and the next line would call through it. setProperty reaches the box
        // through QObject, so the engine need not know its class.
        if (ExistScript(name) && m_controls.count(QStringLiteral("数量")))
            m_controls[QStringLiteral("数量")]->setProperty("text", QStringLiteral("9"));
        return 0;
    }
    QString parameterValue(const QString &name) const override
    {
        // This engine has no parameters, so a window that asked for one would get a ScriptError
        // instead of an invented value.
        throw ScriptError(ScriptError::NotFound, name);
    }

private:
    // Refers to the fixture's log, which must outlive the engine.
    Log &m_log;
    // The controls are not owned here; the pointers are used only while a script runs.
    std::map<QString, QObject *> m_controls;
};

class EntryWindowOpening : public EntryFixture
{
protected:
    void useRecordingScripts()
    {
        // Must be called before open() for a window to get this engine. The lambda captures the
        // fixture, so each engine it makes writes to the same scriptLog.
        scripts = ScriptHost([this] { return std::make_unique<RecordingScript>(scriptLog); });
    }

    // Shared by the engines of one test: a later import replaces the text, while controls and runs
    // keep growing.
    RecordingScript::Log scriptLog;
};

TEST_F(EntryWindowOpening, ProposesTheNextNumberPaddedUnderAutoFormat)
{
    // 123 + 1 = 124, padded to seven digits. The cursor stands after the last digit, and
    // lastBillCode() keeps the stored number, not the proposed one.
    setSetting(QStringLiteral("LastCode0"), QStringLiteral("123"));
    auto w = open(0);
    EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("0000124"));
    EXPECT_EQ(w->txtGoodInf[0]->cursorPosition(), 7);
    EXPECT_EQ(w->lastBillCode(), QStringLiteral("123"));

    // The second window proposes 124 again, now unpadded, which also shows that opening alone does
    // not use up a number.
    settings.AutoFormat = false;
    w = open(0);
    EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("124"));
    EXPECT_EQ(w->txtGoodInf[0]->cursorPosition(), 3);
}

TEST_F(EntryWindowOpening, KindWithoutLastNumberStartsAtOne)
{
    // No LastCode2 is stored: the last number counts as 0 and the proposal is 1.
    auto w = open(2);
    EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("0000001"));
    EXPECT_EQ(w->lastBillCode(), QStringLiteral("0"));
}

TEST_F(EntryWindowOpening, EachKindReadsItsOwnLastNumber)
{
    setSetting(QStringLiteral("LastCode0"), QStringLiteral("5"));
    setSetting(QStringLiteral("LastCode1"), QStringLiteral("17"));
    // Stored with leading zeros: 0000099 is read as 99 and gives 100, padded again to seven
    // digits.
    setSetting(QStringLiteral("LastCode3"), QStringLiteral("0000099"));
    EXPECT_EQ(open(0)->txtGoodInf[0]->text(), QStringLiteral("0000006"));
    EXPECT_EQ(open(1)->txtGoodInf[0]->text(), QStringLiteral("0000018"));
    EXPECT_EQ(open(3)->txtGoodInf[0]->text(), QStringLiteral("0000100"));
}

TEST_F(EntryWindowOpening, LetterNumbersKeepTheirFormAndTheEightDigitPattern)
{
    settings.AlphaNo = true;
    // Only the digits after the letters count up, and they keep their width: 0099 becomes 0100
    // behind CK. Six characters result, not padded to seven, so the cursor is at 6.
    setSetting(QStringLiteral("LastCode1"), QStringLiteral("CK0099"));
    auto w = open(1);
    EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("CK0100"));
    EXPECT_EQ(frmInOut::Tag(w->txtGoodInf[0]), QStringLiteral("00000000"));
    EXPECT_EQ(w->txtGoodInf[0]->cursorPosition(), 6);

    // Nothing but nines follows the letter, so the next number would need one more digit. The box
    // is expected to stay empty.
    setSetting(QStringLiteral("LastCode1"), QStringLiteral("X9999999999"));
    EXPECT_EQ(open(1)->txtGoodInf[0]->text(), QString());
}

TEST_F(EntryWindowOpening, ShowsItIsBusyAndIdleAfterwards)
{
    auto w = open(0);
    // first() must not be called on an empty list, so the test stops here if no status was shown.
    // The history is needed because statusText holds just the final text.
    ASSERT_FALSE(ui.statusHistory.isEmpty());
    EXPECT_EQ(ui.statusHistory.first(), QStringLiteral("正在搜索并加载辅助数据,请稍候..."));
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_TRUE(ui.messages.isEmpty());
}

class EntryWindowLists : public EntryWindowOpening
{
protected:
    void SetUp() override
    {
        EntryWindowOpening::SetUp();
        // The data is chosen so that filters show. Of four goods in two categories only A01 gets
        // stock, so a stock-out can offer 五金 and 螺栓 but not 电料 or 螺母. A02 alone is given its unit
        // explicitly, which makes two units. Each employee and partner fits one direction.
        const long bolt = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺栓"), QStringLiteral("M8"));
        addGoods(QStringLiteral("A02"), QStringLiteral("五金"), QStringLiteral("螺栓"), QStringLiteral("M10"), QStringLiteral("只"));
        addGoods(QStringLiteral("A03"), QStringLiteral("五金"), QStringLiteral("螺母"), QStringLiteral("M8"));
        addGoods(QStringLiteral("B01"), QStringLiteral("电料"), QStringLiteral("开关"), QStringLiteral("K1"));
        addStock(bolt, QStringLiteral("一库"));
        addEmployee(QStringLiteral("张三"), QStringLiteral("ITrans"));
        addEmployee(QStringLiteral("李四"), QStringLiteral("OTrans"));
        addPartner(QStringLiteral("甲厂"), QStringLiteral("Supplier"));
        addPartner(QStringLiteral("乙店"), QStringLiteral("Customer"));
    }
};

TEST_F(EntryWindowLists, FillsCategoryUnitHandlerAndPartyButNotNamesModelsOrLocations)
{
    auto w = open(0);
    // Four goods give two entries, as repeated categories and units are listed once.
    EXPECT_EQ(items(w->cmbGoodInf[0]).size(), 2);
    EXPECT_EQ(items(w->cmbGoodInf[4]).size(), 2);
    EXPECT_EQ(items(w->cmbGoodInf[5]), QStringList{"张三"});
    EXPECT_EQ(items(w->cmbGoodInf[6]), QStringList{"甲厂"});
    for (int i : {1, 2, 3, 7})
        EXPECT_EQ(w->cmbGoodInf[i]->count(), 0) << i;
    // Nothing is chosen for the user.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(w->cmbGoodInf[i]->currentText().isEmpty()) << i;

    // A stock-out lists just the category that has stock, and takes the handler and the party of
    // the other direction.
    w = open(1);
    EXPECT_EQ(items(w->cmbGoodInf[0]), QStringList{"五金"});
    EXPECT_EQ(items(w->cmbGoodInf[5]), QStringList{"李四"});
    EXPECT_EQ(items(w->cmbGoodInf[6]), QStringList{"乙店"});
}

TEST_F(EntryWindowLists, RegistrationAndQueryFillOnlyCategoryAndUnit)
{
    for (int mode : {5, 6}) {
        SCOPED_TRACE(mode);
        auto w = open(mode);
        EXPECT_GT(w->cmbGoodInf[0]->count(), 0);
        EXPECT_GT(w->cmbGoodInf[4]->count(), 0);
        for (int i : {1, 2, 3, 5, 6, 7})
            EXPECT_EQ(w->cmbGoodInf[i]->count(), 0) << i;
    }
}

TEST_F(EntryWindowLists, WithoutAutoFiltOnlyTheProcessingModesAreListed)
{
    settings.AutoFilt = false;
    for (int mode : {0, 1, 2, 3, 5, 6}) {
        SCOPED_TRACE(mode);
        auto w = open(mode);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(w->cmbGoodInf[i]->count(), 0) << i;
        // The list of box 7 does not depend on AutoFilt: mode 3 has its two entries even with the
        // switch off.
        EXPECT_EQ(w->cmbGoodInf[7]->count(), mode == 3 ? 2 : 0);
    }
}

TEST_F(EntryWindowLists, ModifyingShowsTheRecordAndItsNameAndModelLists)
{
    settings.OperModeWord = QStringLiteral("领料");
    posting.ModifyMode = 1;
    int reads = 0;
    // Stands in for reading the record. sTexts fill the combo boxes in index order, sValues the
    // text boxes 0 to 4 (number, quantity, price, total, code), and sExValues the user fields from
    // box 5 on.
    loadRecordInfo = [&reads](GoodInfLine &line) {
        ++reads;
        line.sTexts = QStringList{"五金", "螺栓", "M10", "一库", "只", "李四", "乙店", ""};
        line.sValues = QStringList{"42", "5", "12", "60", " A02 "};
        line.sExValues = QStringList{"红"};
        return true;
    };
    // One user field is defined so that box 5 exists to take 红.
    settings.ActionEXDefs[1] = QStringLiteral("颜色,,0");
    // A decoy: had the window proposed a number, it would show 0000078 instead of the record's
    // 0000042.
    setSetting(QStringLiteral("LastCode1"), QStringLiteral("77"));
    auto w = open(1);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(w->cmbGoodInf[0]->currentText(), QStringLiteral("五金"));
    EXPECT_EQ(w->cmbGoodInf[1]->currentText(), QStringLiteral("螺栓"));
    EXPECT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("M10"));
    EXPECT_EQ(w->cmbGoodInf[3]->currentText(), QStringLiteral("一库"));
    EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("李四"));
    EXPECT_EQ(w->cmbGoodInf[6]->currentText(), QStringLiteral("乙店"));
    // The record's number, formatted by the number pattern, not a proposal.
    EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("0000042"));
    EXPECT_EQ(w->txtGoodInf[1]->text(), QStringLiteral("5.00"));
    // The set prices its stock-outs itself (consumption mode): the correction is priced from its
    // cost again, and the price and total say so; the record's own figures stay in the line's values.
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("自动"));
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("自动"));
    // The box shows the code without its blanks, while values() below still returns " A02 " as it
    // was read.
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("A02"));
    EXPECT_EQ(w->txtGoodInf[5]->text(), QStringLiteral("红"));
    EXPECT_EQ(w->values(), (QStringList{"42", "5", "12", "60", " A02 "}));
    EXPECT_TRUE(w->lastBillCode().isEmpty());
    EXPECT_FALSE(w->cmdCommand[1]->isEnabled());
    EXPECT_TRUE(w->cmdCommand[2]->isEnabled());
    // Names of the record's category, models of its category and name.
    EXPECT_EQ(items(w->cmbGoodInf[1]), QStringList{"螺栓"});
    // Two goods are called 螺栓, but only the M8 one has stock, so the list has one entry although
    // the box shows the record's M10.
    EXPECT_EQ(items(w->cmbGoodInf[2]).size(), 1);
}

TEST_F(EntryWindowLists, ModifyingWithoutCurrentRecordShowsEmptyFields)
{
    posting.ModifyMode = 1;
    // A false return means there is no record to show. The number box then stays empty instead of
    // falling back to a proposal, and no message appears.
    loadRecordInfo = [](GoodInfLine &) { return false; };
    auto w = open(0);
    EXPECT_TRUE(w->txtGoodInf[0]->text().isEmpty());
    EXPECT_FALSE(w->cmdCommand[1]->isEnabled());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(EntryWindowLists, RegistrationOpenedDuringAModificationIsANewGoods)
{
    posting.ModifyMode = 1;
    settings.TaxRate = 170;
    int reads = 0;
    // Would put 42 into box 0 if it were called. Mode 5 ignores ModifyMode, so the box shows the
    // tax rate and the reader is never used.
    loadRecordInfo = [&reads](GoodInfLine &line) {
        ++reads;
        line.sValues = QStringList{"42", "5", "12", "60", "A02"};
        return true;
    };
    auto w = open(5);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("170"));
    EXPECT_EQ(w->txtGoodInf[1]->text(), QString());
    EXPECT_TRUE(w->cmdCommand[1]->isEnabled());
}

TEST_F(EntryWindowOpening, ReferenceButtonFollowsTheQueryRight)
{
    EXPECT_TRUE(open(0)->cmdRefers->isEnabled());
    // With admin gone the right is missing, and the button must be off in each mode.
    admin.reset();
    for (int mode : {0, 1, 2, 3, 5, 6})
        EXPECT_FALSE(open(mode)->cmdRefers->isEnabled()) << mode;
}

TEST_F(EntryWindowOpening, UserFieldsStandTwoARowBelowTheFixedFields)
{
    // Semicolons separate the fields and commas the parts of one; the first part is the caption.
    // The later parts may be empty or absent, as in 批号.
    settings.ActionEXDefs[0] = QStringLiteral("颜色,颜色,0;尺寸,,1;批号");
    auto w = open(0);
    EXPECT_EQ(w->userFieldNames(), (QStringList{"颜色", "尺寸", "批号"}));
    ASSERT_TRUE(w->txtGoodInf.contains(7));
    EXPECT_FALSE(w->txtGoodInf.contains(8));
    EXPECT_EQ(w->Label1[13]->text(), QStringLiteral("颜色:"));
    EXPECT_EQ(w->Label1[14]->text(), QStringLiteral("尺寸:"));
    EXPECT_EQ(w->Label1[15]->text(), QStringLiteral("批号:"));
    // Positions are in twips. Two columns start at 1060 and 3960, and a row is 384 high: the third
    // field goes to 2544 + 384 = 2928.
    EXPECT_EQ(w->twips(w->txtGoodInf[5]), QRect(1060, 2544, 1800, 300));
    EXPECT_EQ(w->twips(w->txtGoodInf[6]), QRect(3960, 2544, 1800, 300));
    EXPECT_EQ(w->twips(w->txtGoodInf[7]), QRect(1060, 2928, 1800, 300));
    // Compared by right edge because the captions are aligned to the right with the fixed captions
    // above them, whatever their length.
    EXPECT_EQ(w->twips(w->Label1[13]).right(), w->twips(w->Label1[0]).right());
    EXPECT_EQ(w->twips(w->Label1[14]).right(), w->twips(w->Label1[4]).right());
    // The frame ends 414 below the top of the last row: 2928 + 414 = 3342.
    EXPECT_EQ(w->twips(w->Frame).height(), 3342);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->twips(w->cmdCommand[i]).top(), 480 + 3342 + 100) << i;
    // Adds up from the top to 4557: the frame's top and height, a gap of 100, the button row, a
    // gap of 50 and the status bar's 285. The bar therefore starts at 4272.
    EXPECT_EQ(w->innerHeightTwips(), 480 + 3342 + 100 + 300 + 50 + 285);
    EXPECT_EQ(w->twips(w->stbTipInf).top(), w->innerHeightTwips() - 285);
    for (int box : {5, 6, 7}) {
        EXPECT_EQ(w->txtGoodInf[box]->parentWidget(), w->Frame);
        EXPECT_TRUE(frmInOut::Tag(w->txtGoodInf[box]).isEmpty());
        EXPECT_TRUE(w->txtGoodInf[box]->text().isEmpty());
        // isHidden() rather than isVisible(), which is false for every child as long as the window
        // itself has not been shown.
        EXPECT_FALSE(w->txtGoodInf[box]->isHidden());
    }
    // Caption and box of each field after the party and before the buttons.
    EXPECT_EQ(w->TabIndex(w->Label1[13]), 27);
    // Caption and box take turns, so the three fields use 27 to 32 and the first button follows at
    // 33.
    EXPECT_EQ(w->TabIndex(w->txtGoodInf[5]), 28);
    EXPECT_EQ(w->TabIndex(w->txtGoodInf[7]), 32);
    EXPECT_EQ(w->TabIndex(w->cmdCommand[0]), 33);
    // Still the five fixed boxes; user fields are not counted among them.
    EXPECT_EQ(w->textFields().size(), 5);
}

TEST_F(EntryWindowOpening, TransferUserFieldsStartBelowTheMovedRow)
{
    settings.ActionEXDefs[2] = QStringLiteral("车号,,0");
    auto w = open(2);
    // One row higher than in mode 0: 2544 - 384 = 2160. The frame again ends 414 below it, at
    // 2574.
    EXPECT_EQ(w->twips(w->txtGoodInf[5]).top(), 2160);
    EXPECT_EQ(w->twips(w->Frame).height(), 2574);
}

// The user fields are the ones the record tables and posting know (ActionExColumn): an empty item
// after a closing ";" names no field there, so it gets no box either.
TEST_F(EntryWindowOpening, DefinitionEndingWithSeparatorAddsNoUnnamedField)
{
    settings.ActionEXDefs[3] = QStringLiteral("批号,,0;");
    auto w = open(3);
    EXPECT_EQ(w->userFieldNames(), QStringList{"批号"});
    EXPECT_EQ(w->Label1[13]->text(), QStringLiteral("批号:"));
    EXPECT_TRUE(w->txtGoodInf.contains(5));
    EXPECT_FALSE(w->txtGoodInf.contains(6));
}

TEST_F(EntryWindowOpening, DefinitionWithoutItemsLeavesTheLayoutAlone)
{
    // Splits into empty items only, so no field results.
    settings.ActionEXDefs[0] = QStringLiteral(";");
    auto w = open(0);
    EXPECT_TRUE(w->userFieldNames().isEmpty());
    EXPECT_FALSE(w->txtGoodInf.contains(5));
    EXPECT_EQ(w->twips(w->Frame).height(), 2625);
    EXPECT_EQ(w->innerHeightTwips(), 3900);
    // The buttons keep their designed place. Had the layout been recomputed, they would stand at
    // 480 + 2625 + 100 = 3205.
    EXPECT_EQ(w->twips(w->cmdCommand[1]).top(), 3265);
}

TEST_F(EntryWindowOpening, RegistrationAndQueryHaveNoUserFields)
{
    // Every kind gets a definition, so the missing fields below come from the mode and not from an
    // empty setting.
    for (QString &defs : settings.ActionEXDefs)
        defs = QStringLiteral("颜色,,0");
    for (int mode : {5, 6}) {
        auto w = open(mode);
        EXPECT_TRUE(w->userFieldNames().isEmpty());
        EXPECT_FALSE(w->txtGoodInf.contains(7)) << mode;
        EXPECT_EQ(w->twips(w->Frame).height(), 2625) << mode;
    }
}

TEST_F(EntryWindowOpening, ScriptsRunOnlyInScriptMode)
{
    useRecordingScripts();
    // A script is stored, so the empty log below is due to OperMode being left as the fixture sets
    // it.
    setSetting(QStringLiteral("ActScript0"), QStringLiteral("OnLoad:=SET;数量;9"));
    open(0);
    EXPECT_TRUE(scriptLog.runs.isEmpty());
    EXPECT_TRUE(scriptLog.controls.isEmpty());
}

TEST_F(EntryWindowOpening, OnLoadRunsLastWithTheFieldsRegistered)
{
    useRecordingScripts();
    settings.OperMode = 2;
    settings.ActionEXDefs[0] = QStringLiteral("颜色,,0;尺寸,,0");
    setSetting(QStringLiteral("ActScript0"), QStringLiteral("OnLoad:=SET;数量;9"));
    auto w = open(0);
    EXPECT_EQ(scriptLog.imported, QStringLiteral("OnLoad:=SET;数量;9"));
    EXPECT_TRUE(scriptLog.databaseFunctions);
    // The fixed fields come first, then the user fields in the order of their definition. Scripts
    // address the boxes by these names.
    EXPECT_EQ(scriptLog.controls, (QStringList{"货品编码", "数量", "单价", "总额", "颜色", "尺寸"}));
    EXPECT_EQ(scriptLog.runs, QStringList{"OnLoad"});
    // Reads 9 only if OnLoad runs after the window has filled its boxes; otherwise the opening
    // would overwrite it.
    EXPECT_EQ(w->txtGoodInf[1]->text(), QStringLiteral("9"));
    EXPECT_TRUE(w->entryScript());
}

TEST_F(EntryWindowOpening, RegistrationGetsNoStoredScripts)
{
    useRecordingScripts();
    settings.OperMode = 2;
    setSetting(QStringLiteral("ActScript5"), QStringLiteral("OnLoad:=x"));
    open(5);
    // Mode 5 hands over the text stored under its own key, and four fields are registered.
    EXPECT_EQ(scriptLog.imported, QStringLiteral("OnLoad:=x"));
    EXPECT_EQ(scriptLog.controls.size(), 4);
}

TEST_F(EntryWindowOpening, UserFieldNamedLikeAFixedFieldEndsTheOpeningBeforeOnLoad)
{
    useRecordingScripts();
    settings.OperMode = 2;
    // Clashes with the fixed quantity field, so addControl throws while the fields are being
    // registered. The opening reports the error's text as a warning, still resets status and
    // cursor, and never reaches OnLoad.
    settings.ActionEXDefs[1] = QStringLiteral("数量,,0");
    auto w = open(1);
    EXPECT_TRUE(scriptLog.runs.isEmpty());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("此键已经与该集合的一个元素相关联"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    EXPECT_FALSE(ui.waitCursor);
    // What was prepared stays.
    EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("0000001"));
}

TEST_F(EntryWindowOpening, WithoutScriptEngineNoDocumentHasAScript)
{
    // Script mode is on and a script is stored, but useRecordingScripts() is not called, so no
    // engine is available. That is no error: the window opens without a message.
    settings.OperMode = 2;
    setSetting(QStringLiteral("ActScript0"), QStringLiteral("OnLoad:=SET;数量;9"));
    auto w = open(0);
    EXPECT_FALSE(w->entryScript());
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Pictures of the window in each mode, for a look before the work is closed. Written to the folder
// named by KV_ENTRY_SCREENSHOTS when it is set.
TEST_F(EntryWindowOpening, ScreenshotOfEveryMode)
{
    const long bolt = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺栓"), QStringLiteral("M8"));
    addStock(bolt, QStringLiteral("一库"));
    settings.ActionEXDefs[0] = QStringLiteral("颜色,,0;尺寸,,0;批号,,0");
    // Empty when the variable is not set; the pictures are then taken and checked but not saved.
    const QString folder = qEnvironmentVariable("KV_ENTRY_SCREENSHOTS");
    const QList<QPair<int, QString>> modes{{0, QStringLiteral("入库登记")}, {1, QStringLiteral("出库登记")},
                                           {2, QStringLiteral("库内调拨")}, {3, QStringLiteral("特殊处理")},
                                           {5, QStringLiteral("货品登记")}, {6, QStringLiteral("库存查询")}};
    for (const auto &[mode, title] : modes) {
        auto w = open(mode);
        w->setWindowTitle(title);
        if (mode == 3)
            w->cmdCommand[0]->setText(QStringLiteral("相关处理(&R)"));
        w->show();
        // Lets Qt handle the pending show and layout events before the picture is taken.
        QCoreApplication::processEvents();
        const QPixmap picture = w->grab();
        EXPECT_FALSE(picture.isNull());
        // A pixmap counts device pixels and a widget logical ones, so this equality needs a device
        // pixel ratio of 1.
        EXPECT_EQ(picture.height(), w->height());
        if (!folder.isEmpty())
            picture.save(QDir(folder).filePath(QStringLiteral("entry-mode-%1.png").arg(mode)));
        w->close();
    }
}

} // namespace
} // namespace kv::test
