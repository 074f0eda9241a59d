// The entry window laid out for each mode: controls, captions, tooltips, format patterns, visible
// and enabled states, geometry and tab order, compared with the window's mode table.
#include "EntryFixture.h"

#include <QGroupBox>
#include <QMenu>
#include <QStatusBar>

#include "core/WindowState.h"

namespace kv::test {
namespace {

// The tests read the window through the object names of its controls, so renaming a control there
// breaks the lookups here. What a mode depends on, in settings, posting or the data, is set before
// open(), and a test that varies a setting opens a new window for each value.
class EntryWindowModes : public EntryFixture
{
protected:
    // A control is found only when both its object name and its type T match; the default QWidget
    // takes any kind of control, which is enough for tooltips, states and geometry. Captions and
    // texts need the real class.
    template <typename T = QWidget>
    static T *control(const frmInOut &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        // Recorded before the caller uses the pointer, so a wrong name or type is reported with
        // the name that was looked for.
        EXPECT_TRUE(found) << name;
        return found;
    }
    static QString caption(const frmInOut &w, const char *name) { return control<QLabel>(w, name)->text(); }
    static QString tip(const frmInOut &w, const char *name) { return control(w, name)->toolTip(); }
    // isHidden() is asked instead of isVisible() because it tells whether the child itself was
    // hidden, while isVisible() is also false for a child of a window that is not on the screen.
    static bool shown(const frmInOut &w, const char *name) { return !control(w, name)->isHidden(); }
    // Qt counts a child as disabled when its parent is, so a true result also says that nothing
    // around the control is disabled.
    static bool enabled(const frmInOut &w, const char *name) { return control(w, name)->isEnabled(); }
    static QString text(const frmInOut &w, const char *name) { return control<QLineEdit>(w, name)->text(); }
    static QString tag(const frmInOut &w, const char *name) { return frmInOut::Tag(control(w, name)); }
    // The window's own index, kept apart from Qt's focus chain: labels have one too. focusChain()
    // covers the order Tab really follows.
    static int tabIndex(const frmInOut &w, const char *name) { return w.TabIndex(control(w, name)); }
    // The colour must stand in both groups: the query's unit box is disabled under one shielding
    // and enabled under another, and has to be green in both.
    static bool green(const frmInOut &w, const char *name)
    {
        return control(w, name)->palette().color(QPalette::Disabled, QPalette::Text) == QColor(0, 255, 0)
               && control(w, name)->palette().color(QPalette::Active, QPalette::Text) == QColor(0, 255, 0);
    }
    // The focus chain from the document number on, as far as it reaches the named controls.
    static QStringList focusChain(const frmInOut &w, const QStringList &names)
    {
        QStringList order;
        // The walk starts at the first name given, so that name has to be the one expected first.
        // The chain is a ring, and another start would return the same controls rotated.
        QWidget *start = w.findChild<QWidget *>(names.first());
        QWidget *it = start;
        // The start is recorded before the end condition is tested; a plain while loop would stop
        // at once, since the walk begins and ends at the same widget.
        do {
            // Widgets that were not asked for are passed over, so only the relative order of the
            // named ones is compared. A name missing from the chain is missing from the result,
            // and the comparison with the full list fails.
            if (names.contains(it->objectName()) && !order.contains(it->objectName()))
                order << it->objectName();
            it = it->nextInFocusChain();
        } while (it && it != start);
        return order;
    }
};

TEST_F(EntryWindowModes, DesignedControlsCarryTheirNamesCaptionsAndTooltips)
{
    auto w = open(0);
    EXPECT_EQ(w->HelpContextID(), 1);
    EXPECT_EQ(w->innerWidthTwips(), 6105);
    EXPECT_EQ(w->innerHeightTwips(), 3900);
    EXPECT_EQ(control<QGroupBox>(*w, "Frame")->title(), QStringLiteral("货品信息"));
    // Geometry is compared exactly in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips, so a
    // top of 624 is 41.6 pixels: twips() has to give the design values, not ones rounded to
    // pixels.
    EXPECT_EQ(w->twips(w->Frame), QRect(120, 480, 5865, 2625));
    EXPECT_EQ(caption(*w, "lblInfo_0"), QStringLiteral("请选择/填写下列信息："));
    EXPECT_EQ(control<QLabel>(*w, "lblInfo_0")->palette().color(QPalette::WindowText), QColor(Qt::blue));

    struct Field
    {
        const char *box;
        const char *label;
        const char *caption;
        QRect rect;
    };
    // Captions are those of stock-in; other modes change some of them. The label numbers do not
    // follow the box numbers, so each row names its pair. The left columns are 1060 and 3960, and
    // the rows lie 384 apart: 240, 624, 1008, 1392, 1776, 2160. The document number is left out
    // here and checked mode by mode.
    for (const Field &f : {Field{"txtGoodInf_4", "Label1_4", "货品编码&B:", {3960, 240, 1320, 300}},
                           Field{"cmbGoodInf_0", "Label1_2", "类别&K:", {1060, 624, 1800, 300}},
                           Field{"cmbGoodInf_1", "Label1_1", "名称&O:", {3960, 624, 1800, 300}},
                           Field{"cmbGoodInf_2", "Label1_3", "型号&M:", {1060, 1008, 1800, 300}},
                           Field{"cmbGoodInf_3", "Label1_5", "货位&F:", {3960, 1008, 1800, 300}},
                           Field{"txtGoodInf_1", "Label1_6", "数量&Q:", {1060, 1392, 1800, 300}},
                           Field{"cmbGoodInf_4", "Label1_7", "单位&U:", {3960, 1392, 1800, 300}},
                           Field{"txtGoodInf_2", "Label1_8", "单价&P:", {1060, 1776, 1800, 300}},
                           Field{"txtGoodInf_3", "Label1_9", "总额&A:", {3960, 1776, 1800, 300}},
                           Field{"cmbGoodInf_5", "Label1_10", "经办人&T:", {1060, 2160, 1800, 300}},
                           Field{"cmbGoodInf_6", "Label1_11", "供货单位&S:", {3960, 2160, 1800, 300}}}) {
        SCOPED_TRACE(f.box);
        QWidget *box = control(*w, f.box);
        // The rectangles in the table are relative to the frame, which holds only if the frame is
        // the direct parent.
        EXPECT_EQ(box->parentWidget(), w->Frame);
        EXPECT_EQ(w->twips(box), f.rect);
        QLabel *label = control<QLabel>(*w, f.label);
        EXPECT_EQ(label->text(), QString::fromUtf8(f.caption));
        // The buddy is what makes the letter after & work: Alt+B goes to the goods code only while
        // Label1_4 points to that box.
        EXPECT_EQ(label->buddy(), box);
        // Right-aligned on the box's left, on its line.
        EXPECT_LT(w->twips(label).right(), f.rect.left());
        EXPECT_TRUE(shown(*w, f.label));
    }
    EXPECT_EQ(tip(*w, "txtGoodInf_4"), QStringLiteral("货品编号长度不超过12位字母、数字组合."));
    EXPECT_EQ(tip(*w, "cmbGoodInf_0"), QStringLiteral("输入或选择名称,长度不超过五个汉字或十个英文字."));
    EXPECT_EQ(tip(*w, "cmbGoodInf_4"), QStringLiteral("输入或选择单位,长度不超过二个汉字或四个英文字."));
    EXPECT_EQ(tip(*w, "txtGoodInf_1"), QStringLiteral("输入数量.最大值请勿超过2,147,483,647."));
    EXPECT_EQ(tip(*w, "txtGoodInf_2"), QStringLiteral("请输入单价,格式如:'1.2'.系统会自动转换成货币格式."));
    EXPECT_EQ(tip(*w, "txtGoodInf_3"), QStringLiteral("如果实收总额不等于(单价*数量),请手工修正."));
    EXPECT_EQ(tip(*w, "cmbGoodInf_5"), QStringLiteral("输入或选择经办人,长度不超过五个汉字或十个英文字."));
    EXPECT_EQ(tag(*w, "txtGoodInf_2"), QStringLiteral("Currency"));
    EXPECT_EQ(tag(*w, "txtGoodInf_3"), QStringLiteral("Currency"));
    EXPECT_EQ(tag(*w, "txtGoodInf_1"), QStringLiteral("0.00"));
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(w->cmbGoodInf[i]->isEditable()) << i;
    // The processing mode can only be picked from its list. A mode's id is the item data of its
    // row, which a freely typed text would not have.
    EXPECT_FALSE(w->cmbGoodInf[7]->isEditable());
    EXPECT_EQ(tip(*w, "cmbGoodInf_7"), QStringLiteral("\"选择处理方式,长度不超过十个汉字或二十个英文字.\""));
    EXPECT_EQ(caption(*w, "Label1_12"), QStringLiteral("处理方式&W:"));
    EXPECT_FALSE(shown(*w, "Label1_12"));
    EXPECT_FALSE(shown(*w, "cmbGoodInf_7"));

    EXPECT_EQ(control<QPushButton>(*w, "cmdTrack")->text(), QStringLiteral("&?"));
    EXPECT_EQ(tip(*w, "cmdTrack"), QStringLiteral("点击此处或按F3键浏览"));
    EXPECT_EQ(control<QPushButton>(*w, "cmdRefers")->text(), QStringLiteral("&D"));
    EXPECT_EQ(tip(*w, "cmdRefers"), QStringLiteral("按F4或Alt+D键查看库存"));
    struct Button
    {
        const char *name;
        const char *caption;
        const char *tooltip;
        QRect rect;
    };
    // cmdCommand_0 reaches from 150 to 1260 and cmdCommand_1 starts at 240, so these places suit
    // only a mode that hides the first. Processing shows both and moves cmdCommand_1 to 3250.
    for (const Button &b : {Button{"cmdCommand_0", "相关处理(&D)", "点击本按钮,浏览并指定相关处理.", {150, 3265, 1110, 300}},
                            Button{"cmdCommand_1", "下一项(&N)", "点击本按钮,完成当前登记,继续下一项.", {240, 3265, 1440, 300}},
                            Button{"cmdCommand_2", "确定(&Y)", "点击本按钮,完成当前登记并退出.", {3600, 3265, 972, 300}},
                            Button{"cmdCommand_3", "取消(&C)", "点击本按钮,取消本次登记并退出.", {4920, 3265, 972, 300}}}) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(control<QPushButton>(*w, b.name)->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(tip(*w, b.name), QString::fromUtf8(b.tooltip));
        EXPECT_EQ(w->twips(control(*w, b.name)), b.rect);
    }
    EXPECT_FALSE(shown(*w, "cmdCommand_0"));
    EXPECT_FALSE(shown(*w, "lblInfo_1"));
    EXPECT_FALSE(shown(*w, "lblInfo_2"));
    // The hidden label already carries its text; processing shows it and replaces the text when
    // the mode has no related processing.
    EXPECT_EQ(caption(*w, "lblInfo_1"), QStringLiteral("尚未指定"));
    EXPECT_TRUE(control<QLabel>(*w, "lblInfo_2")->font().underline());

    auto *bar = control<QStatusBar>(*w, "stbTipInf");
    EXPECT_EQ(bar->toolTip(), QStringLiteral("请用Tab键、Enter键、左右箭头键或ALT+字母切换输入区."));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("请使用Tab键、ALT+带下划线字母或鼠标选择输入区."));
    auto *menu = control<QMenu>(*w, "mnuReference");
    // Fatal on a wrong count, because the lines below index both entries.
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->objectName(), QStringLiteral("mnuStock"));
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("库存参考.."));
    EXPECT_EQ(menu->actions()[1]->objectName(), QStringLiteral("mnuShort"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("缺货清单.."));
}

