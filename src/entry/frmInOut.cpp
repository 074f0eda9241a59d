/*
 * Builds the entry dialog for one stock line in twips and prepares it for the entry mode held in
 * m_ctx.posting. The constructor creates the designed controls; Load must follow, running
 * loadSteps to lay out the mode, gather combos and boxes into lists addressed by position, and
 * either show the record being modified or propose the next document number. Widget positions go
 * through m_twips, from which pixel geometry is derived. In processing mode a chosen mode is
 * loaded into the shared CurrentDumpMode, which then decides whether prices can be typed and
 * whether a related record is offered.
 */
#include "entry/frmInOut.h"

#include "core/SchemaHelpers.h"
#include "core/StatusLine.h"
#include "core/SysValues.h"
#include "core/WindowState.h"
#include "entry/EntryNumbers.h"
#include "entry/NextBillCode.h"
#include "entry/ui/EntryCombo.h"
#include "platform/DbError.h"
#include "platform/Format.h"
#include "posting/PostResult.h"
#include "script/ScriptHost.h"
#include "users/clsPrivate.h"
#include "core/DocKind.h"

#include <algorithm>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>

namespace kv {

namespace {

// One field of the goods frame as designed: its box, its caption and where both stand.
struct FieldDesign
{
    // Selects the map that index refers to, so the same index can occur twice in the table: 0 is
    // the number box and also the category list.
    bool combo;
    int index;            // in txtGoodInf or cmbGoodInf
    int label;            // in Label1
    QString caption;
    QRect rect;           // twips, inside the frame
    QString tooltip;
    // Number format stored on the widget by setTag; an empty one leaves the text unformatted. It
    // is applied to text boxes only, not to combos.
    QString tag;
};

// The table is built on the first call and shared by reference afterwards. Row order sets the
// order of creation only; tab order is listed separately in buildDesign.
const QList<FieldDesign> &frameFields()
{
    static const QList<FieldDesign> fields{
        {false, 0, 0, QStringLiteral("入库单号&I:"), {1060, 240, 1800, 300},
         QStringLiteral("入库单号长度不超过8位数字,可以省略前导的'0'."), QStringLiteral("00000000")},
        {false, 4, 4, QStringLiteral("货品编码&B:"), {3960, 240, 1320, 300},
         QStringLiteral("货品编号长度不超过12位字母、数字组合."), {}},
        {true, 0, 2, QStringLiteral("类别&K:"), {1060, 624, 1800, 300},
         QStringLiteral("输入或选择名称,长度不超过五个汉字或十个英文字."), {}},
        {true, 1, 1, QStringLiteral("名称&O:"), {3960, 624, 1800, 300},
         QStringLiteral("输入或选择名称,长度不超过十个汉字或二十个英文字."), {}},
        {true, 2, 3, QStringLiteral("型号&M:"), {1060, 1008, 1800, 300},
         QStringLiteral("输入或选择型号,长度不超过十个汉字或二十个英文字."), {}},
        {true, 3, 5, QStringLiteral("货位&F:"), {3960, 1008, 1800, 300},
         QStringLiteral("输入或选择货位,长度不超过五个汉字或十个英文字."), {}},
        {false, 1, 6, QStringLiteral("数量&Q:"), {1060, 1392, 1800, 300},
         QStringLiteral("输入数量.最大值请勿超过2,147,483,647."), QStringLiteral("0.00")},
        {true, 4, 7, QStringLiteral("单位&U:"), {3960, 1392, 1800, 300},
         QStringLiteral("输入或选择单位,长度不超过二个汉字或四个英文字."), {}},
        {false, 2, 8, QStringLiteral("单价&P:"), {1060, 1776, 1800, 300},
         QStringLiteral("请输入单价,格式如:'1.2'.系统会自动转换成货币格式."), QStringLiteral("Currency")},
        {false, 3, 9, QStringLiteral("总额&A:"), {3960, 1776, 1800, 300},
         QStringLiteral("如果实收总额不等于(单价*数量),请手工修正."), QStringLiteral("Currency")},
        {true, 5, 10, QStringLiteral("经办人&T:"), {1060, 2160, 1800, 300},
         QStringLiteral("输入或选择经办人,长度不超过五个汉字或十个英文字."), {}},
        {true, 6, 11, QStringLiteral("供货单位&S:"), {3960, 2160, 1800, 300},
         QStringLiteral("输入或选择供\\提货单位,长度不超过五个汉字或十个英文字."), {}},
    };
    return fields;
}

// Space between a caption and its field.
constexpr int kCaptionGap = 60;

// Object name of one element of a control array: "txtGoodInf" and 4 give "txtGoodInf_4".
QString arrayName(const QString &array, int index)
{
    return array + QLatin1Char('_') + QString::number(index);
}

} // namespace

// Creates the controls without touching the database; mode, record and number come with Load.
frmInOut::frmInOut(const EntryContext &context, QWidget *parent)
    : QDialog(parent), m_ctx(context)
{
    buildDesign();
}

frmInOut::~frmInOut()
{
    // The children outlive the members for a moment: their last focus and selection changes must
    // not reach the handlers any more.
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children) {
        child->removeEventFilter(this);
        // With this window as receiver and no signal or slot named, the lambda connections made in
        // buildDesign are cut as well, since they use this window as their context.
        QObject::disconnect(child, nullptr, this, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Design

void frmInOut::buildDesign()
{
    // Order matters here: Frame must exist before the fields it contains, the lists before they
    // are connected, and stbTipInf before setInnerHeight positions it.
    setObjectName(QStringLiteral("frmInOut"));
    setWindowTitle(QStringLiteral("入库记录窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    setFont(QFont(QStringLiteral("宋体"), 9));

    Frame = new QGroupBox(QStringLiteral("货品信息"), this);
    Frame->setObjectName(QStringLiteral("Frame"));
    place(Frame, {120, 480, 5865, 2625});

    lblInfo[0] = new QLabel(QStringLiteral("请选择/填写下列信息："), this);
    lblInfo[0]->setObjectName(arrayName(QStringLiteral("lblInfo"), 0));
    {
        QPalette p = lblInfo[0]->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        lblInfo[0]->setPalette(p);
    }
    // Width and height of 0 are placeholders; autoSizeLabel replaces them with the size the text
    // needs.
    place(lblInfo[0], {150, 135, 0, 0});
    autoSizeLabel(lblInfo[0], false);

    // The processing mode, shown in mode 3 only.
    cmbGoodInf[7] = new QComboBox(this);
    cmbGoodInf[7]->setObjectName(arrayName(QStringLiteral("cmbGoodInf"), 7));
    // Unlike the other seven lists this one takes no typed text, because processingModeChosen
    // needs the id stored with a listed row.
    cmbGoodInf[7]->setEditable(false);
    cmbGoodInf[7]->setToolTip(QStringLiteral("\"选择处理方式,长度不超过十个汉字或二十个英文字.\""));
    place(cmbGoodInf[7], {4200, 150, 1575, 300});
    cmbGoodInf[7]->hide();
    Label1[12] = new QLabel(QStringLiteral("处理方式&W:"), this);
    Label1[12]->setObjectName(arrayName(QStringLiteral("Label1"), 12));
    Label1[12]->setBuddy(cmbGoodInf[7]);
    Label1[12]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(Label1[12], {3210, 210, 0, 0});
    autoSizeLabel(Label1[12], false);
    Label1[12]->hide();

    for (const FieldDesign &f : frameFields()) {
        QWidget *field = nullptr;
        if (f.combo) {
            auto *combo = new QComboBox(Frame);
            combo->setObjectName(arrayName(QStringLiteral("cmbGoodInf"), f.index));
            combo->setEditable(true);
            // Typed text stays in the edit field and is not added to the list when Enter is
            // pressed.
            combo->setInsertPolicy(QComboBox::NoInsert);
            cmbGoodInf[f.index] = combo;
            field = combo;
        } else {
            auto *box = new QLineEdit(Frame);
            box->setObjectName(arrayName(QStringLiteral("txtGoodInf"), f.index));
            txtGoodInf[f.index] = box;
            setTag(box, f.tag);
            field = box;
        }
        field->setToolTip(f.tooltip);
        place(field, f.rect);
        // Must come after place: the caption is aligned to the rectangle stored for the field.
        newFieldLabel(f.label, f.caption, field);
    }

    cmdTrack = new QPushButton(QStringLiteral("&?"), Frame);
    cmdTrack->setObjectName(QStringLiteral("cmdTrack"));
    cmdTrack->setToolTip(QStringLiteral("点击此处或按F3键浏览"));
    // The two small buttons continue the goods-code box without a gap: it ends at 3960 + 1320 =
    // 5280, this one at 5280 + 240 = 5520, where cmdRefers begins.
    place(cmdTrack, {5280, 240, 240, 320});
    cmdRefers = new QPushButton(QStringLiteral("&D"), Frame);
    cmdRefers->setObjectName(QStringLiteral("cmdRefers"));
    cmdRefers->setToolTip(QStringLiteral("按F4或Alt+D键查看库存"));
    place(cmdRefers, {5520, 240, 240, 320});

    struct ButtonDesign
    {
        QString caption;
        QRect rect;
        QString tooltip;
    };
    // The position in this list becomes the key in cmdCommand, and the other methods address the
    // buttons by that number: 0 related record, 1 next item, 2 OK, 3 cancel. Reordering the rows
    // would make them disable the wrong button.
    const QList<ButtonDesign> buttons{
        {QStringLiteral("相关处理(&D)"), {150, 3265, 1110, 300}, QStringLiteral("点击本按钮,浏览并指定相关处理.")},
        {QStringLiteral("下一项(&N)"), {240, 3265, 1440, 300}, QStringLiteral("点击本按钮,完成当前登记,继续下一项.")},
        {QStringLiteral("确定(&Y)"), {3600, 3265, 972, 300}, QStringLiteral("点击本按钮,完成当前登记并退出.")},
        {QStringLiteral("取消(&C)"), {4920, 3265, 972, 300}, QStringLiteral("点击本按钮,取消本次登记并退出.")},
    };
    for (int i = 0; i < buttons.size(); ++i) {
        auto *b = new QPushButton(buttons.at(i).caption, this);
        b->setObjectName(arrayName(QStringLiteral("cmdCommand"), i));
        b->setToolTip(buttons.at(i).tooltip);
        // Push buttons in a QDialog are auto-default, so Enter in a field would click one; here
        // Enter is meant to move between fields.
        b->setAutoDefault(false);
        place(b, buttons.at(i).rect);
        cmdCommand[i] = b;
    }
    // Button 0 covers 150 to 1260 and button 1 starts at 240, so the two overlap as designed.
    // Button 0 starts hidden.
    cmdCommand[0]->hide();

    // The related record: a bordered, underlined field with the text laid over it.
    lblInfo[2] = new QLabel(this);
    lblInfo[2]->setObjectName(arrayName(QStringLiteral("lblInfo"), 2));
    lblInfo[2]->setFrameShape(QFrame::Box);
    {
        QFont f(QStringLiteral("宋体"), 9);
        f.setUnderline(true);
        lblInfo[2]->setFont(f);
    }
    place(lblInfo[2], {1320, 3265, 1860, 300});
    lblInfo[2]->hide();
    // Created after lblInfo[2] so that it is stacked above it; siblings created later are drawn on
    // top. The offset of 30 and 65 twips puts the text inside the border.
    lblInfo[1] = new QLabel(QStringLiteral("尚未指定"), this);
    lblInfo[1]->setObjectName(arrayName(QStringLiteral("lblInfo"), 1));
    lblInfo[1]->setAttribute(Qt::WA_TranslucentBackground);
    place(lblInfo[1], {1350, 3330, 0, 0});
    autoSizeLabel(lblInfo[1], false);
    lblInfo[1]->hide();

    stbTipInf = new QStatusBar(this);
    stbTipInf->setObjectName(QStringLiteral("stbTipInf"));
    // The window has a fixed size, so a grip would have nothing to resize.
    stbTipInf->setSizeGripEnabled(false);
    stbTipInf->setToolTip(QStringLiteral("请用Tab键、Enter键、左右箭头键或ALT+字母切换输入区."));
    stbTipInf->showMessage(QStringLiteral("请使用Tab键、ALT+带下划线字母或鼠标选择输入区."));

    mnuReference = new QMenu(QStringLiteral("Reference"), this);
    mnuReference->setObjectName(QStringLiteral("mnuReference"));
    mnuStock = mnuReference->addAction(QStringLiteral("库存参考.."));
    mnuStock->setObjectName(QStringLiteral("mnuStock"));
    mnuShort = mnuReference->addAction(QStringLiteral("缺货清单.."));
    mnuShort->setObjectName(QStringLiteral("mnuShort"));

    // The designed tab order: processing mode, number, code, the goods fields row by row, handler,
    // party, the buttons, then what takes no focus.
    m_tabOrder = {lblInfo[0], Label1[12], cmbGoodInf[7], Label1[0], txtGoodInf[0], Label1[4], txtGoodInf[4],
                  Label1[2], cmbGoodInf[0], Label1[1], cmbGoodInf[1], Label1[3], cmbGoodInf[2],
                  Label1[5], cmbGoodInf[3], Label1[6], txtGoodInf[1], Label1[7], cmbGoodInf[4],
                  Label1[8], txtGoodInf[2], Label1[9], txtGoodInf[3], Label1[10], cmbGoodInf[5],
                  Label1[11], cmbGoodInf[6], cmdCommand[0], cmdCommand[1], cmdCommand[2], cmdCommand[3],
                  Frame, stbTipInf, lblInfo[1], lblInfo[2], cmdTrack, cmdRefers};
    // The list also holds labels, so positions handed to setTabIndex must count them even though
    // applyTabOrder passes over them.
    applyTabOrder();

    // The row is not tested here, so a change to -1 is passed on too; processingModeChosen returns
    // by itself on a negative row.
    connect(cmbGoodInf[7], &QComboBox::currentIndexChanged, this, [this](int) { cmbGoodInf_Click(7); });
    for (int i = 0; i <= 6; ++i)
        connect(cmbGoodInf[i], &QComboBox::currentIndexChanged, this, [this, i](int row) {
            // Clearing a list reports row -1, which is not a choice of the user.
            if (row >= 0)
                cmbGoodInf_Click(i);
        });

    setInnerHeight(m_innerHeight);
}

QLabel *frmInOut::newFieldLabel(int index, const QString &caption, QWidget *buddy)
{
    auto *label = new QLabel(caption, Frame);
    label->setObjectName(arrayName(QStringLiteral("Label1"), index));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    Label1[index] = label;
    // The size has to be known before alignLabelTo, which subtracts the label's width from the
    // field's left edge. autoSizeLabel also makes the label's first entry in m_twips.
    autoSizeLabel(label, false);
    alignLabelTo(label, buddy);
    return label;
}

// ---------------------------------------------------------------------------------------------
// Geometry

int frmInOut::toPixels(int twipsValue) const
{
    // The vertical resolution serves both axes, which keeps proportions equal. A twip is 1/1440
    // inch, so at 96 dpi a field 1800 twips wide becomes 120 pixels.
    return twipsToPixels(twipsValue, logicalDpiY());
}

int frmInOut::toTwips(int pixels) const
{
    // Needed where Qt reports pixels, as with the size hint of a label, before the result can be
    // stored in m_twips.
    return pixelsToTwips(pixels, logicalDpiY());
}

void frmInOut::place(QWidget *control, const QRect &r)
{
    // m_twips is the reference for later moves, and pixel geometry is not read back, so repeated
    // moves add up no rounding. Calling setGeometry directly would leave this entry stale, and the
    // next moveTo or alignLabelTo would work from the old place.
    m_twips.insert(control, r);
    control->setGeometry(toPixels(r.left()), toPixels(r.top()), toPixels(r.width()), toPixels(r.height()));
}

void frmInOut::moveTo(QWidget *control, int left, int top)
{
    // The control must have been placed before: without an entry in m_twips the rectangle is empty
    // and the control would shrink to nothing.
    QRect r = m_twips.value(control);
    r.moveTo(left, top);
    place(control, r);
}

void frmInOut::autoSizeLabel(QLabel *label, bool keepRight)
{
    // Fits the label to its current text. With keepRight the right edge stays: a label at 1000,
    // 600 wide, whose new text needs 450 moves to 1000 + 600 - 450 = 1150. A label that still has
    // width 0 has no right edge to keep, so its left edge stays.
    const QRect old = m_twips.value(label);
    label->adjustSize();
    const QSize px = label->sizeHint();
    QRect r(old.left(), old.top(), toTwips(px.width()), toTwips(px.height()));
    if (keepRight && old.width() > 0)
        r.moveLeft(old.left() + old.width() - r.width());
    place(label, r);
}

void frmInOut::alignLabelTo(QLabel *label, const QWidget *field)
{
    // Puts the caption left of the field and centres it vertically. For a field at 1060, 240 that
    // is 300 high, a label of 800 by 180 goes to 1060 - 60 - 800 = 200 and 240 + (300 - 180) / 2 =
    // 300. Both need their entry in m_twips first.
    const QRect f = m_twips.value(field);
    QRect r = m_twips.value(label);
    r.moveTo(f.left() - kCaptionGap - r.width(), f.top() + (f.height() - r.height()) / 2);
    place(label, r);
}

void frmInOut::setInnerHeight(int twipsHeight)
{
    // Fixes the window to the given inner height and moves the status bar to its foot; the
    // controls in between stay where they are.
    m_innerHeight = twipsHeight;
    const int width = toPixels(m_innerWidth);
    const int height = toPixels(m_innerHeight);
    setFixedSize(width, height);
    const int barHeight = toPixels(285);
    // The top is worked out from the pixel height, not converted from twips, so rounding leaves no
    // gap below the bar. The twips entry is therefore written separately.
    stbTipInf->setGeometry(0, height - barHeight, width, barHeight);
    m_twips.insert(stbTipInf, QRect(0, m_innerHeight - 285, m_innerWidth, 285));
}

// ---------------------------------------------------------------------------------------------
// Tab order

void frmInOut::setTabIndex(QWidget *control, int index)
{
    // The control is taken out first, so index counts positions in the list without it. qBound
    // turns a negative index into 0 and one past the end into an append.
    m_tabOrder.removeAll(control);
    m_tabOrder.insert(qBound(0, index, int(m_tabOrder.size())), control);
    applyTabOrder();
}

void frmInOut::applyTabOrder()
{
    QWidget *previous = nullptr;
    for (QWidget *w : std::as_const(m_tabOrder)) {
        // Only the focus policy is tested, not whether the control is visible or enabled, so a
        // hidden or disabled field keeps its place in the chain for when it comes back.
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

// ---------------------------------------------------------------------------------------------
// Control helpers

QString frmInOut::Tag(const QWidget *control)
{
    // A missing control counts as one without a tag. The property holds the number format on
    // boxes, while on Label1[8] and Label1[9] processingModeChosen keeps typed prices in it.
    return control ? control->property("Tag").toString() : QString();
}

void frmInOut::setTag(QWidget *control, const QString &tag)
{
    control->setProperty("Tag", tag);
}

void frmInOut::showOnly(QWidget *control, bool disable)
{
    QPalette p = control->palette();
    const QColor green(0, 255, 0);
    // The disabled group is coloured too, otherwise a disabled control would fall back to grey.
    // Passing disable as false leaves the enabled state alone and does not switch the control on.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Text, green);
        p.setColor(g, QPalette::ButtonText, green);
    }
    control->setPalette(p);
    if (disable)
        control->setEnabled(false);
}

QLabel *frmInOut::copyLabel(int index, const QLabel *look)
{
    // Copies the look but no text. The stored rectangle is that of the model, while the widget
    // itself gets no geometry yet, so the caller still has to set a caption and place it.
    auto *label = new QLabel(look->parentWidget());
    label->setObjectName(arrayName(QStringLiteral("Label1"), index));
    label->setFont(look->font());
    label->setPalette(look->palette());
    label->setAlignment(look->alignment());
    label->setToolTip(look->toolTip());
    label->setEnabled(look->isEnabled());
    m_twips.insert(label, m_twips.value(look));
    Label1[index] = label;
    m_tabOrder.append(label);
    label->show();
    return label;
}

QLineEdit *frmInOut::copyBox(int index, const QLineEdit *look)
{
    // The copy lies exactly over its model, without text or Tag, until the caller moves it. The
    // index matters: user-field values are matched to boxes by counting back from the highest key
    // in txtGoodInf.
    auto *box = new QLineEdit(look->parentWidget());
    box->setObjectName(arrayName(QStringLiteral("txtGoodInf"), index));
    box->setFont(look->font());
    box->setPalette(look->palette());
    box->setAlignment(look->alignment());
    box->setToolTip(look->toolTip());
    box->setEnabled(look->isEnabled());
    place(box, m_twips.value(look));
    txtGoodInf[index] = box;
    m_tabOrder.append(box);
    applyTabOrder();
    box->show();
    return box;
}

// ---------------------------------------------------------------------------------------------
// Opening

void frmInOut::Load()
{
    UserService &ui = m_ctx.ui;
    ui.setWaitCursor(true);
    ShowStatus(ui, QStringLiteral("正在搜索并加载辅助数据,"), true);
    // Lets the status text be painted before the database work blocks the event loop.
    QCoreApplication::processEvents();

    QString failure;
    try {
        // The selection lists were connected in buildDesign, so row changes made in here already
        // reach cmbGoodInf_Click. The handlers of wireHandlers are attached only afterwards, also
        // when a step throws.
        loadSteps();
    } catch (const std::exception &) {
        failure = currentExceptionText();
    }
    // The window still opens, as far as it was prepared.
    wireHandlers();
    ui.setWaitCursor(false);
    // A null text means nothing failed. The message waits until the wait cursor is off, so the
    // user does not face it with an hourglass.
    if (!failure.isNull())
        ui.message(failure, MsgIcon::Warning);
    ShowStatus(ui, QString(), false);
    QCoreApplication::processEvents();
}

void frmInOut::loadSteps()
{
    // The steps build on each other: layout, tags and shielding come before the lists of fields,
    // and those before the record or number that fills them. An exception abandons all later
    // steps, and Load reports it.
    const int mode = int(m_ctx.posting.EntryMode);
    const WorkingSettings &s = m_ctx.settings;

    NumberLocked = false;
    // Goods registration has its own help page 5; for other modes the page is the mode plus one,
    // so mode 3 gives 4.
    m_helpContextID = mode == DocKind::GoodsRegistration ? 5 : mode + 1;

    layoutForMode(mode);

    // Plain numbers are padded to seven places, 123 to 0000123, in place of the designed eight.
    // Numbers that may carry letters keep the eight-place tag, which keepsNumberAsWritten holds
    // back where padding would change the number.
    if (!s.AlphaNo && mode != DocKind::GoodsRegistration)
        setTag(txtGoodInf[0], QStringLiteral("0000000"));
    // Replaces the designed "0.00"; it must be set before loadRecordBeingModified formats the
    // recorded quantity with it.
    setTag(txtGoodInf[1], s.QuantityFormat);

    if (mode != DocKind::GoodsRegistration)
        ApplyShieldMode(s.ShieldMode);
    else if (s.ShieldMode == ShieldGoodsCode) {
        // A goods registration takes only this one shield from the setting: the code box and its
        // caption are closed, and other shield modes have no effect here.
        txtGoodInf[4]->setEnabled(false);
        Label1[4]->setEnabled(false);
    }

    // QMap iterates in key order, so a position in ComboFields equals the key in cmbGoodInf as
    // long as the keys have no gap. The FillEntryCombo calls rely on this, for example with 7 for
    // the processing mode.
    ComboFields.clear();
    for (auto it = cmbGoodInf.cbegin(); it != cmbGoodInf.cend(); ++it)
        ComboFields << it.value();
    // The loop below stops at the first missing box, so positions in TextFields equal box numbers.
    // buildDesign creates only 0 to 4, hence the test with contains.
    const int lastFixedBox = mode == DocKind::GoodsRegistration || mode == DocKind::StockQuery ? 6 : 4;
    TextFields.clear();
    for (int i = 0; i <= lastFixedBox && txtGoodInf.contains(i); ++i)
        TextFields << txtGoodInf[i];
    // Values is kept as long as TextFields, because loadRecordBeingModified indexes both with the
    // same counter.
    Values = QStringList();
    for (int i = 0; i < TextFields.size(); ++i)
        Values << QString();

    UserFieldNames = ActionExColumn(s, mode, 0);
    LoadUserFields(mode);

    // A registration opened from a window that modifies a record is a new goods, not that record:
    // only the four document kinds load the record being modified.
    const bool modifying = m_ctx.posting.ModifyMode == 1 && isRecordKind(mode);
    if (modifying)
        loadRecordBeingModified();
    else if (isRecordKind(mode))
        proposeNumber();

    if (s.AutoFilt)
        fillListsAtOpening(modifying);

    if (mode == DocKind::Processing) {
        // Filled whatever AutoFilt says, since no processing line can be entered without a mode.
        // If the list stays empty, every button except cancel is switched off.
        FillEntryCombo(m_ctx, ComboFields, 7, false);
        if (cmbGoodInf[7]->count() == 0) {
            cmdCommand[0]->setEnabled(false);
            cmdCommand[1]->setEnabled(false);
            cmdCommand[2]->setEnabled(false);
            cmbGoodInf[7]->setEnabled(false);
        } else if (!modifying) {
            // Only a new line is given the first mode as a default; a correction gets no preset
            // row here.
            cmbGoodInf[7]->setCurrentIndex(0);
        }
    }

    // Without a current user the stock lookup stays off, and the test also keeps prvValue from
    // being called through a null pointer.
    cmdRefers->setEnabled(m_ctx.CurrentUser && m_ctx.CurrentUser->prvValue(10, QueryRights));

    // Last, because the OnLoad script should find the fields already filled.
    if (s.OperMode == 2)
        prepareScripts();
}

void frmInOut::loadRecordBeingModified()
{
    const int mode = int(m_ctx.posting.EntryMode);
    GoodInfLine line = GoodInfLine::empty(mode);
    // The callback is optional. Without it the line stays empty, and reading with value(i) gives
    // blanks instead of running past a short list.
    if (m_ctx.LoadRecordInfo)
        m_ctx.LoadRecordInfo(line);
    // Has to be stored before the formatting loop below, where keepsNumberAsWritten compares the
    // number box with it.
    if (isRecordKind(mode))
        m_modifiedNumber = line.sValues.value(0);

    for (int i = 0; i < ComboFields.size(); ++i) {
        QComboBox *combo = ComboFields.at(i);
        // The processing mode list is not editable and is left out. setEditText changes the text
        // only, without selecting a row.
        if (combo->isEditable())
            combo->setEditText(line.sTexts.value(i));
    }

    // Amounts the program works out itself (a stock-out in consumption mode) say so while the record
    // is corrected as well: the posting prices the corrected line from its cost again. Showing the
    // record's old unit price there, the window worked a new quantity's total out from it, a figure
    // the corrected line never carries.
    const QList<int> automatic = automaticAmountBoxes();
    // Values keeps the recorded figures even for the boxes that display the automatic text.
    for (int i = 0; i < Values.size(); ++i)
        Values[i] = line.sValues.value(i);
    // The automatic boxes were collected beforehand because they are recognised by their text,
    // which this loop overwrites.
    for (int i = 0; i < TextFields.size(); ++i)
        TextFields.at(i)->setText(automatic.contains(i) ? kAutomaticText : Values.at(i));
    for (QLineEdit *box : std::as_const(TextFields)) {
        const QString tag = Tag(box);
        const QString recorded = box->text().trimmed();
        QString shown = tag.isEmpty() || keepsNumberAsWritten(box, recorded) ? recorded : FormatValue(box->text(), tag);
        // The record's figures are shown in the box's notation only where it holds every digit: a
        // price of four decimals in the currency notation, or a quantity of more decimals than the
        // set now keeps, would be shown rounded and posted rounded by a correction that never
        // touched them.
        const std::optional<Currency> amount = ReadEntryAmount(recorded);
        // A price of 1.2345 shown as currency reads back as 1.23, so the recorded text is put
        // back. 0000123 and 123 read as equal, so padding is kept. Text that is no amount keeps
        // its formatted form.
        if (amount && ReadEntryAmount(shown) != amount)
            shown = recorded;
        box->setText(shown);
    }

    // The user-field values fill the last boxes; the fixed boxes are never overwritten.
    const int lastBox = txtGoodInf.lastKey();
    // The last value belongs to the highest box: with highest box 8 and three values, lastValue is
    // 2 and boxes 6, 7 and 8 are filled. With highest box 6 and four values the count reaches back
    // to 3, and boxes 3 and 4 are skipped when there are five fixed ones. No values gives -1 and
    // no pass.
    const int lastValue = int(line.sExValues.size()) - 1;
    for (int i = 0; i <= lastValue; ++i) {
        const int box = lastBox - lastValue + i;
        if (box >= TextFields.size() && txtGoodInf.contains(box))
            txtGoodInf[box]->setText(line.sExValues.at(i));
    }

    // A correction concerns a single record, so there is no next item to go on to.
    cmdCommand[1]->setEnabled(false);
}

bool frmInOut::keepsNumberAsWritten(const QLineEdit *box, const QString &text) const
{
    // Numbers that may carry letters are texts: padded to the box's eight places, the record's own
    // number (seven digits as the conversion of plain numbers writes them) would be another document,
    // and the modified line would leave its document unasked; a proposal, which keeps the width of
    // the last number, would start the numbering afresh in another width. Only a plain run of digits
    // is padded: "2026.10" or "1E3" read as a number would become 00002026 or 00001000, losing what
    // was typed and joining the line to another document.
    if (box != txtGoodInf.value(0) || !m_ctx.settings.AlphaNo || !isRecordKind(int(m_ctx.posting.EntryMode)))
        return false;
    // Compares with ASCII digits, so full-width digits count as letters here. An empty text is not
    // plain digits either and is left empty.
    const bool plainDigits =
        !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!plainDigits)
        return true;
    // With a given number of 0000123, that same text stays as it is, while a typed 124 returns
    // false and is padded by the tag to 00000124.
    const QString &given = m_ctx.posting.ModifyMode == 1 ? m_modifiedNumber : m_proposedNumber;
    return !given.isEmpty() && text == given.trimmed();
}

QList<int> frmInOut::automaticAmountBoxes() const
{
    QList<int> automatic;
    for (int i : {2, 3}) {
        const QLineEdit *box = TextFields.value(i);
        // Both signs are required: a box can be closed for another reason, such as shielding, and
        // the same word in an open box is only typed text. A list too short for the index yields a
        // null box and is skipped.
        if (box && !box->isEnabled() && box->text() == kAutomaticText)
            automatic << i;
    }
    return automatic;
}

void frmInOut::proposeNumber()
{
    const int mode = int(m_ctx.posting.EntryMode);
    // The last number is kept per mode, under "LastCode" followed by the mode, and counts as "0"
    // where none is stored yet.
    LastBillCode = GetSysValue(QStringLiteral("LastCode") + QString::number(mode), QStringLiteral("0"), m_ctx.db,
                               m_ctx.ui);
    QString proposal = NextBillCode(LastBillCode);
    if (m_ctx.settings.AutoFormat && !m_ctx.settings.AlphaNo)
        proposal = FormatValue(proposal, Tag(txtGoodInf[0]));
    // Stored in the form shown, after any padding, so that keepsNumberAsWritten recognises an
    // untouched proposal and leaves its width alone.
    m_proposedNumber = proposal;
    txtGoodInf[0]->setText(proposal);
    txtGoodInf[0]->setCursorPosition(int(proposal.size()));
}

QString frmInOut::NextBillCode(const QString &sLast) const
{
    // The kv:: prefix reaches the free function; without it the method would call itself.
    return kv::NextBillCode(sLast, m_ctx.settings.AlphaNo);
}

void frmInOut::fillListsAtOpening(bool modifying)
{
    const int mode = int(m_ctx.posting.EntryMode);
    // A correction already has a category and a name, so lists 1 and 2 are filled with list 0; a
    // new line starts with the category list alone. Filling is raised meanwhile to mark changes
    // that come from the program.
    if (modifying) {
        Filling = true;
        FillEntryCombo(m_ctx, ComboFields, 0, false);
        FillEntryCombo(m_ctx, ComboFields, 1, true);
        FillEntryCombo(m_ctx, ComboFields, 2, true);
        Filling = false;
    } else {
        FillEntryCombo(m_ctx, ComboFields, 0, false);
    }
    FillEntryCombo(m_ctx, ComboFields, 4, false);
    // Handler and supplier lists are filled only for the record kinds, while the unit list above
    // is filled in each mode.
    if (isRecordKind(mode)) {
        FillEntryCombo(m_ctx, ComboFields, 5, false);
        FillEntryCombo(m_ctx, ComboFields, 6, false);
    }
}

void frmInOut::prepareScripts()
{
    // Scripts are optional: without a host, or when the host gives no script object, the window
    // works on without them.
    if (!m_ctx.scripts)
        return;
    EntryScript = m_ctx.scripts->newActionScript();
    if (!EntryScript)
        return;
    const int mode = int(m_ctx.posting.EntryMode);
    EntryScript->importScripts(
        GetSysValue(QStringLiteral("ActScript") + QString::number(mode), QString(), m_ctx.db, m_ctx.ui));
    EntryScript->useDatabaseFunctions(m_ctx.db, m_ctx.ui);
    EntryScript->useClock(m_ctx.clock);
    // The names are the words by which scripts address the boxes, so changing one would break
    // scripts already stored.
    EntryScript->addControl(QStringLiteral("货品编码"), txtGoodInf[4]);
    EntryScript->addControl(QStringLiteral("数量"), txtGoodInf[1]);
    EntryScript->addControl(QStringLiteral("单价"), txtGoodInf[2]);
    EntryScript->addControl(QStringLiteral("总额"), txtGoodInf[3]);
    const int lastBox = txtGoodInf.lastKey();
    const int lastName = int(UserFieldNames.size()) - 1;
    // Names are matched from the end like the user-field values: with highest box 7 and two names,
    // lastName is 1 and the names go to boxes 6 and 7.
    for (int i = 0; i <= lastName; ++i)
        EntryScript->addControl(UserFieldNames.at(i), txtGoodInf.value(lastBox - lastName + i));
    QVariantList none;
    // Runs only when the script text, database functions, clock and controls are all registered,
    // since OnLoad may use any of them.
    EntryScript->Excute(QStringLiteral("OnLoad"), none);
}

// ---------------------------------------------------------------------------------------------
// Selection handling of the processing mode

void frmInOut::processingModeChosen()
{
    QComboBox *modes = cmbGoodInf[7];
    if (modes->currentIndex() < 0)
        return;
    // A reference, so that choosing a mode changes the object in the posting context which the
    // related-record methods also read.
    clsDumpMode &mode = m_ctx.posting.CurrentDumpMode;

    // What the user typed under a mode that lets him price the line comes back with such a mode.
    if (mode.CurrentState() == DumpModeState::Loaded && mode.DeelPrice() == 0) {
        // Runs before Load, while mode still describes the previous choice. Only a number above
        // zero is kept, so an empty box does not wipe out a price saved earlier.
        if (LeadingNumber(txtGoodInf[2]->text()) > 0)
            Label1[8]->setProperty("Tag", txtGoodInf[2]->text());
        if (LeadingNumber(txtGoodInf[3]->text()) > 0)
            Label1[9]->setProperty("Tag", txtGoodInf[3]->text());
    }

    try {
        mode.DumpID = modes->currentData().toInt();
        mode.Load(m_ctx.db, m_ctx.ui, true);
    } catch (const std::exception &) {
        // A failing step of the selection handling is passed over.
    }

    // A nonzero DeelPrice closes both amount boxes. Otherwise they open with the texts kept on the
    // labels: 12.5 typed under such a mode, then a switch to an automatic one and back, shows 12.5
    // again. With nothing kept the boxes are empty.
    if (mode.DeelPrice() != 0) {
        for (int box : {3, 2}) {
            txtGoodInf[box]->setEnabled(false);
            txtGoodInf[box]->setText(QStringLiteral("自动"));
        }
    } else {
        txtGoodInf[2]->setEnabled(true);
        txtGoodInf[2]->setText(Label1[8]->property("Tag").toString());
        txtGoodInf[3]->setEnabled(true);
        txtGoodInf[3]->setText(Label1[9]->property("Tag").toString());
    }

    const bool related = offersRelatedRecord();
    cmdCommand[0]->setEnabled(related);
    showRelatedRecord(related);
}

bool frmInOut::offersRelatedRecord() const
{
    const clsDumpMode &mode = m_ctx.posting.CurrentDumpMode;
    // Both are needed: the role must be 1 and another mode must be named as the one whose records
    // are offset.
    return mode.RalRoles == 1 && mode.RalDumpID() != 0;
}

bool frmInOut::relatedRecordFits() const
{
    const clsDumpMode &mode = m_ctx.posting.CurrentDumpMode;
    // No chosen record counts as fitting, so callers that need one must test RalRecID themselves,
    // as showRelatedRecord does.
    if (mode.RalRecID == 0)
        return true;
    if (!offersRelatedRecord())
        return false;
    // The stock-check modes name a check line, not a processing record.
    if (mode.SysRemained())
        return true;
    try {
        // A record chosen under a mode that offsets another mode's records stays chosen when the
        // user picks this mode; it is no record of this mode's related mode. A record gone
        // meanwhile is left to the posting, which says so.
        const QVariant owner = m_ctx.db.scalar(QStringLiteral("SELECT DumpMode_ID FROM 处理记录表 WHERE M_ID=?"),
                                               {qlonglong(mode.RalRecID)});
        // If the record belongs to mode 5 and this mode offsets mode 7, the answer is false. A row
        // that is gone or has no mode counts as fitting.
        return !owner.isValid() || owner.isNull() || owner.toLongLong() == mode.RalDumpID();
    } catch (const std::exception &) {
        // A failed query proves no mismatch, so the choice is kept.
        return true;
    }
}

void frmInOut::showRelatedRecord(bool related)
{
    const clsDumpMode &mode = m_ctx.posting.CurrentDumpMode;
    if (related) {
        // Testing RalRecID first avoids a database query when nothing is chosen. A record that
        // does not fit is only shown as not specified; RalRecID itself is left unchanged.
        if (mode.RalRecID != 0 && relatedRecordFits()) {
            lblInfo[1]->setText(QStringLiteral("已经指定,ID:") + QString::number(mode.RalRecID));
            // The amounts themselves, not their nearest floating-point numbers: large ones keep their cents.
            lblInfo[1]->setToolTip(QStringLiteral("消抵数量:")
                                   + FormatValue(QVariant::fromValue(mode.AmountOffSet), QStringLiteral("0.00"))
                                   + QStringLiteral(" 消抵金额:")
                                   + FormatValue(QVariant::fromValue(mode.MoneyOffSet), QStringLiteral("Currency")));
        } else {
            lblInfo[1]->setText(QStringLiteral("尚未指定"));
            lblInfo[1]->setToolTip(QStringLiteral("尚未指定"));
        }
    } else {
        lblInfo[1]->setText(QStringLiteral("无相关处理"));
        lblInfo[1]->setToolTip(QString());
    }
    // The three texts differ in width, so the label is fitted again, with its left edge staying
    // inside the bordered field.
    autoSizeLabel(lblInfo[1], false);
}

} // namespace kv
