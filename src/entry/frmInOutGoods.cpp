// The goods selection chain of the entry window: the combos narrow each other, an identified goods
// fills the rest of the line, the location of a stock query asks for the quantity, and a typed
// goods code fills the goods fields (or leads to registering the goods).
#include "entry/frmInOut.h"

#include "core/SchemaHelpers.h"
#include "entry/EntryNumbers.h"
#include "entry/ui/EntryCombo.h"
#include "platform/DbError.h"
#include "platform/Values.h"
#include "posting/PostDocument.h"
#include "posting/PostResult.h"
#include "script/ScriptHost.h"
#include "core/DocKind.h"
#include "core/GoodsTable.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kv {

namespace {

// A goods value as a box shows it: numbers in their plain form (an amount of 100000 is "100000",
// never "1e+05", which no box reads back as that amount), texts and dates as stored.
QString text(const QSqlQuery &q, const QString &field)
{
    return plainValueText(q.value(field));
}

qint32 id(const QSqlQuery &q, const QString &field)
{
    const QVariant v = q.value(field);
    return v.isNull() ? 0 : v.toInt();
}

// When an editable combo is left, the toolkit selects the item whose text equals the typed text,
// after the leave has been handled and the next field's text noted: that late selection would run
// the chain again and overwrite what the user changed since. Selecting the item quietly while
// leaving leaves the toolkit nothing to select.
void selectTypedItemQuietly(QComboBox *combo)
{
    if (!combo->isEditable())
        return;
    const QString typed = combo->currentText();
    if (typed.isEmpty() || combo->itemText(combo->currentIndex()) == typed)
        return;
    const int row = combo->findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (row < 0)
        return;
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(row);
}

} // namespace

void frmInOut::noteEntryText()
{
    if (!isVisible())
        return;
    QWidget *focus = QApplication::focusWidget();
    if (focus && qobject_cast<QLineEdit *>(focus) && qobject_cast<QComboBox *>(focus->parentWidget()))
        focus = focus->parentWidget();
    if (auto *combo = qobject_cast<QComboBox *>(focus))
        EntryText = combo->currentText();
    else if (auto *box = qobject_cast<QLineEdit *>(focus))
        EntryText = box->text();
}

void frmInOut::cmbGoodInf_LostFocus(int Index)
{
    QComboBox *combo = cmbGoodInf.value(Index);
    if (!combo)
        return;
    const WorkingSettings &s = m_ctx.settings;
    const long mode = m_ctx.posting.EntryMode;
    try {
        bool changed = true;
        if (FocusHwnd == combo) {
            if (Index <= 6 && combo->isEditable() && combo->currentText() != combo->currentText().trimmed())
                combo->setEditText(combo->currentText().trimmed());
            selectTypedItemQuietly(combo);
            changed = combo->currentText() != EntryText;
        }
        if (changed && s.AutoFilt) {
            if (Filling)
                return;
            const QString value = combo->currentText();
            if (value.isEmpty()) {
                if (Index < 3) {
                    cmbGoodInf[Index + 1]->setEditText(QString());
                    cmbGoodInf_LostFocus(Index + 1);
                }
            } else if (Index == 0 || Index == 1) {
                const int next = Index + 1;
                QComboBox *down = cmbGoodInf[next];
                FillEntryCombo(m_ctx, ComboFields, next, true);
                if (down->currentIndex() <= 0) {
                    if (down->count() > 0) {
                        if (down->currentIndex() < 0)
                            down->setCurrentIndex(0);
                    } else {
                        down->setEditText(QString());
                        for (int box : {1, 2, 3})
                            txtGoodInf[box]->clear();
                        cmbGoodInf_LostFocus(next);
                    }
                }
            } else if (Index == 2) {
                goodsLookup();
            } else if (Index == 3 && mode == DocKind::StockQuery) {
                stockQuery();
            }
        }
    } catch (const std::exception &) {
        m_ctx.ui.message(currentExceptionText(), MsgIcon::Warning);
        return;
    }
    noteEntryText();
}

