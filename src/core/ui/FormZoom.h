#pragma once
// The opening and closing effect of small modal dialogs: a rectangle that grows out of the active
// window into the dialog, and back. Where the window system cannot show it (offscreen, minimal), the
// dialog simply opens.
class QDialog;
class QWidget;

namespace kv {

// Animates from frmFrom to the dialog (already placed) and shows the dialog modally; returns when
// it has been hidden, with its result code.
int FormZoomShow(QWidget *frmFrom, QDialog *frmDialog);
// Animates from the hidden dialog's place back into frmFrom.
void FormZoomHide(QWidget *frmFrom, QDialog *frmDialog);
// Draws rectangles growing from the dialog's centre in nSteps steps, then shows it modally.
int ExplodeForm(QDialog *frmDialog, int nSteps);

// Sizes the window to its contents and centres it on its screen (the whole screen, task bar included);
// a window that does not fit is moved the least way onto the screen, its title bar in sight.
void CentreOnScreen(QWidget *window);
// The small dialogs' way of opening: centred on the screen, zoomed out of the active window and back
// into whichever window is active when it closes. Returns the dialog's result code.
int ShowCentredZoomed(QDialog *dialog);

} // namespace kv
