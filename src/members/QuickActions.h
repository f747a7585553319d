#pragma once

#include <QString>

class DataModule;
class Dataset;
class Prompter;

// The one-click actions beside the member card's fields: sex, paying flag, teacher card
// and web credentials of the current member (each saved at once with SaveISC), the check
// of the card's e-mail address and the lower-casing of the shown members' addresses.
class QuickActions {
public:
    QuickActions(DataModule& dm, Prompter& prompter);

    void bSexMClick();
    void bSexFClick();
    void bPaganteSIClick();
    void bPaganteNOClick();
    void bPaganteNullClick();
    void bGeneraCredenzialiClick();
    void bCancellaCredenzialiClick();
    void bCancCartaDocClick();
    // address: the text of the card's e-mail field.
    void bVerificaMailClick(const QString& address);
    // Every shown member (current query and filter) with a valid address gets it in lower
    // case; each changed row is written as the walk moves on, the last one is saved.
    void bLowercaseEmailClick();

    // "COGN NOME" for the questions, or "iscritto selezionato" when either is missing.
    static QString displayName(const Dataset& members);

private:
    // With no member rows shows text and returns false.
    bool requireMembers(const QString& text);

    DataModule& m_dm;
    Prompter& m_prompter;
};