bool frmInOut::headerLocked(int combo) const
{
    if (!NumberLocked)
        return false;
    const WorkingSettings &s = m_ctx.settings;
    if (combo == 5)
        return s.OperShield;
    if (combo == 6)
        return s.CustShield && m_ctx.posting.EntryMode != DocKind::Transfer;
    return false;
}

void frmInOut::goodsLookup()
{
    const WorkingSettings &s = m_ctx.settings;
    const long mode = m_ctx.posting.EntryMode;
    static const QStringList columns{QStringLiteral("货品编码"), QStringLiteral("单位"), QStringLiteral("入库单价"),
                                     QStringLiteral("出库单价"), QStringLiteral("平均单价"), QStringLiteral("内部单价"),
                                     QStringLiteral("警戒库存"), QStringLiteral("默认货位"), QStringLiteral("ITrans_ID"),
                                     QStringLiteral("Sup_ID"), QStringLiteral("OTrans_ID"), QStringLiteral("Cus_ID"),
                                     QStringLiteral("MTrans_ID"), QStringLiteral("DTrans_ID"), QStringLiteral("Ral_ID")};
    QSqlQuery q = goodsByDescription(m_ctx.db, cmbGoodInf[0]->currentText(), cmbGoodInf[1]->currentText(),
                                     cmbGoodInf[2]->currentText(), columns);
    if (!q.next()) {
        for (int i = 2; i < TextFields.size(); ++i)
            if (i != 4)
                TextFields.at(i)->clear();
        if (!NewRegStart)
            txtGoodInf[4]->clear();
        // The handler and party of a document that already exists stay: locked, they could not be
        // typed again, and every further line of the document was refused as incomplete.
        for (int i : {3, 5, 6})
            if (!headerLocked(i))
                cmbGoodInf[i]->setEditText(QString());
        FillEntryCombo(m_ctx, ComboFields, 3, false);
        return;
    }

    const QString code = text(q, QStringLiteral("货品编码"));
    if (code != txtGoodInf[4]->text() && !NewRegStart)
        txtGoodInf[4]->setText(code);
    cmbGoodInf[4]->setEditText(text(q, QStringLiteral("单位")));

    const bool automatic = txtGoodInf[2]->text() == QStringLiteral("自动");
    auto priceInto = [&](int box, const QString &field) {
        txtGoodInf[box]->setText(text(q, field));
        txtGoodInf_LostFocus(box);
    };
    QString handlerField, partyField;
    switch (mode) {
    case 0:
        if (!automatic)
            txtGoodInf[2]->setText(text(q, QStringLiteral("入库单价")));
        txtGoodInf_LostFocus(2);
        handlerField = QStringLiteral("ITrans_ID");
        partyField = QStringLiteral("Sup_ID");
        break;
    case 1:
        if (s.OperMode > 0 && !automatic)
            txtGoodInf[2]->setText(text(q, QStringLiteral("出库单价")));
        txtGoodInf_LostFocus(2);
        handlerField = QStringLiteral("OTrans_ID");
        partyField = QStringLiteral("Cus_ID");
        break;
    case 2:
        handlerField = QStringLiteral("MTrans_ID");
        break;
    case 3:
        handlerField = QStringLiteral("DTrans_ID");
        partyField = QStringLiteral("Ral_ID");
        break;
    case 5:
    case 6:
        priceInto(2, QStringLiteral("平均单价"));
        priceInto(5, QStringLiteral("内部单价"));
        priceInto(6, QStringLiteral("警戒库存"));
        break;
    default:
        break;
    }
    if (!handlerField.isEmpty() && !(s.OperShield && NumberLocked))
        SelectComboByData(cmbGoodInf[5], id(q, handlerField));
    if (!partyField.isEmpty() && !(s.CustShield && NumberLocked))
        SelectComboByData(cmbGoodInf[6], id(q, partyField));

    const QString defaultPosition = text(q, QStringLiteral("默认货位"));
    QComboBox *position = cmbGoodInf[3];
    FillEntryCombo(m_ctx, ComboFields, 3, true);
    if (mode == DocKind::StockQuery && m_ctx.posting.SummaryMode > 0) {
        showAllLocations();
    } else {
        // The default location is where the goods' last document went. A query there after its last
        // stock at that location went out answered that the location holds no such goods, with no
        // quantity, though the goods lay elsewhere: the query asks at a location that holds it.
        const bool heldThere = position->findText(defaultPosition, Qt::MatchFixedString) >= 0;
        if (position->currentText().isEmpty() && (mode != DocKind::StockQuery || heldThere || position->count() == 0))
            position->setEditText(defaultPosition);
        if (mode == DocKind::GoodsRegistration && position->count() == 0)
            FillEntryCombo(m_ctx, ComboFields, 3, false);
        if (position->currentText().isEmpty() && position->count() > 0)
            position->setCurrentIndex(0);
    }
    if (mode == DocKind::StockQuery) {
        if (position->count() > 0)
            cmbGoodInf_LostFocus(3);
        else
            txtGoodInf[1]->setText(QStringLiteral("0"));
    }
}

