#pragma once
// A direct handle on an encrypted database file, for the whole-file work of backup
// and restore, which the window connections do not offer. Only records/ uses it.
#include <QString>
#include <QVariantList>
#include <functional>

struct sqlite3;

namespace records {

class FileHandle {
public:
    enum class Opened { Ok, NoFile, NotReadable, Damaged };

    FileHandle() = default;
    ~FileHandle();
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    // Opens an existing file with the database password and reads its schema: NoFile
    // when there is no such file, NotReadable when the password does not open it (or it
    // is no database at all), Damaged when it opens but cannot be read.
    Opened open(const QString &path, const QString &password);
    // Opens an empty database in memory, to attach other files to.
    bool openInMemory();
    sqlite3 *db() const { return db_; }

    // Runs one statement with bound values, stepping it to the end.
    bool exec(const QString &sql, const QVariantList &values = {});
    // Transactions, as the engine's verbs: beginLocked() takes the file's write lock at once.
    bool begin();
    bool beginLocked();
    bool commit();
    bool rollback();
    // Runs `sql` once for each row of values `next` gives, compiled once; `next` returns
    // false when there are no more rows. False when a row was refused.
    bool execEach(const QString &sql, const std::function<bool(QVariantList *)> &next);
    // Hands every row of a query to `take` (null, qint64, double, QString or QByteArray
    // values); false on an error, or when `take` returned false to stop.
    bool forEachRow(const QString &sql, const std::function<bool(const QVariantList &)> &take);
    // The first column of the first row, null when there is none or on an error.
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    QStringList tables(const QString &schema = QStringLiteral("main"));
    // Name and declared type of each column, in the table's order.
    QList<QPair<QString, QString>> columns(const QString &schema, const QString &table);

private:
    sqlite3 *db_ = nullptr;
};

} // namespace records
