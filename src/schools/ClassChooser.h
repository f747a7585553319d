#pragma once

#include <QComboBox>

class DataModule;

// cbClasseConcorsoSIDI of the member card: gives the current member a competition class.
// Opening the list rebuilds it from the classes ordered by name ("CANCELLA" first) and
// widens the chooser over the class box DENSIDI; closing it narrows it back. A choice writes
// DENSIDI (code, blank, name) and MAT (code) of the member, or empties both, and saves.
class ClassChooser : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kOpenWidth = 1200;
    static constexpr int kClosedWidth = 70;
    static constexpr int kClassBoxOpenWidth = 10;
    static constexpr int kClassBoxClosedWidth = 960;

    // classBox: the card's DENSIDI box (none: only the chooser changes width).
    ClassChooser(DataModule& dm, QWidget* classBox, QWidget* parent = nullptr);

    void cbClasseConcorsoSIDIDropDown();
    void cbClasseConcorsoSIDICloseUp();
    void cbClasseConcorsoSIDIClick(int index);

    void showPopup() override;
    void hidePopup() override;

private:
    void rebuildList();
    // Index 0 is "CANCELLA".
    void writeClass(int index);

    DataModule& m_dm;
    QWidget* m_classBox;
};
