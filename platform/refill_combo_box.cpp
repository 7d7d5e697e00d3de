/*
 * Signals the owner before opening the list, allowing a refill first.
 */
#include "platform/refill_combo_box.h"

RefillComboBox::RefillComboBox(QWidget *parent) : QComboBox(parent) {}

void RefillComboBox::showPopup()
{
    emit aboutToDrop();
    QComboBox::showPopup();
}
