#include "statistics/overdue_status.h"

#include "platform/services.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "statistics/overdue_setting.h"
#include "tables/overdue.h"

#include <QLabel>

OverdueStatus::OverdueStatus(QLabel *label, QObject *parent) : QObject(parent), label_(label) {}

OverdueStatus::~OverdueStatus()
{
    // Its result, posted to this object, is dropped with it.
    if (worker_.joinable())
        worker_.join();
}

void OverdueStatus::update()
{
    if (counting()) {
        again_ = true;
        return;
    }
    start();
}

void OverdueStatus::start()
{
    // The settings, the clock and the location are read here, on the main thread.
    const RecordStore::Location at = RecordStore::location();
    const QDate today = services().now().date();
    const int days = OverdueSetting::days();
    worker_ = std::thread([this, at, today, days] {
        std::optional<int> count;
        {
            Connection own;
            if (RecordStore::connectTo(own, at))
                count = Overdue::count(own, today, days);
        }
        QMetaObject::invokeMethod(this, [this, count, days] { finish(count, days); }, Qt::QueuedConnection);
    });
}

void OverdueStatus::finish(std::optional<int> count, int days)
{
    worker_.join(); // it ends with posting this
    if (again_) {
        again_ = false;
        start();
        return;
    }
    if (count && label_)
        label_->setText(OverdueSetting::statusText(*count, days));
    emit counted();
}
