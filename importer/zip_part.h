#pragma once
// The parts of an .xlsx archive, read as streams with a watch on how far they inflate.
#include "importer/workbook.h"

#include <QIODevice>
#include <QString>

struct zip;
struct zip_file;

class ZipArchive {
public:
    ~ZipArchive();
    // Opens the archive; problem() says why it could not be.
    bool open(const QString &path);
    bool contains(const QString &name) const;
    zip *handle() const { return zip_; }
    Spreadsheet::Problem problem() const { return problem_; }

private:
    zip *zip_ = nullptr;
    Spreadsheet::Problem problem_ = Spreadsheet::Problem::None;
};

// One part of the archive as a sequential device. Refuses, before inflating anything,
// a part that says it is larger than the limits allow or inflates a hundredfold; then,
// as it streams, stops a part that inflates beyond what it said it holds.
class ZipPartDevice : public QIODevice {
public:
    ZipPartDevice(const ZipArchive &archive, const QString &name, const Spreadsheet::Limits &limits);
    ~ZipPartDevice() override;
    bool isSequential() const override { return true; }
    Spreadsheet::Problem problem() const { return problem_; }
    bool ok() const { return problem_ == Spreadsheet::Problem::None && file_; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file *file_ = nullptr;
    qint64 declared_ = 0;
    qint64 inflated_ = 0;
    Spreadsheet::Problem problem_ = Spreadsheet::Problem::None;
};
