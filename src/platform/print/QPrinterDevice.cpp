#include "platform/print/QPrinterDevice.h"

#include "platform/print/PaperSizes.h"
#include "platform/print/PrintFonts.h"
#include "platform/FileLinks.h"
#include "platform/Leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <climits>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>
#include <mutex>

namespace kv {

namespace {

QString printerErrorText()
{
    return QStringLiteral("打印机错误");
}

// Qt's PDF engine (also behind CUPS printing) compresses every page through two fresh 10 MB
// buffers. With glibc's defaults they are returned to the kernel after each page and faulted in
// again for the next one, which costs more than drawing the page; keeping up to 64 MB of freed
// memory in the heap lets every page reuse them.
void keepPageBuffers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
}

// Qt's PDF writer does not tell when the disk refused part of the file. A PDF is whole when its
// last line, the end-of-file marker written last, is there and the file has reached the disk.
bool pdfIsWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16 || !file.seek(file.size() - 16))
        return false;
    return file.read(16).trimmed().endsWith("%%EOF") && ::fsync(file.handle()) == 0;
}

// The name the file is written under until it is whole: the target's name with a suffix, in its
// folder. A target whose name is as long as the file system allows is named by as much of it as
// leaves room for the suffix, or the suffix would make a name no folder takes.
QString partFileTemplate(const QString &target)
{
    const QFileInfo info(target);
    const QString suffix = QStringLiteral(".XXXXXX.part");
    QString name = info.fileName();
    while (!name.isEmpty() && QFile::encodeName(name + suffix).size() > NAME_MAX)
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() && name.at(name.size() - 2).isHighSurrogate() ? 2 : 1);
    return info.absoluteDir().filePath(name + suffix);
}

// Removes the part files of the target that no printer writes any more: those of a program killed
// or switched off in the middle of its pages, which would otherwise lie beside the report for ever,
// one more after every such stop. Names are compared as they are, not as patterns: a report may be
// named with * or [.
void removeAbandonedParts(const QString &target)
{
    const QFileInfo pattern(partFileTemplate(target));
    const QString name = pattern.fileName();
    const QString after = QStringLiteral(".part");
    const QString before = name.chopped(6 + after.size());   // the name and the dot before XXXXXX
    removeLeftovers(pattern.absolutePath(), QDir::Files, [&](const QString &n) {
        return n.size() == name.size() && n.startsWith(before) && n.endsWith(after);
    });
}

} // namespace

QPrinterDevice::QPrinterDevice(const PrinterChoice &choice, const QString &documentName)
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    keepPageBuffers();
    QPrinter &p = *m_printer;
    if (choice.isPdf()) {
        m_target = fileBehindLinks(choice.outputFile);
        removeAbandonedParts(m_target);
        // The temporary name lies in the target's folder, so the final rename never copies.
        QTemporaryFile part(partFileTemplate(m_target));
        part.setAutoRemove(false);
        if (!part.open())
            throw PrintDeviceError(75, QStringLiteral("路径/文件访问错误: ") + m_target);
        m_partFile = part.fileName();
        m_partInUse = InUseMark(m_partFile);
        part.close();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(m_partFile);
    } else {
        if (QPrinterInfo::printerInfo(choice.deviceName).isNull())
            throw PrintDeviceError(482, printerErrorText() + QStringLiteral(": ") + choice.deviceName);
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPrinterName(choice.deviceName);
    }
    p.setDocName(documentName);
    p.setFullPage(true);     // positions are measured from the sheet's edge
    p.setCopyCount(qMax(1, choice.copies));
    p.setDuplex(choice.duplex == 2   ? QPrinter::DuplexLongSide
                : choice.duplex == 3 ? QPrinter::DuplexShortSide
                                     : QPrinter::DuplexNone);
    const QPageSize size = pageSizeForCode(choice.paperSize, choice.userPaper);
    if (!size.isValid() || !p.setPageSize(size)) {
        QFile::remove(m_partFile);
        releasePart();
        throw PrintDeviceError(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    }
    setOrientation(choice.orientation);
    m_dotsPerMm = p.resolution() / 25.4;
    setFont(PrintFont());
}

QPrinterDevice::~QPrinterDevice()
{
    if (m_started || !m_partFile.isEmpty())
        abortDoc();
    releasePart();
}

QSizeF QPrinterDevice::paperSize() const
{
    return m_printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
}

int QPrinterDevice::orientation() const
{
    return m_printer->pageLayout().orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
}