TEST_F(EntryWindowModes, TabOrderRunsFromProcessingModeThroughTheFieldsToTheButtons)
{
    auto w = open(0);
    struct Place
    {
        const char *name;
        int index;
    };
    // A label comes directly before its box, so that its letter leads there: Label1_8 has 19 and
    // txtGoodInf_2 has 20. Controls hidden in this mode keep their index, as cmbGoodInf_7 does
    // with 2.
    for (const Place &p : {Place{"lblInfo_0", 0}, Place{"Label1_12", 1}, Place{"cmbGoodInf_7", 2}, Place{"Label1_0", 3},
                           Place{"txtGoodInf_0", 4}, Place{"txtGoodInf_4", 6}, Place{"cmbGoodInf_0", 8},
                           Place{"cmbGoodInf_1", 10}, Place{"cmbGoodInf_2", 12}, Place{"cmbGoodInf_3", 14},
                           Place{"txtGoodInf_1", 16}, Place{"cmbGoodInf_4", 18}, Place{"Label1_8", 19},
                           Place{"txtGoodInf_2", 20}, Place{"txtGoodInf_3", 22}, Place{"cmbGoodInf_5", 24},
                           Place{"cmbGoodInf_6", 26}, Place{"cmdCommand_0", 27}, Place{"cmdCommand_1", 28},
                           Place{"cmdCommand_2", 29}, Place{"cmdCommand_3", 30}, Place{"Frame", 31},
                           Place{"lblInfo_1", 33}, Place{"lblInfo_2", 34}, Place{"cmdTrack", 35},
                           Place{"cmdRefers", 36}})
        EXPECT_EQ(tabIndex(*w, p.name), p.index) << p.name;

    // The same order without the processing mode and cmdCommand_0, which stock-in hides. cmdTrack
    // and cmdRefers come after the buttons, as their indexes 35 and 36 say.
    const QStringList order{"txtGoodInf_0", "txtGoodInf_4", "cmbGoodInf_0", "cmbGoodInf_1", "cmbGoodInf_2",
                            "cmbGoodInf_3", "txtGoodInf_1", "cmbGoodInf_4", "txtGoodInf_2", "txtGoodInf_3",
                            "cmbGoodInf_5", "cmbGoodInf_6", "cmdCommand_1", "cmdCommand_2", "cmdCommand_3",
                            "cmdTrack", "cmdRefers"};
    EXPECT_EQ(focusChain(*w, order), order);
}

