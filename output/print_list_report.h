#pragma once
// The list report: the documents of the list the main window shows, on landscape
// pages with a title row on each.
#include <QString>

// The report's query: the current list query with its first "select 登记号" widened
// by 登记人; a query without that text is used as it is.
QString listReportQuery(const QString &listQuery);

// Previews the current list as a report; the current list query stays unchanged.
void PrintListReport();