void frmInOut::showAllLocations()
{
    // Summed views query the stock over every location, and the location cannot be typed then. Left
    // empty until a goods lookup filled it, the line was refused as incomplete for a field the user
    // cannot fill: with the automatic lookups off the query was never answered, and after each 下一项
    // only a lookup made it possible again.
    if (m_ctx.posting.EntryMode != DocKind::StockQuery || m_ctx.posting.SummaryMode <= 0)
        return;
    cmbGoodInf[3]->setEditText(QStringLiteral("全部"));
}

void frmInOut::stockQuery()
{
    Texts = QStringList();
    for (int i = 0; i < 8; ++i)
        Texts << ComboFields.value(i)->currentText();
    for (int i = 0; i <= 4 && i < Values.size(); ++i)
        Values[i] = TextFields.at(i)->text();
    QString noLastCode;
    PostingHosts hosts;
    hosts.views = m_ctx.views;
    hosts.lastUseTime = m_ctx.lastUseTime;
    PostingContext posting = m_ctx.postingContext();
    PostDocument(posting, hosts, Texts, Values, noLastCode);
    txtGoodInf[1]->setText(Values.value(1));
    txtGoodInf_LostFocus(1);
}

void frmInOut::cmbGoodInf_Click(int Index)
{
    cmbGoodInf_LostFocus(Index);
    if (Index != 7)
        return;
    // A price typed under a hand-priced mode has been formatted ("￥12.00") once its box was left,
    // which is always so by the time another mode is chosen: read it as the amount it shows, or the
    // typed values would never come back.
    const clsDumpMode &mode = m_ctx.posting.CurrentDumpMode;
    if (cmbGoodInf[7]->currentIndex() >= 0 && mode.CurrentState() == DumpModeState::Loaded && mode.DeelPrice() == 0) {
        for (int box : {2, 3}) {
            const auto amount = ReadEntryAmount(txtGoodInf[box]->text());
            if (amount && *amount > Currency())
                Label1[box + 6]->setProperty("Tag", txtGoodInf[box]->text());
        }
    }
    processingModeChosen();
}