TEST_F(EntryWindowModes, StockIn)
{
    auto w = open(0);
    EXPECT_EQ(caption(*w, "Label1_0"), QStringLiteral("入库单号&I:"));
    EXPECT_EQ(tip(*w, "txtGoodInf_0"), QStringLiteral("默认设置入库单号长度不超过8位数字,可以省略前导的'0'."));
    EXPECT_EQ(tag(*w, "txtGoodInf_0"), QStringLiteral("0000000"));
    EXPECT_EQ(caption(*w, "Label1_11"), QStringLiteral("供货单位&S:"));
    EXPECT_EQ(tip(*w, "cmbGoodInf_6"), QStringLiteral("输入或选择供货单位,长度默认设置不得超过五个汉字或十个英文字."));
    for (const char *name : {"txtGoodInf_0", "txtGoodInf_2", "txtGoodInf_3", "cmbGoodInf_5", "cmbGoodInf_6"}) {
        EXPECT_TRUE(shown(*w, name)) << name;
        EXPECT_TRUE(enabled(*w, name)) << name;
    }
    // The text boxes 0 to 4; registration adds 5 and 6 and so has seven. The eight combo boxes
    // include the processing mode, which exists here although it is hidden.
    EXPECT_EQ(w->textFields().size(), 5);
    EXPECT_EQ(w->values().size(), 5);
    EXPECT_EQ(w->comboFields().size(), 8);
    EXPECT_FALSE(w->numberLocked());
}

