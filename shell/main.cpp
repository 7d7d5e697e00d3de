#include "shell/main_window.h"
#include "platform/register_folder.h"
#include "platform/register_location.h"
#include "platform/services.h"
#include "session/session.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Velmora"));
    // Standard dialogs, calendars and numbers speak Chinese.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);
    // The register is settled before anything opens it: a folder that cannot be used
    // is named, and nothing starts.
    const QString problem = RegisterFolder::settle(app.arguments());
    if (!problem.isEmpty()) {
        services().inform(problem);
        return 1;
    }
    RegisterLocation::use();
    resetSession();
    MainWindow window;
    if (!window.startUp())
        return 0;
    window.show();
    const int code = app.exec();
    resetSession(); // the session's texts go with the run
    return code;
}
