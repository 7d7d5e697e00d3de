#pragma once
// The circulation sheet (传阅单) of one document and the circulation detail sheet
// (传阅明细单) of one document.
#include <QString>
#include <QStringList>

// Prints the circulation sheet of the document with this 登记号: a preview when at
// most one row is ticked, otherwise straight to the default printer (a batch of the
// `ticked` documents, printed from its first entry on).
void PrintCirculationSheet(const QString &number, const QStringList &ticked);

// Previews the circulation detail sheet of document `number`: its header and every
// hand-over recorded for it.
void PrintCirculationDetails(const QString &number);
