#pragma once
// The error list of an import run, with the log it can be appended to.
#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <functional>

class QKeyEvent;
class QLabel;
class QTreeWidget;

namespace kv {

class UserService;

class frmErrors : public QDialog
{
    Q_OBJECT
public:
    frmErrors(UserService &ui, const QStringList &errors, QWidget *parent = nullptr);
    // Where the log is kept (the program folder's "ImportErrors.log" unless a test says otherwise).
    QString logPath;
    // The program's clock, which dates each block of the log; empty: the system's.
    std::function<QDateTime()> now;
    // Both ways out (the close button, the window's close box) keep the column widths.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cmdSave_Click();
    void cmdOpen_Click();
    UserService &m_ui;
    QStringList clcErrs;
    QTreeWidget *lvwErrs = nullptr;
};

// Shows the error list modally.
// now: the program's clock (empty: the system's).
void ShowErrorList(UserService &ui, const QStringList &errors, QWidget *parent = nullptr,
                   const std::function<QDateTime()> &now = {});

} // namespace kv
