// The four buttons of the entry window: reading the line, checking it, the document scripts around
// the posting, the preparation of the next line, and the related-processing search.
#include "entry/frmInOut.h"

#include "core/GoodsTable.h"
#include "core/SchemaHelpers.h"
#include "core/SchemaViews.h"
#include "entry/EntryNumbers.h"
#include "entry/NextBillCode.h"
#include "entry/frmBrowser.h"
#include "platform/DbError.h"
#include "platform/Format.h"
#include "platform/SqlDialect.h"
#include "platform/TextUtil.h"
#include "posting/PostDocument.h"
#include "posting/Partners.h"
#include "posting/PostResult.h"
#include "posting/PostingState.h"
#include "posting/StockMove.h"
#include "script/ScriptHost.h"
#include "users/clsPrivate.h"
#include "core/DocKind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QScreen>
#include <QTimer>

namespace kv {

namespace {

const QString kFillAll = QStringLiteral("请完整填写信息.所有待填写区域不能为空.");
const QString kNotNumber = QStringLiteral("对不起!您输入的某项信息不合法(无法转换成数字),请更正后重试!");
const QString kZeroIntoNoStock = QStringLiteral("对不起!该货品目前没有任何库存,入库数量不能为零!");

// Registration of goods a line names but the account set lacks, opened by the posting engine.
class NestedRegistration : public GoodsRegistrationHost
{
public:
    explicit NestedRegistration(std::function<void(const QStringList &, const QStringList &)> open)
        : m_open(std::move(open)) {}
    void showGoodsRegistration(const QStringList &sTexts, const QStringList &sValues) override
    {
        m_open(sTexts, sValues);
    }

private:
    std::function<void(const QStringList &, const QStringList &)> m_open;
};

// A step that fails with "invalid procedure call" is passed over; any other failure ends the click.
struct ClickFailure
{
    QString description;
};

// Whether the account set compares two texts as equal (its text collation: letter case and full- or
// half-width forms aside).
bool sameStoredText(const QString &a, const QString &b)
{
    return a == b || compareStoredText(a, b) == 0;
}

// The entry windows whose button command is at work.
QSet<const frmInOut *> commandsAtWork;

// The texts the input check looks at, to tell whether a script changed them.
QStringList fieldTexts(const QList<QComboBox *> &combos, const QList<QLineEdit *> &boxes)
{
    QStringList texts;
    for (const QComboBox *combo : combos)
        texts << combo->currentText();
    for (const QLineEdit *box : boxes)
        texts << box->text();
    return texts;
}

} // namespace

void frmInOut::selectWholeText(QWidget *field)
{
    QLineEdit *edit = qobject_cast<QLineEdit *>(field);
    if (auto *combo = qobject_cast<QComboBox *>(field))
        edit = combo->lineEdit();
    if (!edit)
        return;
    edit->selectAll();
    // Called while the field is being left, the toolkit's own leave handling would drop the
    // selection afterwards: select again once it is done.
    QPointer<QLineEdit> later(edit);
    QTimer::singleShot(0, edit, [later, field = QPointer<QWidget>(field)] {
        if (later && field && field->hasFocus())
            later->selectAll();
    });
}

void frmInOut::AddComboText(QComboBox *Combo)
{
    if (!Combo)
        return;
    const QString text = Combo->currentText();
    // Shown in its window, whether or not the window itself is on the screen yet.
    if (text.isEmpty() || !Combo->isVisibleTo(Combo->window()))
        return;
    // An item names the same category, unit, employee or partner when the account set takes the two
    // texts for one: besides letter case it ignores full-width and half-width forms, so a partner
    // typed "ＡＢＣ公司" is posted to the stored "ABC公司" and must not be listed a second time.
    for (int i = 0; i < Combo->count(); ++i)
        if (sameStoredText(Combo->itemText(i), text))
            return;
    // The new item must not replace the text the combo shows.
    const QSignalBlocker quiet(Combo);
    const int row = Combo->currentIndex();
    Combo->addItem(text);
    if (Combo->isEditable() && row < 0)
        Combo->setEditText(text);
}

void frmInOut::readLine()
{
    Texts = QStringList();
    for (int i = 0; i < 8; ++i)
        Texts << (i < ComboFields.size() ? ComboFields.at(i)->currentText() : QString());
    for (int i = 0; i < Values.size() && i < TextFields.size(); ++i)
        Values[i] = TextFields.at(i)->text();

    UserValues = QStringList();
    SaveBackText.clear();
    m_brokenSaveBack.clear();
    const int n = int(UserFieldNames.size());
    if (n == 0)
        return;
    const int u = txtGoodInf.lastKey();
    const int kind = int(m_ctx.posting.EntryMode);
    const QStringList goodsColumns = ActionExColumn(m_ctx.settings, kind, 1);
    const QStringList flags = ActionExColumn(m_ctx.settings, kind, 2);
    QString saveBack;
    for (int k = 0; k < n; ++k) {
        const QLineEdit *box = txtGoodInf.value(u - n + 1 + k);
        const QString text = box ? box->text() : QString();
        UserValues << text.trimmed();
        // A new value goes back to the goods column the field takes its default from; the field's
        // own name is a goods column only where the two are named alike, and naming a column the
        // goods do not have made every posting of the kind fail. A field saved back without a goods
        // column, where the goods have none of its name either, has nothing to go back to: its
        // value is posted into the record alone.
        const QString column = goodsColumns.value(k).isEmpty() ? UserFieldNames.at(k) : goodsColumns.value(k);
        const bool goodsHoldIt = !goodsColumns.value(k).isEmpty() || FieldExists(&m_ctx.db, kGoodsTable, column);
        if (LeadingNumber(flags.value(k)) != 0 && goodsHoldIt) {
            saveBack += QStringLiteral("\r\n") + column + QLatin1Char('\t') + text;
            if (!m_brokenSaveBack && text.contains(QStringLiteral("\r\n")))
                m_brokenSaveBack = const_cast<QLineEdit *>(box);
        }
    }
    SaveBackText = saveBack.mid(2);
}

bool frmInOut::onUpdateCancels()
{
    if (!EntryScript || !EntryScript->ExistScript(QStringLiteral("OnUpdate")))
        return false;
    QVariantList none;
    EntryScript->Excute(QStringLiteral("OnUpdate"), none);
    try {
        return LeadingNumber(EntryScript->parameterValue(QStringLiteral("Cancel"))) > 0;
    } catch (const ScriptError &) {
        // A script that declares no parameter "Cancel" never cancels.
        return false;
    }
}

void frmInOut::runScript(const QString &name)
{
    if (!EntryScript)
        return;
    QVariantList none;
    EntryScript->Excute(name, none);
}

bool frmInOut::mayRegisterGoods() const
{
    // 货品登记操作: the right of the 货品登记 command, which the registration offered here goes round.
    return m_ctx.CurrentUser && m_ctx.CurrentUser->prvValue(4, OperationRights);
}

int frmInOut::postLine()
{
    // What is posted is what the fields hold now, after the scripts and the check; amounts shown in
    // the currency notation or with group separators go to the engine as the plain numbers they are.
    readLine();
    // A line break pasted into a field saved back (several cells, or a cell of several lines, from a
    // spreadsheet) would end its "name TAB value" line early: the posting then failed with nothing
    // but its general error. The user is told which field to correct, and the line stays as typed.
    if (m_brokenSaveBack) {
        QLineEdit *box = m_brokenSaveBack;
        const int k = int(UserFieldNames.size()) - 1 - (txtGoodInf.lastKey() - boxIndex(box));
        m_ctx.ui.message(QStringLiteral("对不起!\"%1\"一项的内容含有换行符,不能保存到货品信息中,请更正后重试!")
                             .arg(UserFieldNames.value(k)),
                         MsgIcon::Warning);
        if (box->isEnabled() && box->isVisibleTo(this)) {
            box->setFocus();
            selectWholeText(box);
        }
        return -1;
    }
    QStringList values = Values;
    for (int i : {1, 2, 3, 5, 6})
        if (i < values.size())
            values[i] = PlainEntryAmount(values.at(i));
    // The internal price and the alert stock of a new goods are not required: left empty they are 0.
    if (m_ctx.posting.EntryMode == DocKind::GoodsRegistration)
        for (int i : {5, 6})
            if (i < values.size() && values.at(i).trimmed().isEmpty())
                values[i] = QStringLiteral("0");
    QStringList texts = Texts;

    if (!m_registration)
        m_registration = std::make_unique<NestedRegistration>(
            [this](const QStringList &t, const QStringList &v) { openNestedRegistration(t, v, true); });
    PostingHosts hosts;
    hosts.views = m_ctx.views;
    // Goods the line names but the account set lacks are registered from here only by a user who
    // may register goods; for another the posting reports them missing.
    if (mayRegisterGoods())
        hosts.registration = m_registration.get();
    hosts.lastUseTime = m_ctx.lastUseTime;
    PostingContext posting = m_ctx.postingContext();
    // A related record is chosen under a mode that offsets one and stays chosen when the user then
    // picks another mode. Under a mode that offsets nothing, or that offsets another mode's records,
    // the line is that mode's own: handed the record and its price, it would go out as an offset
    // against it (a new loan booked as a give-back) or at its price. The choice comes back should
    // the line be refused, for a mode that offsets again.
    clsDumpMode &dump = m_ctx.posting.CurrentDumpMode;
    const long chosen = dump.RalRecID;
    const Currency chosenPrice = dump.RalPrice;
    const bool withheld = m_ctx.posting.EntryMode == DocKind::Processing && !relatedRecordFits();
    if (withheld)
        dump.forgetRelatedRecord();
    auto giveBack = qScopeGuard([&] {
        dump.RalRecID = chosen;
        dump.RalPrice = chosenPrice;
    });
    // A correction through 修改当前登记 compares the number it posts with the record's own number, not
    // with no number at all: a corrected line of an older document that keeps its number leaves the
    // stored last number alone. Compared with nothing, it set the last number back to the older
    // document's, and the next window proposed a number already in use, so a new document was added
    // to an existing one unseen.
    const bool correcting = m_ctx.posting.ModifyMode == 1 && isRecordKind(int(m_ctx.posting.EntryMode));
    // A line added to an older document (or typed into a gap one left), its number typed over the
    // proposal, set the stored last number back to that older number: the next window proposed the
    // number after it, already in use, and the next new document joined that one unseen. Such a
    // line is compared with its own number, so the stored last number stays.
    QString olderNumber = values.value(0);
    const bool toOlderDocument = !correcting && addsToOlderDocument(olderNumber);
    QString &lastCode = correcting ? m_modifiedNumber : toOlderDocument ? olderNumber : LastBillCode;
    const PostOutcome outcome = PostDocument(posting, hosts, texts, values, lastCode, UserValues, SaveBackText);
    if (!withheld || outcome.result == 0)
        giveBack.dismiss();
    if (outcome.result == 0 && outcome.posted.kind >= 0 && m_ctx.recordsChanged)
        m_ctx.recordsChanged(outcome.posted.kind, outcome.posted.rowKey);
    return outcome.result;
}

bool frmInOut::addsToOlderDocument(const QString &number) const
{
    const int kind = int(m_ctx.posting.EntryMode);
    if (!isRecordKind(kind) || number.trimmed().isEmpty())
        return false;
    // Plain numbers: any number below the last one (an older document, or a gap an older one left).
    if (!m_ctx.settings.AlphaNo)
        return leadingNumber(number) < leadingNumber(LastBillCode);
    // Numbers that may carry letters have no order: a document already posted under the number,
    // other than the last one.
    if (number.trimmed().compare(LastBillCode.trimmed(), Qt::CaseInsensitive) == 0)
        return false;
    static const char *const columns[] = {"入库单号", "出库单号", "调拨单号", "处理单号"};
    try {
        return m_ctx.db
            .scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\"=?")
                        .arg(RecordTableName(kind), QString::fromUtf8(columns[kind])),
                    {number.trimmed()})
            .toLongLong() > 0;
    } catch (const DbError &) {
        return false;
    }
}

