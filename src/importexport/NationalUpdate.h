#pragma once

#include "GridTable.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class Connection;

// A registered member as the update sees it: in the order of the members list.
struct MemberKey {
    QVariant id;
    QVariant fiscalCode; // null for a member without one
    QString grade;
};

// What the update will do: which member takes which row of the file.
struct NationalUpdatePlan {
    struct Match {
        int member; // index in the members list
        int row;    // grid row
    };
    std::vector<Match> matches; // in the order of the members list
    int notInFile = 0;          // members with a fiscal code the file does not hold

    QString summary() const;
};

// AggiornaDaDbNazionale and LeggiDatiPerAggiornamentoDaCodCF without their window: every
// member whose fiscal code (blanks at both ends removed) is in the file's column 1 gets the
// data that change over time from the first row holding that code.
class NationalUpdate {
public:
    static const char* const kUpdate;

    NationalUpdate(Connection& connection, std::shared_ptr<const GridTable> grid,
                   std::vector<MemberKey> members);

    NationalUpdatePlan plan() const;

    // Progress: the member being read (from 1). Written: list lines of members now stored.
    std::function<void(int member)> onMember;
    std::function<void(const QStringList& lines)> onWritten;

    // Updates the planned members; returns the number written. A failing member stops the
    // run with its error after the members before it are stored; it is left unchanged.
    int run(const NationalUpdatePlan& plan);

    // The members of the register in name order (the headless command's list).
    static std::vector<MemberKey> allMembers(Connection& connection);

private:
    Connection& m_connection;
    std::shared_ptr<const GridTable> m_grid;
    std::vector<MemberKey> m_members;
};