void QPrinterDevice::setOrientation(int orientation)
{
    if (orientation != kPortrait && orientation != kLandscape)
        throw PrintDeviceError(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    m_printer->setPageOrientation(orientation == kLandscape ? QPageLayout::Landscape
                                                            : QPageLayout::Portrait);
}

void QPrinterDevice::setPaperSize(const QSizeF &portraitMm)
{
    const QPageSize size(portraitMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    if (!(portraitMm.width() > 0 && portraitMm.height() > 0) || !size.isValid()
        || !m_printer->setPageSize(size))
        throw PrintDeviceError(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
}

void QPrinterDevice::setFont(const PrintFont &font)
{
    if (m_metrics && font == m_font)
        return;
    m_font = font;
    m_widths = &m_widthsByFont[font.name + QLatin1Char('/') + QString::number(font.size) + (font.bold ? QStringLiteral("b") : QString())
                                  + (font.italic ? QStringLiteral("i") : QString())];
    m_qfont = printerFont(font.name, font.size, font.bold);
    m_qfont.setUnderline(font.underline);
    m_qfont.setItalic(font.italic);
    m_metrics.emplace(m_qfont, m_printer.get());
    if (m_started)
        m_painter.setFont(m_qfont);
}

double QPrinterDevice::textWidth(const QString &text)
{
    auto it = m_widths->constFind(text);
    if (it != m_widths->constEnd())
        return *it;
    const double width = m_metrics->horizontalAdvance(text) / m_dotsPerMm;
    if (m_widths->size() >= 20000)
        m_widths->clear();
    m_widths->insert(text, width);
    return width;
}

double QPrinterDevice::textHeight(const QString &text)
{
    const int lines = qMax<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
    return lines * m_metrics->height() / m_dotsPerMm;
}

void QPrinterDevice::begin()
{
    if (m_started)
        return;
    if (!m_painter.begin(m_printer.get()))
        throw PrintDeviceError(482, printerErrorText());
    m_started = true;
    m_painter.setFont(m_qfont);
    applyPen();
}

void QPrinterDevice::applyPen()
{
    QPen pen(Qt::black);
    pen.setWidthF(m_lineDots * m_printer->resolution() / 600.0);
    pen.setCapStyle(Qt::SquareCap);
    if (m_dashed)
        pen.setStyle(Qt::DashLine);
    m_painter.setPen(pen);
}

void QPrinterDevice::drawText(double x, double y, const QString &text)
{
    begin();
    m_pending = true;
    m_painter.drawText(QPointF(toDots(x), toDots(y) + m_metrics->ascent()), text);
}

void QPrinterDevice::drawLine(double x1, double y1, double x2, double y2)
{
    begin();
    m_pending = true;
    m_painter.drawLine(QPointF(toDots(x1), toDots(y1)), QPointF(toDots(x2), toDots(y2)));
}

void QPrinterDevice::setLineWidth(int dots)
{
    m_lineDots = qMax(1, dots);
    if (m_started)
        applyPen();
}

void QPrinterDevice::setDashed(bool dashed)
{
    PrintDevice::setDashed(dashed);
    if (m_started)
        applyPen();
}

void QPrinterDevice::newPage()
{
    begin();
    if (!m_printer->newPage())
        throw PrintDeviceError(482, printerErrorText());
    m_pending = false;
}

void QPrinterDevice::endDoc()
{
    if (!m_started) {
        if (!m_partFile.isEmpty())
            QFile::remove(m_partFile);
        m_partFile.clear();
        releasePart();
        return;
    }
    m_painter.end();
    m_started = false;
    if (!m_partFile.isEmpty()) {
        const QString part = m_partFile;
        m_partFile.clear();
        if (!pdfIsWhole(part)) {
            QFile::remove(part);
            releasePart();
            throw PrintDeviceError(75, QStringLiteral("文件写入错误: ") + m_target);
        }
        // rename(2) replaces an older file of that name in one step.
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(m_target).constData()) != 0) {
            QFile::remove(part);
            releasePart();
            throw PrintDeviceError(75, QStringLiteral("路径/文件访问错误: ") + m_target);
        }
    }
    releasePart();
}

void QPrinterDevice::releasePart()
{
    m_partInUse.release();
}

void QPrinterDevice::abortDoc()
{
    if (m_started) {
        m_printer->abort();
        m_painter.end();
        m_started = false;
    }
    if (!m_partFile.isEmpty()) {
        QFile::remove(m_partFile);
        m_partFile.clear();
    }
    releasePart();
}

} // namespace kv
