// Tablift: copies the rows of a spreadsheet into a table of the register's database.
#include "importer/import_window.h"
#include "platform/register_folder.h"
#include "platform/register_location.h"
#include "platform/services.h"
#include "platform/window_parts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);
    // The same register as Velmora's: Velmora passes on a folder its command line named.
    const QString problem = RegisterFolder::settle(app.arguments());
    if (!problem.isEmpty()) {
        services().inform(problem);
        return 1;
    }
    RegisterLocation::use();
    // A register on a server can go away while the window is open: told once.
    WindowParts::watchForLostConnection();
    ImportWindow window;
    if (!window.started())
        return 1;
    window.show();
    return app.exec();
}
