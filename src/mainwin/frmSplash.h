#pragma once
// The splash window shown while the program starts: the picture "face.bmp" of the program folder,
// or the program title in large type when there is none, with the version text over it.
#include <QWidget>

class QLabel;

namespace kv {

class frmSplash : public QWidget
{
    Q_OBJECT
public:
    // Prepares the window (frmSplash (Load)) from the picture of programFolder.
    explicit frmSplash(const QString &programFolder, QWidget *parent = nullptr);

    QLabel *picture;        // the splash picture, when there is one
    QLabel *lblFace[2];     // 0 the title (no picture only), 1 the version

    // Centres the window on its screen.
    void centreOnScreen();
    // The above-all state while the main window is created.
    void setTopMost(bool topMost);

private:
    int tw(int twips) const;
};

} // namespace kv
