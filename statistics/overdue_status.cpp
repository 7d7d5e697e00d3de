#include "statistics/overdue_status.h"

#include "platform/services.h"
#include "statistics/overdue_setting.h"
#include "tables/overdue.h"

#include <QLabel>

OverdueStatus::OverdueStatus(QLabel *label, QObject *parent) : QObject(parent), label_(label) {}

// A count still running is waited for; its result, posted to this object, is dropped
// with it.
OverdueStatus::~OverdueStatus() = default;

void OverdueStatus::update()
{
    if (worker_.running()) {
        again_ = true;
        return;
    }
    start();
}

void OverdueStatus::start()
{
    // The settings and the clock are read here, on the main thread.
    const QDate today = services().now().date();
    const int days = OverdueSetting::days();
    worker_.start<std::optional<int>>([today, days](Connection &own) { return Overdue::count(own, today, days); },
                                      [this, days](std::optional<std::optional<int>> count) {
                                          finish(count.value_or(std::nullopt), days);
                                      });
}

void OverdueStatus::finish(std::optional<int> count, int days)
{
    if (again_) {
        again_ = false;
        start();
        return;
    }
    if (count && label_)
        label_->setText(OverdueSetting::statusText(*count, days));
    emit counted();
}
