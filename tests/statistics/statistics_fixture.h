#pragma once
// A small register for the counts: documents over a few months with a gap, sender
// units written in half-width and full-width letters, and hand-overs out for exactly
// the threshold, one day longer, returned, never given a return, and out on a
// document that is no longer in the register. The clock stands at 2026-12-13.
#include <QDate>
#include <QString>

class Connection;

namespace StatisticsFixture {

inline const QDate kToday(2026, 12, 13);

struct Doc {
    QString number;
    QString arrived;  // "yyyy-MM-dd"
    QString unit;
    QString state;    // empty leaves it null
    QString source;
    QString secrecy;
    QString title;
    QString archived; // "yyyy-MM-dd", empty: never archived
};
struct Out {
    QString number;
    QString sequence;
    QString handedAt;   // "yyyy-MM-dd hh:mm"
    QString reader;
    QString returnedAt; // "yyyy-MM-dd hh:mm"; "" the empty date; "null" never written
};

void add(Connection &db, const Doc &d);
void add(Connection &db, const Out &h);

// The register described above.
void write(Connection &db);

} // namespace StatisticsFixture
