#include "mainwin/ui/ApplicationSetup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kv {

void PrepareApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("StockKeeper"));
    QApplication::setDesktopFileName(QStringLiteral("stockkeeper"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/stockkeeper.png")));
    LoadQtTranslations(app);
    QApplication::setFont(InterfaceFont());
}

bool LoadQtTranslations(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

QFont InterfaceFont()
{
    QFont font = QApplication::font();
    const QStringList installed = QFontDatabase::families();
    for (const char *family : {"WenQuanYi Zen Hei", "Noto Sans CJK SC"}) {
        const QString name = QString::fromLatin1(family);
        if (installed.contains(name)) {
            font.setFamilies({name});
            break;
        }
    }
    font.setPointSizeF(9);
    return font;
}

} // namespace kv
