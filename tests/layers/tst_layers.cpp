// The layer map: every #include "…" of the programs' own folders goes down the layers
// only, inside records/ down its parts only, and no folder outside records/ includes an
// engine's header but the shipped-database maker. README.md ("Source layout") draws the
// same map; both are held to the one written here.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QtTest>

namespace {

// The folders of the programs, each with the folders it may include besides itself.
// A folder may include every folder below it in its chain:
//   shell → statistics, register → admin, circulation, output → lists → platform, tables → records
//   importer (Tablift) → platform → records
//   tools (make_database) → platform, tables → records
// session/ stands beside the chains and includes nothing of the program; the window
// folders (lists/ and above) may include it.
struct Layer {
    QString folder;
    QStringList mayInclude;
};

const QVector<Layer> &layers()
{
    static const QStringList windows = {QStringLiteral("session")};
    static const QStringList belowLists = {QStringLiteral("platform"), QStringLiteral("tables"),
                                           QStringLiteral("records")};
    static const QStringList belowWindows = QStringList{QStringLiteral("lists")} + belowLists;
    static const QStringList belowRegister = QStringList{QStringLiteral("admin"), QStringLiteral("circulation"),
                                                         QStringLiteral("output")} + belowWindows;
    static const QVector<Layer> map = {
        {QStringLiteral("shell"),
         QStringList{QStringLiteral("statistics"), QStringLiteral("register")} + belowRegister + windows},
        {QStringLiteral("statistics"), belowRegister + windows},
        {QStringLiteral("register"), belowRegister + windows},
        {QStringLiteral("admin"), belowWindows + windows},
        {QStringLiteral("circulation"), belowWindows + windows},
        {QStringLiteral("output"), belowWindows + windows},
        {QStringLiteral("lists"), belowLists + windows},
        {QStringLiteral("platform"), {QStringLiteral("records")}},
        {QStringLiteral("tables"), {QStringLiteral("records")}},
        {QStringLiteral("records"), {}},
        {QStringLiteral("session"), {}},
        {QStringLiteral("importer"), {QStringLiteral("platform"), QStringLiteral("records")}},
        {QStringLiteral("tools"), {QStringLiteral("platform"), QStringLiteral("tables"), QStringLiteral("records")}},
    };
    return map;
}

// The parts of records/, each with the parts it may include besides itself. Bottom up:
// the register's names and value types (two headers that include nothing), the tables'
// description in schema/, the dialects and text rules in text/, the files at the top of
// records/ (the engine seam, connection, recordset), the engines file/ and server/, and
// the whole-register copies in copy/, which start the Access reader through isolation/.
// A member ending in '/' is the files directly in that folder.
struct Part {
    QString name;
    QStringList members;
    QStringList mayInclude;
    bool engine = false;
};

const QVector<Part> &parts()
{
    static const QStringList names = {QStringLiteral("records/schema.h"), QStringLiteral("records/ado_types")};
    static const QStringList belowTop = QStringList{QStringLiteral("records/text"), QStringLiteral("records/schema")} +
                                        names;
    static const QStringList belowEngines = QStringList{QStringLiteral("records")} + belowTop;
    static const QVector<Part> map = {
        {QStringLiteral("records/schema.h"), {QStringLiteral("records/schema.h")}, {}},
        {QStringLiteral("records/ado_types"),
         {QStringLiteral("records/ado_types.h"), QStringLiteral("records/ado_types.cpp")},
         {}},
        {QStringLiteral("records/schema"), {QStringLiteral("records/schema/")}, {QStringLiteral("records/schema.h")}},
        {QStringLiteral("records/text"), {QStringLiteral("records/text/")},
         QStringList{QStringLiteral("records/schema")} + names},
        {QStringLiteral("records"), {QStringLiteral("records/")}, belowTop},
        {QStringLiteral("records/file"), {QStringLiteral("records/file/")}, belowEngines, true},
        {QStringLiteral("records/server"), {QStringLiteral("records/server/")}, belowEngines, true},
        {QStringLiteral("records/copy"), {QStringLiteral("records/copy/")},
         QStringList{QStringLiteral("records/file"), QStringLiteral("records/server"),
                     QStringLiteral("records/isolation")} + belowEngines},
        {QStringLiteral("records/isolation"), {QStringLiteral("records/isolation/")}, {}},
    };
    return map;
}

// The files that may include what their place does not allow, and what. The
// shipped-database maker creates the encrypted file through the file engine. The
// engines' copies of a whole register carry out copy/'s backup and restore; the
// server's copies read a register file.
struct Exception {
    QString file;
    QString mayInclude; // a folder of the map or a part of records/
};

const QVector<Exception> &exceptions()
{
    static const QVector<Exception> list = {
        {QStringLiteral("tools/shipped_database.cpp"), QStringLiteral("records/file")},
        {QStringLiteral("records/file/file_copy.cpp"), QStringLiteral("records/copy")},
        {QStringLiteral("records/server/server_copy_out.cpp"), QStringLiteral("records/copy")},
        {QStringLiteral("records/server/server_copy_out.cpp"), QStringLiteral("records/file")},
        {QStringLiteral("records/server/server_copy_in.cpp"), QStringLiteral("records/copy")},
        {QStringLiteral("records/server/server_copy_in.cpp"), QStringLiteral("records/file")},
    };
    return list;
}

const QString kArrow = QString::fromUtf8(" → ");

QString sourceDir() { return QStringLiteral(SOURCE_DIR); }

const Layer *layerOf(const QString &folder)
{
    for (const Layer &l : layers())
        if (l.folder == folder)
            return &l;
    return nullptr;
}

bool isMember(const QString &path, const QString &member)
{
    if (!member.endsWith(QLatin1Char('/')))
        return path == member;
    return path.startsWith(member) && !path.mid(member.size()).contains(QLatin1Char('/'));
}

// The parts are tried in their order, so records/schema.h and records/ado_types.* are
// the names' parts, not the top's.
const Part *partOf(const QString &path)
{
    for (const Part &p : parts())
        for (const QString &m : p.members)
            if (isMember(path, m))
                return &p;
    return nullptr;
}

bool excepted(const QString &file, const QString &target)
{
    for (const Exception &e : exceptions())
        if (e.file == file && e.mayInclude == target)
            return true;
    return false;
}

// The exceptions an arrow was let through by, as "file|target".
QSet<QString> &exceptionsUsed()
{
    static QSet<QString> used;
    return used;
}

bool allowedBy(const QString &file, const QString &target)
{
    if (!excepted(file, target))
        return false;
    exceptionsUsed().insert(file + QLatin1Char('|') + target);
    return true;
}

QString refused(const QString &file, int line, const QString &from, const QString &to, const QString &why = {})
{
    return QStringLiteral("%1:%2: %3%4%5%6 is not in the layer map").arg(file).arg(line).arg(from, kArrow, to, why);
}

// Why `file`'s `#include "include"` on `line` goes against the map; empty when it does
// not. `include` is as written; one that names no folder is the including file's
// neighbour when there is one, else a header of some other library.
QString arrowRefused(const QString &file, int line, QString include)
{
    const QString folder = file.section(QLatin1Char('/'), 0, 0);
    const Layer *from = layerOf(folder);
    if (!from)
        return QStringLiteral("%1:%2: %3 is no folder of the layer map").arg(file).arg(line).arg(folder);
    if (!include.contains(QLatin1Char('/'))) {
        const QString beside = QFileInfo(file).path() + QLatin1Char('/') + include;
        if (!QFile::exists(sourceDir() + QLatin1Char('/') + beside))
            return {};
        include = beside;
    }
    include = QDir::cleanPath(include);
    const QString target = include.section(QLatin1Char('/'), 0, 0);
    if (!layerOf(target)) {
        if (QFileInfo(sourceDir() + QLatin1Char('/') + target).isDir())
            return refused(file, line, folder, target);
        return {};
    }
    if (target != folder && !from->mayInclude.contains(target) && !allowedBy(file, target))
        return refused(file, line, folder, target);
    if (target != QLatin1String("records"))
        return {};

    const Part *to = partOf(include);
    if (!to)
        return QStringLiteral("%1:%2: %3 is in no part of records/ in the layer map").arg(file).arg(line).arg(include);
    if (folder != QLatin1String("records")) {
        if (to->engine && !allowedBy(file, to->name))
            return refused(file, line, folder, to->name, QStringLiteral(" (an engine's header)"));
        return {};
    }
    const Part *own = partOf(file);
    if (!own)
        return QStringLiteral("%1:%2: %1 is in no part of records/ in the layer map").arg(file).arg(line);
    if (own != to && !own->mayInclude.contains(to->name) && !allowedBy(file, to->name))
        return refused(file, line, own->name, to->name);
    return {};
}

// The folders each folder may include by the chains of README.md, the indented lines
// after "Layers point down only:".
QHash<QString, QSet<QString>> readmeMap(QString *error)
{
    QFile f(sourceDir() + QStringLiteral("/README.md"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = f.errorString();
        return {};
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const qsizetype start = lines.indexOf(QStringLiteral("Layers point down only:"));
    if (start < 0) {
        *error = QStringLiteral("README.md has no line \"Layers point down only:\"");
        return {};
    }
    QHash<QString, QSet<QString>> map;
    qsizetype i = start + 1;
    while (i < lines.size() && lines[i].trimmed().isEmpty())
        ++i;
    for (; i < lines.size() && lines[i].startsWith(QStringLiteral("    ")); ++i) {
        QString text = lines[i];
        text.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)")));
        for (const QString &chain : text.trimmed().split(QRegularExpression(QStringLiteral("\\s{3,}")))) {
            QVector<QStringList> groups;
            for (const QString &group : chain.split(QString::fromUtf8("→"))) {
                QStringList folders;
                for (const QString &name : group.split(QLatin1Char(',')))
                    folders << name.trimmed();
                groups << folders;
            }
            for (qsizetype g = 0; g < groups.size(); ++g)
                for (const QString &folder : groups[g]) {
                    QSet<QString> &below = map[folder];
                    for (qsizetype h = g + 1; h < groups.size(); ++h)
                        for (const QString &other : groups[h])
                            below.insert(other);
                }
        }
    }
    if (map.isEmpty())
        *error = QStringLiteral("README.md draws no chain after \"Layers point down only:\"");
    return map;
}

} // namespace

class LayersTest : public QObject {
    Q_OBJECT
private slots:
    void refusesWhatTheMapDoesNotDraw_data();
    void refusesWhatTheMapDoesNotDraw();
    void readmeDrawsTheSameMap();
    void everyIncludeFollowsTheMap();
};

void LayersTest::refusesWhatTheMapDoesNotDraw_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("include");
    QTest::addColumn<QString>("message");
    const QString arrow = kArrow;
    auto row = [](const char *name, const char *file, const char *include, const QString &message) {
        QTest::newRow(name) << QString::fromUtf8(file) << QString::fromUtf8(include) << message;
    };
    row("down a chain", "shell/main_window.cpp", "register/register_window.h", {});
    row("down past a layer", "register/workflow.cpp", "tables/documents.h", {});
    row("own folder", "platform/grid.cpp", "platform/window_parts.h", {});
    row("window folder to session", "lists/list_loader.cpp", "session/session.h", {});
    row("up a chain", "records/connection.cpp", "shell/main_window.h",
        QStringLiteral("records/connection.cpp:7: records") + arrow + QStringLiteral("shell is not in the layer map"));
    row("platform to tables", "platform/grid.cpp", "tables/sender_units.h",
        QStringLiteral("platform/grid.cpp:7: platform") + arrow + QStringLiteral("tables is not in the layer map"));
    row("Tablift to tables", "importer/import_run.cpp", "tables/documents.h",
        QStringLiteral("importer/import_run.cpp:7: importer") + arrow + QStringLiteral("tables is not in the layer map"));
    row("sideways", "admin/restore_window.cpp", "circulation/circulation_window.h",
        QStringLiteral("admin/restore_window.cpp:7: admin") + arrow +
            QStringLiteral("circulation is not in the layer map"));
    row("session includes the program", "session/session.cpp", "records/connection.h",
        QStringLiteral("session/session.cpp:7: session") + arrow + QStringLiteral("records is not in the layer map"));
    row("into the tests", "shell/main.cpp", "tests/support/test_support.h",
        QStringLiteral("shell/main.cpp:7: shell") + arrow + QStringLiteral("tests is not in the layer map"));
    row("an engine's header", "tables/documents.cpp", "records/server/pg_engine.h",
        QStringLiteral("tables/documents.cpp:7: tables") + arrow +
            QStringLiteral("records/server (an engine's header) is not in the layer map"));
    row("the shipped database's maker", "tools/shipped_database.cpp", "records/file/sqlcipher_engine.h", {});
    row("another tool and the file engine", "tools/server_database.cpp", "records/file/sqlcipher_engine.h",
        QStringLiteral("tools/server_database.cpp:7: tools") + arrow +
            QStringLiteral("records/file (an engine's header) is not in the layer map"));
    row("records: text to schema", "records/text/jet_dialect.cpp", "records/schema/order_keys.h", {});
    row("records: text to copy", "records/text/jet_dialect.cpp", "records/copy/backup.h",
        QStringLiteral("records/text/jet_dialect.cpp:7: records/text") + arrow +
            QStringLiteral("records/copy is not in the layer map"));
    row("records: schema to text", "records/schema/table_layout.cpp", "records/text/sql_text.h",
        QStringLiteral("records/schema/table_layout.cpp:7: records/schema") + arrow +
            QStringLiteral("records/text is not in the layer map"));
    row("records: the seam to an engine", "records/connection.cpp", "records/file/sqlcipher_engine.h",
        QStringLiteral("records/connection.cpp:7: records") + arrow +
            QStringLiteral("records/file is not in the layer map"));
    row("records: names to the seam", "records/schema.h", "records/engine.h",
        QStringLiteral("records/schema.h:7: records/schema.h") + arrow +
            QStringLiteral("records is not in the layer map"));
    row("records: an engine to the other", "records/file/file_handle.cpp", "records/server/pg_engine.h",
        QStringLiteral("records/file/file_handle.cpp:7: records/file") + arrow +
            QStringLiteral("records/server is not in the layer map"));
    row("records: copy to an engine", "records/copy/backup.cpp", "records/file/file_handle.h", {});
    row("records: an engine's copy", "records/server/server_copy_out.cpp", "records/file/sqlcipher_engine.h", {});
    row("records: a part the map does not know", "records/copy/backup.cpp", "records/cache/store.h",
        QStringLiteral("records/copy/backup.cpp:7: records/cache/store.h is in no part of records/ in the layer map"));
}

