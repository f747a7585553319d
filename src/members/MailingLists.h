#pragma once

#include <QString>

class DataModule;
class Prompter;

// The eight mailing lists: a member belongs to list k (1 to 8) when its label in column
// Lk is not empty; the lists' names are the newest row of LISTEDES.
class MailingLists {
public:
    static constexpr int kCount = 8;

    MailingLists(DataModule& dm, Prompter& prompter);

    // The member column of list k ("L1".."L8"), from a fixed list, never from input.
    static QString labelColumn(int k);
    // The LISTEDES column of the name of list k ("L1DES".."L8DES").
    static QString nameColumn(int k);

    // bSaveDesLClick: gives the current member the label (when not empty), then saves it.
    void assign(int k, const QString& label);
    // bCancListaClick: removes the current member from list k.
    void removeMember(int k);
    // bCancDesAllClick: removes the current member's label of list k from every member
    // whose label is exactly the same, after a question.
    void removeLabelFromEveryone(int k);
    // bSaveNomeLClick: saves the eight names of the current LISTEDES row (creating it when
    // the table is empty).
    void saveNames();

private:
    DataModule& m_dm;
    Prompter& m_prompter;
};
