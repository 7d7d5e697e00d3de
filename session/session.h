#pragma once
// The one application-wide record of a Velmora run. It lies below every window
// subsystem (lists, register, circulation, output, admin, shell) and includes none
// of them.
#include <QString>
#include <QStringList>
#include <memory>

class PrintJob; // the printing seam's view of a report engine

struct Session {
    // The signed-in user, set once by the login.
    QString UserName;
    QString UserUnit;
    QString UserDepartment;
    QString SignatureText; // printed on the circulation sheet

    int DateForm = 0; // printed dates: 0 Chinese numerals, otherwise Arabic numerals


    // The report engines of the circulation sheets and of the list report: each print
    // makes a fresh one here, releasing the one before. The session only keeps them
    // alive; the printing code fills and shows them.
    std::shared_ptr<PrintJob> CirculationSheetEngine;
    std::shared_ptr<PrintJob> ListReportEngine;
};

Session &session();
// Back to the values a run starts with.
void resetSession();
