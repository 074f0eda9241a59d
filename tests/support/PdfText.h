#pragma once
// The text of a PDF file as pdftotext -layout reads it, one entry per page; empty when there is no
// file; or as one text, or as lines. (pdftotext drops the blanks between Chinese and figures: 第 1 页 reads 第1页.)
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace kv::test {

inline QStringList pdfPageTexts(const QString &pdf)
{
    if (!QFile::exists(pdf))
        return {};
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The whole text, pages one after the other.
inline QString pdfText(const QString &pdf)
{
    return pdfPageTexts(pdf).join(QLatin1Char('\f'));
}

// Its lines, each with its runs of blanks made one.
inline QStringList pdfLines(const QString &pdf)
{
    QStringList lines;
    for (const QString &line : pdfText(pdf).split(QRegularExpression(QStringLiteral("[\n\f]"))))
        lines << line.simplified();
    return lines;
}

} // namespace kv::test