TEST_F(EntryWindowModes, StockOutNamesHandlerAndPartyByTheApplicationMode)
{
    for (int operMode : {0, 1, 2}) {
        SCOPED_TRACE(operMode);
        settings.OperMode = operMode;
        // The mode and its word are two separate settings, so both are set before the window
        // opens; changing one alone would leave captions and behaviour to disagree.
        settings.OperModeWord = OperModeWordFor(operMode);
        auto w = open(1);
        // Modes 1 and 2 share one word; only mode 0 has its own. With mode 1 the handler's caption
        // is 提货人&T: and with mode 0 it is 领料人&T:.
        const QString word = operMode == 0 ? QStringLiteral("领料") : QStringLiteral("提货");
        EXPECT_EQ(w->HelpContextID(), 2);
        EXPECT_EQ(caption(*w, "Label1_0"), QStringLiteral("出库单号&I:"));
        EXPECT_EQ(tip(*w, "txtGoodInf_0"), QStringLiteral("默认设置出库单号长度不超过8位数字,可以省略前导的'0'."));
        EXPECT_EQ(caption(*w, "Label1_10"), word + QStringLiteral("人&T:"));
        EXPECT_EQ(caption(*w, "Label1_11"), word + QStringLiteral("单位&S:"));
        EXPECT_EQ(tip(*w, "cmbGoodInf_5"), QStringLiteral("输入或选择经办人,默认设置长度不超过五个汉字或十个英文字."));
        EXPECT_EQ(tip(*w, "cmbGoodInf_6"),
                  QStringLiteral("输入或选择") + word + QStringLiteral("单位,默认设置长度不超过五个汉字或十个英文字."));
        // Price and total go together: in mode 0 both are disabled and read 自动, in modes 1 and 2
        // both are enabled and empty.
        for (const char *name : {"txtGoodInf_2", "txtGoodInf_3"}) {
            EXPECT_EQ(enabled(*w, name), operMode != 0) << name;
            EXPECT_EQ(text(*w, name), operMode == 0 ? QStringLiteral("自动") : QString()) << name;
        }
    }
}

