// The commands of the goods window: the record change, add, save and delete, column replace,
// search, refresh, references, the grid's events and the window's keys.
#include "masterdata/frmGoodMan.h"

#include "core/StatusLine.h"
#include "core/ui/RecordFinding.h"
#include "entry/GoodsUnique.h"
#include "masterdata/GoodsRules.h"
#include "platform/OneAtATime.h"
#include "platform/SqlDialect.h"
#include "platform/Database.h"
#include "platform/UserService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QueryTableModel.h"

#include <QAction>
#include <QHash>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace kv {

namespace {

const QString kCode = QStringLiteral("货品编码");

bool isKeyColumn(const QString &caption)
{
    static const QStringList keys = {QStringLiteral("ID"), kCode, QStringLiteral("类别"), QStringLiteral("名称"),
                                     QStringLiteral("型号")};
    return keys.contains(caption);
}

} // namespace

// --- the record state ---

void frmGoodMan::datData_Reposition()
{
    try {
        SetEditMode(false);
        const QStringList fields = editorFields();
        bFilling = true;
        m_filledTexts.clear();
        if (!datData->hasCurrentRow()) {
            cmdDelete->setEnabled(false);
            cmdChange->setEnabled(false);
            for (QLineEdit *e : std::as_const(txtNewInf)) {
                e->clear();
                e->setEnabled(false);
            }
            for (QLabel *l : std::as_const(lblLabel))
                l->setEnabled(false);
        } else {
            cmdDelete->setEnabled(bCanMaintain);
            cmdChange->setEnabled(false);
            for (int k = 0; k < fields.size() && k < txtNewInf.size(); ++k) {
                const QVariant v = datData->value(fields[k]);
                txtNewInf[k]->setText(GoodsShownText(v));
                m_filledTexts << txtNewInf[k]->text();
                txtNewInf[k]->setEnabled(bCanMaintain);
                lblLabel[k]->setEnabled(bCanMaintain);
            }
        }
        bFilling = false;
        if (datData->hasCurrentRow() && m_listCount < 0)
            m_listCount = datData->recordCount();
        lblInfo[1]->setText(datData->hasCurrentRow()
                                ? QStringLiteral("%1/%2").arg(datData->currentRow() + 1).arg(m_listCount)
                                : QStringLiteral("0/0"));
        lblInfo[1]->adjustSize();
    } catch (...) {
        bFilling = false;
        lblInfo[1]->setText(QStringLiteral("0"));
    }
}

void frmGoodMan::cellsWritten(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // An editor left with the value the cell held before would write it back at the next save, over
    // what was typed into the grid. A row being added keeps the texts typed for it.
    if (bNewRecord || !datData->hasCurrentRow() || topLeft.row() > datData->currentRow()
        || bottomRight.row() < datData->currentRow())
        return;
    try {
        const QStringList fields = editorFields();
        const QueryTableModel *model = datData->model();
        bFilling = true;
        for (int c = topLeft.column(); c <= bottomRight.column() && c < model->columnCount(); ++c) {
            const int k = int(fields.indexOf(model->column(c).field));
            if (k >= 0 && k < txtNewInf.size()) {
                txtNewInf[k]->setText(GoodsShownText(datData->value(fields[k])));
                if (k < m_filledTexts.size())
                    m_filledTexts[k] = txtNewInf[k]->text();
            }
        }
        bFilling = false;
        if (bCanMaintain)
            txtNewInf_Change();
    } catch (...) {
        bFilling = false;
    }
}

void frmGoodMan::SetEditMode(bool bNew)
{
    try {
        const QString present = cmdChange->text();
        const int open = int(present.indexOf(QLatin1Char('(')));
        const QString caption = (bNew ? QStringLiteral("保存") : QStringLiteral("更改"))
                                + (open >= 0 ? present.mid(open) : QString());
        if (caption != present)
            cmdChange->setText(caption);
        bNewRecord = bNew;
        if (bNew)
            cmdChange->setEnabled(true);
    } catch (const std::exception &e) {
        showFailure(errorText(e));
    }
}

QString frmGoodMan::GetFieldText(const QString &field) const
{
    for (int k = 0; k < lblLabel.size() && k < txtNewInf.size(); ++k)
        if (lblLabel[k]->property("Tag").toString() == field)
            return txtNewInf[k]->text().trimmed();
    return {};
}

