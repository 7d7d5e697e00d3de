#include "output/circulation_sheet.h"

// The report layer that fills and prints the sheet is not built yet: until it is,
// the request is accepted and nothing is printed.
void PrintCirculationSheet(const QString &) {}
