// The entry window laid out for its mode, the goods shielding and the user fields.
#include "entry/frmInOut.h"

#include "entry/UserFieldsLayout.h"
#include "posting/PostingState.h"
#include "core/DocKind.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

namespace kv {

namespace {

// The kind word of the four document kinds, as it stands in their captions and tooltips.
QString kindWord(int mode)
{
    // The list index is the mode number, so the order must follow modes 0 to 3. QStringList::value
    // gives an empty string for any other index instead of failing, so a mode outside the list
    // yields a caption without a kind word.
    static const QStringList words{QStringLiteral("入库"), QStringLiteral("出库"), QStringLiteral("调拨"),
                                   QStringLiteral("处理")};
    return words.value(mode);
}

// The height the transfer layout takes off the frame and the window.
constexpr int kTransferShrink = 400;

} // namespace

// Starts from the window's common set of controls and changes only what the mode needs: captions
// first, then tooltips, visibility and positions. Modes 0 and 1 keep the common geometry and are
// handled here; modes 2, 3 and 5 and the stock query have a method of their own.
void frmInOut::layoutForMode(int mode)
{
    const WorkingSettings &s = m_ctx.settings;
    // The text goes in before the sizing, because the label is to be sized to its new caption.
    auto relabel = [this](int index, const QString &caption) {
        Label1[index]->setText(caption);
        autoSizeLabel(Label1[index], true);
    };

    if (isRecordKind(mode)) {
        relabel(0, kindWord(mode) + QStringLiteral("单号&I:"));
        txtGoodInf[0]->setToolTip(QStringLiteral("默认设置") + kindWord(mode)
                                  + QStringLiteral("单号长度不超过8位数字,可以省略前导的'0'."));
    }

    switch (mode) {
    case 0:
        relabel(11, QStringLiteral("供货单位&S:"));
        cmbGoodInf[6]->setToolTip(QStringLiteral("输入或选择供货单位,长度默认设置不得超过五个汉字或十个英文字."));
        break;
    case 1:
        // The wording of mode 1 comes from the settings, so the same mode can show different
        // captions for the handler and the partner. The tooltip of combo 6 uses the same word and
        // has to stay in step with the caption of label 11.
        relabel(10, s.OperModeWord + QStringLiteral("人&T:"));
        relabel(11, s.OperModeWord + QStringLiteral("单位&S:"));
        cmbGoodInf[5]->setToolTip(QStringLiteral("输入或选择经办人,默认设置长度不超过五个汉字或十个英文字."));
        cmbGoodInf[6]->setToolTip(QStringLiteral("输入或选择") + s.OperModeWord
                                  + QStringLiteral("单位,默认设置长度不超过五个汉字或十个英文字."));
        // With OperMode 0 the price and total boxes show the word 自动 and are locked. They then
        // hold text that is not a number.
        if (s.OperMode == 0) {
            for (int box : {2, 3}) {
                txtGoodInf[box]->setText(QStringLiteral("自动"));
                txtGoodInf[box]->setEnabled(false);
            }
        }
        break;
    case 2:
        layoutTransfer();
        break;
    case 3:
        layoutProcessing();
        break;
    case 5:
        layoutRegistration();
        break;
    // Mode 4 lands here, and so does any other number without a case above.
    default:
        layoutStockQuery();
        break;
    }
}

// Turns the form into one with a current and a destination location. The handler combo moves up to
// the price row and the destination combo to the total row, which leaves 400 twips to take off the
// bottom. The shrink is relative to the present geometry, so this must run once per window: a
// second call would take off another 400.
void frmInOut::layoutTransfer()
{
    Label1[5]->setText(QStringLiteral("当前货位&F:"));
    autoSizeLabel(Label1[5], true);
    Label1[11]->setText(QStringLiteral("目的货位&S:"));
    autoSizeLabel(Label1[11], true);
    cmbGoodInf[3]->setToolTip(QStringLiteral("当前货位,默认设置长度不超过五个汉字或十个英文字."));
    cmbGoodInf[6]->setToolTip(QStringLiteral("输入或选择目的货位,默认设置长度不超过五个汉字或十个英文字."));

    // Price and total go before handler and destination take their row.
    for (QWidget *w : {static_cast<QWidget *>(Label1[8]), static_cast<QWidget *>(txtGoodInf[2]),
                       static_cast<QWidget *>(Label1[9]), static_cast<QWidget *>(txtGoodInf[3])})
        w->hide();
    // Hiding a widget leaves its geometry alone, so the hidden price and total boxes still tell
    // where their rows are. Each label is aligned after its combo has moved, so that it follows
    // the new row.
    const int priceRow = twips(txtGoodInf[2]).top();
    moveTo(cmbGoodInf[5], twips(cmbGoodInf[5]).left(), priceRow);
    alignLabelTo(Label1[10], cmbGoodInf[5]);
    moveTo(cmbGoodInf[6], twips(cmbGoodInf[6]).left(), twips(txtGoodInf[3]).top());
    alignLabelTo(Label1[11], cmbGoodInf[6]);

    // The frame loses height at its bottom edge while its top stays. The window and the buttons
    // follow by the same amount, which keeps the gap between frame and buttons: a frame bottom at
    // 4000 and buttons at 4100 become 3600 and 3700.
    QRect frame = twips(Frame);
    frame.setHeight(frame.height() - kTransferShrink);
    place(Frame, frame);
    setInnerHeight(innerHeightTwips() - kTransferShrink);
    for (QPushButton *b : std::as_const(cmdCommand))
        moveTo(b, twips(b).left(), twips(b).top() - kTransferShrink);
}

// Brings in the controls for a related record, which are label 12, combo 7, button 0 and two info
// labels, and sets the other three buttons to fixed places and widths.
void frmInOut::layoutProcessing()
{
    Label1[9]->setText(QStringLiteral("总价值&A:"));
    autoSizeLabel(Label1[9], true);
    Label1[11]->setText(QStringLiteral("相关单位&S:"));
    autoSizeLabel(Label1[11], true);
    txtGoodInf[3]->setToolTip(QStringLiteral("如果总价值不等于(单价*数量),请手工修正."));
    cmbGoodInf[6]->setToolTip(QStringLiteral("输入或选择相关单位,默认设置长度不超过五个汉字或十个英文字."));

    for (QWidget *w : {static_cast<QWidget *>(Label1[12]), static_cast<QWidget *>(cmbGoodInf[7]),
                       static_cast<QWidget *>(cmdCommand[0]), static_cast<QWidget *>(lblInfo[1]),
                       static_cast<QWidget *>(lblInfo[2])})
        w->show();
    // The order matters: QRect::setLeft keeps the right edge and so changes the width, and
    // setWidth then sets the wanted width from the new left edge. Top and height stay as they
    // were.
    auto resize = [this](QPushButton *b, int left, int width) {
        QRect r = twips(b);
        r.setLeft(left);
        r.setWidth(width);
        place(b, r);
    };
    // The three buttons stand side by side without overlap: 3250 + 980 ends at 4230, before 4300;
    // 4300 + 800 ends at 5100, before 5180. A change to one width has to respect the next left
    // edge.
    resize(cmdCommand[1], 3250, 980);
    resize(cmdCommand[2], 4300, 800);
    resize(cmdCommand[3], 5180, 800);

    // A related record loaded with a record being modified sets it again; none is chosen yet.
    m_ctx.posting.CurrentDumpMode.forgetRelatedRecord();
}

// Reuses box 0 for the tax rate, filled from the settings, and combo 3 for the default location.
// The rows of the handler and the partner are freed for the two pairs that addRegistrationPairs
// creates.
void frmInOut::layoutRegistration()
{
    Label1[0]->setText(QStringLiteral("增值税率&I:"));
    autoSizeLabel(Label1[0], true);
    txtGoodInf[0]->setToolTip(QStringLiteral("增值税率为0—1000的任意整数."));
    // Boxes carry tags such as Currency or 0.00; the rate is a whole number and gets an empty one.
    setTag(txtGoodInf[0], QString());
    txtGoodInf[0]->setText(QString::number(m_ctx.settings.TaxRate));
    Label1[5]->setText(QStringLiteral("默认货位&F:"));
    autoSizeLabel(Label1[5], true);
    cmbGoodInf[3]->setToolTip(QStringLiteral("输入或选择默认货位,默认设置长度不超过五个汉字或十个英文字."));

    // These are hidden, not removed, because addRegistrationPairs still reads their positions to
    // place the new pairs.
    for (QWidget *w : {static_cast<QWidget *>(Label1[10]), static_cast<QWidget *>(cmbGoodInf[5]),
                       static_cast<QWidget *>(Label1[11]), static_cast<QWidget *>(cmbGoodInf[6])})
        w->hide();
    // Two pairs use four tab indexes, here 28 to 31.
    addRegistrationPairs(false, 28);
}

// Drops the number, handler and partner controls, and makes the quantity, price, total and combo 4
// display-only. The two extra pairs are added as display-only too, with tab indexes 24 to 27.
void frmInOut::layoutStockQuery()
{
    for (QWidget *w : {static_cast<QWidget *>(Label1[0]), static_cast<QWidget *>(txtGoodInf[0]),
                       static_cast<QWidget *>(Label1[10]), static_cast<QWidget *>(cmbGoodInf[5]),
                       static_cast<QWidget *>(Label1[11]), static_cast<QWidget *>(cmbGoodInf[6])})
        w->hide();
    Label1[6]->setText(QStringLiteral("库存数量:"));
    autoSizeLabel(Label1[6], true);
    Label1[8]->setText(QStringLiteral("平均单价:"));
    autoSizeLabel(Label1[8], true);
    cmdCommand[1]->setToolTip(QStringLiteral("查找符合已填充项目的记录,并显示其它相关项目."));
    cmdCommand[2]->setToolTip(QStringLiteral("查找符合已填充项目的记录,使指针指向该记录后退出."));
    cmdCommand[3]->setToolTip(QStringLiteral("取消本次查询操作,退出."));
    for (QWidget *w : {static_cast<QWidget *>(txtGoodInf[1]), static_cast<QWidget *>(txtGoodInf[2]),
                       static_cast<QWidget *>(txtGoodInf[3]), static_cast<QWidget *>(cmbGoodInf[4])})
        showOnly(w);
    addRegistrationPairs(true, 24);
    if (m_ctx.posting.SummaryMode > 0)
        cmbGoodInf[3]->setEnabled(false);
    showAllLocations();
    // Handles pending events, such as repaints, before returning. Handlers can run inside this
    // call, so it stands last, when the layout is complete.
    QCoreApplication::processEvents();
}

// Creates label 13 with box 5 and label 14 with box 6 by copying label 0 and box 0. The new
// controls stand in the rows of labels 10 and 11, so those must already have their final
// positions, visible or not.
void frmInOut::addRegistrationPairs(bool shownOnly, int firstTabIndex)
{
    struct Pair
    {
        int label;
        QString caption;
        int rowLabel;       // the caption whose row the pair takes
        int box;
        QWidget *placeOf;   // where the box stands
        QString tag;
        QString inputTip;
        QString shownTip;
        QString text;
    };
    const QList<Pair> pairs{
        {13, QStringLiteral("内部单价:"), 10, 5, nullptr, QStringLiteral("Currency"),
         QStringLiteral("请输入内部单价,格式如:'1.2'.系统会自动转换成货币格式."),
         QStringLiteral("显示内部单价.数据格式为本地货币格式."), QString()},
        {14, QStringLiteral("警戒库存:"), 11, 6, cmbGoodInf[6], QStringLiteral("0.00"),
         QStringLiteral("请输入最小警戒库存量,最大值请勿超过2,147,483,647."),
         QStringLiteral("显示最小警戒库存量,最大值为2,147,483,647."), QStringLiteral("0.00")},
    };
    int tab = firstTabIndex;
    for (const Pair &p : pairs) {
        QLabel *label = copyLabel(p.label, Label1[0]);
        label->setText(p.caption);
        const QRect row = twips(Label1[p.rowLabel]);
        // The label must have its final width before it is aligned, since its left edge is derived
        // from that width. With a row label at 100, 900 wide, and a new label 700 wide, the left
        // edge becomes 300 and both end at 1000.
        autoSizeLabel(label, false);
        QRect r = twips(label);
        r.moveTo(row.left() + row.width() - r.width(), row.top());
        place(label, r);
        setTabIndex(label, tab++);

        QLineEdit *box = copyBox(p.box, txtGoodInf[0]);
        // Only the left and top of this rectangle are used, hence the zero size. Without a placeOf
        // widget the box takes the left edge of box 0 and the row of combo 5.
        const QRect at = p.placeOf ? twips(p.placeOf) : QRect(twips(txtGoodInf[0]).left(), twips(cmbGoodInf[5]).top(), 0, 0);
        QRect b = twips(box);
        b.moveTo(at.left(), at.top());
        place(box, b);
        setTag(box, p.tag);
        box->setToolTip(shownOnly ? p.shownTip : p.inputTip);
        box->setText(p.text);
        if (shownOnly)
            showOnly(box);
        setTabIndex(box, tab++);
    }
}

// Decides which goods controls accept input: box 4 with the track button, or the four goods
// combos. Combo 3, the location, is not among them. An unknown mode changes nothing.
void frmInOut::ApplyShieldMode(int shieldMode)
{
    QList<QWidget *> goods{cmbGoodInf[0], cmbGoodInf[1], cmbGoodInf[2], cmbGoodInf[4]};
    switch (shieldMode) {
    case NoShield:
        txtGoodInf[4]->setEnabled(true);
        cmdTrack->setEnabled(true);
        for (QWidget *w : goods)
            w->setEnabled(true);
        break;
    case ShieldGoodsCode:
        txtGoodInf[4]->setEnabled(false);
        Label1[4]->setEnabled(false);
        cmdTrack->setEnabled(false);
        for (QWidget *w : goods)
            w->setEnabled(true);
        break;
    case ShieldGoodsInfo:
        txtGoodInf[4]->setEnabled(true);
        cmdTrack->setEnabled(true);
        for (QWidget *w : goods)
            w->setEnabled(false);
        break;
    default:
        break;
    }
}

// Adds a caption and a box for each user field below the existing input rows, in three steps:
// measure the window, let LayoutUserFields compute the places, then apply them. Positions are
// measured as they stand, so the mode's layout has to come first. Controls are created on each
// call that passes the checks, so it is meant for one call per window.
void frmInOut::LoadUserFields(int kind)
{
    if (!isRecordKind(kind) || m_ctx.settings.ActionEXDefs.value(kind).isEmpty() || UserFieldNames.isEmpty())
        return;

    UserFieldsInput in;
    in.names = UserFieldNames;
    // The lowest row is the one with the largest top: tops of 600, 1000 and 1400 give 1400. Hidden
    // controls count as well.
    for (QLineEdit *w : std::as_const(txtGoodInf)) {
        in.lowestTop = qMax(in.lowestTop, twips(w).top());
        in.highestTabIndex = qMax(in.highestTabIndex, TabIndex(w));
    }
    for (QComboBox *w : std::as_const(cmbGoodInf)) {
        in.lowestTop = qMax(in.lowestTop, twips(w).top());
        in.highestTabIndex = qMax(in.highestTabIndex, TabIndex(w));
    }
    in.box0 = twips(txtGoodInf[0]);
    in.box4Left = twips(txtGoodInf[4]).left();
    in.caption0 = twips(Label1[0]);
    in.caption4 = twips(Label1[4]);
    in.frameTop = twips(Frame).top();
    in.buttonHeight = twips(cmdCommand[0]).height();
    in.infoLabelHeight1 = twips(lblInfo[1]).height();
    in.infoLabelHeight2 = twips(lblInfo[2]).height();
    in.statusBarHeight = twips(stbTipInf).height();

    // Captions are sized to their text before they are placed.
    QList<QLabel *> captions;
    const QLabel *captionLook = Label1[0];
    // Read once before copying starts, then counted up: with 14 as the highest key, the new
    // captions get 15, 16 and so on.
    int nextLabel = Label1.lastKey() + 1;
    for (const QString &name : std::as_const(UserFieldNames)) {
        QLabel *caption = copyLabel(nextLabel++, captionLook);
        // A user field's name as it is, never taken for formatting where it looks like markup.
        caption->setTextFormat(Qt::PlainText);
        caption->setText(name + QLatin1Char(':'));
        autoSizeLabel(caption, false);
        captions << caption;
        in.captionWidths << twips(caption).width();
    }

    const UserFieldsLayout layout = LayoutUserFields(in);
    const QLineEdit *boxLook = txtGoodInf[0];
    int nextBox = txtGoodInf.lastKey() + 1;
    for (int j = 0; j < layout.fields.size(); ++j) {
        const UserFieldPlace &f = layout.fields.at(j);
        // Captions and computed places are matched by position, so the layout must keep the order
        // of the names and return no more fields than there are names.
        QLabel *caption = captions.at(j);
        QRect c = twips(caption);
        // Only the position is taken from the layout; the caption keeps the width measured from
        // its text.
        c.moveTo(f.caption.left(), f.caption.top());
        place(caption, c);
        setTabIndex(caption, f.captionTabIndex);

        QLineEdit *box = copyBox(nextBox++, boxLook);
        place(box, f.box);
        setTag(box, QString());
        box->clear();
        setTabIndex(box, f.boxTabIndex);
    }

    // These are absolute values from the layout, not offsets as in the transfer layout, and every
    // button gets the same top.
    QRect frame = twips(Frame);
    frame.setHeight(layout.frameHeight);
    place(Frame, frame);
    for (QPushButton *b : std::as_const(cmdCommand))
        moveTo(b, twips(b).left(), layout.buttonTop);
    moveTo(lblInfo[1], twips(lblInfo[1]).left(), layout.infoLabelTop1);
    moveTo(lblInfo[2], twips(lblInfo[2]).left(), layout.infoLabelTop2);
    setInnerHeight(layout.innerHeight);
}

} // namespace kv
