#include "mainwin/ui/ApplicationSetup.h"

#include "platform/ui/ButtonKeys.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/SingleLinePaste.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

namespace kv {

void PrepareApplication(QApplication &app)
{
    // QApplication has taken the desktop's locale into the C library; where its decimal mark is a
    // comma (German, French), printf and strtod would write and read every amount with it, and the
    // program's number forms, which are the same on every machine, would show 12.5 as "12.,5".
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("StockKeeper"));
    QApplication::setDesktopFileName(QStringLiteral("stockkeeper"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/stockkeeper.png")));
    LoadQtTranslations(app);
    QApplication::setFont(InterfaceFont());
    PressFocusedButtonsOnEnter(app);
    PasteFirstLineInLineEdits(app);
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

} // namespace kv
