// Focus, keys and the value boxes of the entry window: the tip of the focused field, the input
// method per field, navigation and typing aids, the automatic total, formatting and the lookups
// run on leaving a box, and the buttons beside the goods code.
#include "entry/frmInOut.h"

#include "core/SchemaViews.h"
#include "core/SchemaHelpers.h"
#include "core/frmTrack.h"
#include "core/ui/FormState.h"
#include "core/ui/TypedText.h"
#include "entry/EntryNumbers.h"
#include "entry/ui/EntryKeyNavigate.h"
#include "platform/DbError.h"
#include "platform/Format.h"
#include "platform/ui/InputMethod.h"
#include "posting/PostResult.h"
#include "script/ScriptHost.h"
#include "core/DocKind.h"

#include <QAction>
#include <memory>
#include <stdexcept>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcutEvent>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimer>

namespace kv {

namespace {

// Focus that moves because a popup opens or another window comes up is no leaving of a field.
bool fieldFocusReason(const QEvent *event)
{
    const auto reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

// The input method each combo wants: Chinese for names, off for models, locations and modes.
int comboInputMethod(int index, long entryMode)
{
    switch (index) {
    case 0: case 1: case 4: case 5: return 1;
    case 6: return entryMode == DocKind::Transfer ? 0 : 1;
    default: return 0;
    }
}

// Text an input method commits is typed text as well: a "。" is the decimal point of a value box,
// and letters are capitalised under AutoCapital as typed ones are. The changed text goes to the field
// instead; true when it went.
bool retypeCommit(QObject *field, const QInputMethodEvent *im, bool valueBox, bool autoCapital)
{
    QString commit = im->commitString();
    if (valueBox)
        commit.replace(u'。', QLatin1Char('.'));
    if (autoCapital)
        commit = UpperAsciiLetters(commit);
    return RetypeCommit(field, *im, commit);
}

} // namespace

void frmInOut::wireHandlers()
{
    if (m_wired) {
        // Boxes added since (user fields) still need their handlers.
        for (auto it = txtGoodInf.cbegin(); it != txtGoodInf.cend(); ++it)
            if (!it.value()->property("kvWired").toBool()) {
                m_wired = false;
                break;
            }
        if (m_wired)
            return;
    }
    m_wired = true;
    for (auto it = cmbGoodInf.cbegin(); it != cmbGoodInf.cend(); ++it) {
        QComboBox *combo = it.value();
        if (combo->property("kvWired").toBool())
            continue;
        combo->setProperty("kvWired", true);
        combo->installEventFilter(this);
        if (combo->lineEdit()) {
            // Completion is the window's own (AutoFeed), not the toolkit's.
            combo->setCompleter(nullptr);
            combo->lineEdit()->installEventFilter(this);
            const int i = it.key();
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, i](const QString &) { cmbGoodInf_Change(i); });
        }
    }
    for (auto it = txtGoodInf.cbegin(); it != txtGoodInf.cend(); ++it) {
        QLineEdit *box = it.value();
        if (box->property("kvWired").toBool())
            continue;
        box->setProperty("kvWired", true);
        box->installEventFilter(this);
        const int i = it.key();
        connect(box, &QLineEdit::textChanged, this, [this, i](const QString &) { txtGoodInf_Change(i); });
    }
    if (!cmdTrack->property("kvWired").toBool()) {
        cmdTrack->setProperty("kvWired", true);
        cmdTrack->installEventFilter(this);
        for (auto it = cmdCommand.cbegin(); it != cmdCommand.cend(); ++it) {
            it.value()->installEventFilter(this);
            const int i = it.key();
            connect(it.value(), &QPushButton::clicked, this, [this, i] { cmdCommand_Click(i); });
        }
        cmdRefers->installEventFilter(this);
        connect(cmdTrack, &QPushButton::clicked, this, [this] { cmdTrack_Click(); });
        connect(cmdRefers, &QPushButton::clicked, this, [this] { cmdRefers_Click(); });
        connect(mnuStock, &QAction::triggered, this, [this] { mnuStock_Click(); });
        connect(mnuShort, &QAction::triggered, this, [this] { mnuShort_Click(); });
    }
    mnuStock->setEnabled(cmdRefers->isEnabled());
}

