#pragma once
// The circulation sheet (传阅单) of one document and the circulation detail sheet
// (传阅明细单) of the current document.
#include <QString>

// Prints the circulation sheet of the document with this 登记号: a preview when at
// most one row is ticked, otherwise straight to the default printer (a batch).
void PrintCirculationSheet(const QString &number);

// Previews the circulation detail sheet of the current document: its header and
// every hand-over recorded for it.
void PrintCirculationDetails();
