#pragma once
// A large register for the benchmarks, written straight through the engine, and the
// timing rule the benchmarks share.
#include <functional>
#include <vector>

class Connection;
class QString;
struct ServerSettings;
typedef struct pg_conn PGconn;

// The median of `times`.
double median(std::vector<double> times);
// The time `work` takes, in milliseconds.
double milliseconds(const std::function<void()> &work);
// The median time in seconds of `work` over `runs` runs; negative when a run failed.
double medianSeconds(const std::function<bool()> &work, int runs = 3);

// Adds `documents` documents in every state and `perDocument` hand-overs to each.
bool generate(Connection &db, int documents, int perDocument);

// The same register with 500 sender units besides (what a restore copies).
bool generateWithUnits(Connection &db, int documents, int perDocument);

// The same register on a PostgreSQL server.
bool generateOnServer(Connection &db, int documents, int perDocument);

// A restore's two files, laid out as shipped and encrypted with `password`: `source`
// holding the register with units, `target` empty. False when either could not be made.
bool makeRestoreFiles(const QString &source, const QString &target, const QString &password, int documents,
                      int perDocument);

// The engine alone: the Access-dialect statement translated, prepared, every row
// stepped and every column read; seconds. `rows` (when given) receives the row count,
// `first` (when given) the first column of the first row (a count's value).
double engineSeconds(Connection &db, const QString &accessSql, int *rows = nullptr, QString *first = nullptr);
// The same for a statement in the engine's own dialect (an engine's list statement).
double translatedSeconds(Connection &db, const QString &sql, int *rows = nullptr, QString *first = nullptr);
// The server alone: the statement as the engine sends it, through libpq; seconds.
double libpqSeconds(PGconn *conn, const QString &serverSql, int *rows = nullptr, QString *first = nullptr);
// A libpq connection to the register of a private server.
PGconn *libpqConnection(const ServerSettings &s);
