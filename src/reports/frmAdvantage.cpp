/*
 * Lets the user edit a working copy of a column set, one column at a time. ShowInfo loads the set,
 * lays the caller's settings over it and fills the list; row n of the list stands for column n + 1
 * of cCols, and the two must stay in step. Choosing a row makes lstField_Click copy that column
 * into the boxes, and the boxes' change signals write each edit straight back through selected().
 * Because showing a column fires those same signals, the handlers must tolerate being run by the
 * program as well as by the user.
 */
#include "reports/frmAdvantage.h"

#include "platform/Values.h"
#include "platform/ui/ChosenItem.h"
#include "platform/DbError.h"
#include "platform/TextUtil.h"
#include "platform/UserService.h"
#include "reports/ColumnSettings.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kv {

namespace {

// Names a widget and hands back the same pointer in its own type, so creating, naming, storing and
// adding it to a layout fit in one expression.
template<typename W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

// indexed("optAlign", 2) gives "optAlign_2".
QString indexed(const char *name, int i) { return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i); }

// A column counts as visible for "-1" or "True" in any letter case; every other tag, the empty one
// included, shows as unchecked.
bool visibleTag(const cColumn &c) { return c.Tag == QLatin1String("-1") || c.Tag.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; }

} // namespace

frmAdvantage::frmAdvantage(Workspace &ws, QWidget *parent) : QDialog(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("frmAdvantage"));
    setWindowTitle(QStringLiteral("高级配置"));
    auto *layout = new QGridLayout(this);

    auto *style = new QHBoxLayout;
    style->addWidget(optStyle[0] = named(new QRadioButton(QStringLiteral("显示")), indexed("optStyle", 0)));
    style->addWidget(optStyle[1] = named(new QRadioButton(QStringLiteral("报表")), indexed("optStyle", 1)));
    for (QRadioButton *b : optStyle)
        b->setEnabled(false);   // they only show the style
    layout->addLayout(style, 0, 0, 1, 2);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("列名:")));
    left->addWidget(lstField = named(new QListWidget, QStringLiteral("lstField")));
    layout->addLayout(left, 1, 0);

    auto *right = new QVBoxLayout;
    fraAlign = named(new QGroupBox(QStringLiteral("对齐方式")), QStringLiteral("fraAlign"));
    // These buttons become children of fraAlign while the style buttons belong to the dialog. Qt
    // makes radio buttons exclusive per parent, so choosing an alignment does not clear the style.
    auto *align = new QVBoxLayout(fraAlign);
    const char *const aligns[] = {"左对齐", "右对齐", "中间对齐"};
    for (int i = 0; i < 3; ++i)
        align->addWidget(optAlign[i] = named(new QRadioButton(QString::fromUtf8(aligns[i])), indexed("optAlign", i)));
    right->addWidget(fraAlign);
    auto *boxes = new QGridLayout;
    boxes->addWidget(lblWidth = named(new QLabel(QStringLiteral("宽度:")), QStringLiteral("lblWidth")), 0, 0);
    boxes->addWidget(txtWidth = named(new QLineEdit, QStringLiteral("txtWidth")), 0, 1);
    boxes->addWidget(lblFormat = named(new QLabel(QStringLiteral("格式:")), QStringLiteral("lblFormat")), 1, 0);
    boxes->addWidget(txtFormat = named(new QLineEdit, QStringLiteral("txtFormat")), 1, 1);
    right->addLayout(boxes);
    right->addWidget(chkWordWrap = named(new QCheckBox(QStringLiteral("自动换行")), QStringLiteral("chkWordWrap")));
    right->addStretch();
    right->addWidget(cmdOK = named(new QPushButton(QStringLiteral("确定(&Y)")), QStringLiteral("cmdOK")));
    right->addWidget(cmdCancel = named(new QPushButton(QStringLiteral("取消(&C)")), QStringLiteral("cmdCancel")));
    right->addWidget(cmdDelete = named(new QPushButton(QStringLiteral("删除(&D)")), QStringLiteral("cmdDelete")));
    cmdOK->setDefault(true);
    layout->addLayout(right, 1, 1);

    connect(lstField, &QListWidget::currentRowChanged, this, [this] { lstField_Click(); });
    // Ctrl and a click (or Ctrl+Space) take the choice off the line while it stays the current one.
    connect(lstField, &QListWidget::itemSelectionChanged, this, [this] { lstField_Click(); });
    // Visibility is set on the options page, not here: a click on a check puts it back.
    connect(lstField, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int row = lstField->row(item);
        if (!cCols || row < 0 || row >= cCols->Count())
            return;
        const Qt::CheckState stored = visibleTag(cCols->Item(row + 1)) ? Qt::Checked : Qt::Unchecked;
        if (item->checkState() != stored) {
            // Putting the check back changes the item again; without the blocker this handler
            // would be entered a second time.
            const QSignalBlocker blocker(lstField);
            item->setCheckState(stored);
        }
    });
    // clicked comes from the user, not from setChecked, so showing a column never stores an
    // alignment.
    for (int i = 0; i < 3; ++i)
        connect(optAlign[i], &QRadioButton::clicked, this, [this, i] {
            if (cColumn *c = selected())
                c->setAlignment(i);
        });
    connect(txtWidth, &QLineEdit::textChanged, this, [this](const QString &text) {
        cColumn *c = selected();
        if (!c)
            return;
        // The text's leading number, 0 when it has none; a width is no amount, so the largest
        // amount and beyond are kept as typed.
        c->setWidth(leadingNumber(halfWidthForms(text)));
    });
    connect(txtFormat, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (cColumn *c = selected())
            c->setDataFormat(text);
    });
    connect(chkWordWrap, &QCheckBox::toggled, this, [this](bool on) {
        if (cColumn *c = selected())
            c->setWordWrap(on);
    });
    // Apply is set only here; after a cancel it stays false, though columns already deleted remain
    // deleted.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        Apply = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
}

