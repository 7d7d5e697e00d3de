#pragma once
// The list report: the documents of the list the main window shows, on landscape
// pages with a title row on each.
#include "records/list_request.h"

#include <QString>

// The report's list: the list with, in the views of the documents alone, the registrar
// (登记人) after the register number.
ListRequest listReportRequest(const ListRequest &list);
// The report's query text, which the report carries: that of the report's list; empty
// for a list that names a column the search panel does not offer, which the report
// shows without rows.
QString listReportQuery(const ListRequest &list);

class ReportEngine;

// Gives the report's detail section the rows of the report's list, read as the list
// itself is read (through the engine's own statements), and its query text.
void setListReportDetail(ReportEngine &engine, const ListRequest &list);

// Previews the list `list` as a report.
void PrintListReport(const ListRequest &list);
