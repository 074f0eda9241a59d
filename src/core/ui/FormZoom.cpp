/*
 * Runs dialogs modally with an outline that grows towards them on opening and shrinks back to the
 * calling window on closing. ShowCentredZoomed is the full sequence: centre the dialog,
 * FormZoomShow for the effect and the modal loop, then FormZoomHide. Both effects hand a list of
 * rectangles to playRects, which blocks until they are played. The target is read from the
 * dialog's geometry before it is shown, so the dialog must be sized and placed first.
 */
#include "core/ui/FormZoom.h"

#include "core/StatusLine.h"
#include "core/ui/WholeOnScreen.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWidget>

namespace kv {

namespace {

// Only a real display shows the effect; tests and headless runs open the dialog at once.
bool canAnimate()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// A borderless outline in the colour of an active caption, drawn over the screen.
class ZoomFrame : public QWidget
{
public:
    ZoomFrame()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                               | Qt::WindowTransparentForInput)
    {
        // The outline must neither hide what lies beneath it nor take the activation from the
        // current window.
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        // A pen two pixels wide is centred on its line, so the rectangle is drawn one pixel inside
        // to avoid clipping.
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

void playRects(const QList<QRect> &rects, int durationMs)
{
    if (rects.isEmpty() || !canAnimate())
        return;
    ZoomFrame frame;
    frame.setGeometry(rects.first());
    frame.show();
    QElapsedTimer clock;
    clock.start();
    const int frames = qMin<int>(int(rects.size()), 16);
    for (int f = 1; f <= frames; ++f) {
        // At most 16 frames are drawn however long the list is, and the last one is the final
        // rectangle. For 900 rectangles, frame 1 shows index 899 / 16 = 56 and frame 16 shows 899.
        const int index = int((qint64(rects.size()) - 1) * f / frames);
        frame.setGeometry(rects[index]);
        frame.repaint();
        // Painting goes on, but clicks and keys wait until the effect is over.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Each frame is timed from the start, so a slow one shortens the waits after it and delays
        // do not add up.
        const qint64 due = qint64(durationMs) * f / frames;
        if (clock.elapsed() < due)
            QThread::msleep(quint64(due - clock.elapsed()));
    }
    frame.hide();
}

QList<QRect> tween(const QRect &from, const QRect &to, int steps)
{
    QList<QRect> rects;
    // Starting at 1 leaves out the start rectangle; at i = steps, t is 1 and the result is the
    // target itself.
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps;
        rects.append(QRect(qRound(from.left() + (to.left() - from.left()) * t),
                           qRound(from.top() + (to.top() - from.top()) * t),
                           qRound(from.width() + (to.width() - from.width()) * t),
                           qRound(from.height() + (to.height() - from.height()) * t)));
    }
    return rects;
}

QRect screenRect(QWidget *w)
{
    return w ? w->frameGeometry() : QRect();
}

} // namespace

int FormZoomShow(QWidget *frmFrom, QDialog *frmDialog)
{
    if (!frmDialog)
        return QDialog::Rejected;
    if (frmFrom && frmFrom->isVisible())
        playRects(tween(zoomStartRect(screenRect(frmFrom)), screenRect(frmDialog), 12), 150);
    const int result = ExplodeForm(frmDialog, 900);
    QCoreApplication::processEvents();
    return result;
}

void FormZoomHide(QWidget *frmFrom, QDialog *frmDialog)
{
    if (frmFrom && frmDialog && frmFrom->isVisible())
        playRects(tween(screenRect(frmDialog), zoomStartRect(screenRect(frmFrom)), 12), 150);
    QCoreApplication::processEvents();
}

void CentreOnScreen(QWidget *window)
{
    // The centring below uses the width and height, so the size has to be settled first.
    window->adjustSize();
    if (QScreen *screen = window->screen()) {
        const QRect area = screen->geometry();
        window->move(area.left() + (area.width() - window->width()) / 2,
                     area.top() + (area.height() - window->height()) / 2);
    }
    // A window larger than a small screen (or at a large scale factor) would stand centred with its
    // title bar above the screen and its first controls past its edge.
    KeepWholeOnScreen(window);
}

int ShowCentredZoomed(QDialog *dialog)
{
    // Asked before the dialog runs, as the dialog itself becomes the active window once shown.
    QWidget *active = QApplication::activeWindow();
    CentreOnScreen(dialog);
    const int result = FormZoomShow(active, dialog);
    FormZoomHide(QApplication::activeWindow(), dialog);
    return result;
}

int ExplodeForm(QDialog *frmDialog, int nSteps)
{
    if (!frmDialog)
        return QDialog::Rejected;
    playRects(explodeRects(screenRect(frmDialog), nSteps), 120);
    QCoreApplication::processEvents();
    // Blocks until the dialog is closed; the opening effect has already finished by then.
    const int result = frmDialog->exec();
    QCoreApplication::processEvents();
    return result;
}

} // namespace kv
