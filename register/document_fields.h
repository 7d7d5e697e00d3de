#pragma once
// The fields of the document form (收文登记表's row as the register window and the edit
// window show it): one row each, giving the column, the caption, the entry control and
// its kind, and where the control sits in each window. Both windows build their entry
// controls from this table, in its order (which is also the Tab order), move values
// between the controls and a Document's columns by the column named here, clear it for
// a new registration and lock it after a save. Documents reads and writes a row's
// columns by name, so showing one more column of the table is one more row here.
#include <QList>
#include <QRect>
#include <QStringList>

namespace DocumentFields {

// The control a field is shown in, and so how its value is read and stored.
enum class Kind {
    Text,     // a one-line box; stored as text
    Date,     // a one-line box lying over a date picker; stored as a date
    Unit,     // a one-line box over the drop-down of sender units; stored as text
    Choice,   // a combo box of fixed items that also takes a typed text; stored as shown
    Count,    // a whole-number box; stored as a 32-bit integer
    LongText, // a text area that Tab leaves; stored as text
};

// Who reads and stores the field.
enum class Use {
    Stored, // the form, with the other fields, from and to the document's row
    Own,    // the window itself (登记号 is the key; the file path is the attachment's)
};

// The two windows that show the form.
enum class Window { Register, Edit };

struct Field {
    const char *column;  // the column of 收文登记表
    const char *caption; // the caption left of the control; nullptr when its group box names it
    const char *control; // the control's object name
    Kind kind;
    Use use;
    int group;          // the group box (1 to 4) the control sits in
    QRect inRegister;   // its place in the register window; a null rect: not shown there
    QRect inEdit;       // its place in the edit window
    int pickerWidth = 0; // Date: the width of the picker under the box
    QStringList items = {}; // Choice: the items offered
    // The edit window leaves the stored value as it is when the box was emptied.
    bool keptWhenEmptied = false;

    QRect placeIn(Window w) const { return w == Window::Register ? inRegister : inEdit; }
    bool shownIn(Window w) const { return !placeIn(w).isNull(); }
};

// Every field, in the order the windows create them.
const QList<Field> &all();

// The field stored in `column`; nullptr when there is none.
const Field *find(const char *column);

// The object name of the control that goes with a field's own (the date picker, or the
// drop-down of sender units): its kind's prefix and the part of the name after "_".
QString companionName(const Field &field);

} // namespace DocumentFields