void frmInOut::openNestedRegistration(const QStringList &texts, const QStringList &values, bool copyLine)
{
    EntryContext nested = m_ctx;
    frmInOut window(nested, this);
    window.Load();
    if (copyLine) {
        for (int i = 0; i <= 6 && i < texts.size(); ++i)
            if (window.cmbGoodInf.value(i) && window.cmbGoodInf[i]->isEditable())
                window.cmbGoodInf[i]->setEditText(texts.at(i));
        // The quantity comes last, as a typed one does: its change works the total out again from the
        // price, so goods registered without stock never take the line's total as their stock value.
        for (int i : {2, 3, 4, 1})
            if (i < values.size() && window.txtGoodInf.value(i))
                window.txtGoodInf[i]->setText(values.at(i));
    } else {
        window.txtGoodInf[4]->setText(values.value(4));
    }
    window.NewRegStart = true;
    window.setWindowTitle(QStringLiteral("货品登记"));
    window.exec();
    // The line goes on here: take the keyboard back even where no window manager hands it over.
    activateWindow();
    QCoreApplication::processEvents();
}

void frmInOut::cmdCommand_Click(int Index)
{
    // The command lets the message loop run (the posting's own questions and refreshes, the hiding):
    // a second press already waiting there, as a quick double click leaves one, would read the line
    // still standing in the fields and post it once more, or close the window under the posting.
    if (commandsAtWork.contains(this))
        return;
    // A press taken while a procedure of this window runs (it lets waiting messages run) waits for
    // it to end: OnUpdate called now would only be queued behind it, and the line would go out
    // unchecked. One press waits; more are the same press repeated.
    if (EntryScript && EntryScript->running()) {
        if (!m_commandAfterScript) {
            m_commandAfterScript = true;
            EntryScript->afterRun([window = QPointer<frmInOut>(this), Index] {
                if (window)
                    QTimer::singleShot(0, window.data(), [window, Index] {
                        window->m_commandAfterScript = false;
                        window->cmdCommand_Click(Index);
                    });
            });
        }
        return;
    }
    commandsAtWork.insert(this);
    const auto done = qScopeGuard([this] { commandsAtWork.remove(this); });

    if (Index == 3) {
        txtGoodInf[4]->clear();
        txtGoodInf[1]->setFocus();
        QCoreApplication::processEvents();
        hide();
        QCoreApplication::processEvents();
        reject();
        return;
    }

    const WorkingSettings &s = m_ctx.settings;
    const long mode = m_ctx.posting.EntryMode;
    try {
        readLine();
        if (Index == 0) {
            relatedSearch();
        } else if (Index == 1) {
            qint32 cancel = 1;
            CheckInputs(ComboFields, TextFields, cancel);
            const QStringList checked = fieldTexts(ComboFields, TextFields);
            if (s.OperMode == 2 && onUpdateCancels())
                return;
            if (cancel != 0)
                return;
            // A script may have changed the fields after the check: what is posted is checked again,
            // but a line the script left alone is not, or its questions would be asked twice.
            if (fieldTexts(ComboFields, TextFields) != checked) {
                CheckInputs(ComboFields, TextFields, cancel);
                if (cancel != 0)
                    return;
            }
            if (postLine() != 0)
                return;
            if (s.OperMode == 2)
                runScript(QStringLiteral("AfterUpdate"));
            nextLine();
        } else if (Index == 2) {
            if (s.OperMode == 2 && mode != DocKind::GoodsRegistration && onUpdateCancels())
                return;
            qint32 cancel = 1;
            CheckInputs(ComboFields, TextFields, cancel);
            if (cancel != 0)
                return;
            if (postLine() != 0)
                return;
            if (s.OperMode == 2)
                runScript(QStringLiteral("AfterUpdate"));
            if (cmbGoodInf[2]->isVisibleTo(this))
                txtGoodInf[1]->setFocus();
            QCoreApplication::processEvents();
            hide();
            accept();
        }
    } catch (const std::exception &) {
        m_ctx.ui.message(currentExceptionText(), MsgIcon::Warning);
    }
}