QString frmGoodMan::GetKeyValues() const
{
    return GoodsKeyText(GetFieldText(kCode), GetFieldText(QStringLiteral("类别")), GetFieldText(QStringLiteral("名称")),
                        GetFieldText(QStringLiteral("型号")));
}

// --- add, save, delete ---

void frmGoodMan::cmdAdd_Click()
{
    if (bNewRecord)
        cmdChange_Click();
    try {
        SetEditMode(true);
        static const QStringList kept = {kCode, QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("型号"),
                                         QStringLiteral("单位")};
        bFilling = true;
        QLineEdit *codeEditor = nullptr;
        for (int k = 0; k < txtNewInf.size() && k < lblLabel.size(); ++k) {
            const QString tag = lblLabel[k]->property("Tag").toString();
            bool keep = false;
            for (const QString &name : kept)
                keep = keep || tag.compare(name, Qt::CaseInsensitive) == 0;
            if (!keep)
                txtNewInf[k]->clear();
            txtNewInf[k]->setEnabled(true);
            lblLabel[k]->setEnabled(true);
            if (!codeEditor && tag.compare(kCode, Qt::CaseInsensitive) == 0)
                codeEditor = txtNewInf[k];
        }
        bFilling = false;
        if (!codeEditor)
            return;
        codeEditor->setFocus();
        codeEditor->deselect();
        codeEditor->setCursorPosition(int(codeEditor->text().size()));
    } catch (const std::exception &e) {
        bFilling = false;
        showFailure(errorText(e));
    }
}

void frmGoodMan::cmdChange_Click()
{
    // F2 pressed while a value is still being typed into a cell: the cell is written first and its
    // editor follows it, so the save neither drops it nor writes the editor's older value over it.
    DBGrid->commitOpenEditor();
    const bool adding = bNewRecord;
    qint64 id = 0;
    if (!adding) {
        if (!datData->hasCurrentRow())
            return;
        id = currentId();
    }
    // The values go to the check one by one: a comma or semicolon typed into one is part of it.
    const GoodsKeyValues keys{GetFieldText(kCode), GetFieldText(QStringLiteral("类别")),
                              GetFieldText(QStringLiteral("名称")), GetFieldText(QStringLiteral("型号"))};
    if (!CheckGoodsUnique(m_ctx.db, m_ctx.ui, keys, true, long(id), false))
        return;
    if (!adding && m_ctx.AffirmNeeded) {
        if (m_ctx.ui.message(QStringLiteral("您确实想提交对货品信息的改变吗?"), MsgIcon::Question, MsgButtons::YesNo,
                             MsgAnswer::Yes)
            != MsgAnswer::Yes)
            return;
        // Another workstation may have stored the same keys while the question was open; an empty
        // model slips past the table's own index, so the check is made again.
        if (!CheckGoodsUnique(m_ctx.db, m_ctx.ui, keys, true, long(id), false))
            return;
    }
    lockDrawing(true);
    try {
        const QStringList fields = editorFields();
        QStringList texts;
        for (int k = 0; k < fields.size(); ++k)
            texts << (k < txtNewInf.size() ? txtNewInf[k]->text().trimmed() : QString());
        if (adding) {
            const qint64 newId = InsertGoods(m_ctx.db, fields, texts, bComplex);
            requeryList();
            moveToGoods(newId);
            txtNewInf[0]->setFocus();
        } else {
            // Only what was typed is written: the other fields may have been changed since the row
            // was read (a posting at another workstation moves the stock value and the average
            // price), and the editors' older texts must not be written back over them.
            QStringList changedFields, changedTexts;
            for (int k = 0; k < fields.size(); ++k) {
                if (k < m_filledTexts.size() && m_filledTexts[k].trimmed() == texts[k])
                    continue;
                changedFields << fields[k];
                changedTexts << texts[k];
            }
            UpdateGoods(m_ctx.db, id, changedFields, changedTexts);
            requeryList();
            DBGrid->setFocus();
        }
    } catch (const GoodsRefusal &refusal) {
        lockDrawing(false);
        showFailure(refusal.text);
        return;
    } catch (const std::exception &e) {
        lockDrawing(false);
        showFailure(errorText(e));
        return;
    }
    lockDrawing(false);
}

