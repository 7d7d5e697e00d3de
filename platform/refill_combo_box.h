#pragma once
// A combo box whose owner refills the list each time it is about to drop down
// (the login name box, the sender-unit field).
#include <QComboBox>

class RefillComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit RefillComboBox(QWidget *parent = nullptr);

    void showPopup() override;

signals:
    // Emitted before the list is shown; items added by a receiver appear in it.
    void aboutToDrop();
};