void frmInOut::goodsCodeLookup(const QString &s)
{
    const WorkingSettings &settings = m_ctx.settings;
    const int mode = int(m_ctx.posting.EntryMode);
    const QStringList goodsColumns = ActionExColumn(settings, mode, 1);
    QStringList columns{QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("型号"), QStringLiteral("单位")};
    for (const QString &c : goodsColumns)
        if (!c.isEmpty())
            columns << c;

    QSqlQuery q = goodsByCode(m_ctx.db, s, columns);
    for (;;) {
        if (q.next()) {
            if (mode == DocKind::GoodsRegistration) {
                if (m_ctx.ui.message(QStringLiteral("指定的货品编码已存在!复制其货品信息吗?"), MsgIcon::Question,
                                     MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes) {
                    txtGoodInf[4]->setFocus();
                    selectWholeText(txtGoodInf[4]);
                    return;
                }
                NewRegStart = true;
            }
            const bool refill = settings.ShieldMode < ShieldGoodsInfo || mode == DocKind::GoodsRegistration;
            auto setText = [&](int i, const QString &field) {
                const QSignalBlocker quiet(cmbGoodInf[i]);
                cmbGoodInf[i]->setEditText(text(q, field));
            };
            setText(0, QStringLiteral("类别"));
            if (refill)
                FillEntryCombo(m_ctx, ComboFields, 1, true);
            setText(1, QStringLiteral("名称"));
            if (refill)
                FillEntryCombo(m_ctx, ComboFields, 2, true);
            setText(2, QStringLiteral("型号"));
            setText(4, QStringLiteral("单位"));
            cmbGoodInf_LostFocus(2);
            if (mode == DocKind::GoodsRegistration) {
                cmbGoodInf[0]->setFocus();
                EntryText = cmbGoodInf[0]->currentText();
            }
            const int n = int(goodsColumns.size());
            const int u = txtGoodInf.lastKey();
            for (int k = 0; k < n && k < UserFieldNames.size(); ++k) {
                if (goodsColumns.at(k).isEmpty())
                    continue;
                if (QLineEdit *box = txtGoodInf.value(u - int(UserFieldNames.size()) + 1 + k)) {
                    box->setText(text(q, goodsColumns.at(k)));
                }
            }
            if (settings.OperMode == 2 && EntryScript) {
                QVariantList args{QVariant::fromValue<QObject *>(txtGoodInf[4])};
                EntryScript->Excute(QStringLiteral("OnChange"), args);
            }
            return;
        }

        if (mode == DocKind::StockIn && mayRegisterGoods()) {
            QCoreApplication::processEvents();
            if (m_ctx.ui.message(QStringLiteral("对不起!无指定编码的货品,您要登记一种新货品吗?"), MsgIcon::Question,
                                 MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::Yes) {
                txtGoodInf[4]->setFocus();
                QCoreApplication::processEvents();
                txtGoodInf_GotFocus(4);
                selectWholeText(txtGoodInf[4]);
                return;
            }
            m_ctx.posting.EntryMode = DocKind::GoodsRegistration;
            QStringList values{QString(), QString(), QString(), QString(), txtGoodInf[4]->text()};
            openNestedRegistration({}, values, false);
            QCoreApplication::processEvents();
            m_ctx.posting.EntryMode = DocKind::StockIn;
            q = goodsByCode(m_ctx.db, s, columns);
            cmbGoodInf_GotFocus(0);
            if (QWidget *focus = QApplication::focusWidget())
                selectWholeText(focus);
            continue;
        }
        if (mode == DocKind::GoodsRegistration) {
            NewRegStart = true;
            return;
        }
        m_ctx.ui.message(QStringLiteral("对不起!您指定的货品编码不存在!"), MsgIcon::Information);
        for (int i = 0; i < ComboFields.size(); ++i) {
            QComboBox *combo = ComboFields.at(i);
            if (combo->isEditable() && !headerLocked(i)) {
                const QSignalBlocker quiet(combo);
                combo->setCurrentIndex(-1);
                combo->setEditText(QString());
            }
        }
        for (int i = 1; i < TextFields.size(); ++i)
            TextFields.at(i)->clear();
        if (!(mode == DocKind::StockQuery && settings.ShieldMode == ShieldGoodsCode)) {
            txtGoodInf[4]->setFocus();
            QCoreApplication::processEvents();
            selectWholeText(txtGoodInf[4]);
            EntryText.clear();
        }
        return;
    }
}

} // namespace kv
