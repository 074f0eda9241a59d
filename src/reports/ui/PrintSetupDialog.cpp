/*
 * Shows a printer's settings for editing and returns the result as a new PrinterChoice. The dialog
 * works on its own copy of the PrinterState, which stays as it was given: printerChanged and
 * choice try another printer on further copies, so nothing reaches the caller until it asks for
 * choice(). The page range travels separately, through setPageRange beforehand and fromPage and
 * toPage afterwards.
 */
#include "reports/ui/PrintSetupDialog.h"

#include "platform/print/PaperSizes.h"
#include "platform/print/PrintDevice.h"
#include "reports/PrinterSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kv {

PrintSetupDialog::PrintSetupDialog(const PrinterState &printers, bool printForm, QWidget *parent)
    : QDialog(parent), m_printers(printers)
{
    setObjectName(QStringLiteral("frmPrintSetup"));
    setWindowTitle(printForm ? QStringLiteral("打印") : QStringLiteral("打印设置"));
    setModal(true);

    cmbPrinter = new QComboBox(this);
    cmbPrinter->setObjectName(QStringLiteral("cmbPrinter"));
    cmbPrinter->addItems(m_printers.installedPrinters());
    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    cmdBrowse = new QPushButton(QStringLiteral("浏览(&B)..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmbPaper = new QComboBox(this);
    cmbPaper->setObjectName(QStringLiteral("cmbPaper"));
    // Both buttons have the dialog as parent, so Qt keeps them exclusive and choice() needs to
    // look at optLandscape only.
    optPortrait = new QRadioButton(QStringLiteral("纵向(&P)"), this);
    optPortrait->setObjectName(QStringLiteral("optPortrait"));
    optLandscape = new QRadioButton(QStringLiteral("横向(&L)"), this);
    optLandscape->setObjectName(QStringLiteral("optLandscape"));
    spnCopies = new QSpinBox(this);
    spnCopies->setObjectName(QStringLiteral("spnCopies"));
    spnCopies->setRange(1, 999);
    cmbDuplex = new QComboBox(this);
    cmbDuplex->setObjectName(QStringLiteral("cmbDuplex"));
    cmbDuplex->addItems({QStringLiteral("单面"), QStringLiteral("双面(长边翻转)"), QStringLiteral("双面(短边翻转)")});

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(txtFile, 1);
    fileRow->addWidget(cmdBrowse);
    auto *orientationRow = new QHBoxLayout;
    orientationRow->addWidget(optPortrait);
    orientationRow->addWidget(optLandscape);
    orientationRow->addStretch(1);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("打印机(&N):"), cmbPrinter);
    // A row of a box and a button gets no buddy by itself: Alt+F must still reach the file box.
    auto *fileLabel = new QLabel(QStringLiteral("文件(&F):"), this);
    fileLabel->setBuddy(txtFile);
    form->addRow(fileLabel, fileRow);
    form->addRow(QStringLiteral("纸张(&Z):"), cmbPaper);
    form->addRow(QStringLiteral("方向:"), orientationRow);
    form->addRow(QStringLiteral("份数(&C):"), spnCopies);
    form->addRow(QStringLiteral("双面打印(&D):"), cmbDuplex);

    fraRange = new QGroupBox(QStringLiteral("页码范围"), this);
    fraRange->setObjectName(QStringLiteral("fraRange"));
    spnFrom = new QSpinBox(fraRange);
    spnFrom->setObjectName(QStringLiteral("spnFrom"));
    spnTo = new QSpinBox(fraRange);
    spnTo->setObjectName(QStringLiteral("spnTo"));
    auto *rangeRow = new QHBoxLayout(fraRange);
    rangeRow->addWidget(spnFrom);
    rangeRow->addWidget(spnTo);
    // In the setup form the range is hidden but its boxes still exist, so setPageRange, fromPage
    // and toPage work in both forms.
    fraRange->setVisible(printForm);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(fraRange);
    layout->addWidget(buttons);

    // Start from the current printer as it is set.
    const PrinterChoice &current = m_printers.current;
    // The paper list holds only codes, so the measurements of a user-defined sheet are kept here
    // for choice().
    m_userPaper = current.userPaper;
    // The name is matched without regard to case. A printer that is not in the list gives -1,
    // which max turns into the first entry.
    cmbPrinter->setCurrentIndex(std::max(0, cmbPrinter->findText(current.deviceName, Qt::MatchFixedString)));
    txtFile->setText(current.outputFile.isEmpty() ? PrinterState::defaultPdfFile() : current.outputFile);
    fillPapers(current.paperSize, current.userPaper);
    (current.orientation == kLandscape ? optLandscape : optPortrait)->setChecked(true);
    spnCopies->setValue(std::max(1, current.copies));
    // Duplex values 1..3 map to list rows 0..2, and choice() adds the 1 back. A value outside,
    // such as 0, is shown as row 0.
    cmbDuplex->setCurrentIndex(std::clamp(current.duplex, 1, 3) - 1);
    txtFile->setEnabled(current.isPdf());
    cmdBrowse->setEnabled(current.isPdf());

    // Connected only after the boxes are filled; otherwise choosing the current printer above
    // could run printerChanged and replace its paper and user size.
    connect(cmbPrinter, &QComboBox::currentIndexChanged, this, &PrintSetupDialog::printerChanged);
    connect(cmdBrowse, &QPushButton::clicked, this, &PrintSetupDialog::browse);
}

// Rebuilds the list and selects selectCode. The user-defined entry is added only when that code is
// asked for with a valid size, so 100 by 60 is listed as "自定义 (100 × 60 毫米)". A code without an
// entry falls back to A4.
void PrintSetupDialog::fillPapers(int selectCode, const QSizeF &userPaper)
{
    cmbPaper->clear();
    for (int code : knownPaperCodes())
        cmbPaper->addItem(pageSizeForCode(code).name(), code);
    if (selectCode == kPaperUser && userPaper.isValid())
        cmbPaper->addItem(QStringLiteral("自定义 (%1 × %2 毫米)").arg(userPaper.width()).arg(userPaper.height()),
                          kPaperUser);
    const int index = cmbPaper->findData(selectCode);
    cmbPaper->setCurrentIndex(index >= 0 ? index : cmbPaper->findData(kPaperA4));
}

// Only the paper and the file controls follow the printer; orientation, copies and duplex keep
// what the user has set.
void PrintSetupDialog::printerChanged()
{
    // Another printer starts with its own paper, as the system's dialog does.
    PrinterState other = m_printers;
    other.selectPrinter(cmbPrinter->currentText());
    m_userPaper = other.current.userPaper;
    fillPapers(other.current.paperSize, other.current.userPaper);
    const bool pdf = other.current.isPdf();
    txtFile->setEnabled(pdf);
    cmdBrowse->setEnabled(pdf);
}

void PrintSetupDialog::browse()
{
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("打印到文件"), txtFile->text(),
                                                      QStringLiteral("PDF 文件 (*.pdf)"));
    // A cancelled file dialog returns an empty name and leaves the box alone. Otherwise "bill"
    // becomes "bill.pdf", while "bill.PDF" is kept.
    if (!file.isEmpty())
        txtFile->setText(file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? file : file + QStringLiteral(".pdf"));
}