void frmGoodMan::cmdDelete_Click()
{
    if (!datData->hasCurrentRow())
        return;
    try {
        const qint64 id = currentId();
        const QString code = datData->value(kCode).toString();
        m_ctx.ui.setWaitCursor(true);
        ShowStatus(m_ctx.ui, QStringLiteral("正在搜索登记表,"), true);
        // A lookup that fails refuses the deletion as a reference would: the row may still be used.
        const QString table = GoodsReferencingTable(m_ctx.db, id);
        ShowStatus(m_ctx.ui, QString(), false);
        if (!table.isEmpty()) {
            m_ctx.ui.message(GoodsInUseText(table), MsgIcon::Warning);
            return;
        }
        if (m_ctx.ui.message(QStringLiteral("您确实想删除指定的货品信息吗?\r\n[%1]").arg(code), MsgIcon::Question,
                             MsgButtons::YesNo, MsgAnswer::Yes)
            != MsgAnswer::Yes)
            return;
        DeleteGoods(m_ctx.db, id);
        requeryList();
    } catch (const GoodsRefusal &refusal) {
        showFailure(refusal.text);
    } catch (const std::exception &e) {
        ShowStatus(m_ctx.ui, QString(), false);
        showFailure(errorText(e));
    }
}

// --- replace, search, refresh ---

void frmGoodMan::cmdReplace_Click()
{
    const int column = DBGrid->currentColumn();
    const bool hasColumn = column >= 0 && column < DBGrid->columnCount();
    const QString caption = hasColumn ? DBGrid->columnCaption(column) : QString();
    const QString field = hasColumn ? DBGrid->columnField(column) : QString();
    try {
        if (!datData->isOpen() || datData->isEmpty())
            throw GoodsRefusal{QStringLiteral("无可以替代的记录.")};
        QString proposed;
        if (datData->hasCurrentRow() && hasColumn) {
            const QVariant v = datData->value(field);
            // In the user's own number form, as the editors show it and as the answer is read.
            proposed = GoodsShownText(v);
        }
        const std::optional<QString> answer = m_ctx.ui.inputBox(
            QStringLiteral("[%1]\r\n\r\n列表中当前列将全部被替代为新值.\r\n请输入新值:").arg(caption),
            QStringLiteral("替代"), proposed);
        if (!answer || answer->isEmpty())
            return;
        if (caption == QLatin1String("ID") || caption == kCode)
            return;
        m_ctx.ui.setWaitCursor(true);
        // The rows the list holds: one added to the node at another workstation since the list was
        // read has not been seen, and is not written.
        QList<qint64> ids;
        for (const QVariant &key : datData->model()->allRowKeys())
            ids << key.toLongLong();
        ReplaceGoodsColumn(m_ctx.db, m_ctx.ui, ids, field, *answer);
    } catch (const GoodsRefusal &refusal) {
        m_ctx.ui.setWaitCursor(false);
        showFailure(refusal.text);
        return;
    } catch (const std::exception &e) {
        m_ctx.ui.setWaitCursor(false);
        showFailure(errorText(e));
        return;
    }
    // The replacement is stored from here on; a failure to show it must not read as a failed replace.
    try {
        requeryList();
    } catch (const std::exception &e) {
        showFailure(QStringLiteral("替代已完成并已保存, 但重新读取列表时出错:\r\n") + errorText(e));
    }
    m_ctx.ui.setWaitCursor(false);
}

void frmGoodMan::requeryList()
{
    datData->requery();
}

void frmGoodMan::cmdSearch_Click()
{
    FindInGrid(false, false);
}

void frmGoodMan::FindInGrid(bool bRepeat, bool bBackward)
{
    try {
        if (QApplication::focusWidget() != DBGrid) {
            DBGrid->setFocus();
            QApplication::processEvents();
        }
        if (DBGrid->columnCount() == 0)
            return;
        const int column = qMax(0, DBGrid->currentColumn());
        DataSourceFindTarget target(*datData);
        bool backward = bBackward;
        FindRecord(QStringLiteral("货品信息"), target, DBGrid->columnField(column), DBGrid->columnCaption(column),
                   bRepeat, backward, *m_ctx.lastSearch, m_ctx.ui, *m_ctx.keyboard);
    } catch (const std::exception &e) {
        showFailure(errorText(e));
    }
}

