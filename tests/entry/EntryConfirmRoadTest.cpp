// Confirming a line as the user meets it: the kind of box each check shows and the answer it
// proposes, the field that takes the focus with its text selected, the line prepared for the next
// entry under the shielding of handler and party, the lists that learn typed values, and the user
// fields handed to the engine by either posting button.
#include "EntryLineFixture.h"

#include "platform/FieldDef.h"
#include "support/ui/Typing.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

namespace kv::test {
namespace {

class EntryConfirmRoad : public EntryLineFixture
{
protected:
    // A stock-in line of 4 × A01 at 2.5, typed as a user does.
    std::unique_ptr<frmInOut> filledLine()
    {
        auto w = shown(0);
        typeCode(*w, QStringLiteral("A01"));
        typeInto(w->txtGoodInf[1], QStringLiteral("4"));
        ui.clear();
        return w;
    }
    // Leaves the quantity for the unchanged position, so that its leave handling (the total) is done
    // before a test spoils a field.
    static void parkFocus(frmInOut &w)
    {
        w.cmbGoodInf[3]->setFocus();
        QTest::qWait(10);
    }
    QString postedLines() { return value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")); }
};

// One field spoiled; no answer scripted, so every question takes its default button.
struct CheckCase
{
    const char *name;
    int combo;          // combo to empty, or -1
    int box;            // box to set, or -1
    const char *text;
    const char *message;
    MsgIcon icon;
    MsgButtons buttons;
    MsgAnswer answer;   // the default the box proposed
    int posted;         // lines posted afterwards, or -1 when that is the engine's affair
    const char *focus;  // field that holds the focus afterwards, or "" when it does not move
    const char *selected;
};

class EntryConfirmChecks : public EntryConfirmRoad, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(EntryConfirmChecks, ShowTheBoxWithItsIconAndDefaultAndSelectTheField)
{
    const CheckCase &c = GetParam();
    auto w = filledLine();
    ASSERT_FALSE(w->cmbGoodInf[2]->isEnabled());
    parkFocus(*w);
    if (c.combo >= 0)
        w->cmbGoodInf[c.combo]->setEditText(QString());
    if (c.box >= 0)
        w->txtGoodInf[c.box]->setText(QString::fromUtf8(c.text));
    ui.clear();
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    QTest::qWait(20);

