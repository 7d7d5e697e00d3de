// velmora-xls-reader: reads an .xls workbook for Tablift, apart from it (see
// importer/xls_apart.h).
#include "importer/xls_apart.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    return args.size() == 2 ? serveXlsRequests(args[1]) : 2;
}
