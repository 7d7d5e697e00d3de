// Prints the 来文标题 of every document of the register in a register folder, one a
// line, in the order of their 登记号: the installed-package test reads what a user's
// register holds with it, apart from the program that wrote it.
//
//   register_titles REGISTER_FOLDER
#include "platform/paths.h"
#include "platform/register_location.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s REGISTER_FOLDER\n", argv[0]);
        return 2;
    }
    Paths::setProgramFolder(QString::fromLocal8Bit(argv[1]));
    RegisterLocation::use();
    Connection db;
    Recordset rs;
    rs.bind(&db);
    if (!RecordStore::connect(db) || !rs.open(QStringLiteral("SELECT 来文标题 FROM 收文登记表 ORDER BY 登记号"))) {
        std::fprintf(stderr, "the register in %s could not be read\n", argv[1]);
        return 1;
    }
    for (; !rs.atEnd(); rs.moveNext())
        std::printf("%s\n", rs.text(QStringLiteral("来文标题")).toUtf8().constData());
    return 0;
}
