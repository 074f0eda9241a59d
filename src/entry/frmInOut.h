#pragma once
// The document entry window: one modal window that takes one document line at a time, laid out at
// opening for the EntryMode its opener set (0 stock-in, 1 stock-out, 2 transfer, 3 processing,
// 5 goods registration, 6 stock query). Its controls keep the names and indexes of their control
// arrays ("cmbGoodInf_0" …); positions are kept in twips and shown at the screen's resolution.
#include "entry/EntryContext.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRect>
#include <QStringList>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QStatusBar;

namespace kv {

class ActionScript;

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
    void proposeNumber();
    void fillListsAtOpening(bool modifying);
    void prepareScripts();

    // Selection handling of the combos; for the processing-mode combo it loads the chosen mode.
    void cmbGoodInf_Click(int Index);
    void processingModeChosen();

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
    QStringList UserFieldNames;
    std::unique_ptr<ActionScript> EntryScript;
};

} // namespace kv
