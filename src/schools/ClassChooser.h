#pragma once

#include <QComboBox>

class DataModule;

// cbClasseConcorsoSIDI of the member card: gives the current member a competition class.
// Opening the list rebuilds it from all the classes ordered by name ("CANCELLA" first); a
// choice writes DENSIDI (code, blank, name) and MAT (code) of the member, or empties both,
// and saves. The chooser itself is narrow; its open list is wide enough for the long class
// names and covers the class box beside it.
class ClassChooser : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kWidth = 70;
    static constexpr int kListWidth = 1200;

    explicit ClassChooser(DataModule& dm, QWidget* parent = nullptr);

    void cbClasseConcorsoSIDIDropDown();
    void cbClasseConcorsoSIDIClick(int index);

    void showPopup() override;

private:
    void rebuildList();
    // Index 0 is "CANCELLA".
    void writeClass(int index);

    DataModule& m_dm;
};
