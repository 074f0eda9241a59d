#pragma once
// The page 显示/报表 of the options dialog: which columns each main view shows on the screen and in
// reports, and in which order, for each of its layouts.
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kv {

class Workspace;
class cColumns;

class TitlePage : public QWidget
{
    Q_OBJECT
public:
    explicit TitlePage(Workspace &ws, QWidget *parent = nullptr);
    ~TitlePage() override;

    // Fills cmbTabs and shows the first set (入库记录, plain layout, display titles).
    void load();
    void LoadTitleLists();
    void SaveTitleLayout();
    // A saved change of the application mode renamed the out-party titles of every set: the columns
    // on the page, moves and advanced settings still pending, take the names of the mode's word.
    void renameOutPartyTitles(const QString &word);
    // A saved quantity style gave every quantity column its format: so do the pending advanced
    // settings, or the page's 保存 would put the former format back on its set.
    void takeQuantityFormat(const QString &format);

private:
    void cmdTitle_Click(int index);
    void chkGather_Click();
    // 高级: the column settings dialog on the shown set; its settings are stored with the layout.
    void ShowAdvancedTitles();
    bool report() const;
    int layoutButton() const;

    Workspace &m_ws;
    qint64 m_setNumber = 0;
    std::unique_ptr<cColumns> m_advanced;   // the settings taken from the dialog, none yet
    QRadioButton *optTitle[2]{};
    QRadioButton *optView[3]{};
    QGroupBox *fraView = nullptr;
    QComboBox *cmbTabs = nullptr;
    QCheckBox *chkGather = nullptr;
    QListWidget *lstAll = nullptr;
    QListWidget *lstSelected = nullptr;
    QLabel *lblSelected = nullptr;
    QPushButton *cmdTitle[9]{};
};

} // namespace kv
