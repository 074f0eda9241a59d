#pragma once
// The text of a PDF file as pdftotext -layout reads it, one entry per page; empty when there is no
// file. (pdftotext drops the blanks between Chinese and figures: 第 1 页 reads 第1页.)
#include <QFile>
#include <QProcess>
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

} // namespace kv::test
