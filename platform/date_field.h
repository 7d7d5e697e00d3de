#pragma once
// A date field: an edit box lying over a date picker, so only the picker's drop-down
// button shows. Picking a date writes it as date text into the edit box; the edit
// box is what the program reads, and it can be typed into.
class QDateTimeEdit;
class QLineEdit;

namespace DateField {

// withTime: the picker's whole date-and-time value is written, else the day only.
void pair(QLineEdit *edit, QDateTimeEdit *picker, bool withTime);

} // namespace DateField
