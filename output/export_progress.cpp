#include "output/export_progress.h"

#include <QCoreApplication>
#include <QProgressBar>

ExportProgress::ExportProgress(QProgressBar *columns, QProgressBar *rows, int intervalMs)
    : columns_(columns), rows_(rows), interval_(intervalMs)
{
    sinceShown_.start();
}

void ExportProgress::start(int columns, int rows)
{
    if (columns_)
        columns_->setRange(0, qMax(columns, 0));
    if (rows_)
        rows_->setRange(0, qMax(rows, 0));
    column_ = row_ = sinceLook_ = 0;
    show();
}

void ExportProgress::look()
{
    sinceLook_ = 0;
    if (interval_ <= 0 || sinceShown_.hasExpired(interval_))
        show();
}

void ExportProgress::show()
{
    if (columns_)
        columns_->setValue(qMin(column_, columns_->maximum()));
    if (rows_)
        rows_->setValue(qMin(row_, rows_->maximum()));
    ++repaints_;
    // The caller keeps the user's input away (the main window is disabled while an
    // export runs), so this only paints and lets the window system know we are alive.
    if (columns_ || rows_)
        QCoreApplication::processEvents();
    sinceShown_.start();
}

void ExportProgress::finish() { show(); }
