#include "platform/date_field.h"

#include "platform/accessibility.h"
#include "platform/services.h"
#include "records/text/date_text.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSignalBlocker>

namespace DateField {

namespace {

// Date text with the time of day is long for the narrow boxes of some windows: the
// font shrinks (down to 7 points) until the whole text shows.
void fitText(QLineEdit *edit)
{
    QFont font = edit->parentWidget() ? edit->parentWidget()->font() : edit->font();
    const int room = edit->contentsRect().width() - 8;
    while (font.pointSizeF() > 7 && QFontMetrics(font).horizontalAdvance(edit->text()) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    edit->setFont(font);
    if (!edit->hasFocus()) // never move the cursor of someone typing
        edit->setCursorPosition(0);
}

// The picker shows only its drop-down button; a turn of the mouse wheel over it must
// not replace the date in the box.
class IgnoreWheel : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Wheel; }
};

} // namespace

void pair(QLineEdit *edit, QDateTimeEdit *picker, bool withTime)
{
    picker->setCalendarPopup(true);
    picker->setTimeSpec(Qt::UTC); // wall-clock values, never shifted to the local zone
    picker->installEventFilter(new IgnoreWheel(picker));
    picker->setDateTime(services().now());
    // One control for the keyboard and for assistive technology: the edit box, named
    // by its caption and holding the date. The picker is its drop-down button, for
    // the mouse.
    picker->setFocusPolicy(Qt::NoFocus);
    Accessibility::hideFromAssistiveTechnology(picker);
    edit->raise();
    edit->setTextMargins(0, 0, 0, 0);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { fitText(edit); });
    // A date typed or set in the box is the one the calendar opens on; the picker
    // follows quietly, without writing the box back while it is typed in.
    QObject::connect(edit, &QLineEdit::textChanged, picker, [picker, withTime](const QString &text) {
        QDateTime typed;
        if (!DateText::parse(text, &typed) || DateText::showsEmpty(typed))
            return;
        const QSignalBlocker quiet(picker);
        if (withTime)
            picker->setDateTime(DateText::wallClock(typed.date(), typed.time()));
        else
            picker->setDate(typed.date());
    });
    auto write = [edit, picker, withTime](const QDate &day) {
        const QDateTime picked = DateText::wallClock(day, withTime ? picker->time() : QTime(0, 0));
        edit->setText(DateText::toText(picked));
    };
    // A click on the calendar writes even the day the picker already holds.
    QObject::connect(picker->calendarWidget(), &QCalendarWidget::clicked, edit, write);
    QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, edit, [write](const QDateTime &dt) { write(dt.date()); });
}

} // namespace DateField