void frmGoodMan::cmdRefresh_Click()
{
    // A value still being typed into a cell is written before the list is read again, not dropped.
    DBGrid->commitOpenEditor();
    lockDrawing(true);
    try {
        QTreeWidgetItem *selected = tvwTypes->currentItem();
        const bool wasExpanded = selected && selected->isExpanded();
        QStringList path;
        for (QTreeWidgetItem *i = selected; i; i = i->parent())
            path.prepend(i->text(0));

        addRoots();
        setTreeTag(bComplex ? QStringLiteral("2") : QStringLiteral("1"));
        QTreeWidgetItem *node = m_nodes.value(treeTag().toInt() - 1);
        m_programSelect = true;
        tvwTypes->setCurrentItem(node);
        m_programSelect = false;
        for (int i = 1; i < path.size(); ++i) {
            setTreeTag(QString::number(nodeIndex(node)));
            ExpandTypeNode(node, true, true);
            if (node->childCount() == 0)
                break;
            QTreeWidgetItem *found = nullptr;
            for (int c = 0; c < node->childCount() && !found; ++c)
                if (node->child(c)->text(0) == path.at(i))
                    found = node->child(c);
            // The node lists one category or name for all the forms the database takes for one
            // text ("ab", "AB", "ＡＢ"), and shows the one it met first: when the form shown before
            // is no longer stored, the same category is still there under another form.
            for (int c = 0; c < node->childCount() && !found; ++c)
                if (compareStoredText(node->child(c)->text(0), path.at(i)) == 0)
                    found = node->child(c);
            if (!found)
                break;
            m_programSelect = true;
            tvwTypes->setCurrentItem(found);
            m_programSelect = false;
            setTreeTag(QString::number(nodeIndex(found)));
            node = found;
        }
        setTreeTag(QString());
        ExpandTypeNode(tvwTypes->currentItem(), true, true);
        if (wasExpanded && tvwTypes->currentItem())
            tvwTypes->currentItem()->setExpanded(true);
    } catch (const std::exception &e) {
        m_programSelect = false;
        lockDrawing(false);
        showFailure(errorText(e));
        return;
    }
    lockDrawing(false);
}

// --- references and exit ---

void frmGoodMan::cmdStock_Click()
{
    try {
        QTreeWidgetItem *root = GetRootNode(tvwTypes->currentItem());
        if (root && root->data(0, Qt::UserRole).toString() == QLatin1String("C"))
            mnuReference->popup(cmdStock->mapToGlobal(QPoint(0, cmdStock->height())), mnuNormal);
        else
            mnuNormal_Click();
    } catch (...) {
    }
}

void frmGoodMan::mnuNormal_Click()
{
    try {
        if (!m_ctx.hasRight || !m_ctx.hasRight(2, 10) || !m_ctx.showRefers)
            return;
        writeOpenCell();
        m_ctx.showRefers(currentId());
        listAgainAfterAnotherWindow();
    } catch (...) {
    }
}

void frmGoodMan::mnuComplex_Click()
{
    try {
        if (!cmdStock->isEnabled() || !m_ctx.showGGroups)
            return;
        writeOpenCell();
        m_ctx.showGGroups(currentId());
        listAgainAfterAnotherWindow();
    } catch (...) {
    }
}

void frmGoodMan::writeOpenCell()
{
    // Ctrl+R and the reference menu leave a cell being typed into open: what it holds is written
    // before the other window shows the goods, or the list read again afterwards would drop it.
    DBGrid->commitOpenEditor();
}

void frmGoodMan::listAgainAfterAnotherWindow()
{
    // The window opened from here may have changed the goods (the kit window sets a kit's prices,
    // the reference window opens the goods window again): editors left with the values read before
    // would write them back at the next save. A row being added keeps the texts typed for it.
    if (bNewRecord || !datData->isOpen())
        return;
    // What the user typed into the editors before the other window opened is his change still to be
    // saved: reading the row again must not drop it.
    const qint64 id = currentId();
    const QStringList fields = editorFields();
    QHash<QString, QString> typed;
    for (int k = 0; k < fields.size() && k < txtNewInf.size() && k < m_filledTexts.size(); ++k)
        if (txtNewInf[k]->text() != m_filledTexts[k])
            typed.insert(fields[k], txtNewInf[k]->text());
    requeryList();
    // A row the other window deleted is gone with what was typed for it.
    if (typed.isEmpty() || !datData->hasCurrentRow() || currentId() != id)
        return;
    const QStringList now = editorFields();
    for (int k = 0; k < now.size() && k < txtNewInf.size(); ++k)
        if (const auto it = typed.constFind(now[k]); it != typed.constEnd())
            txtNewInf[k]->setText(*it);
}

void frmGoodMan::cmdExit_Click()
{
    QDialog::done(QDialog::Rejected);
}