void LayersTest::refusesWhatTheMapDoesNotDraw()
{
    QFETCH(QString, file);
    QFETCH(QString, include);
    QFETCH(QString, message);
    QCOMPARE(arrowRefused(file, 7, include), message);
}

void LayersTest::readmeDrawsTheSameMap()
{
    QString error;
    const QHash<QString, QSet<QString>> drawn = readmeMap(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (auto it = drawn.cbegin(); it != drawn.cend(); ++it)
        QVERIFY2(layerOf(it.key()), qPrintable(QStringLiteral("README.md draws %1, which the map has not").arg(it.key())));
    for (const Layer &l : layers()) {
        QSet<QString> here(l.mayInclude.cbegin(), l.mayInclude.cend());
        here.remove(QStringLiteral("session")); // beside the chains, told in words
        if (l.folder == QLatin1String("session")) {
            QVERIFY2(here.isEmpty() && !drawn.contains(l.folder), "session/ stands beside the chains");
            continue;
        }
        QVERIFY2(drawn.contains(l.folder), qPrintable(QStringLiteral("README.md does not draw %1").arg(l.folder)));
        QStringList want = here.values(), got = drawn[l.folder].values();
        want.sort();
        got.sort();
        QVERIFY2(want == got, qPrintable(QStringLiteral("%1: README.md draws %2, the map has %3")
                                             .arg(l.folder, got.join(QStringLiteral(", ")),
                                                  want.join(QStringLiteral(", ")))));
    }
}

void LayersTest::everyIncludeFollowsTheMap()
{
    const QDir root(sourceDir());
    const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    exceptionsUsed().clear();
    QStringList wrong;
    for (const Layer &l : layers()) {
        bool any = false;
        QDirIterator it(root.filePath(l.folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString file = root.relativeFilePath(path);
            QFile f(path);
            QVERIFY2(f.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file + QStringLiteral(": ") + f.errorString()));
            any = true;
            QTextStream in(&f);
            for (int line = 1; !in.atEnd(); ++line) {
                const QRegularExpressionMatch m = includeLine.match(in.readLine());
                if (!m.hasMatch())
                    continue;
                const QString why = arrowRefused(file, line, m.captured(1));
                if (!why.isEmpty())
                    wrong << why;
            }
        }
        // A folder without sources means the tree was not found, not that it is clean.
        QVERIFY2(any, qPrintable(QStringLiteral("no source file in %1").arg(root.filePath(l.folder))));
    }
    for (const QString &why : std::as_const(wrong))
        qWarning().noquote() << why;
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));

    // An exception nothing needs any more is taken out of the map.
    for (const Exception &e : exceptions())
        QVERIFY2(exceptionsUsed().contains(e.file + QLatin1Char('|') + e.mayInclude),
                 qPrintable(QStringLiteral("%1 no longer includes %2: the exception goes").arg(e.file, e.mayInclude)));
}

QTEST_APPLESS_MAIN(LayersTest)
#include "tst_layers.moc"
