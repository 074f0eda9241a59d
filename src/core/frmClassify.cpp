/*
 * Lets the user pick entries from a semicolon-separated text and hands the choice back as one
 * comma-separated text. PickItems builds the dialog, fills it through ShowInfo, runs it and reads
 * sResults once it was accepted. Two list widgets share one place: m_multi, set by ShowInfo,
 * decides which of them activeList returns, and filling, moving and collecting go through that
 * function. The order of the rows is part of the result, because the arrows move the list items
 * themselves and cmdCommandClick collects from top to bottom.
 */
#include "core/frmClassify.h"

#include "platform/ui/ChosenItem.h"
#include "platform/UserService.h"
#include "core/ui/FormZoom.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace kv {

frmClassify::frmClassify(UserService &ui, QWidget *parent) : QDialog(parent), m_ui(ui)
{
    setObjectName(QStringLiteral("frmClassify"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lblInfo = new QLabel(QStringLiteral("请选择分类字段名称："), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));

    // The two lists stand at the same place; ShowInfo shows one of them.
    auto *lists = new QStackedLayout;
    // The stack has no parent yet; adding it to the middle row further down gives it its owner.
    // ShowInfo later switches pages through this pointer.
    m_stack = lists;
    for (int i = 0; i < 2; ++i) {
        lstLists[i] = new QListWidget(this);
        lstLists[i]->setObjectName(QStringLiteral("lstLists_%1").arg(i));
        lstLists[i]->setMinimumSize(240, 180);
        lists->addWidget(lstLists[i]);
    }
    lstLists[0]->setSelectionMode(QAbstractItemView::SingleSelection);
    lstLists[0]->setFlow(QListView::TopToBottom);
    // Entries fill a column downwards and then continue in the next one. With cells 118 wide, two
    // columns take 236 of the minimum width of 240.
    lstLists[0]->setWrapping(true);       // two columns side by side
    lstLists[0]->setResizeMode(QListView::Adjust);
    lstLists[0]->setGridSize(QSize(118, 20));
    lstLists[1]->setSelectionMode(QAbstractItemView::SingleSelection);

    cmdArrow[0] = new QPushButton(this);
    cmdArrow[0]->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    cmdArrow[1] = new QPushButton(this);
    cmdArrow[1]->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    lblOrder = new QLabel(QStringLiteral("顺序"), this);
    lblOrder->setObjectName(QStringLiteral("lblOrder"));
    lblOrder->setAlignment(Qt::AlignCenter);
    for (int i = 0; i < 2; ++i) {
        cmdArrow[i]->setObjectName(QStringLiteral("cmdArrow_%1").arg(i));
        // Without this, an arrow holding the focus would become the default button and Enter would
        // move an entry. With it, Enter still reaches 确定, the default set below.
        cmdArrow[i]->setAutoDefault(false);
        connect(cmdArrow[i], &QPushButton::clicked, this, [this, i] { cmdArrowClick(i); });
    }
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(cmdArrow[0]);
    arrows->addWidget(lblOrder);
    arrows->addWidget(cmdArrow[1]);
    arrows->addStretch();

    const QString captions[2] = {QStringLiteral("确定(&Y)"), QStringLiteral("取消(&C)")};
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 2; ++i) {
        cmdCommand[i] = new QPushButton(captions[i], this);
        cmdCommand[i]->setObjectName(QStringLiteral("cmdCommand_%1").arg(i));
        cmdCommand[i]->setAutoDefault(false);
        buttons->addWidget(cmdCommand[i]);
        connect(cmdCommand[i], &QPushButton::clicked, this, [this, i] { cmdCommandClick(i); });
    }
    cmdCommand[0]->setDefault(true);

    auto *middle = new QHBoxLayout;
    middle->addLayout(lists, 1);
    middle->addLayout(arrows);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addLayout(middle);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Before the first ShowInfo m_multi is false, so this gives the single-choice list.
QListWidget *frmClassify::activeList() const
{
    return m_multi ? lstLists[1] : lstLists[0];
}

void frmClassify::ShowInfo(const QString &sTitle, const QString &sLists, const QString &sLabel, bool bMultiSelect,
                           bool bShowArrows)
{
    setWindowTitle(sTitle);
    lblInfo->setText(sLabel + QLatin1Char(':'));
    // m_multi has to be set before activeList is asked, otherwise the entries would go into the
    // list that was in use before.
    m_multi = bMultiSelect;
    QListWidget *list = activeList();
    list->clear();
    for (const QString &piece : sLists.split(QLatin1Char(';'))) {
        auto *item = new QListWidgetItem(piece, list);
        if (m_multi) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // An item draws its check box once it has a check state, so setting Unchecked is what
            // makes the empty box appear.
            item->setCheckState(Qt::Unchecked);
        }
    }
    m_stack->setCurrentWidget(list);
    // The arrows stay visible when reordering is not wanted; they are just disabled.
    cmdArrow[0]->setEnabled(bShowArrows);
    cmdArrow[1]->setEnabled(bShowArrows);
}

