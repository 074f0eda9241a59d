#include "mainwin/ui/ApplicationSetup.h"

#include "platform/ui/ButtonKeys.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/SingleLinePaste.h"

#include <QApplication>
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
