#pragma once
// The document entry window: one modal window that takes one document line at a time, laid out at
// opening for the EntryMode its opener set (0 stock-in, 1 stock-out, 2 transfer, 3 processing,
// 5 goods registration, 6 stock query). Its controls keep the names and indexes of their control
// arrays ("cmbGoodInf_0" …); positions are kept in twips and shown at the screen's resolution.
#include "entry/EntryContext.h"
#include "platform/Currency.h"
#include "posting/PostingServices.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QKeyEvent;
class QShortcutEvent;
class QMenu;
class QAction;
class QPushButton;
class QStatusBar;

namespace kv {

class ActionScript;
class GoodsRegistrationHost;

// Goods shielding levels of ShieldMode.
enum ShieldLevel : int {
    NoShield = 0,        // 无屏蔽
    ShieldGoodsCode = 1, // 屏蔽货品编码
    ShieldGoodsInfo = 2, // 屏蔽货品信息
};

class frmInOut : public QDialog
{
    Q_OBJECT

public:
    // Builds the window as designed; Load lays it out for the mode.
    explicit frmInOut(const EntryContext &context, QWidget *parent = nullptr);
    ~frmInOut() override;

    // frmInOut (Load): lays the window out for EntryMode, proposes the next number or loads the
    // record being modified, fills the lists and runs the document's "OnLoad" script. Runs once,
    // before the opener sets the caption and shows the window. Failures are shown, not raised.
    void Load();

    // The goods of the line is being registered as new.
    bool NewRegStart = false;

    // --- controls, by array and index ---
    QMap<int, QLabel *> Label1;
    QMap<int, QLineEdit *> txtGoodInf;
    QMap<int, QComboBox *> cmbGoodInf;
    QMap<int, QPushButton *> cmdCommand;
    QMap<int, QLabel *> lblInfo;
    QGroupBox *Frame = nullptr;
    QPushButton *cmdTrack = nullptr;
    QPushButton *cmdRefers = nullptr;
    QStatusBar *stbTipInf = nullptr;
    QMenu *mnuReference = nullptr;
    QAction *mnuStock = nullptr;
    QAction *mnuShort = nullptr;

    // --- what the opening leaves, for openers and checks ---
    int HelpContextID() const { return m_helpContextID; }
    // Place in the window's tab order; -1 for a control without one.
    int TabIndex(const QWidget *control) const { return int(m_tabOrder.indexOf(const_cast<QWidget *>(control))); }
    const QList<QWidget *> &tabOrder() const { return m_tabOrder; }
    // Position and size in twips, relative to the control's container (the frame or the window).
    QRect twips(const QWidget *control) const { return m_twips.value(control); }
    int innerWidthTwips() const { return m_innerWidth; }
    int innerHeightTwips() const { return m_innerHeight; }
    // The format pattern of a value box ("0000000", "0.00", "Currency" or empty).
    static QString Tag(const QWidget *control);
    const QList<QComboBox *> &comboFields() const { return ComboFields; }
    const QList<QLineEdit *> &textFields() const { return TextFields; }
    const QStringList &values() const { return Values; }
    const QStringList &userFieldNames() const { return UserFieldNames; }
    const QString &lastBillCode() const { return LastBillCode; }
    bool numberLocked() const { return NumberLocked; }
    ActionScript *entryScript() const { return EntryScript.get(); }
    const QString &entryText() const { return EntryText; }
    QWidget *focusHwnd() const { return FocusHwnd; }

    // --- handlers, by control array and index, as the toolkit raises them ---
    // The four buttons: 0 相关处理, 1 下一项, 2 确定, 3 取消 (frmInOutCommands.cpp).
    void cmdCommand_Click(int Index);
    // Checks the visible fields before a posting; Cancel stays 1 after telling the user.
    void CheckInputs(const QList<QComboBox *> &Combos, const QList<QLineEdit *> &Boxes, qint32 &Cancel);
    // Whether the goods of the line holds stock at any position (true for goods not registered yet).
    bool goodsHasStock(const QList<QComboBox *> &Combos, const QList<QLineEdit *> &Boxes);
    // Offers the combo's text in its list when it is new there (letter case ignored) and the combo
    // is shown.
    static void AddComboText(QComboBox *Combo);
    // The goods selection chain (frmInOutGoods.cpp).
    void cmbGoodInf_LostFocus(int Index);
    void cmbGoodInf_Click(int Index);
    // Keys, focus and the value boxes (frmInOutKeys.cpp).
    void cmbGoodInf_GotFocus(int Index);
    void cmbGoodInf_Change(int Index);
    void txtGoodInf_GotFocus(int Index);
    void txtGoodInf_Change(int Index);
    void txtGoodInf_LostFocus(int Index);
    // KeyCode a Qt key, Shift the script's shift state (1 Shift, 2 Ctrl, 4 Alt).
    void txtGoodInf_KeyDown(int Index, int &KeyCode, int &Shift);
    void txtGoodInf_DblClick(int Index);
    void cmdTrack_Click();
    void cmdRefers_Click();
    void mnuStock_Click();
    void mnuShort_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Esc is the key of 取消, the window's cancel button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Design (frmInOut.cpp).
    void buildDesign();
    QLabel *newFieldLabel(int index, const QString &caption, QWidget *buddy);
    // Geometry in twips.
    void place(QWidget *control, const QRect &twipsRect);
    void moveTo(QWidget *control, int left, int top);
    void autoSizeLabel(QLabel *label, bool keepRight);
    void alignLabelTo(QLabel *label, const QWidget *field);
    void setInnerHeight(int twipsHeight);
    int toPixels(int twipsValue) const;
    int toTwips(int pixels) const;
    // Tab order: a control put at a place pushes that place's control and those after it on.
    void setTabIndex(QWidget *control, int index);
    void applyTabOrder();
    // "Shown only": disabled, pure green text.
    static void showOnly(QWidget *control, bool disable = true);
    static void setTag(QWidget *control, const QString &tag);
    QLabel *copyLabel(int index, const QLabel *look);
    QLineEdit *copyBox(int index, const QLineEdit *look);

