#pragma once
// The printer setup window: printer (the installed printers and a PDF file), the PDF file's name,
// paper, orientation, copies and two-sided printing; in its print form also the page range.
#include "platform/print/PrinterState.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QGroupBox;

namespace kv {

class PrintSetupDialog : public QDialog
{
    Q_OBJECT
public:
    // printForm: show the page range (the print form) rather than only the printer setup.
    PrintSetupDialog(const PrinterState &printers, bool printForm, QWidget *parent = nullptr);

    void setPageRange(short min, short from, short to, short max);
    short fromPage() const;
    short toPage() const;
    // The printer and its settings as the user left them.
    PrinterChoice choice() const;

private:
    void printerChanged();
    void browse();
    void fillPapers(int selectCode, const QSizeF &userPaper);

    PrinterState m_printers;
    QComboBox *cmbPrinter;
    QLineEdit *txtFile;
    QPushButton *cmdBrowse;
    QComboBox *cmbPaper;
    QRadioButton *optPortrait;
    QRadioButton *optLandscape;
    QSpinBox *spnCopies;
    QComboBox *cmbDuplex;
    QGroupBox *fraRange;
    QSpinBox *spnFrom;
    QSpinBox *spnTo;
    QSizeF m_userPaper;
};

} // namespace kv