// In the check-box list a highlighted row does not count as chosen, just its tick does; in the
// single-choice list the highlight is the choice.
bool frmClassify::isChosen(const QListWidgetItem *item) const
{
    return m_multi ? item->checkState() == Qt::Checked : item->isSelected();
}

void frmClassify::cmdArrowClick(int index)
{
    QListWidget *list = activeList();
    const int row = list->currentRow();
    // The list's first entry becomes current without being chosen when the list takes the focus as
    // the dialog opens: only an entry the user has picked is moved (and ticked by the move).
    if (row < 0 || !ChosenItem(list))
        return;
    // Arrow 0 moves up, arrow 1 down. At either end the target falls outside the list and the
    // click does nothing: row 0 up gives -1, and row 4 of 5 down gives 5, which equals the count.
    const int target = index == 0 ? row - 1 : row + 1;
    if (target < 0 || target >= list->count())
        return;
    // takeItem removes the entry without deleting it, so its text and tick survive the move. The
    // target needs no correction for the gap: in A, B, C moving B (row 1) down leaves A, C, and
    // inserting at 2 gives A, C, B.
    QListWidgetItem *item = list->takeItem(row);
    list->insertItem(target, item);
    // A moved entry is always chosen afterwards.
    if (m_multi)
        item->setCheckState(Qt::Checked);
    // Taking the item out moved the current row to a neighbour. Making the moved entry current
    // again lets repeated clicks carry the same entry further.
    list->setCurrentItem(item);
    item->setSelected(true);
}

void frmClassify::cmdCommandClick(int index)
{
    // Cleared for both buttons, so that a cancelled dialog holds no earlier choice.
    sResults.clear();
    if (index == 0) {
        QListWidget *list = activeList();
        QStringList chosen;
        for (int i = 0; i < list->count(); ++i)
            if (isChosen(list->item(i)))
                chosen.append(list->item(i)->text());
        // Confirming with nothing chosen keeps the dialog open after the message, so an accepted
        // dialog has at least one entry in its result.
        if (chosen.isEmpty()) {
            m_ui.message(QStringLiteral("请先选择项目."), MsgIcon::Information);
            return;
        }
        sResults = chosen.join(QLatin1Char(','));
        accept();
        return;
    }
    reject();
}

QString PickItems(UserService &ui, const QString &sTitle, const QString &sLists, const QString &sLabel,
                  bool bMultiSelect, bool bShowArrows)
{
    // Splitting an empty text still gives one empty piece, so without this check the dialog would
    // offer a single blank entry.
    if (sLists.isEmpty())
        return QString();
    frmClassify dialog(ui, QApplication::activeWindow());
    dialog.ShowInfo(sTitle, sLists, sLabel.isEmpty() ? QStringLiteral("可选项目") : sLabel, bMultiSelect,
                    bShowArrows);
    CentreOnScreen(&dialog);
    dialog.exec();
    // The dialog result decides, not sResults: closing by the title bar or Escape does not pass
    // through cmdCommandClick but still ends as rejected, and so returns an empty text.
    return dialog.result() == QDialog::Accepted ? dialog.sResults : QString();
}

} // namespace kv
