#include "platform/date_field.h"

#include "records/date_text.h"

#include <QDateTimeEdit>
#include <QLineEdit>

namespace DateField {

void pair(QLineEdit *edit, QDateTimeEdit *picker, bool withTime)
{
    picker->setCalendarPopup(true);
    picker->setDateTime(QDateTime::currentDateTime());
    edit->raise();
    QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, edit, [edit, withTime](const QDateTime &dt) {
        edit->setText(DateText::toText(withTime ? dt : QDateTime(dt.date(), QTime(0, 0))));
    });
}

} // namespace DateField
