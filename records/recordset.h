#pragma once
// A window's recordset: the result of one SELECT on the window's connection, with a
// current row that can be read, changed, added or deleted.
#include "records/text/jet_dialect.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class Connection;
namespace records {
class Statement;
}

// A field named by its column name or by its index from 0.
class FieldRef {
public:
    FieldRef(int index) : index_(index) {}
    FieldRef(const QString &name) : index_(-1), name_(name) {}
    FieldRef(const char *name) : index_(-1), name_(QString::fromUtf8(name)) {}
    int index() const { return index_; }
    const QString &name() const { return name_; }

private:
    int index_;
    QString name_;
};

class Recordset {
public:
    enum DeleteScope { CurrentRow = 1, AllRows = 3 };

    Recordset();
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    void bind(Connection *connection);
    // Runs an Access-dialect SELECT. A statement the engine rejects leaves an empty
    // result (no fields, no rows) and returns false; nothing else happens.
    bool open(const QString &accessSql);
    void close();
    bool isOpen() const { return open_; }

    int recordCount();
    int fieldCount() const;
    QString fieldName(int i) const;
    int fieldType(int i);   // ADO type code
    int fieldIndex(const QString &name) const { return fieldIndexIn(names_, name); } // -1 when there is none
    // Where `name` stands in `names`, matched as the engine matches column names: the
    // same text first, then without regard to letter case; -1 when it is not there.
    static int fieldIndexIn(const QStringList &names, const QString &name);

    // Typed reads of the current row; with no current row they give the kind's
    // empty value. A date never written reads as a day before 1900.
    QVariant value(const FieldRef &f);
    QString text(const FieldRef &f);
    qint32 integer(const FieldRef &f);
    qint64 bigInteger(const FieldRef &f);
    float single(const FieldRef &f);
    double real(const FieldRef &f);
    bool boolean(const FieldRef &f);
    QDateTime date(const FieldRef &f);
    QByteArray bytes(const FieldRef &f);

    bool atEnd();
    void moveFirst();
    void moveLast();
    void moveNext();

    // A new, empty current row; it is stored by update().
    void addNew();
    void setText(const FieldRef &f, const QString &v);
    void setInteger(const FieldRef &f, qint32 v);
    // dateOnly drops the time of day.
    void setDate(const FieldRef &f, const QDateTime &v, bool dateOnly);
    void setValue(const FieldRef &f, const QVariant &v);
    // Stores the current row; false when the engine refused it.
    bool update();
    bool remove(int scope);

private:
    void reset();
    void fetchAll();
    int column(const FieldRef &f) const; // index into the stored row, -1 when unknown
    const QVariant *cell(const FieldRef &f);
    // The columns set since the last store and their values, in one order.
    void editedColumns(QStringList *columns, QVariantList *values) const;
    bool storeNewRow();
    bool storeChangedRow();

    Connection *connection_ = nullptr;
    std::unique_ptr<records::Statement> statement_;
    bool open_ = false;
    bool hasRowId_ = false; // stored rows carry the row identity in column 0
    JetDialect::SingleTable table_;
    QStringList names_;
    QStringList declared_;
    QVector<int> types_;
    QVector<QVector<QVariant>> rows_;
    int position_ = 0;
    bool adding_ = false;
    QHash<int, QVariant> edits_;
};
