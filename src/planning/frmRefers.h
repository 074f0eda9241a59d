#pragma once
// The reference-information window "参考信息": one goods item or one customer on five tabs (the
// record as text and four lists), with lookup, picker, jumps between goods and customers, the
// managers' buttons and the brief text report.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

class RegistrySettings;
class Workspace;

class frmRefers : public QDialog
{
    Q_OBJECT
public:
    explicit frmRefers(Workspace &ws, QWidget *parent = nullptr);
    ~frmRefers() override;

    // Disables the buttons named in sDisableBtns ("Goods", "Customer"); then with bEnhenced selects the
    // mode lInfoIndex (-1 keeps it) and rebuilds the tabs on lTabIndex, else refreshes the tab shown.
    void ShowInfo(bool bEnhenced, const QString &sDisableBtns, int lInfoIndex, int lTabIndex);
    // Looks sValue up as goods code or customer name and refreshes (unless unchanged and not forced).
    void JudgeGroupOrNot(const QString &sValue, bool Forced);
    // Writes the brief report of all tabs into path (GB18030, CR LF). False after a reported failure.
    bool writeReport(const QString &path);

    QString sGoods, sCustomer;
    qint32 lGID = 0, lCID = 0;
    bool bComplex = false;
    int lStartTab = 1;
    bool bReporting = false;

    QLabel *lblTitle = nullptr;
    QLineEdit *txtTrack = nullptr;
    QPushButton *cmdTrack = nullptr;
    QRadioButton *optRefers[2] = {};
    QTabBar *tbsRefers = nullptr;
    QTreeWidget *lvwReport = nullptr;
    QPlainTextEdit *txtRefers = nullptr;
    QLabel *lblInfo[3] = {};
    QLabel *imgTip = nullptr;
    QLabel *imgRefers[2] = {};
    QPushButton *cmdGoods = nullptr, *cmdVerify = nullptr, *cmdCustomer = nullptr, *cmdRefresh = nullptr,
                *cmdSave = nullptr, *cmdClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int mode() const;
    QString currentKey() const;
    void BuildTabs();
    void refresh();
    void showDetail(bool goods);
    void showList(const QString &key);
    void showKitAvailability();
    void updateInfoLine();
    void showKitPicture(bool kit);
    void pick();
    void lookUpBoxText();
    void jump(QTreeWidgetItem *item);
    // The report file: the save dialog, asked again while the user will not replace an existing
    // file. "" when the user gives up.
    QString askReportPath();
    bool isOpenSetFile(const QString &path) const;
    void saveReport();
    bool readComplex(const QString &code);

    Workspace &m_ws;
    RegistrySettings *m_settings;
    QString m_detailText;   // as written into the report, with its CR LF
    bool m_building = false;
    bool m_placed = false;   // size and place settled at the first show
};

// The opener: by name (texts) or by ID (numbers) the goods and customer, the disable list, mode and tab.
void ShowRefersWindow(Workspace &ws, const QVariant &goods, const QVariant &customer, const QString &disable,
                      bool byName, int mode, int tab);

} // namespace kv
