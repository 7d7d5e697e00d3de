/*
 * Lays a drop-down button beside an edit box and fills its list from the database. Each drop first
 * reconnects if needed, then reads the units again, so the list follows changes to the table. A
 * chosen unit is copied into the edit box, which alone holds the field's value.
 */
#include "platform/sender_unit_field.h"

#include "platform/window_parts.h"

#include "platform/refill_combo_box.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "records/recordset.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace SenderUnitField {

const char *const kListQuery = "select * from 来文单位信息表 order by 单位名称";

void refill(RefillComboBox *combo, Recordset &recordset)
{
    // Refilling moves the current index; that is no choice of the user's.
    const QSignalBlocker quiet(combo);
    combo->clear();
    recordset.open(QString::fromUtf8(kListQuery));
    const int count = recordset.recordCount();
    recordset.moveFirst();
    for (int i = 0; i < count; ++i) {
        combo->addItem(recordset.text("单位名称"));
        recordset.moveNext();
    }
    recordset.close();
    // Adding the first item to an empty combo makes it current, so the selection is cleared again.
    combo->setCurrentIndex(-1);
}

// Call this once the edit box has its final geometry, which is read a single time here. The two
// widgets need the same parent for the coordinates and the stacking to agree. The drop handler
// keeps references to the connection and the recordset, so both must outlive the combo.
void pair(QLineEdit *edit, RefillComboBox *combo, Connection &connection, Recordset &recordset)
{
    const QRect place = edit->geometry();
    combo->setGeometry(place.x(), place.y(), place.width() + 16, place.height());
    combo->setEditable(false);
    // The combo is only its button; the keyboard stays with the edit box.
    combo->setFocusPolicy(Qt::NoFocus);
    // Raised above the combo, the edit box covers all but its rightmost 16 pixels: a box 200 wide
    // leaves a combo of 216 showing only the strip from 200 on.
    edit->raise();
    QObject::connect(combo, &RefillComboBox::aboutToDrop, combo, [combo, &connection, &recordset] {
        WindowParts::reconnectIfClosed(connection, recordset);
        refill(combo, recordset);
    });
    QObject::connect(combo, &QComboBox::textActivated, edit, [edit](const QString &unit) { edit->setText(unit); });
}

} // namespace SenderUnitField
