#include "ClassChooser.h"

#include "data/DataModule.h"
#include "widgets/Guard.h"
#include "widgets/LookupMenu.h"

#include <QAbstractItemView>
#include <exception>

ClassChooser::ClassChooser(DataModule& dm, QWidget* parent) : QComboBox(parent), m_dm(dm) {
    setObjectName(QStringLiteral("cbClasseConcorsoSIDI"));
    setToolTip(QStringLiteral("Seleziona classe di concorso SIDI"));
    setPlaceholderText(QStringLiteral("Classe"));
    // Only the list widens: a wider chooser would push the card's layout (and the window)
    // wider instead of covering the class box.
    setFixedWidth(kWidth);
    view()->setMinimumWidth(kListWidth);
    connect(this, &QComboBox::activated, this,
            [this](int index) { Guard::run([&] { cbClasseConcorsoSIDIClick(index); }); });
}

void ClassChooser::showPopup() {
    Guard::run([this] { cbClasseConcorsoSIDIDropDown(); });
    QComboBox::showPopup();
}

void ClassChooser::cbClasseConcorsoSIDIDropDown() {
    rebuildList();
}

// Read on the scratch query, not through the classes dataset: the chooser offers every
// class whatever search, sort or edit tab "4. Classi di concorso" has going.
void ClassChooser::rebuildList() {
    Dataset& classes = m_dm.FQ;
    classes.open(QStringLiteral("SELECT SIDI, DEN FROM CLA ORDER BY DEN"));
    clear();
    addItem(LookupMenu::kClear);
    for (int position = 0; position < classes.recordCount(); ++position) {
        const QString sidi = classes.valueAt(position, 0).toString();
        const QString den = classes.valueAt(position, 1).toString();
        const QString text = sidi.isEmpty() || den.isEmpty() ? QString() : sidi + u' ' + den;
        addItem(text, sidi);
    }
    setCurrentIndex(-1);
}

void ClassChooser::cbClasseConcorsoSIDIClick(int index) {
    // The member is saved and the chooser emptied whatever happened before; the first
    // failure is reported afterwards.
    std::exception_ptr failure;
    try {
        writeClass(index);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        m_dm.SaveISC();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    setCurrentIndex(-1);
    if (failure)
        std::rethrow_exception(failure);
}

void ClassChooser::writeClass(int index) {
    Dataset& member = m_dm.ISC;
    member.edit();
    if (index == 0) {
        member.setNull(QStringLiteral("DENSIDI"));
        member.setNull(QStringLiteral("MAT"));
    } else {
        member.setValue(QStringLiteral("DENSIDI"), itemText(index));
        member.setValue(QStringLiteral("MAT"), itemData(index));
    }
}