    ASSERT_FALSE(ui.messages.isEmpty());
    const auto &shown = ui.messages.first();
    EXPECT_EQ(shown.text, QString::fromUtf8(c.message));
    EXPECT_EQ(shown.icon, c.icon);
    EXPECT_EQ(shown.buttons, c.buttons);
    EXPECT_EQ(shown.answer, c.answer);
    if (c.posted >= 0) {
        EXPECT_EQ(postedLines(), QString::number(c.posted));
    }
    if (*c.focus) {
        QWidget *focus = QApplication::focusWidget();
        if (focus && qobject_cast<QComboBox *>(focus->parentWidget()))
            focus = focus->parentWidget();
        ASSERT_TRUE(focus);
        EXPECT_EQ(focus->objectName(), QString::fromLatin1(c.focus));
        const QLineEdit *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (const auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget()))
            edit = combo->lineEdit();
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->selectedText(), QString::fromUtf8(c.selected));
        EXPECT_EQ(edit->selectedText(), edit->text());
    } else if (c.posted == 0) {
        // Refused without moving the focus: the button that was clicked keeps it.
        EXPECT_EQ(QApplication::focusWidget(), w->cmdCommand[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryConfirmChecks,
    ::testing::Values(
        CheckCase{"EmptyPosition", 3, -1, "", "请完整填写信息.所有待填写区域不能为空.", MsgIcon::Information, MsgButtons::Ok,
                  MsgAnswer::Ok, 0, "cmbGoodInf_3", ""},
        // The goods fields are locked under the default shielding: the message, but no focus.
        CheckCase{"EmptyLockedModel", 2, -1, "", "请完整填写信息.所有待填写区域不能为空.", MsgIcon::Information,
                  MsgButtons::Ok, MsgAnswer::Ok, 0, "", ""},
        CheckCase{"EmptyTotal", -1, 3, "", "请完整填写信息.所有待填写区域不能为空.", MsgIcon::Information, MsgButtons::Ok,
                  MsgAnswer::Ok, 0, "txtGoodInf_3", ""},
        CheckCase{"NotANumber", -1, 2, "两元", "对不起!您输入的某项信息不合法(无法转换成数字),请更正后重试!", MsgIcon::Warning,
                  MsgButtons::Ok, MsgAnswer::Ok, 0, "", ""},
        // A number all the same, but one no amount can hold: refused where it was typed.
        CheckCase{"BeyondTheRangeOfAmounts", -1, 2, "9999999999999999",
                  "对不起!您输入的数值超出了允许的范围(最大为 922337203685477.5807),请更正后重试!", MsgIcon::Warning,
                  MsgButtons::Ok, MsgAnswer::Ok, 0, "txtGoodInf_2", "9999999999999999"},
        CheckCase{"ZeroPriceProposesNo", -1, 2, "0", "[0]转换值为零,确认无误吗?", MsgIcon::Question, MsgButtons::YesNo,
                  MsgAnswer::No, 0, "txtGoodInf_2", "0"},
        CheckCase{"ZeroPriceQuotedAsShown", -1, 2, "￥0.00", "[￥0.00]转换值为零,确认无误吗?", MsgIcon::Question,
                  MsgButtons::YesNo, MsgAnswer::No, 0, "txtGoodInf_2", "￥0.00"},
        CheckCase{"ZeroTotalProposesNo", -1, 3, "0.00", "[0.00]转换值为零,确认无误吗?", MsgIcon::Question, MsgButtons::YesNo,
                  MsgAnswer::No, 0, "txtGoodInf_3", "0.00"},
        CheckCase{"ZeroQuantityProposesYes", -1, 1, "0", "对不起!您确定数量为零吗?", MsgIcon::Question, MsgButtons::YesNo,
                  MsgAnswer::Yes, -1, "", ""}),
    [](const ::testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

TEST_F(EntryConfirmRoad, ZeroTotalAnsweredYesIsPosted)
{
    auto w = filledLine();
    parkFocus(*w);
    w->txtGoodInf[3]->setText(QStringLiteral("0"));
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("[0]转换值为零,确认无误吗?"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 数量=4 AND 总额=0")), QStringLiteral("1"));
    EXPECT_FALSE(w->isVisible());
}

// A line confirmed by program before its window is on the screen is checked all the same.
TEST_F(EntryConfirmRoad, ALineConfirmedBeforeTheWindowIsShownIsStillChecked)
{
    auto w = open(0);
    w->txtGoodInf[4]->setText(QStringLiteral("A01"));
    w->cmbGoodInf[1]->setEditText(QStringLiteral("螺丝"));
    w->txtGoodInf[1]->setText(QStringLiteral("4"));
    ui.clear();
    w->cmdCommand_Click(2);
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("请完整填写信息.所有待填写区域不能为空."));
    EXPECT_EQ(postedLines(), QStringLiteral("0"));
}

// After 下一项 the handler and the party of the document are locked exactly when their shielding is
// on; their texts stay for the next line either way.
TEST_F(EntryConfirmRoad, NextLineLocksHandlerAndPartyByTheirShielding)
{
    for (const auto &[oper, cust] : {std::pair{true, true}, std::pair{true, false}, std::pair{false, true},
                                     std::pair{false, false}}) {
        SCOPED_TRACE(std::to_string(oper) + "/" + std::to_string(cust));
        settings.OperShield = oper;
        settings.CustShield = cust;
        auto w = filledLine();
        QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(w->cmbGoodInf[5]->isEnabled(), !oper);
        EXPECT_EQ(w->cmbGoodInf[6]->isEnabled(), !cust);
        EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("张三"));
        EXPECT_EQ(w->cmbGoodInf[6]->currentText(), QStringLiteral("甲厂"));
        for (int box : {1, 2, 3, 4})
            EXPECT_TRUE(w->txtGoodInf[box]->text().isEmpty()) << box;
        EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[0]);
        EXPECT_EQ(w->txtGoodInf[0]->cursorPosition(), w->txtGoodInf[0]->text().size());
        EXPECT_FALSE(w->txtGoodInf[0]->hasSelectedText());
        // Leaving the number unchanged looks nothing up.
        EXPECT_EQ(w->entryText(), w->txtGoodInf[0]->text());
        w->cmdCommand_Click(3);
    }
}

// Boxes the mode disables or hides are not checked: the automatic price and total of a stock-out in
// material-consumption mode, and the price and total rows a transfer does without.
TEST_F(EntryConfirmRoad, DisabledAndHiddenAmountsAreNotChecked)
{
    {
        auto in = filledLine();
        QTest::mouseClick(in->cmdCommand[2], Qt::LeftButton);
        ASSERT_EQ(postedLines(), QStringLiteral("1")) << ui.lastMessage().toStdString();
    }
    const QStringList refusals{QStringLiteral("请完整填写信息.所有待填写区域不能为空."),
                               QStringLiteral("对不起!您输入的某项信息不合法(无法转换成数字),请更正后重试!")};

    settings.OperMode = 0;
    auto out = shown(1);
    ASSERT_EQ(out->txtGoodInf[2]->text(), QStringLiteral("自动"));
    ASSERT_FALSE(out->txtGoodInf[2]->isEnabled());
    typeCode(*out, QStringLiteral("A01"));
    typeInto(out->txtGoodInf[1], QStringLiteral("1"));
    out->cmbGoodInf[5]->setEditText(QStringLiteral("张三"));
    out->cmbGoodInf[6]->setEditText(QStringLiteral("甲厂"));
    ui.clear();
    QTest::mouseClick(out->cmdCommand[2], Qt::LeftButton);
    for (const auto &m : ui.messages)
        EXPECT_FALSE(refusals.contains(m.text)) << m.text.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 出库记录表")), QStringLiteral("1")) << ui.lastMessage().toStdString();

    auto move = shown(2);
    ASSERT_FALSE(move->txtGoodInf[2]->isVisible());
    typeCode(*move, QStringLiteral("A01"));
    typeInto(move->txtGoodInf[1], QStringLiteral("1"));
    move->cmbGoodInf[5]->setEditText(QStringLiteral("张三"));
    move->cmbGoodInf[6]->setEditText(QStringLiteral("B区"));
    ui.clear();
    QTest::mouseClick(move->cmdCommand[2], Qt::LeftButton);
    for (const auto &m : ui.messages)
        EXPECT_FALSE(refusals.contains(m.text)) << m.text.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 调拨记录表")), QStringLiteral("1")) << ui.lastMessage().toStdString();
}

struct ComboCase
{
    const char *name;
    const char *text;
    bool hidden;
    QStringList expected;
};

TEST_F(EntryConfirmRoad, AddComboTextKeepsOnlyNewShownTexts)
{
    const QStringList start{QStringLiteral("五金"), QStringLiteral("Tools")};
    for (const ComboCase &c :
         {ComboCase{"new", "木料", false, {QStringLiteral("五金"), QStringLiteral("Tools"), QStringLiteral("木料")}},
          ComboCase{"other case", "TOOLS", false, start}, ComboCase{"same", "五金", false, start},
          ComboCase{"empty", "", false, start}, ComboCase{"hidden", "木料", true, start},
          // The account set takes full-width and half-width forms for one text: so does the list.
          ComboCase{"full-width", "ＴＯＯＬＳ", false, start}, ComboCase{"full-width small", "ｔｏｏｌｓ", false, start},
          // Texts the account set tells apart are new.
          ComboCase{"accented", "Tööls", false, {QStringLiteral("五金"), QStringLiteral("Tools"), QStringLiteral("Tööls")}},
          ComboCase{"longer", "Tools 2", false, {QStringLiteral("五金"), QStringLiteral("Tools"), QStringLiteral("Tools 2")}}}) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *combo = new QComboBox(&window);
        combo->setEditable(true);
        combo->addItems(start);
        combo->setCurrentIndex(-1);
        combo->setEditText(QString::fromUtf8(c.text));
        if (c.hidden)
            combo->hide();
        frmInOut::AddComboText(combo);
        EXPECT_EQ(items(combo), c.expected);
        // The combo goes on showing what was typed.
        EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.text));
    }
}

// The user fields reach the record trimmed; those marked for saving back reach the goods record as
// typed, blanks included, as "name<TAB>value" lines that either button builds the same way.
TEST_F(EntryConfirmRoad, UserFieldsAreTrimmedForTheRecordAndSavedBackAsTyped)
{
    for (const QString &table : {QStringLiteral("入库记录表"), QStringLiteral("货品信息表")}) {
        data().addField(table, FieldDef::text(QStringLiteral("颜色"), 10));
        data().addField(table, FieldDef::text(QStringLiteral("产地"), 10));
    }
    settings.ActionEXDefs[0] = QStringLiteral("颜色,,1;产地,,1");
    const QList<std::pair<int, QStringList>> runs{{1, {QStringLiteral(" 红 "), QStringLiteral("  北京")}},
                                                  {2, {QStringLiteral("蓝  "), QStringLiteral(" 上海 ")}}};
    for (const auto &[button, typed] : runs) {
        SCOPED_TRACE(button);
        auto w = filledLine();
        ASSERT_TRUE(w->txtGoodInf.contains(6));
        w->txtGoodInf[5]->setText(typed[0]);
        w->txtGoodInf[6]->setText(typed[1]);
        w->cmdCommand_Click(button);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT 颜色 || '/' || 产地 FROM 入库记录表 ORDER BY rowid DESC LIMIT 1")),
                  typed[0].trimmed() + QLatin1Char('/') + typed[1].trimmed());
        EXPECT_EQ(value(QStringLiteral("SELECT 颜色 FROM 货品信息表 WHERE 货品编码='A01'")), typed[0]);
        EXPECT_EQ(value(QStringLiteral("SELECT 产地 FROM 货品信息表 WHERE 货品编码='A01'")), typed[1]);
        if (w->isVisible())
            w->cmdCommand_Click(3);
    }
    EXPECT_EQ(postedLines(), QStringLiteral("2"));
}

