#pragma once
// The sender-unit field: an edit box lying over a combo box that is 16 pixels wider, so
// only the combo's drop-down button shows. Each time the list is about to drop down it
// is refilled with every 单位名称 of 来文单位信息表 in ascending order; choosing an item
// writes it into the edit box. The edit box is what the program reads; a unit that is
// not in the list may be typed.
class Connection;
class QLineEdit;
class RefillComboBox;

namespace SenderUnitField {

// Lays `combo` under `edit` (same place, 16 pixels wider) and wires the refill and the
// copy of a chosen item. `connection` is the owning window's; it must live as long as
// the combo box. A closed connection is reopened before a refill.
void pair(QLineEdit *edit, RefillComboBox *combo, Connection &connection);

// Empties the list and fills it with the unit names, sorted by name.
void refill(RefillComboBox *combo, Connection &connection);

} // namespace SenderUnitField