TEST_F(EntryWindowModes, TransferMovesHandlerAndDestinationUpAndShrinks)
{
    auto w = open(2);
    EXPECT_EQ(w->HelpContextID(), 3);
    EXPECT_EQ(caption(*w, "Label1_0"), QStringLiteral("调拨单号&I:"));
    EXPECT_EQ(caption(*w, "Label1_5"), QStringLiteral("当前货位&F:"));
    EXPECT_EQ(caption(*w, "Label1_11"), QStringLiteral("目的货位&S:"));
    EXPECT_EQ(tip(*w, "cmbGoodInf_3"), QStringLiteral("当前货位,默认设置长度不超过五个汉字或十个英文字."));
    EXPECT_EQ(tip(*w, "cmbGoodInf_6"), QStringLiteral("输入或选择目的货位,默认设置长度不超过五个汉字或十个英文字."));
    for (const char *name : {"Label1_8", "txtGoodInf_2", "Label1_9", "txtGoodInf_3"})
        EXPECT_FALSE(shown(*w, name)) << name;
    // With price and total hidden, handler and destination move from 2160 up to their row at 1776.
    EXPECT_EQ(w->twips(w->cmbGoodInf[5]), QRect(1060, 1776, 1800, 300));
    EXPECT_EQ(w->twips(w->cmbGoodInf[6]), QRect(3960, 1776, 1800, 300));
    // The hidden price label still has its geometry and serves as the mark for the row.
    EXPECT_EQ(w->twips(w->Label1[10]).top(), w->twips(w->Label1[8]).top());
    // Frame, window and buttons all give up the same 400 twips: 2625 to 2225, 3900 to 3500, and
    // 3265 to 2865. Changing one of them alone would put the buttons out of line with the frame.
    EXPECT_EQ(w->twips(w->Frame).height(), 2225);
    EXPECT_EQ(w->innerHeightTwips(), 3500);
    // cmdCommand_0 is hidden in this mode but moves with the others.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->twips(w->cmdCommand[i]).top(), 2865) << i;
    // The real height in pixels has to follow the twips as well, converted with the vertical
    // resolution of the screen the test runs on.
    EXPECT_EQ(w->height(), twipsToPixels(3500, w->logicalDpiY()));
}

TEST_F(EntryWindowModes, ProcessingShowsTheModeListAndSelectsTheFirstMode)
{
    // A record left over from an earlier entry. It is set before opening so that the zero expected
    // below proves the window cleared it.
    posting.CurrentDumpMode.RalRecID = 77;
    auto w = open(3);
    EXPECT_EQ(w->HelpContextID(), 4);
    EXPECT_EQ(caption(*w, "Label1_0"), QStringLiteral("处理单号&I:"));
    EXPECT_EQ(caption(*w, "Label1_9"), QStringLiteral("总价值&A:"));
    EXPECT_EQ(caption(*w, "Label1_11"), QStringLiteral("相关单位&S:"));
    EXPECT_EQ(tip(*w, "txtGoodInf_3"), QStringLiteral("如果总价值不等于(单价*数量),请手工修正."));
    EXPECT_EQ(tip(*w, "cmbGoodInf_6"), QStringLiteral("输入或选择相关单位,默认设置长度不超过五个汉字或十个英文字."));
    for (const char *name : {"Label1_12", "cmbGoodInf_7", "cmdCommand_0", "lblInfo_1", "lblInfo_2"})
        EXPECT_TRUE(shown(*w, name)) << name;
    // Narrower than in the other modes, to leave the left side to cmdCommand_0 and the related
    // labels. They end at 4230, 5100 and 5980, so none overlaps the next.
    EXPECT_EQ(w->twips(w->cmdCommand[1]), QRect(3250, 3265, 980, 300));
    EXPECT_EQ(w->twips(w->cmdCommand[2]), QRect(4300, 3265, 800, 300));
    EXPECT_EQ(w->twips(w->cmdCommand[3]), QRect(5180, 3265, 800, 300));

    // The related record is cleared; the first mode is chosen and loaded.
    EXPECT_EQ(posting.CurrentDumpMode.RalRecID, 0);
    // Fatal on a wrong count, since the checks below read row 0 of the list.
    ASSERT_EQ(w->cmbGoodInf[7]->count(), 2);
    EXPECT_EQ(w->cmbGoodInf[7]->currentIndex(), 0);
    EXPECT_EQ(posting.CurrentDumpMode.DumpID, w->cmbGoodInf[7]->itemData(0).toInt());
    EXPECT_EQ(posting.CurrentDumpMode.CurrentState(), DumpModeState::Loaded);
    EXPECT_EQ(posting.CurrentDumpMode.Describe, w->cmbGoodInf[7]->itemText(0));
    // The expectation is worked out from the mode that was loaded, so the test does not depend on
    // which of the two comes first. A mode with a non-zero DeelPrice() locks the price box and
    // shows 自动; otherwise the box is open and empty.
    const bool priced = posting.CurrentDumpMode.DeelPrice() != 0;
    EXPECT_EQ(enabled(*w, "txtGoodInf_2"), !priced);
    EXPECT_EQ(text(*w, "txtGoodInf_2"), priced ? QStringLiteral("自动") : QString());
    // Both conditions are needed: with RalRoles 1 but a RalDumpID() of 0 the button stays disabled
    // and the label reads 无相关处理.
    const bool related = posting.CurrentDumpMode.RalRoles == 1 && posting.CurrentDumpMode.RalDumpID() != 0;
    EXPECT_EQ(enabled(*w, "cmdCommand_0"), related);
    EXPECT_EQ(caption(*w, "lblInfo_1"), related ? QStringLiteral("尚未指定") : QStringLiteral("无相关处理"));
    for (const char *name : {"cmdCommand_1", "cmdCommand_2", "cmbGoodInf_7"})
        EXPECT_TRUE(enabled(*w, name)) << name;
}

