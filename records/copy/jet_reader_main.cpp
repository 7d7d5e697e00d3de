// velmora-jet-reader: reads an Access file for Velmora, Tablift's register and
// make_database, apart from them (see records/copy/jet_reader.h).
#include "records/copy/jet_reader.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return records::serveJetRequest(app.arguments().mid(1));
}