frmAdvantage::~frmAdvantage() = default;

// The box handlers rely on nullptr here to store nothing when no line is chosen. The row is
// checked against Count so that Item does not raise its range error.
cColumn *frmAdvantage::selected()
{
    const int row = lstField->currentRow();
    if (!cCols || !ChosenItem(lstField) || row >= cCols->Count())
        return nullptr;
    return &cCols->Item(row + 1);
}

void frmAdvantage::ShowInfo(qint64 ItemId, std::unique_ptr<cColumns> &Cols, int ColStyle)
{
    m_itemId = ItemId;
    const bool report = ColStyle != 0;
    Database &db = m_ws.core.CurrentDB.get();
    UserService &ui = m_ws.ui();
    optStyle[report ? 1 : 0]->setChecked(true);
    chkWordWrap->setEnabled(report);
    lstField->clear();
    // An empty set stands in until loading succeeds, so after a database error cCols is still a
    // valid object that matches the cleared list.
    cCols = std::make_unique<cColumns>();
    EnsurePrintWrapField(db, ui);
    try {
        cCols = LoadColumnSettings(db, ItemId, report);
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
        lstField_Click();
        return;
    }
    if (!Cols)
        Cols = std::make_unique<cColumns>();
    TakeCallerSettings(*cCols, *Cols);
    {
        // Each item is already in the list when its flags and check state are set, so every step
        // would otherwise run the itemChanged handler.
        const QSignalBlocker blocker(lstField);
        for (int i = 1; i <= cCols->Count(); ++i) {
            auto *item = new QListWidgetItem(cCols->Item(i).Caption(), lstField);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(visibleTag(cCols->Item(i)) ? Qt::Checked : Qt::Unchecked);
        }
    }
    if (lstField->count() > 0)
        lstField->setCurrentRow(0);
    // Needed for an empty set, where no row change occurs and the boxes would otherwise not be
    // disabled.
    lstField_Click();
}

void frmAdvantage::lstField_Click()
{
    cColumn *c = selected();
    const bool on = c != nullptr;
    // chkWordWrap is left out because its state depends on the report style, which ShowInfo sets,
    // and not on the selection.
    for (QWidget *w : std::initializer_list<QWidget *>{fraAlign, lblWidth, lblFormat, txtWidth, txtFormat})
        w->setEnabled(on);
    // The zeros are only shown: the change handlers call selected(), get nullptr as well and
    // return before storing them.
    if (!c) {
        txtWidth->setText(QStringLiteral("0"));
        txtFormat->setText(QStringLiteral("0"));
        return;
    }
    // The change events store the same values again.
    const cColumn shown = *c;
    // The clamp keeps the index inside the three buttons: a stored alignment of 5 checks
    // optAlign[2], while the column itself keeps 5.
    optAlign[std::clamp(shown.Alignment(), 0, 2)]->setChecked(true);
    // Every digit the width holds (a fitted width, a width of seven figures), as the general number
    // form writes it: the box's change event stores what it shows, so a shorter text would change
    // the width by merely choosing its column.
    txtWidth->setText(QString::number(shown.Width(), 'g', 15));
    txtFormat->setText(shown.DataFormat());
    chkWordWrap->setChecked(shown.WordWrap());
}

// The stored definition goes first. If that raises DbError, the list, cCols and Deleted are all
// left as they were, so the dialog still shows what is stored.
void frmAdvantage::cmdDelete_Click()
{
    const int row = lstField->currentRow();
    cColumn *c = selected();
    if (!c)
        return;
    const QString caption = c->Caption();
    UserService &ui = m_ws.ui();
    const MsgAnswer answer = ui.message(QStringLiteral("您确实要删除关于列[") + caption + QStringLiteral("]的设置信息吗？\r\n")
                                            + QStringLiteral("删除将立即生效，不可恢复。"),
                                        MsgIcon::Information, MsgButtons::YesNo, MsgAnswer::Yes);
    if (answer != MsgAnswer::Yes)
        return;
    try {
        DeleteColumnDefinition(m_ws.core.CurrentDB.get(), m_itemId, caption);
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
        return;
    }
    Deleted << caption;
    cCols->Remove(row + 1);
    {
        // cCols is already one column shorter than the list here. Signals sent while the item is
        // taken out would make lstField_Click pair a row with the wrong column.
        const QSignalBlocker blocker(lstField);
        delete lstField->takeItem(row);
        lstField->setCurrentRow(-1);
    }
    // The choice stays at the same position, which now holds the following column, or moves to the
    // new last one: deleting row 4 of rows 0..4 leaves four rows, and min(4, 3) selects row 3.
    if (lstField->count() > 0)
        lstField->setCurrentRow(std::min(row, lstField->count() - 1));
    lstField_Click();
}

} // namespace kv