TEST_F(EntryWindowModes, ProcessingWithoutModesLeavesOnlyCancel)
{
    // The list of modes comes from these rows, so they have to go before the window opens. With
    // none to choose, an entry can neither be continued nor confirmed, only cancelled.
    data().exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='DumpMode'"));
    settings.AutoFilt = false;
    auto w = open(3);
    EXPECT_EQ(w->cmbGoodInf[7]->count(), 0);
    for (const char *name : {"cmdCommand_0", "cmdCommand_1", "cmdCommand_2", "cmbGoodInf_7"})
        EXPECT_FALSE(enabled(*w, name)) << name;
    EXPECT_TRUE(enabled(*w, "cmdCommand_3"));
}

TEST_F(EntryWindowModes, RegistrationAsksForTaxRateInternalPriceAndAlertStock)
{
    settings.TaxRate = 170;
    // The tax rate stands in the box that holds the document number in other modes. Running with
    // AlphaNo off and on shows that this setting does not reach it.
    for (bool alphaNo : {false, true}) {
        SCOPED_TRACE(alphaNo);
        settings.AlphaNo = alphaNo;
        auto w = open(5);
        EXPECT_EQ(w->HelpContextID(), 5);
        EXPECT_EQ(caption(*w, "Label1_0"), QStringLiteral("增值税率&I:"));
        EXPECT_EQ(tip(*w, "txtGoodInf_0"), QStringLiteral("增值税率为0—1000的任意整数."));
        // No pattern here, so 170 stays 170; stock-in's pattern of seven zeros would make it
        // 0000170.
        EXPECT_EQ(tag(*w, "txtGoodInf_0"), QString());
        EXPECT_EQ(text(*w, "txtGoodInf_0"), QStringLiteral("170"));
        EXPECT_EQ(caption(*w, "Label1_5"), QStringLiteral("默认货位&F:"));
        EXPECT_EQ(tip(*w, "cmbGoodInf_3"), QStringLiteral("输入或选择默认货位,默认设置长度不超过五个汉字或十个英文字."));
        for (const char *name : {"Label1_10", "cmbGoodInf_5", "Label1_11", "cmbGoodInf_6"})
            EXPECT_FALSE(shown(*w, name)) << name;

        EXPECT_EQ(caption(*w, "Label1_13"), QStringLiteral("内部单价:"));
        EXPECT_EQ(caption(*w, "Label1_14"), QStringLiteral("警戒库存:"));
        EXPECT_EQ(tag(*w, "txtGoodInf_5"), QStringLiteral("Currency"));
        EXPECT_EQ(tip(*w, "txtGoodInf_5"), QStringLiteral("请输入内部单价,格式如:'1.2'.系统会自动转换成货币格式."));
        EXPECT_EQ(text(*w, "txtGoodInf_5"), QString());
        EXPECT_EQ(tag(*w, "txtGoodInf_6"), QStringLiteral("0.00"));
        EXPECT_EQ(tip(*w, "txtGoodInf_6"), QStringLiteral("请输入最小警戒库存量,最大值请勿超过2,147,483,647."));
        // The alert stock starts at zero in its pattern, while the internal price above starts
        // empty.
        EXPECT_EQ(text(*w, "txtGoodInf_6"), QStringLiteral("0.00"));
        for (const char *name : {"Label1_13", "txtGoodInf_5", "Label1_14", "txtGoodInf_6"}) {
            EXPECT_TRUE(shown(*w, name)) << name;
            EXPECT_TRUE(enabled(*w, name)) << name;
        }
        // The pairs take the handler and party rows, right-aligned with their captions.
        EXPECT_EQ(w->twips(w->txtGoodInf[5]), QRect(1060, 2160, 1800, 300));
        // Only the corner is compared; the width of this box is left open.
        EXPECT_EQ(w->twips(w->txtGoodInf[6]).topLeft(), QPoint(3960, 2160));
        // The hidden handler and party labels keep their places, which the two new captions are
        // measured against.
        EXPECT_EQ(w->twips(w->Label1[13]).right(), w->twips(w->Label1[10]).right());
        EXPECT_EQ(w->twips(w->Label1[13]).top(), w->twips(w->Label1[10]).top());
        EXPECT_EQ(w->twips(w->Label1[14]).right(), w->twips(w->Label1[11]).right());
        EXPECT_EQ(w->Label1[13]->parentWidget(), w->Frame);

        // The two pairs take 28 to 31, so cmdCommand_1 moves from 28 to 32. Without that shift the
        // new boxes would share indexes with the buttons.
        EXPECT_EQ(tabIndex(*w, "Label1_13"), 28);
        EXPECT_EQ(tabIndex(*w, "txtGoodInf_5"), 29);
        EXPECT_EQ(tabIndex(*w, "Label1_14"), 30);
        EXPECT_EQ(tabIndex(*w, "txtGoodInf_6"), 31);
        EXPECT_EQ(tabIndex(*w, "cmdCommand_1"), 32);
        // Starts at the total, the last box before the new ones. Handler and party are hidden and
        // not asked for.
        const QStringList order{"txtGoodInf_3", "txtGoodInf_5", "txtGoodInf_6", "cmdCommand_1"};
        EXPECT_EQ(focusChain(*w, order), order);
        EXPECT_EQ(w->textFields().size(), 7);
        EXPECT_EQ(w->values().size(), 7);
        EXPECT_TRUE(w->lastBillCode().isEmpty());
    }
}

