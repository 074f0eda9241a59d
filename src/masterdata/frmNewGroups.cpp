/*
 * Modal-style form that collects a kit's code, category, name, model, unit and alert stock and
 * inserts it as a new kit. The constructor builds the widgets but reads no data, so Load has to
 * run before the lists offer anything. Each choice narrows the next list: the category decides the
 * names, and category plus name decide the models. Confirming trims and checks the entries, tests
 * them for clashes, writes the kit and emits NewGroup before the dialog closes. All six fields
 * share one event filter, which handles navigation keys and rewrites typed characters.
 */
#include "masterdata/frmNewGroups.h"

#include "core/WindowState.h"
#include "core/WorkingSettings.h"
#include "core/ui/TypedText.h"
#include "entry/GoodsUnique.h"
#include "entry/ui/EntryKeyNavigate.h"
#include "masterdata/GoodsRules.h"
#include "masterdata/KitConfig.h"
#include "platform/DbError.h"
#include "platform/UserService.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace kv {

frmNewGroups::frmNewGroups(const PartnerKitContext &context, QWidget *parent) : QDialog(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("frmNewGroups"));
    setWindowTitle(QStringLiteral("新建套件"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("宋体"), 9));
    const double dpi = logicalDpiY();
    // A twip is 1/1440 inch, so the 420 twip row step used below comes to 28 pixels at 96 dpi.
    auto px = [dpi](int twips) { return twipsToPixels(twips, dpi); };

    static const char *const captions[6] = {"货品编码:", "类别&K:", "名称&O:", "型号&M:", "单位&U:", "警戒库存&L:"};
    for (int i = 0; i < 6; ++i) {
        lblInfo[i] = new QLabel(QString::fromUtf8(captions[i]), this);
        lblInfo[i]->setObjectName(QStringLiteral("lblInfo_%1").arg(i));
        lblInfo[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int i = 0; i < 2; ++i) {
        txtCInfo[i] = new QLineEdit(this);
        txtCInfo[i]->setObjectName(QStringLiteral("txtCInfo_%1").arg(i));
    }
    for (int i = 0; i < 4; ++i) {
        cmbCInfo[i] = new QComboBox(this);
        cmbCInfo[i]->setObjectName(QStringLiteral("cmbCInfo_%1").arg(i));
        cmbCInfo[i]->setEditable(true);
        // Typed text is an entry for the new kit only and must not be added to the list of
        // existing values.
        cmbCInfo[i]->setInsertPolicy(QComboBox::NoInsert);
        // Without this, Qt's built-in completer could extend a new name to an existing one that
        // starts the same way.
        cmbCInfo[i]->setCompleter(nullptr);
        // activated fires on a user's choice, not when code changes the index, which is why
        // FillLists calls the handler itself.
        connect(cmbCInfo[i], &QComboBox::activated, this, [this, i](int) { cmbCInfo_Click(i); });
    }
    cmbCInfo[1]->setToolTip(QStringLiteral("输入或选择名称,长度不超过十个汉字或二十个英文字."));
    cmbCInfo[2]->setToolTip(QStringLiteral("输入或选择型号,长度不超过十个汉字或二十个英文字."));
    // The buddy gives each & letter in a caption its target, so Alt+K goes to the category. The
    // code label has no such letter and needs none.
    lblInfo[1]->setBuddy(cmbCInfo[0]);
    lblInfo[2]->setBuddy(cmbCInfo[1]);
    lblInfo[3]->setBuddy(cmbCInfo[2]);
    lblInfo[4]->setBuddy(cmbCInfo[3]);
    lblInfo[5]->setBuddy(txtCInfo[1]);

    // One field below the other: code, category, name, model, unit, alert stock.
    QWidget *fields[6] = {txtCInfo[0], cmbCInfo[0], cmbCInfo[1], cmbCInfo[2], cmbCInfo[3], txtCInfo[1]};
    for (int i = 0; i < 6; ++i) {
        // Rows start at 200 and the last at 200 + 5 * 420 = 2300; with its height of 315 it ends
        // at 2615, inside the dialog height of 2900.
        const int top = 200 + i * 420;
        lblInfo[i]->setGeometry(px(840), px(top), px(1100), px(315));
        fields[i]->setGeometry(px(2000), px(top), px(2400), px(315));
        fields[i]->installEventFilter(this);
        if (i > 0)
            setTabOrder(fields[i - 1], fields[i]);
    }

    imgKey = new QLabel(this);
    imgKey->setObjectName(QStringLiteral("imgKey"));
    imgKey->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(32, 32));
    imgKey->setGeometry(px(150), px(200), px(600), px(600));

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {cmdOK, cmdCancel}) {
        // QDialog would otherwise let Enter press a button, while here Enter belongs to moving
        // between fields.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    cmdOK->setGeometry(px(4600), px(200), px(1100), px(375));
    cmdCancel->setGeometry(px(4600), px(680), px(1100), px(375));
    setTabOrder(txtCInfo[1], cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmNewGroups::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmNewGroups::cmdCancel_Click);

    setFixedSize(px(5900), px(2900));
}