// A field saved back under a name of its own: the new value goes to the goods column the field takes
// its default from, and the line posts.
TEST_F(EntryConfirmRoad, AFieldNamedOtherThanItsGoodsColumnSavesBackIntoThatColumn)
{
    data().addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("来源"), 10));
    data().addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("产地"), 10));
    settings.ActionEXDefs[0] = QStringLiteral("来源,产地,1");
    auto w = filledLine();
    ASSERT_TRUE(w->txtGoodInf.contains(5));
    w->txtGoodInf[5]->setText(QStringLiteral("江苏"));
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(postedLines(), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT 来源 FROM 入库记录表 ORDER BY rowid DESC LIMIT 1")), QStringLiteral("江苏"));
    EXPECT_EQ(value(QStringLiteral("SELECT 产地 FROM 货品信息表 WHERE 货品编码='A01'")), QStringLiteral("江苏"));
}

// A field saved back that names no goods column goes back to the goods column of its own name; where
// the goods have none, it has nothing to go back to, and the line posts with the value in its record
// alone (the customization window stores such a field when 保存修改后的新值 is checked without a
// default column).
TEST_F(EntryConfirmRoad, AFieldSavedBackWithoutAGoodsColumnPostsItsLine)
{
    data().addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("批号"), 20));
    data().addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("产地"), 10));
    data().addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("产地"), 10));
    settings.ActionEXDefs[0] = QStringLiteral("批号,,1;产地,,1");
    auto w = filledLine();
    ASSERT_TRUE(w->txtGoodInf.contains(6));
    typeInto(w->txtGoodInf[5], QStringLiteral("B2026-01"));
    w->txtGoodInf[6]->setFocus();
    typeText(w->txtGoodInf[6], QStringLiteral("江苏"));
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(postedLines(), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT 批号 || '|' || 产地 FROM 入库记录表 ORDER BY rowid DESC LIMIT 1")),
              QStringLiteral("B2026-01|江苏"));
    EXPECT_EQ(value(QStringLiteral("SELECT 产地 FROM 货品信息表 WHERE 货品编码='A01'")), QStringLiteral("江苏"));
}

} // namespace
} // namespace kv::test
