#include "register/sender_unit_field.h"

#include "platform/refill_combo_box.h"
#include "platform/window_parts.h"
#include "tables/sender_units.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace SenderUnitField {

void refill(RefillComboBox *combo, Connection &connection)
{
    // Refilling moves the current index; that is no choice of the user's.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(SenderUnits::namesByName(connection));
    combo->setCurrentIndex(-1);
}

void pair(QLineEdit *edit, RefillComboBox *combo, Connection &connection)
{
    const QRect place = edit->geometry();
    combo->setGeometry(place.x(), place.y(), place.width() + 16, place.height());
    combo->setEditable(false);
    // The combo is only its button; the keyboard stays with the edit box.
    combo->setFocusPolicy(Qt::NoFocus);
    edit->raise();
    QObject::connect(combo, &RefillComboBox::aboutToDrop, combo, [combo, &connection] {
        WindowParts::reconnectIfClosed(connection);
        refill(combo, connection);
    });
    QObject::connect(combo, &QComboBox::textActivated, edit, [edit](const QString &unit) { edit->setText(unit); });
}

} // namespace SenderUnitField
