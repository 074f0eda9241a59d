#pragma once
// The tip window "日积月累": one hint of "TIPOFDAY.TXT" at a time, paged forwards, backwards or at
// random, with the choice of showing it at start-up ("ShowTip").
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace kv {

class RegistrySettings;

class frmDayTip : public QDialog
{
    Q_OBJECT
public:
    // Loads the tips of tipFile (default: "TIPOFDAY.TXT" of the program) and shows one at random.
    explicit frmDayTip(QWidget *parent = nullptr, const QString &tipFile = {},
                       RegistrySettings *settings = nullptr);
    ~frmDayTip() override;

    // Reads the tip file (Simplified-Chinese code page, one tip per non-empty line) into the list.
    // False when the path is empty or there is no such file.
    bool LoadTips(const QString &path);
    // 0 previous, 1 next (both wrapping), 2 random; then shows the current tip.
    void MoveTip(int mode);

    const QStringList &tips() const { return m_tips; }
    int currentTip() const { return m_current; }   // from 1; 0 before the first

    static QString tipFileName() { return QStringLiteral("TIPOFDAY.TXT"); }
    // The single tip shown when the tip file is missing.
    static QString missingFileTip();

    QFrame *picDayTip = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lblTipText = nullptr;
    QPushButton *cmdButton[4] = {};
    QCheckBox *chkLoadTipsAtStartup = nullptr;

private:
    RegistrySettings *m_settings = nullptr;
    RegistrySettings *m_ownSettings = nullptr;
    QStringList m_tips;
    int m_current = 0;
};

// Shows the tip window modally, centred, with the zoom effect from the active window.
void ShowDayTip(QWidget *parent = nullptr);

} // namespace kv