TEST_F(EntryWindowModes, RegistrationIgnoresGoodsShieldingButTheCodeShield)
{
    struct Case
    {
        int shield;
        bool codeEnabled;
    };
    // Shield 2 locks category, name, model and unit in stock-out, but here they stay open, since
    // registration is where they are entered. Shield 1 still locks the code and its label.
    for (const Case &c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.shield);
        settings.ShieldMode = c.shield;
        auto w = open(5);
        EXPECT_EQ(enabled(*w, "txtGoodInf_4"), c.codeEnabled);
        EXPECT_EQ(enabled(*w, "Label1_4"), c.codeEnabled);
        // Stays enabled even under shield 1, unlike in stock-out, where it is locked together with
        // the code.
        EXPECT_TRUE(enabled(*w, "cmdTrack"));
        for (const char *name : {"cmbGoodInf_0", "cmbGoodInf_1", "cmbGoodInf_2", "cmbGoodInf_4"})
            EXPECT_TRUE(enabled(*w, name)) << name;
    }
}

TEST_F(EntryWindowModes, StockQueryShowsStockReadOnlyAndGreen)
{
    auto w = open(6);
    EXPECT_EQ(w->HelpContextID(), 7);
    for (const char *name : {"Label1_0", "txtGoodInf_0", "Label1_10", "cmbGoodInf_5", "Label1_11", "cmbGoodInf_6"})
        EXPECT_FALSE(shown(*w, name)) << name;
    EXPECT_EQ(caption(*w, "Label1_6"), QStringLiteral("库存数量:"));
    EXPECT_EQ(caption(*w, "Label1_8"), QStringLiteral("平均单价:"));
    EXPECT_EQ(tip(*w, "cmdCommand_1"), QStringLiteral("查找符合已填充项目的记录,并显示其它相关项目."));
    EXPECT_EQ(tip(*w, "cmdCommand_2"), QStringLiteral("查找符合已填充项目的记录,使指针指向该记录后退出."));
    EXPECT_EQ(tip(*w, "cmdCommand_3"), QStringLiteral("取消本次查询操作,退出."));
    // Result boxes: the query fills them, so they take no input, and the green has to show in the
    // disabled state.
    for (const char *name : {"txtGoodInf_1", "txtGoodInf_2", "txtGoodInf_3", "txtGoodInf_5", "txtGoodInf_6"}) {
        EXPECT_FALSE(enabled(*w, name)) << name;
        EXPECT_TRUE(green(*w, name)) << name;
    }
    EXPECT_EQ(tip(*w, "txtGoodInf_5"), QStringLiteral("显示内部单价.数据格式为本地货币格式."));
    EXPECT_EQ(tip(*w, "txtGoodInf_6"), QStringLiteral("显示最小警戒库存量,最大值为2,147,483,647."));
    EXPECT_EQ(text(*w, "txtGoodInf_6"), QStringLiteral("0.00"));
    // The default shielding (goods information) keeps the green unit disabled.
    EXPECT_FALSE(enabled(*w, "cmbGoodInf_4"));
    EXPECT_TRUE(green(*w, "cmbGoodInf_4"));
    EXPECT_TRUE(enabled(*w, "cmbGoodInf_3"));
    // The same two pairs as in registration, but from 24 to 27 instead of 28 to 31.
    EXPECT_EQ(tabIndex(*w, "Label1_13"), 24);
    EXPECT_EQ(tabIndex(*w, "txtGoodInf_5"), 25);
    EXPECT_EQ(tabIndex(*w, "Label1_14"), 26);
    EXPECT_EQ(tabIndex(*w, "txtGoodInf_6"), 27);
    EXPECT_TRUE(text(*w, "txtGoodInf_0").isEmpty());
}