void frmNewGroups::Load()
{
    try {
        // This one call also fills names and models, because FillLists selects the first category
        // and passes that choice down the chain. Units depend on nothing and are loaded
        // separately.
        FillLists(cmbCInfo[0], QStringLiteral("类别"));
        FillLists(cmbCInfo[3], QStringLiteral("单位"));
        // A starting value lets the alert stock pass the check for empty fields when the user
        // leaves it alone.
        txtCInfo[1]->setText(QStringLiteral("0"));
    } catch (const DbError &e) {
        m_ctx.ui.message(e.message(), MsgIcon::Warning);
    }
}

// Reloads one list and selects its first value, then runs that combo's click handler so dependent
// lists follow. The optional category and name are handed to the query as filters. A database
// error is reported here and ends the chain at this list.
void frmNewGroups::FillLists(QComboBox *list, const QString &field, const std::optional<QString> &category,
                             const std::optional<QString> &name)
{
    // Clearing comes before the query, so a failed read leaves an empty list instead of values
    // from the previous choice.
    list->clear();
    list->clearEditText();
    QStringList values;
    try {
        values = kitFieldValues(m_ctx.db, field, category, name);
    } catch (const DbError &e) {
        m_ctx.ui.message(e.message(), MsgIcon::Warning);
        return;
    }
    list->addItems(values);
    if (list->count() > 0) {
        list->setCurrentIndex(0);
        for (int i = 0; i < 4; ++i)
            if (cmbCInfo[i] == list)
                cmbCInfo_Click(i);
    }
}

