#pragma once
// Printing of the circulation sheet (传阅单) of one document.
#include <QString>

// Prints the circulation sheet of the document with this 登记号.
void PrintCirculationSheet(const QString &number);
