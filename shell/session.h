#pragma once
// The one application-wide record of a Velmora run.
#include <QString>
#include <QStringList>
#include <memory>

class ReportEngine;

struct Session {
    // The signed-in user, set once by the login.
    QString UserName;
    QString UserUnit;
    QString UserDepartment;
    QString SignatureText; // printed on the circulation sheet

    int DateForm = 0; // printed dates: 0 Chinese numerals, otherwise Arabic numerals

    // The main list's filter and order.
    int SearchMode = 0; // 0 none, 1 keyword, 2 date range, 3 both
    QString SortDirection;
    QString RangeStart;
    QString RangeEnd;
    QString SearchKeyword; // already escaped for LIKE
    QString CurrentListQuery;

    // The selection of the main grid.
    QString CurrentDocument;
    QStringList TickedDocuments;

    // The report engines of the circulation sheets and of the list report: each print
    // makes a fresh one here, releasing the one before.
    std::shared_ptr<ReportEngine> CirculationSheetEngine;
    std::shared_ptr<ReportEngine> ListReportEngine;
};

Session &session();
// Back to the values a run starts with.
void resetSession();
