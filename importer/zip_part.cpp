/*
 * Opens a zip archive with libzip and presents single entries as read-only streams. The device's
 * constructor checks an entry's declared size and compression ratio before opening it, and
 * readData then holds the data to that declared size. Failures are kept as a Problem for the
 * caller to ask for.
 */
#include "importer/zip_part.h"

#include <QFile>
#include <zip.h>

using Spreadsheet::Problem;

ZipArchive::~ZipArchive()
{
    if (zip_)
        zip_discard(zip_);
}

bool ZipArchive::open(const QString &path)
{
    int error = 0;
    // ZIP_CHECKCONS adds stricter consistency checks, so an archive with contradictory records
    // fails here and is reported as damaged.
    zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (zip_)
        return true;
    problem_ = error == ZIP_ER_NOENT ? Problem::Missing : error == ZIP_ER_NOZIP ? Problem::NotWorkbook : Problem::Damaged;
    // A file that begins like an archive but has no directory at its end was cut short.
    if (error == ZIP_ER_NOZIP) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.read(2) == "PK")
            problem_ = Problem::Damaged;
    }
    return false;
}

bool ZipArchive::contains(const QString &name) const
{
    return zip_ && zip_name_locate(zip_, name.toUtf8().constData(), 0) >= 0;
}

ZipPartDevice::ZipPartDevice(const ZipArchive &archive, const QString &name, const Spreadsheet::Limits &limits)
{
    zip_stat_t st;
    zip_stat_init(&st);
    const QByteArray n = name.toUtf8();
    if (!archive.handle() || zip_stat(archive.handle(), n.constData(), 0, &st) != 0) {
        problem_ = Problem::NotWorkbook;
        return;
    }
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE)) {
        problem_ = Problem::Damaged;
        return;
    }
    declared_ = qint64(st.size);
    // At least 1, so the ratio below never divides by zero. The division drops the remainder: with
    // a maxRatio of 100, 10,099 bytes packed into 100 pass and 10,100 do not.
    const qint64 packed = qMax<qint64>(1, qint64(st.comp_size));
    if (declared_ > limits.maxPartBytes ||
        (declared_ > limits.ratioCheckedFrom && declared_ / packed > limits.maxRatio)) {
        problem_ = Problem::TooLarge;
        return;
    }
    file_ = zip_fopen(archive.handle(), n.constData(), 0);
    if (!file_) {
        const int ze = zip_error_code_zip(zip_get_error(archive.handle()));
        problem_ = (ze == ZIP_ER_NOPASSWD || ze == ZIP_ER_WRONGPASSWD || ze == ZIP_ER_ENCRNOTSUPP) ? Problem::Protected
                                                                                              : Problem::Damaged;
        return;
    }
    // Reached only when every check has passed; after an earlier return the device stays closed
    // and ok() is false.
    QIODevice::open(QIODevice::ReadOnly);
}

ZipPartDevice::~ZipPartDevice()
{
    if (file_)
        zip_fclose(file_);
}

qint64 ZipPartDevice::readData(char *data, qint64 maxSize)
{
    if (!ok())
        return -1;
    const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(maxSize));
    if (n < 0) {
        problem_ = Problem::Damaged;
        return -1;
    }
    inflated_ += n;
    // The declared size is the archive's own claim, so the bytes that really come out are counted
    // against it.
    if (inflated_ > declared_) {
        problem_ = Problem::TooLarge;
        return -1;
    }
    return n;
}