int frmInOut::comboIndex(const QObject *o) const
{
    for (auto it = cmbGoodInf.cbegin(); it != cmbGoodInf.cend(); ++it)
        if (it.value() == o)
            return it.key();
    return -1;
}

int frmInOut::boxIndex(const QObject *o) const
{
    for (auto it = txtGoodInf.cbegin(); it != txtGoodInf.cend(); ++it)
        if (it.value() == o)
            return it.key();
    return -1;
}

bool frmInOut::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Shortcut) {
        auto *button = qobject_cast<QPushButton *>(watched);
        if (button && pressByAccessKey(button, static_cast<QShortcutEvent *>(event)))
            return true;
        return QDialog::eventFilter(watched, event);
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::FocusIn
        || type == QEvent::FocusOut || type == QEvent::InputMethod || type == QEvent::MouseButtonDblClick) {
        int combo = comboIndex(watched);
        // The line edit of a combo: its keys reach the combo first; only the input method comes here.
        const bool comboEdit = combo < 0 && watched->parent() && comboIndex(watched->parent()) >= 0;
        if (comboEdit) {
            combo = comboIndex(watched->parent());
            if (type == QEvent::KeyPress && QApplication::focusWidget() == watched)
                return comboKeyPress(combo, static_cast<QKeyEvent *>(event));
            if (type == QEvent::KeyRelease && QApplication::focusWidget() == watched)
                Deleting = false;
            return QDialog::eventFilter(watched, event);
        }
        if (combo >= 0) {
            if (type == QEvent::FocusIn && fieldEntered(event) && !m_passingFocus)
                cmbGoodInf_GotFocus(combo);
            else if (type == QEvent::FocusOut && fieldFocusReason(event) && !m_passingFocus)
                cmbGoodInf_LostFocus(combo);
            else if (type == QEvent::KeyPress)
                return comboKeyPress(combo, static_cast<QKeyEvent *>(event));
            else if (type == QEvent::KeyRelease)
                Deleting = false;
            else if (type == QEvent::InputMethod
                     && retypeCommit(watched, static_cast<QInputMethodEvent *>(event), false, m_ctx.settings.AutoCapital))
                return true;
            return QDialog::eventFilter(watched, event);
        }
        const int box = boxIndex(watched);
        if (box >= 0) {
            if (type == QEvent::FocusIn && fieldEntered(event) && !m_passingFocus)
                txtGoodInf_GotFocus(box);
            else if (type == QEvent::FocusOut && fieldFocusReason(event) && !m_passingFocus)
                txtGoodInf_LostFocus(box);
            else if (type == QEvent::KeyPress && !m_resendingKey)
                return boxKeyPress(box, static_cast<QKeyEvent *>(event));
            else if (type == QEvent::MouseButtonDblClick) {
                // A disabled or shown-only box takes no double click; the code box's opens the
                // picker instead of selecting a word.
                if (!txtGoodInf[box]->isEnabled())
                    return QDialog::eventFilter(watched, event);
                txtGoodInf_DblClick(box);
                if (box == 4)
                    return true;
            } else if (type == QEvent::InputMethod) {
                if (retypeCommit(watched, static_cast<QInputMethodEvent *>(event), true, m_ctx.settings.AutoCapital))
                    return true;
            }
            return QDialog::eventFilter(watched, event);
        }
        if (watched == cmdTrack && type == QEvent::FocusOut && fieldFocusReason(event) && !m_passingFocus) {
            cmdTrack_LostFocus();
            return QDialog::eventFilter(watched, event);
        }
        if (type == QEvent::FocusIn) {
            for (auto it = cmdCommand.cbegin(); it != cmdCommand.cend(); ++it)
                if (it.value() == watched)
                    cmdCommand_GotFocus(it.key());
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The first focus the window gives a field when it comes up is an entry as the user's moves are: the
// field shows its tip and gets its input method at once. Later returns of the focus with the window
// (after a message box, from another program) are no entries.
bool frmInOut::fieldEntered(const QEvent *event)
{
    const bool first = !m_fieldEntered;
    m_fieldEntered = true;
    return fieldFocusReason(event) || first;
}

// A button's access key presses it as a click does: the focus goes to the button first, so the field
// being left runs its leave handling (the goods-code lookup, the number's handler lock, formatting)
// before the button acts. The toolkit alone would press the button with the focus left in the field:
// a code typed and posted with Alt+N was never looked up and the line was refused as incomplete.
// When the leave handling sends the user back (an unknown code, a registration declined), the button
// is not pressed, as a click whose release lands on the message box presses nothing.
bool frmInOut::pressByAccessKey(QPushButton *button, const QShortcutEvent *event)
{
    if (event->isAmbiguous() || !button->isEnabled() || !button->isVisible())
        return false;
    button->setFocus(Qt::ShortcutFocusReason);
    QCoreApplication::processEvents();
    if (button->hasFocus() && button->isEnabled() && button->isVisible())
        button->click();
    return true;
}

void frmInOut::keyPressEvent(QKeyEvent *event)
{
    // The dialog would only hide itself; 取消 also empties the goods code first, so that the code
    // being typed is never looked up on the way out.
    if (event->matches(QKeySequence::Cancel) && cmdCommand.value(3) && cmdCommand[3]->isEnabled()) {
        event->accept();
        cmdCommand_Click(3);
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmInOut::showTip(const QWidget *control)
{
    stbTipInf->showMessage(QStringLiteral("提示: ") + control->toolTip());
}

void frmInOut::cmdCommand_GotFocus(int Index)
{
    showTip(cmdCommand[Index]);
}

// ---------------------------------------------------------------------------------------------
// Combos

void frmInOut::cmbGoodInf_GotFocus(int Index)
{
    QComboBox *combo = cmbGoodInf.value(Index);
    if (!combo)
        return;
    FocusHwnd = combo;
    showTip(combo);
    if (m_ctx.settings.AutoIME) {
        SetIMEState(combo, comboInputMethod(Index, m_ctx.posting.EntryMode));
        QCoreApplication::processEvents();
    }
}

bool frmInOut::comboKeyPress(int Index, QKeyEvent *event)
{
    QComboBox *combo = cmbGoodInf[Index];
    QLineEdit *edit = combo->lineEdit();
    const int key = event->key();
    // Key down.
    if (key == Qt::Key_Delete) {
        Deleting = true;
    } else if (key == Qt::Key_Backspace) {
        if (edit && edit->hasSelectedText())
            Deleting = true;
    } else if (key == Qt::Key_F2) {
        cmbGoodInf_Change(Index);
        return true;
    } else {
        int code = key;
        EntryKeyNavigate(combo, code, m_ctx.settings.AutoJump, &m_ctx.ui);
        if (code == 0)
            return true;
    }
    // Typed character.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || UnclaimedAccessKey(event))
        return true;
    const QString typed = event->text();
    if (m_ctx.settings.AutoCapital && edit && typed.size() == 1 && typed.at(0).unicode() >= 'a'
        && typed.at(0).unicode() <= 'z') {
        QKeyEvent upper(QEvent::KeyPress, key, event->modifiers(), UpperAsciiLetters(typed), event->isAutoRepeat());
        QCoreApplication::sendEvent(edit, &upper);
        // The toolkit raises no edit signal for a key sent by program at this point: complete now.
        cmbGoodInf_Change(Index);
        return true;
    }
    return false;
}

void frmInOut::cmbGoodInf_Change(int Index)
{
    const WorkingSettings &s = m_ctx.settings;
    if (!s.AutoFeed || m_replacing || Deleting)
        return;
    QComboBox *combo = cmbGoodInf.value(Index);
    QLineEdit *edit = combo ? combo->lineEdit() : nullptr;
    if (!edit)
        return;
    const int caret = edit->cursorPosition();
    const QString text = edit->text();
    if (caret <= 0 || caret != text.size())
        return;
    const int found = FindComboItem(combo, text.left(caret));
    if (found < 0)
        return;
    m_replacing = true;
    edit->setText(combo->itemText(found));
    m_replacing = false;
    edit->setSelection(int(edit->text().size()), caret - int(edit->text().size()));
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------------------------------------
// Value boxes

void frmInOut::txtGoodInf_GotFocus(int Index)
{
    QLineEdit *box = txtGoodInf.value(Index);
    if (!box)
        return;
    FocusHwnd = box;
    if (m_ctx.settings.AutoIME)
        SetIMEState(box, 0);
    showTip(box);
}

bool frmInOut::boxKeyPress(int Index, QKeyEvent *event)
{
    // A key typed while a procedure of this window runs (a run lets waiting messages run) waits for
    // the run to end, as a command press does, and then goes where the keyboard is in this window.
    // Taken at once, its character went into the box ahead of the key whose procedure was running
    // ("12" typed quickly became "21"), its own KeyDown was only queued behind it, too late to hold
    // it back, and a long burst filled the run's queue until the run stopped as a runaway script.
    // A key typed into this window never reaches another one, where it could start a command.
    if (EntryScript && EntryScript->running()) {
        const std::shared_ptr<QEvent> typed(event->clone());
        EntryScript->afterRun([window = QPointer<frmInOut>(this), typed] {
            if (window)
                QTimer::singleShot(0, window.data(), [window, typed] {
                    QWidget *target = QApplication::focusWidget();
                    if (window && target && window->isAncestorOf(target))
                        QCoreApplication::sendEvent(target, typed.get());
                });
        });
        return true;
    }
    int key = event->key();
    int shift = ScriptShiftState(event->modifiers());
    const int before = key;
    txtGoodInf_KeyDown(Index, key, shift);
    if (key == 0 && before != 0)
        return true;
    if (before == Qt::Key_F3 || before == Qt::Key_F4) {
        if (Index == 4)
            return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || UnclaimedAccessKey(event))
        return true;
    QString typed = event->text();
    QString changed = typed;
    changed.replace(u'。', QLatin1Char('.'));
    if (m_ctx.settings.AutoCapital)
        changed = UpperAsciiLetters(changed);
    if (changed != typed || key != before) {
        // The key has had its key-down handling; the box only types it.
        QKeyEvent replaced(QEvent::KeyPress, key, event->modifiers(), changed, event->isAutoRepeat());
        m_resendingKey = true;
        QCoreApplication::sendEvent(txtGoodInf[Index], &replaced);
        m_resendingKey = false;
        return true;
    }
    return false;
}

void frmInOut::txtGoodInf_KeyDown(int Index, int &KeyCode, int &Shift)
{
    QLineEdit *box = txtGoodInf.value(Index);
    if (!box)
        return;
    if (Index == 4 && KeyCode == Qt::Key_F3) {
        cmdTrack->setFocus();
        QCoreApplication::processEvents();
        cmdTrack_Click();
        KeyCode = 0;
        return;
    }
    if (Index == 4 && KeyCode == Qt::Key_F4) {
        // The reference menu needs the reference right, as its button does.
        if (cmdRefers->isEnabled()) {
            cmdRefers->setFocus();
            QCoreApplication::processEvents();
            cmdRefers_Click();
        }
        KeyCode = 0;
        return;
    }
    if (m_ctx.settings.OperMode == 2 && EntryScript) {
        try {
            const int scriptKey = ScriptKeyCode(KeyCode);
            QVariantList args{QVariant::fromValue<QObject *>(box), scriptKey, Shift};
            EntryScript->Excute(QStringLiteral("KeyDown"), args);
            if (args.size() >= 3) {
                const int left = args.at(1).toInt();
                if (left != scriptKey)
                    KeyCode = QtKeyFromScript(left);
                Shift = args.at(2).toInt();
            }
        } catch (const std::exception &) {
            // A failing script step is passed over; the key goes on.
        }
        if (KeyCode == 0)
            return;
    }
    EntryKeyNavigate(box, KeyCode, m_ctx.settings.AutoJump, &m_ctx.ui);
}

void frmInOut::txtGoodInf_DblClick(int Index)
{
    int key = Qt::Key_F3;
    int shift = 0;
    txtGoodInf_KeyDown(Index, key, shift);
}

void frmInOut::txtGoodInf_Change(int Index)
{
    const long mode = m_ctx.posting.EntryMode;
    if (mode == DocKind::Transfer || Index == 4)
        return;
    QLineEdit *box = txtGoodInf.value(Index);
    if (!box)
        return;
    if (EntryScript && m_ctx.settings.OperMode == 2 && mode != DocKind::GoodsRegistration) {
        try {
            QVariantList args{QVariant::fromValue<QObject *>(box)};
            EntryScript->Excute(QStringLiteral("OnChange"), args);
        } catch (const std::exception &) {
        }
        return;
    }
    if (Index != 1 && Index != 2)
        return;
    if (box->text() != box->text().trimmed()) {
        box->setText(box->text().trimmed());
        return; // the change of the trimmed text computes the total
    }
    const QString quantityText = txtGoodInf[1]->text();
    const QString priceText = txtGoodInf[2]->text();
    const QString automatic = QStringLiteral("自动");
    if (quantityText == automatic || priceText == automatic || quantityText.isEmpty() || priceText.isEmpty())
        return;
    const Currency quantity = boxAmount(1);
    const Currency price = boxAmount(2);
    QString total;
    try {
        total = (quantity * price).toString();
    } catch (const std::exception &) {
        // Beyond the range of amounts: the total cannot be computed and is left empty.
        total.clear();
    }
    txtGoodInf[3]->setText(total);
    txtGoodInf_LostFocus(3);
}

// The amount a value box stands for: in the stock query the amount found while its box still shows
// it formatted, else the amount its text reads as (a text that is no number counts as 0).
Currency frmInOut::boxAmount(int Index) const
{
    const QLineEdit *box = txtGoodInf.value(Index);
    if (!box)
        return Currency();
    const auto found = m_queryAmounts.constFind(Index);
    if (found != m_queryAmounts.cend() && box->text() == FormatValue(found->toString(), Tag(box)))
        return *found;
    return ReadEntryAmount(box->text()).value_or(Currency());
}

void frmInOut::txtGoodInf_LostFocus(int Index)
{
    QLineEdit *box = txtGoodInf.value(Index);
    if (!box)
        return;
    const WorkingSettings &s = m_ctx.settings;
    if (auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget())) {
        if (button->text().contains(QStringLiteral("取消")) || button->text().contains(QLatin1Char('?')))
            return;
    }
    const QString value = box->text().trimmed();
    if (value != box->text())
        box->setText(value);
    const QString tag = Tag(box);
    if (s.AutoFormat && !tag.isEmpty() && !keepsNumberAsWritten(box, value)) {
        if (m_ctx.posting.EntryMode == DocKind::StockQuery) {
            if (const auto amount = ReadEntryAmount(value))
                m_queryAmounts.insert(Index, *amount);
            else
                m_queryAmounts.remove(Index);
        }
        box->setText(FormatValue(value, tag));
    }

    try {
        if (s.AutoFilt && value != EntryText) {
            // Numbers that may carry letters are compared as texts: the document the line joins is
            // the one of the number the box shows once padded, so that is the one looked up.
            if (Index == 0 && (s.OperShield || s.CustShield))
                numberLookup(s.AlphaNo ? box->text() : value);
            if (Index == 4) {
                QCoreApplication::processEvents();
                if (!NewRegStart && !value.isEmpty())
                    goodsCodeLookup(value);
            }
        }
    } catch (const std::exception &) {
        m_ctx.ui.message(currentExceptionText(), MsgIcon::Warning);
        return;
    }
    noteEntryText();
}

void frmInOut::numberLookup(const QString &s)
{
    const WorkingSettings &settings = m_ctx.settings;
    const long mode = m_ctx.posting.EntryMode;
    bool exists = false;
    QString handler, party;
    if (!s.isEmpty() && m_ctx.posting.ModifyMode != 1) {
        QVariant number;
        bool numeric = true;
        if (settings.AlphaNo) {
            number = s;
        } else {
            // Leading zeros and group separators do not count: "007" is document 7, "1,200" 1200.
            const auto value = ReadEntryAmount(s);
            numeric = value.has_value();
            if (numeric)
                number = value->toDouble();
        }
        // A number that is no number names no document: the lock of the number before it goes.
        if (numeric) {
            // The registration and query windows keep no documents.
            if (!isRecordKind(mode))
                return;
            const QString view = RegisterQueryName(int(mode));
            QString numberCol, handlerCol, partyCol;
            switch (mode) {
            case 0: numberCol = QStringLiteral("入库单号"); handlerCol = QStringLiteral("经办人"); partyCol = QStringLiteral("供货单位"); break;
            case 1: numberCol = QStringLiteral("出库单号"); handlerCol = settings.OperModeWord + QStringLiteral("人");
                    partyCol = settings.OperModeWord + QStringLiteral("单位"); break;
            case 2: numberCol = QStringLiteral("调拨单号"); handlerCol = QStringLiteral("经办人"); partyCol = QStringLiteral("目的货位"); break;
            default: numberCol = QStringLiteral("处理单号"); handlerCol = QStringLiteral("经办人"); partyCol = QStringLiteral("相关单位"); break;
            }
            QSqlQuery q = m_ctx.db.exec(QStringLiteral("SELECT \"%1\", \"%2\" FROM \"%3\" WHERE \"%4\" = ? LIMIT 1")
                                            .arg(handlerCol, partyCol, view, numberCol),
                                        {number});
            if (q.next()) {
                exists = true;
                handler = q.value(0).isNull() ? QString() : q.value(0).toString();
                party = q.value(1).isNull() ? QString() : q.value(1).toString();
            }
        }
    }
    if (exists) {
        cmbGoodInf[5]->setEnabled(!settings.OperShield);
        if (settings.OperShield)
            cmbGoodInf[5]->setEditText(handler);
        const bool lockParty = settings.CustShield && mode != DocKind::Transfer;
        cmbGoodInf[6]->setEnabled(!lockParty);
        if (lockParty)
            cmbGoodInf[6]->setEditText(party);
    } else {
        cmbGoodInf[5]->setEnabled(true);
        cmbGoodInf[6]->setEnabled(true);
    }
    NumberLocked = exists;
}

// ---------------------------------------------------------------------------------------------
// Buttons beside the goods code

void frmInOut::cmdTrack_Click()
{
    QString code;
    try {
        if (m_ctx.trackGoods) {
            code = m_ctx.trackGoods(txtGoodInf[4]->text());
        } else {
            TrackServices services{m_ctx.db, m_ctx.ui, m_ctx.appSettings, m_ctx.settings.AutoCapital, {}};
            qint32 id = 0;
            code = TrackLookup(services, txtGoodInf[4]->text(), id, 0);
        }
    } catch (const std::exception &) {
        code.clear();
    }
    if (!code.isEmpty())
        txtGoodInf[4]->setText(code);
    QCoreApplication::processEvents();
    m_passingFocus = true;
    txtGoodInf[4]->setFocus();
    m_passingFocus = false;
    txtGoodInf_GotFocus(4);
    EntryText.clear();
    if (!code.isEmpty())
        txtGoodInf_LostFocus(4);
}

void frmInOut::cmdTrack_LostFocus()
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *button = qobject_cast<QPushButton *>(focus)) {
        if (!button->text().contains(QStringLiteral("取消")))
            EntryText.clear();
        return;
    }
    // The focus goes back to the code box, whose next leave looks the code up; the fields passed
    // over on the way stay quiet.
    QTimer::singleShot(0, this, [this] {
        m_passingFocus = true;
        txtGoodInf[4]->setFocus();
        QCoreApplication::processEvents();
        m_passingFocus = false;
        txtGoodInf_GotFocus(4);
        EntryText.clear();
    });
}

void frmInOut::cmdRefers_Click()
{
    const QRect frame = twips(Frame);
    const QRect button = twips(cmdRefers);
    const QPoint at(toPixels(frame.left() + button.left()), toPixels(frame.top() + button.top() + button.height()));
    mnuReference->popup(mapToGlobal(at));
}

void frmInOut::mnuStock_Click()
{
    if (!cmdRefers->isEnabled())
        return;
    try {
        if (m_ctx.showRefers)
            m_ctx.showRefers(txtGoodInf[4]->text(), cmbGoodInf[6]->currentText());
    } catch (const std::exception &) {
        // The reference window reports its own failures; the focus still goes back to the code.
    }
    txtGoodInf[4]->setFocus();
    QCoreApplication::processEvents();
}

void frmInOut::mnuShort_Click()
{
    // The shortage list takes the leading number of the quantity: "12.5" is 12.5, "1,200" is 1, an
    // empty box 0; a number beyond the range of amounts is refused where it was typed.
    Currency quantity;
    try {
        quantity = Currency::fromLeadingNumber(txtGoodInf[1]->text());
    } catch (const std::overflow_error &) {
        m_ctx.ui.message(EntryAmountBeyondRangeText(), MsgIcon::Warning);
        txtGoodInf[1]->setFocus();
        return;
    }
    if (m_ctx.showShortage)
        m_ctx.showShortage(txtGoodInf[4]->text(), quantity);
}

} // namespace kv
