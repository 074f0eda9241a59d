#pragma once
// The printer as the report code sees it: a sheet measured in millimetres from its top left corner,
// a current font, the printed size of a string in that font, strings and lines drawn on the page,
// pages and the document. QPrinterDevice prints through Qt (CUPS printers and PDF files);
// RecordingDevice keeps what was printed, for tests.
#include <QSizeF>
#include <QString>

namespace kv {

// A font as the report code names it: the face of the old program ("宋体"), a size in points, bold.
struct PrintFont
{
    QString name = QStringLiteral("宋体");
    double size = 12;
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool operator==(const PrintFont &) const = default;
};

// Orientation codes of the old printer object, kept in the settings store.
constexpr int kPortrait = 1;
constexpr int kLandscape = 2;

class PrintDevice
{
public:
    virtual ~PrintDevice() = default;

    // The sheet as it lies in the current orientation, in millimetres.
    virtual QSizeF paperSize() const = 0;
    virtual int orientation() const = 0;
    // kPortrait or kLandscape; any other value raises PrintDeviceError (380). Changing it after the
    // first page was started applies from the next page on.
    virtual void setOrientation(int orientation) = 0;

    // The sheet by its portrait size in millimetres (a paper-size code's size, or a size the print
    // job gives). Once a page was started it applies from the next page on.
    virtual void setPaperSize(const QSizeF &portraitMm) = 0;

    virtual PrintFont font() const = 0;
    virtual void setFont(const PrintFont &font) = 0;
    // Printed width and height of text in the current font, in millimetres, measured with the
    // metrics of the device that will print it. Measuring never starts a document.
    virtual double textWidth(const QString &text) = 0;
    virtual double textHeight(const QString &text) = 0;

    // Text with its top left corner at (x, y), in the current font.
    virtual void drawText(double x, double y, const QString &text) = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2) = 0;
    // Width of the lines that follow, in dots of a 600 dpi printer, as the old printer object drew.
    virtual void setLineWidth(int dots) = 0;
    // Draws the lines that follow dashed (the old printer object's draw style "dash") or solid.
    virtual void setDashed(bool dashed) { m_dashed = dashed; }
    bool dashed() const { return m_dashed; }

    // Ends the current page; the next drawing goes onto a new one.
    virtual void newPage() = 0;
    // Finishes the document and hands it to the printer (or writes the file). A document that
    // nothing was drawn into is not sent.
    virtual void endDoc() = 0;
    // Throws away what was drawn: nothing reaches the printer and no file is left behind.
    virtual void abortDoc() = 0;
    // True for a device that writes one file (the PDF printer) rather than sending jobs to a
    // printer: a print run that ends a document and starts another must keep both in that file.
    virtual bool writesFile() const { return false; }

protected:
    bool m_dashed = false;
};

// A property value the printer refuses (the old printer object's error 380), or a printer or file
// that cannot be opened.
class PrintDeviceError : public std::runtime_error
{
public:
    PrintDeviceError(int number, const QString &message)
        : std::runtime_error(message.toStdString()), m_number(number), m_message(message) {}
    int number() const { return m_number; }
    const QString &message() const { return m_message; }

private:
    int m_number;
    QString m_message;
};

constexpr int kInvalidPropertyValue = 380;

} // namespace kv