// The range must be set before the values, because a spin box forces a value into its present
// range: with Qt's default 0..99, page 150 would become 99. A max below min is raised to min, so 5
// and 3 allow page 5 only.
void PrintSetupDialog::setPageRange(short min, short from, short to, short max)
{
    for (QSpinBox *box : {spnFrom, spnTo})
        box->setRange(min, std::max(min, max));
    spnFrom->setValue(from);
    spnTo->setValue(to);
}

// The cast loses nothing, since the limits of the box came in as short values.
short PrintSetupDialog::fromPage() const
{
    return short(spnFrom->value());
}

short PrintSetupDialog::toPage() const
{
    return short(spnTo->value());
}

PrinterChoice PrintSetupDialog::choice() const
{
    PrinterState chosen = m_printers;
    // The printer is selected anew only when its name differs, so an unchanged printer keeps the
    // remaining settings it came with.
    if (cmbPrinter->currentText().compare(m_printers.current.deviceName, Qt::CaseInsensitive) != 0)
        chosen.selectPrinter(cmbPrinter->currentText());
    PrinterChoice c = chosen.current;
    // Only a PDF printer takes the file box's name, and an empty result gives the default file.
    // For other printers the disabled box is ignored.
    if (c.isPdf()) {
        const QString file = PdfFileAsChosen(txtFile->text());
        c.outputFile = file.isEmpty() ? PrinterState::defaultPdfFile() : file;
    }
    c.paperSize = cmbPaper->currentData().toInt();
    // Handed on whichever paper is selected; paperSize tells whether the user-defined sheet was
    // chosen.
    c.userPaper = m_userPaper;
    c.orientation = optLandscape->isChecked() ? kLandscape : kPortrait;
    c.copies = spnCopies->value();
    c.duplex = cmbDuplex->currentIndex() + 1;
    return c;
}

} // namespace kv
