#pragma once

#include <QString>
#include <QStringList>

class DataModule;
class Dataset;
class Prompter;
class QWidget;

// The member card's lookup menus. Each press of a button builds its menu afresh
// ("CANCELLA" first) and pops it up under the button; the handler of the chosen entry
// writes the coded columns of the current member and saves it.
class MemberLookupMenus {
public:
    // homeCity: the branch's city in capital letters, offered first by "Comune...".
    MemberLookupMenus(DataModule& dm, Prompter& prompter, QString homeCity);

    void bCaricaMenuStatoIscrizioneClick(QWidget* button);
    void bCaricaMenuRuoloClick(QWidget* button);
    void bCaricaMenuGradoClick(QWidget* button);
    void bCaricaMenuRuoloQualifica(QWidget* button);
    void bCaricaComuneClick(QWidget* button);
    void bCaricaDenominazioneClick(QWidget* button);

    void OnClickInserisciStatoIscrizioneHandler(const QString& caption);
    void OnClickInserisciTempoHandler(const QString& caption);
    void OnClickInserisciGradoHandler(const QString& caption);
    void OnClickInserisciRuoloHandler(const QString& caption);
    void OnClickInserisciComuneHandler(const QString& caption);
    void OnClickInserisciDenominazioneHandler(const QString& caption);

private:
    // Pops up "CANCELLA" + entries; the chosen caption, or an empty text.
    QString choose(QWidget* button, const QStringList& entries, int pointSize = 12);
    // Every school's municipality and name (in this order), by municipality.
    const Dataset& readSchools();
    // The school's name: the member gets it as SEDE, and also the school's COMUNE and UFF
    // when exactly one school has that name.
    void assignSchool(const QString& name);

    DataModule& m_dm;
    Prompter& m_prompter;
    QString m_homeCity;
};