void frmInOut::nextLine()
{
    const WorkingSettings &s = m_ctx.settings;
    const long mode = m_ctx.posting.EntryMode;
    for (int i : {0, 4, 5, 6})
        AddComboText(cmbGoodInf[i]);

    for (int i = 0; i <= 4; ++i) {
        QComboBox *combo = cmbGoodInf[i];
        const QSignalBlocker quiet(combo);
        if (combo->isEditable()) {
            combo->setCurrentIndex(-1);
            combo->setEditText(QString());
        } else {
            combo->setCurrentIndex(-1);
        }
    }
    showAllLocations();
    // Amounts the program works out itself ("自动") stay so for the next line, as the window showed
    // them when it opened; the next line is priced by the program as well.
    const QList<int> automatic = automaticAmountBoxes();
    for (int i = 1; i < Values.size() && i < TextFields.size(); ++i)
        TextFields.at(i)->setText(automatic.contains(i) ? kAutomaticText : QString());

    QWidget *target = nullptr;
    if (mode == DocKind::StockQuery)
        target = s.ShieldMode == ShieldGoodsCode ? static_cast<QWidget *>(cmbGoodInf[0]) : txtGoodInf[4];
    else
        target = txtGoodInf[0];
    target->setFocus();
    if (target == txtGoodInf[0])
        txtGoodInf[0]->setCursorPosition(int(txtGoodInf[0]->text().size()));
    QCoreApplication::processEvents();
    noteEntryText();

    cmbGoodInf[5]->setEnabled(!s.OperShield);
    if (mode == DocKind::StockIn || mode == DocKind::StockOut || mode == DocKind::Processing)
        cmbGoodInf[6]->setEnabled(!s.CustShield);

    if (mode == DocKind::Processing) {
        // The related record lasts for one line, and its price with it.
        m_ctx.posting.CurrentDumpMode.forgetRelatedRecord();
        cmbGoodInf_Click(7);
    }
    NewRegStart = false;
    NumberLocked = true;
}

