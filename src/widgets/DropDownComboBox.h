#pragma once

#include <QComboBox>

// A combo box that says when its list is about to drop down, so that the list can be
// rebuilt at each opening.
class DropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        emit aboutToShowPopup();
        QComboBox::showPopup();
    }

signals:
    void aboutToShowPopup();
};
