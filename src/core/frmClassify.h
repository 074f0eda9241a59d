#pragma once
// The list picker: a small dialog offering a list of texts, one or several to choose and, when asked
// for, to reorder; PickItems returns the choice joined by ",".
#include <QDialog>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedLayout;

namespace kv {

class UserService;

class frmClassify : public QDialog
{
    Q_OBJECT
public:
    explicit frmClassify(UserService &ui, QWidget *parent = nullptr);

    // Caption, label (followed by ":"), the entries of sLists (split at ";", empty pieces kept) in
    // the check-box list (bMultiSelect) or the single-choice list, and the arrows enabled or not.
    void ShowInfo(const QString &sTitle, const QString &sLists, const QString &sLabel, bool bMultiSelect,
                  bool bShowArrows);

    QString sResults;   // after 确定: the chosen entries in list order joined by ","

    QLabel *lblInfo = nullptr;
    QListWidget *lstLists[2] = {};
    QPushButton *cmdArrow[2] = {};
    QLabel *lblOrder = nullptr;
    QPushButton *cmdCommand[2] = {};

    QListWidget *activeList() const;

private:
    void cmdArrowClick(int index);
    void cmdCommandClick(int index);
    bool isChosen(const QListWidgetItem *item) const;

    UserService &m_ui;
    QStackedLayout *m_stack = nullptr;
    bool m_multi = false;
};

// Offers the entries of sLists (";"-separated) and returns the chosen ones joined by ",", or "" when
// cancelled. An empty sLists returns "" without showing anything. An empty label becomes "可选项目".
QString PickItems(UserService &ui, const QString &sTitle, const QString &sLists, const QString &sLabel,
                  bool bMultiSelect, bool bShowArrows);

} // namespace kv