bool frmInOut::goodsHasStock(const QList<QComboBox *> &Combos, const QList<QLineEdit *> &Boxes)
{
    QStringList texts, values;
    for (QComboBox *combo : Combos)
        texts << combo->currentText();
    for (QLineEdit *box : Boxes)
        values << box->text();
    PostingContext posting{m_ctx.db, m_ctx.settings, m_ctx.posting, m_ctx.ui, m_ctx.clock};
    long goodsId = 0;
    Currency cost;
    QString detail;
    QDateTime stamp;
    // Goods that is not registered yet is offered for registration by the posting.
    const int found = StockMove(posting, texts, values, StockOp::Query, goodsId, cost, detail, stamp);
    if (found == code(PostResult::NotRegistered) || goodsId < 1)
        return true;
    return !GetStockSum(posting, goodsId).isZero();
}

void frmInOut::CheckInputs(const QList<QComboBox *> &Combos, const QList<QLineEdit *> &Boxes, qint32 &Cancel)
{
    Cancel = 1;
    UserService &ui = m_ctx.ui;
    // A field counts as shown when the window lays it out, also before the window is on the screen:
    // a line confirmed by program is checked as one confirmed by the user.
    auto shown = [this](const QWidget *field) { return field->isVisibleTo(this); };
    auto refuse = [&](QWidget *field) {
        if (field->isEnabled() && shown(field)) {
            field->setFocus();
            selectWholeText(field);
        }
    };
    for (int i = 0; i <= 7 && i < Combos.size(); ++i) {
        QComboBox *combo = Combos.at(i);
        if (!shown(combo) || !combo->currentText().isEmpty())
            continue;
        ui.message(kFillAll, MsgIcon::Information);
        refuse(combo);
        return;
    }
    bool zeroQuantity = false;
    for (int i = 1; i <= 3 && i < Boxes.size(); ++i) {
        QLineEdit *box = Boxes.at(i);
        if (!shown(box) || !box->isEnabled())
            continue;
        if (box->text().isEmpty()) {
            ui.message(kFillAll, MsgIcon::Information);
            refuse(box);
            return;
        }
        const auto amount = ReadEntryAmount(box->text());
        if (!amount) {
            if (EntryAmountBeyondRange(box->text())) {
                ui.message(EntryAmountBeyondRangeText(), MsgIcon::Warning);
                refuse(box);
                return;
            }
            ui.message(kNotNumber, MsgIcon::Warning);
            return;
        }
        if (!amount->isZero())
            continue;
        bool yes = true;
        if (i == 1) {
            yes = ui.message(QStringLiteral("对不起!您确定数量为零吗?"), MsgIcon::Question, MsgButtons::YesNo,
                             MsgAnswer::Yes) == MsgAnswer::Yes;
            zeroQuantity = true;
            // A stock-in of nothing into goods that has no stock anywhere leaves no quantity to take
            // an average price over: refused here, with the reason, instead of failing in the posting.
            if (yes && m_ctx.posting.EntryMode == DocKind::StockIn && !goodsHasStock(Combos, Boxes)) {
                ui.message(kZeroIntoNoStock, MsgIcon::Information);
                refuse(box);
                return;
            }
        } else if (i == 2 || !zeroQuantity) {
            yes = ui.message(QStringLiteral("[") + box->text() + QStringLiteral("]") + QStringLiteral("转换值为零,确认无误吗?"),
                             MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::Yes;
        }
        if (!yes) {
            refuse(box);
            return;
        }
    }
    Cancel = 0;
}

void frmInOut::relatedSearch()
{
    clsDumpMode &dump = m_ctx.posting.CurrentDumpMode;
    frmBrowser browser(m_ctx, this);
    browser.Load();
    browser.sGoodCode = txtGoodInf[4]->text();
    browser.sKinds = cmbGoodInf[0]->currentText();

    dump.RalUnitID = 0;
    QComboBox *party = cmbGoodInf[6];
    for (int i = 0; i < party->count(); ++i) {
        if (party->itemText(i) == party->currentText()) {
            dump.RalUnitID = party->itemData(i).toInt();
            break;
        }
    }
    browser.sRalUnit = party->currentText();
    // A unit typed new for an earlier line of this window went into the list without its ID; that
    // line's posting registered it, so it is found by its name as the posting finds it. Without its
    // ID the search would offer every unit's records for offsetting.
    if (dump.RalUnitID == 0 && !party->currentText().isEmpty()) {
        try {
            dump.RalUnitID = FindCusEmpID(m_ctx.db, party->currentText(), false).value_or(0);
        } catch (const std::exception &) {
            // As an unknown unit: the search is not narrowed.
        }
    }

    if (dump.AmountRalatived() == 0)
        dump.AmountOffSet = ReadEntryAmount(txtGoodInf[1]->text()).value_or(Currency());
    browser.txtAmount[0]->setText(txtGoodInf[1]->text().isEmpty() ? QStringLiteral("0") : txtGoodInf[1]->text());

    // A stored filter below 0 selects nothing and would start no search: all goods then.
    int filter = qBound(0, browser.folderSetting(QStringLiteral("KindsFilt"), 0), 2);
    if (browser.sGoodCode.isEmpty())
        filter = qMin(filter, 1);
    if (browser.sKinds.isEmpty())
        filter = 0;
    browser.cboDistrict[1]->setCurrentIndex(filter);

    // Left, top, width and height of the whole window, frame included, as the user sees it.
    const QRect here = frameGeometry();
    QPoint place(qRound(here.left() - 0.15 * here.width()), qRound(here.top() + 0.15 * here.height()));
    // With the entry window at an edge of a small screen that place leaves part of the search off the
    // screen: it moves only as far as needed to be seen whole. Its frame is taken as wide as this one.
    if (const QScreen *shown = screen()) {
        const QRect room = shown->availableGeometry();
        const QSize whole = browser.size() + (here.size() - size());
        place.setX(qMax(room.left(), qMin(place.x(), room.right() + 1 - whole.width())));
        place.setY(qMax(room.top(), qMin(place.y(), room.bottom() + 1 - whole.height())));
    }
    browser.move(place);
    browser.chkRalState->setChecked(browser.appSetting(QStringLiteral("LockRal"), 0) != 0);

    QCoreApplication::processEvents();
    browser.exec();

    showRelatedRecord(true);
    autoSizeLabel(lblInfo[1], false);
    browser.Unload();
    QCoreApplication::processEvents();
}

} // namespace kv
