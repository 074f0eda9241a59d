#pragma once
// The print device of the running program: a QPrinter for an installed printer (CUPS through Qt)
// or a PDF file. Text is measured with the printer's own font metrics, and the document is started
// only when the first page is drawn, so a job that is measured and given up never reaches the
// printer. A PDF is written under a temporary name beside the target and renamed when the document
// ends; an aborted one is removed.
#include "platform/print/PrintDevice.h"
#include "platform/print/PrinterState.h"
#include "platform/Leftovers.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <memory>
#include <optional>

class QPrinter;

namespace kv {

class QPrinterDevice : public PrintDevice
{
public:
    // Raises PrintDeviceError (380) for a paper size or orientation the printer refuses and (482)
    // for a printer that is not installed.
    QPrinterDevice(const PrinterChoice &choice, const QString &documentName);
    ~QPrinterDevice() override;

    QSizeF paperSize() const override;
    int orientation() const override;
    void setOrientation(int orientation) override;
    void setPaperSize(const QSizeF &portraitMm) override;
    PrintFont font() const override { return m_font; }
    void setFont(const PrintFont &font) override;
    double textWidth(const QString &text) override;
    double textHeight(const QString &text) override;
    void drawText(double x, double y, const QString &text) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void setLineWidth(int dots) override;
    void setDashed(bool dashed) override;
    void newPage() override;
    void endDoc() override;
    void abortDoc() override;
    bool writesFile() const override { return !m_target.isEmpty(); }

    QPrinter &printer() { return *m_printer; }

private:
    void begin();
    double toDots(double mm) const { return mm * m_dotsPerMm; }
    void applyPen();
    void releasePart();

    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    PrintFont m_font;
    QFont m_qfont;
    std::optional<QFontMetricsF> m_metrics;
    // Widths measured in the current font: reports measure the same values (units, categories,
    // prices) again and again, once to fit and once to print.
    QHash<QString, QHash<QString, double>> m_widthsByFont;
    QHash<QString, double> *m_widths = nullptr;
    double m_dotsPerMm = 1;
    int m_lineDots = 1;
    bool m_started = false;
    bool m_pending = false;      // a page has been started since the last newPage
    QString m_target;            // the PDF file asked for
    QString m_partFile;          // where it is written until the document ends
    InUseMark m_partInUse;       // held on the part file while this printer writes it
};

} // namespace kv