void frmGoodMan::reject()
{
    cmdExit_Click();
}

// --- the grid's events ---

void frmGoodMan::DBGrid_RowColChange(int /*previousRow*/, int previousColumn)
{
    try {
        const int column = DBGrid->currentColumn();
        if (column < 0 || column == previousColumn || !bCanMaintain)
            return;
        const QString caption = DBGrid->columnCaption(column);
        if (isKeyColumn(caption)) {
            DBGrid->setAllowUpdate(false);
            DBGrid->setMarqueeStyle(DataGrid::Marquee::DottedCellBorder);
        } else {
            DBGrid->setAllowUpdate(true);
            DBGrid->setMarqueeStyle(DataGrid::Marquee::FloatingEditor);
        }
        cmdReplace->setEnabled(caption != QLatin1String("ID") && caption != kCode);
    } catch (...) {
    }
}

void frmGoodMan::DBGrid_DblClick()
{
    mnuNormal_Click();
}

bool frmGoodMan::DBGrid_EnterKey()
{
    try {
        const int column = DBGrid->currentColumn();
        if (!datData->hasCurrentRow() || column <= 0 || column - 1 >= txtNewInf.size())
            return false;
        QLineEdit *editor = txtNewInf[column - 1];
        if (!editor->isEnabled())
            return false;
        editor->setFocus();
        return true;
    } catch (...) {
        return false;
    }
}

// --- keys ---

bool frmGoodMan::windowKeyDown(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    try {
        if (key == Qt::Key_F2 || (ctrl && key == Qt::Key_S)) {
            if (cmdChange->isEnabled())
                cmdChange_Click();
        } else if (key == Qt::Key_F3) {
            const bool backward = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            FindInGrid(true, backward);
        } else if (ctrl && key == Qt::Key_F) {
            cmdSearch_Click();
        } else if (key == Qt::Key_F4 || (ctrl && key == Qt::Key_N)) {
            if (cmdAdd->isEnabled())
                cmdAdd_Click();
        } else if (ctrl && key == Qt::Key_D) {
            if (cmdDelete->isEnabled())
                cmdDelete_Click();
        } else if (ctrl && key == Qt::Key_R) {
            cmdStock_Click();
        } else if (key == Qt::Key_F5) {
            cmdRefresh_Click();
        } else if (key == Qt::Key_F6) {
            if (cmdReplace->isEnabled())
                cmdReplace_Click();
        } else {
            return false;
        }
    } catch (...) {
    }
    // The key has done its command; the focused control must not act on it a second time.
    return true;
}

void frmGoodMan::keyPressEvent(QKeyEvent *event)
{
    if (windowKeyDown(event))
        return;
    QDialog::keyPressEvent(event);
}

bool frmGoodMan::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tvwTypes->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_treePress = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, this, [this] { m_treePress = false; });
        return false;
    }
    auto *editor = qobject_cast<QLineEdit *>(watched);
    if (editor && !txtNewInf.contains(editor))
        editor = nullptr;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (windowKeyDown(key))
            return true;
        if (editor)
            return editorKeyPress(editor, key);
        if (watched == DBGrid && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
            return DBGrid_EnterKey();
        break;
    }
    case QEvent::InputMethod:
        if (editor)
            return editorInputMethod(editor, static_cast<QInputMethodEvent *>(event));
        break;
    case QEvent::FocusIn:
        if (editor)
            editor->setSelection(0, int(editor->text().size()));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

int frmGoodMan::ShowModal(GoodsWindowContext context, qint64 id, QWidget *owner)
{
    // The window lets the messages waiting run once it is loaded, before it is shown and takes the
    // screen for itself: a second press of the key or the entry that opens it (Ctrl+W pressed twice)
    // is among them, and would open a second goods window inside the first, to be closed twice.
    // While one is on its way, another is not opened.
    static bool opening = false;
    if (opening)
        return 1;
    UserService &ui = context.ui;
    try {
        frmGoodMan window(std::move(context), owner);
        {
            const OneAtATime onItsWay(opening);
            window.Load();
            QApplication::processEvents();
            // 0 is no goods item; one carried over from a database that numbered its rows at
            // random may be numbered below zero and is found as any other.
            if (id != 0)
                window.moveToGoods(id);
        }
        window.exec();
        window.Unload();
        return 1;
    } catch (const std::exception &e) {
        ui.message(errorText(e), MsgIcon::Warning);
        return 0;
    }
}

} // namespace kv
