#pragma once
// The user and group administration window ("用户及权限"): lists the users and the groups on two
// tabs; creates, deletes, renames and clones accounts; locks users; sets a user's password or a
// group's description; edits the rights of one account a category at a time; moves users into and out
// of groups. Every change goes through clsPrivate objects, each one in a transaction of its own.
//
// Only a user holding 用户权限管理 may open it (ShowPrivate), and every command that writes asks again.
// Changes to the logged-in user's own account take effect at that user's next loading of rights.
#include "users/PrivateAdmin.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

struct UsersState;
class RegistrySettings;
class UserService;
class clsPrivate;

class frmPrivate : public QDialog
{
    Q_OBJECT
public:
    // settings: the store of the column widths ("PrvGrid"); default: the program's own.
    frmPrivate(UsersState &state, UserService &ui, RegistrySettings *settings = nullptr,
               QWidget *parent = nullptr);
    ~frmPrivate() override;

    // The window's loading: fills it and selects the first user. False, with nothing filled, when
    // the logged-in user does not hold 用户权限管理.
    bool Load();

    // --- controls, named as the window's controls are named ---
    QTabWidget *tbsPrivate;
    QFrame *famFame;
    QLabel *lblPrivate[4];
    QCheckBox *chkPrivate;
    QTreeWidget *lvwPrivate;
    QPushButton *cmdModi[4];
    QComboBox *cboPrivate;
    QListWidget *lstPrivate[3];     // 0 members, 1 non-members, 2 rights
    QPushButton *cmdOperate[4];
    QPushButton *cmdCTL[5];

    // --- handlers ---
    void tbsPrivate_Click();
    void lvwPrivate_ItemClick(QTreeWidgetItem *item);
    void cboPrivate_Click();
    void lstPrivate_ItemCheck(int row);
    void SetAllRights(bool value);
    void chkPrivate_Click();
    void cmdCTL_Click(int index);
    void cmdModi_Click(int index);
    void cmdOperate_Click(int index);
    void lstPrivate_DblClick(int index);

    // Whether the window holds an account (the account of the selected entry).
    bool holdsAccount() const { return m_holds; }
    // The working account object (the loaded account while the window holds one).
    const clsPrivate &workingAccount() const { return *m_account; }
    // The category the rights list shows, -1 for none.
    int shownCategory() const { return m_shownCategory; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void layoutControls();
    int px(int twips) const;
    int tabKind() const { return m_tab; }

    bool mayWrite() const;
    void showFailure(const QString &text);
    bool isSeniorAdministrator() const;
    void showLoadedAccount();
    bool sayGoneIfDeleted();
    void resyncAccountRow();
    void readAgainAfterRefusal();
    // One change of the accounts as one transaction; false when it was not kept.
    bool change(const std::function<bool()> &write);

    void fillAccountList();
    void widenUnstoredColumns(const QString &stored);
    void holdNoAccount();
    void selectEntry(int row);
    void loadEntry(QTreeWidgetItem *item);
    void listRights();
    void fillMembers();
    void updateCommandButtons();
    void updateAdminLocks();
    QTreeWidgetItem *selectedEntry() const;
    QTreeWidgetItem *entryWithId(int id) const;
    void setCurrentEntry(QTreeWidgetItem *item);
    static int entryId(const QTreeWidgetItem *item);
    void moveMembership(bool append);
    bool membershipAccountGone(QListWidget *from, QListWidgetItem *item, int otherId);
    void updateRightsToolTip(const QPoint &viewportPos);

    void addAccount();
    void deleteAccount();
    void saveRights();
    void cloneAccount();
    void changePassword();
    void changeDescription();
    void renameAccount();

    UsersState &m_state;
    UserService &m_ui;
    RegistrySettings *m_settings;
    FailureWatch m_watch;
    std::unique_ptr<clsPrivate> m_account;
    int m_tab = 0;              // 0 users, 1 groups
    int m_shownCategory = -1;
    bool m_holds = false;
    bool m_loaded = false;
    int m_quiet = 0;            // programmatic changes of the lists run no handler
    QTreeWidgetItem *m_refusedEntry = nullptr;   // refused by a failed save, until the event is done
    bool m_changedDuringPress = false;   // a mouse press in the account list changed the entry
};

// Opens the administration window modally over owner for the logged-in user, when that user holds
// 用户权限管理, and unloads it when it closes. Returns 1 when it was shown, 0 otherwise.
int ShowPrivate(UsersState &state, UserService &ui, QWidget *owner = nullptr,
                RegistrySettings *settings = nullptr);

} // namespace kv