// Calls FillLists for the next list, which calls back here with the next index: 0 fills the names,
// 1 fills the models, and 2 and 3 have no dependents, so the recursion ends there.
void frmNewGroups::cmbCInfo_Click(int index)
{
    try {
        if (index == 0)
            FillLists(cmbCInfo[1], QStringLiteral("名称"), cmbCInfo[0]->currentText().trimmed());
        else if (index == 1)
            FillLists(cmbCInfo[2], QStringLiteral("型号"), cmbCInfo[0]->currentText().trimmed(),
                      cmbCInfo[1]->currentText().trimmed());
    } catch (const std::exception &e) {
        m_ctx.ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

void frmNewGroups::cmdOK_Click()
{
    // The kit window shows the new kit while this dialog is still up, and lets events run to do so:
    // the second click of a double click on 确定 arrives then, and would be told that the code just
    // used clashes with an existing kit (the one it made). Once written, the kit is not asked for
    // again.
    if (m_written)
        return;
    try {
        QString texts[6];
        for (int i = 0; i < 2; ++i) {
            texts[i] = txtCInfo[i]->text().trimmed();
            txtCInfo[i]->setText(texts[i]);
        }
        for (int i = 0; i < 4; ++i) {
            texts[2 + i] = cmbCInfo[i]->currentText().trimmed();
            // setEditText does not emit activated, so writing back a trimmed category does not
            // reload the names and overwrite what the user typed.
            cmbCInfo[i]->setEditText(texts[2 + i]);
        }
        // The fields from the top of the dialog down: code, category, name, model, unit, alert stock.
        QWidget *const fields[6] = {txtCInfo[0], cmbCInfo[0], cmbCInfo[1], cmbCInfo[2], cmbCInfo[3], txtCInfo[1]};
        // Maps screen rows to slots in texts, where both line edits come before the combos. With
        // name and alert stock both empty, k = 2 looks at texts[3] first, so the name gets the
        // focus; the alert stock in texts[1] is checked last.
        const int order[6] = {0, 2, 3, 4, 5, 1};
        for (int k = 0; k < 6; ++k)
            if (texts[order[k]].isEmpty()) {
                m_ctx.ui.message(QStringLiteral("请完整填写所有信息！"), MsgIcon::Warning);
                // The user goes on where the form is missing something, not on the button.
                fields[k]->setFocus();
                return;
            }
        NewKitFields kit;
        kit.code = texts[0];
        kit.alertStock = texts[1];
        kit.category = texts[2];
        kit.name = texts[3];
        kit.model = texts[4];
        kit.unit = texts[5];
        const GoodsKeyValues keys{kit.code, kit.category, kit.name, kit.model};
        // A result of 0 stops here with nothing written and the dialog still open, so the entries
        // can be changed and confirmed again.
        if (CheckGoodsUnique(m_ctx.db, m_ctx.ui, keys, false, 0, false) == 0)
            return;
        insertNewKit(m_ctx.db, kit);
        // Set only after the insert has returned, so a failed insert can be retried, and before
        // the signal, whose receivers may let a second click through.
        m_written = true;
        emit NewGroup(0, kit.code);
        QDialog::done(QDialog::Accepted);
    } catch (const DbError &e) {
        m_ctx.ui.message(e.message(), MsgIcon::Warning);
    } catch (const std::exception &e) {
        m_ctx.ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

void frmNewGroups::cmdCancel_Click()
{
    // Must not call reject(), which is overridden to come back here and would recurse without end.
    QDialog::done(QDialog::Rejected);
}

// QDialog sends both Escape and the window's close button through reject(), so they end the dialog
// just as the cancel button does.
void frmNewGroups::reject()
{
    cmdCancel_Click();
}

// Returns the entry field that is the watched object, or nullptr for anything else, which
// eventFilter then leaves to QDialog.
QWidget *frmNewGroups::fieldOf(QObject *watched) const
{
    for (QLineEdit *t : txtCInfo)
        if (watched == t)
            return t;
    for (QComboBox *c : cmbCInfo)
        if (watched == c)
            return c;
    return nullptr;
}

// Returning true consumes the event; returning false lets the field process it as usual.
bool frmNewGroups::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    QWidget *field = type == QEvent::KeyPress || type == QEvent::InputMethod ? fieldOf(watched) : nullptr;
    if (!field)
        return QDialog::eventFilter(watched, event);
    // An editable combo has the focus itself and hands keys to its line edit.
    auto *combo = qobject_cast<QComboBox *>(field);
    QLineEdit *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(field);

    // What the input method commits is rewritten as typed keys are: the ideographic full stop
    // becomes a full stop, and with capitals on the letters a to z become capitals.
    if (type == QEvent::InputMethod) {
        auto *input = static_cast<QInputMethodEvent *>(event);
        return RetypeCommit(edit, *input, RewriteTypedText(input->commitString(), m_ctx.settings.AutoCapital));
    }

    auto *key = static_cast<QKeyEvent *>(event);
    int code = key->key();
    if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Left || code == Qt::Key_Right) {
        try {
            // Navigation reports a handled key by setting code to 0. An exception is swallowed
            // because Qt does not support exceptions leaving an event handler; the key then
            // continues below as unhandled.
            EntryKeyNavigate(field, code, m_ctx.settings.AutoJump, &m_ctx.ui);
        } catch (...) {
        }
        if (code == 0)
            return true;
    }
    // Enter types nothing and never confirms the dialog.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return true;

    QString text = key->text();
    bool changed = false;
    if (text == QStringLiteral("。")) {
        text = QStringLiteral(".");
        changed = true;
    } else if (m_ctx.settings.AutoCapital && text.size() == 1 && text.at(0) >= QLatin1Char('a')
               && text.at(0) <= QLatin1Char('z')) {
        text = text.toUpper();
        changed = true;
    }
    if (changed && edit) {
        // insert replaces any selected text, as normal typing does. For example, b with
        // AutoCapital on puts in B, and the original key is consumed so that b does not follow it.
        edit->insert(text);
        return true;
    }
    return false;
}

} // namespace kv
