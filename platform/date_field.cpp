#include "platform/date_field.h"

#include "platform/services.h"
#include "records/date_text.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLineEdit>

namespace DateField {

void pair(QLineEdit *edit, QDateTimeEdit *picker, bool withTime)
{
    picker->setCalendarPopup(true);
    picker->setDateTime(services().now());
    edit->raise();
    auto write = [edit, picker, withTime](const QDate &day) {
        const QDateTime picked(day, withTime ? picker->time() : QTime(0, 0));
        edit->setText(DateText::toText(picked));
    };
    // A click on the calendar writes even the day the picker already holds.
    QObject::connect(picker->calendarWidget(), &QCalendarWidget::clicked, edit, write);
    QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, edit, [write](const QDateTime &dt) { write(dt.date()); });
}

} // namespace DateField
