#pragma once
// The About window: program title and version, a short description and two links (the configured
// home page and contact address), opened from the Help menu.
#include <QDialog>
#include <QUrl>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace kv {

class RegistrySettings;

class frmAbout : public QDialog
{
    Q_OBJECT
public:
    // Fills the window (frmAbout (Load)); the links are read from settings (default: the program's).
    explicit frmAbout(QWidget *parent = nullptr, RegistrySettings *settings = nullptr);

    static QString descriptionText();

    QLabel *Image1_0;
    QLabel *lblTitle;
    QLabel *lblVersion;
    QLabel *lblDescription;
    QFrame *Line1[2];
    QLabel *lblHomePage;
    QLabel *lblAuthor;
    QPushButton *cmdOK;

    void cmdOK_Click();
    // Open the configured addresses; an address that is not a web or mail address does nothing.
    void lblHomePage_Click();
    void lblAuthor_Click();

    // The links' targets as configured.
    QString homePageAddress() const { return m_homePage; }
    QString contactAddress() const { return m_contact; }
    // What a click hands to the desktop (tests replace it); default QDesktopServices::openUrl.
    std::function<void(const QUrl &)> openUrl;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int tw(int twips) const;
    QString m_homePage;
    QString m_contact;
};

} // namespace kv
