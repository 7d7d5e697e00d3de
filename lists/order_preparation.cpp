#include "lists/order_preparation.h"


#include <QLabel>

OrderPreparation::OrderPreparation(QLabel *status, QObject *parent) : QObject(parent), status_(status) {}

OrderPreparation::~OrderPreparation()
{
    stop_ = true; // after the step under way; the worker then waits for it
}

QString OrderPreparation::progressText(const QString &sortColumn, int percent)
{
    // Short enough for the status line; the list itself shows it is in register order.
    return QStringLiteral("正在准备按%1排序（%2%）……").arg(sortColumn).arg(percent);
}

void OrderPreparation::start(const QString &sortColumn)
{
    sortColumn_ = sortColumn;
    showProgress(0);
    if (running())
        return;
    worker_.start<bool>(
        [this](Connection &own) {
            return own.engine()->computeOrderKeys([this](qint64 computed, qint64 total) {
                const int percent = total > 0 ? int(computed * 100 / total) : 100;
                QMetaObject::invokeMethod(this, [this, percent] { showProgress(percent); }, Qt::QueuedConnection);
                return !stop_;
            });
        },
        [this](std::optional<bool> done) { finish(done.value_or(false)); });
}

void OrderPreparation::showProgress(int percent)
{
    if (status_)
        status_->setText(progressText(sortColumn_, percent));
}

QString OrderPreparation::failedText(const QString &sortColumn)
{
    return QStringLiteral("未能准备按%1排序，列表暂按登记号显示").arg(sortColumn);
}

void OrderPreparation::finish(bool done)
{
    if (done) {
        emit ready();
        return;
    }
    // A damaged file has said so through its own message; the status line tells what
    // the list shows.
    if (status_)
        status_->setText(failedText(sortColumn_));
    emit failed();
}