    // Opening (frmInOut.cpp) and layout (frmInOutLayout.cpp).
    void loadSteps();
    void layoutForMode(int mode);
    void layoutTransfer();
    void layoutProcessing();
    void layoutRegistration();
    void layoutStockQuery();
    void addRegistrationPairs(bool shownOnly, int firstTabIndex);
    void ApplyShieldMode(int shieldMode);
    QString NextBillCode(const QString &sLast) const;
    void LoadUserFields(int kind);
    void loadRecordBeingModified();
    // Whether text in box stays as written when the box is formatted: the number the window was given
    // (the record's own or the proposal), or, with letters allowed, any number that is no plain run
    // of digits.
    bool keepsNumberAsWritten(const QLineEdit *box, const QString &text) const;
    // The price and total boxes that show "自动": amounts the program works out itself.
    QList<int> automaticAmountBoxes() const;
    static inline const QString kAutomaticText = QStringLiteral("自动");
    void proposeNumber();
    void fillListsAtOpening(bool modifying);
    void prepareScripts();

    // Selection handling of the processing-mode combo: loads the chosen mode.
    void processingModeChosen();
    // Whether the chosen processing mode offsets a record of its related mode (相关处理).
    bool offersRelatedRecord() const;
    // Whether the related record chosen (none counts as fitting) is one the chosen mode may offset.
    bool relatedRecordFits() const;
    void showRelatedRecord(bool related);

    // Confirming (frmInOutCommands.cpp).
    void readLine();
    bool onUpdateCancels();
    void runScript(const QString &name);
    int postLine();
    bool mayRegisterGoods() const;
    void nextLine();
    // The stock query's location while the main window sums its views: all locations at once.
    void showAllLocations();
    void relatedSearch();
    void selectWholeText(QWidget *field);
    void openNestedRegistration(const QStringList &texts, const QStringList &values, bool copyLine);

    // The chain (frmInOutGoods.cpp).
    void goodsLookup();
    void stockQuery();
    void goodsCodeLookup(const QString &s);
    void noteEntryText();
    // Whether the handler (5) or party (6) combo holds the header of the document the number names,
    // locked by its shielding once that document exists.
    bool headerLocked(int combo) const;

    // Keys and boxes (frmInOutKeys.cpp).
    void wireHandlers();
    int comboIndex(const QObject *o) const;
    int boxIndex(const QObject *o) const;
    bool comboKeyPress(int Index, QKeyEvent *event);
    bool boxKeyPress(int Index, QKeyEvent *event);
    void numberLookup(const QString &s);
    void cmdTrack_LostFocus();
    bool fieldEntered(const QEvent *event);
    bool pressByAccessKey(QPushButton *button, const QShortcutEvent *event);
    void cmdCommand_GotFocus(int Index);
    void showTip(const QWidget *control);

    EntryContext m_ctx;
    int m_helpContextID = 0;
    QHash<const QWidget *, QRect> m_twips;
    QList<QWidget *> m_tabOrder;
    int m_innerWidth = 6105;
    int m_innerHeight = 3900;

    // The window's members.
    QList<QComboBox *> ComboFields;
    QList<QLineEdit *> TextFields;
    QStringList Texts;
    QStringList Values;
    bool NumberLocked = false;
    bool Deleting = false;
    bool Filling = false;
    QString EntryText;
    QWidget *FocusHwnd = nullptr;
    QString LastBillCode;
    QString m_modifiedNumber;   // the document number of the record being modified, as it was loaded
    // Whether a line under this number goes to a document posted before the last one.
    bool addsToOlderDocument(const QString &number) const;
    QString m_proposedNumber;   // the document number proposed at opening
    QStringList UserFieldNames;
    std::unique_ptr<ActionScript> EntryScript;
    bool m_commandAfterScript = false;   // a command press waits for the running procedure

    // The line's user values and save-back text, read with Texts and Values.
    QStringList UserValues;
    QString SaveBackText;
    // The first box saved back whose text holds a line break (CR LF), which separates the lines of
    // SaveBackText; empty when none does.
    QPointer<QLineEdit> m_brokenSaveBack;
    std::unique_ptr<GoodsRegistrationHost> m_registration;
    bool m_wired = false;
    bool m_replacing = false;      // auto-complete is writing the completed text
    bool m_resendingKey = false;   // a typed key, changed by the typing aids, goes to its box again
    bool m_fieldEntered = false;   // a field has had the focus since the window came up
    bool m_passingFocus = false;   // focus handed back by program: the fields' handlers stay quiet
    // The stock query's shown-only amounts as found, before their formats rounded them: the total of
    // 3 at an average of 3.3333 is 10.00, not 3 times the "￥3.33" shown.
    QMap<int, Currency> m_queryAmounts;
    Currency boxAmount(int Index) const;
};

} // namespace kv
