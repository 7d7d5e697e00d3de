/*
 * Turns each input into a file that the next one of the same name overwrites; failures end in
 * abort.
 */
#include "tests/fuzz/fuzz_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace FuzzFile {

QString write(const uint8_t *data, size_t size, const char *name)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        broken("no temporary folder");
    const QString path = folder.filePath(QString::fromUtf8(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        broken("the input could not be written");
    // The file's destructor flushes and closes it on return, before the caller reads the path.
    return path;
}

void broken(const char *what)
{
    std::fprintf(stderr, "fuzz harness: %s\n", what);
    // Static destructors don't run here, so the folder stays on disk.
    std::abort();
}

} // namespace FuzzFile