TEST_F(EntryWindowModes, StockQueryUnitChoosableUnderLowShieldingPositionLockedWhileSummarising)
{
    // Shield 1 locks the code and leaves the goods boxes open, so the unit can be chosen although
    // it keeps its green. The position is locked by the summary mode, not by the shielding: the
    // query test before has it enabled.
    settings.ShieldMode = 1;
    posting.SummaryMode = 2;
    auto w = open(6);
    EXPECT_TRUE(enabled(*w, "cmbGoodInf_4"));
    EXPECT_TRUE(green(*w, "cmbGoodInf_4"));
    EXPECT_FALSE(enabled(*w, "cmbGoodInf_3"));
    EXPECT_FALSE(enabled(*w, "txtGoodInf_4"));
}

TEST_F(EntryWindowModes, AnyOtherModeIsLaidOutAsStockQuery)
{
    // Mode 4 has no layout of its own. The hidden number, the stock caption and the presence of
    // box 6 together tell the query layout from the others.
    auto w = open(4);
    EXPECT_FALSE(shown(*w, "txtGoodInf_0"));
    EXPECT_EQ(caption(*w, "Label1_6"), QStringLiteral("库存数量:"));
    EXPECT_TRUE(w->txtGoodInf.contains(6));
}

TEST_F(EntryWindowModes, GoodsShieldingTable)
{
    struct Case
    {
        int shield;
        bool code, codeLabel, track, goods;
    };
    // Shield 1 locks the code, its label and cmdTrack; shield 2 locks the four goods boxes
    // instead. A value outside the table, here 7, locks nothing, just as 0 does.
    for (const Case &c : {Case{0, true, true, true, true}, Case{1, false, false, false, true},
                          Case{2, true, true, true, false}, Case{7, true, true, true, true}}) {
        SCOPED_TRACE(c.shield);
        settings.ShieldMode = c.shield;
        auto w = open(1);
        EXPECT_EQ(enabled(*w, "txtGoodInf_4"), c.code);
        EXPECT_EQ(enabled(*w, "Label1_4"), c.codeLabel);
        EXPECT_EQ(enabled(*w, "cmdTrack"), c.track);
        for (const char *name : {"cmbGoodInf_0", "cmbGoodInf_1", "cmbGoodInf_2", "cmbGoodInf_4"})
            EXPECT_EQ(enabled(*w, name), c.goods) << name;
        // The position belongs to neither group and stays open under every value tried.
        EXPECT_TRUE(enabled(*w, "cmbGoodInf_3"));
    }
}

TEST_F(EntryWindowModes, QuantityPatternFollowsTheDecimalsSetting)
{
    settings.QuantityFormat = QStringLiteral("0.000");
    EXPECT_EQ(tag(*open(0), "txtGoodInf_1"), QStringLiteral("0.000"));
    settings.QuantityFormat.clear();
    // An empty setting gives an empty pattern; there is no fall back to 0.00. The query is used
    // here, so the setting is seen to reach that layout too.
    EXPECT_EQ(tag(*open(6), "txtGoodInf_1"), QString());
}

} // namespace
} // namespace kv::test
