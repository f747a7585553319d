#pragma once

#include "GridTable.h"
#include "NationalRun.h"
#include "RowProblems.h"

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
    QVariant fiscalCode; // null for a member without one; as stored
    QString grade;
};

// What the update will do: which member takes which row of the file, with every value
// converted and checked against the columns it goes to.
struct NationalUpdatePlan {
    struct Match {
        int member; // index in the members list
        int row;    // grid row
    };
    std::vector<Match> matches; // in the order of the members list
    int notInFile = 0;          // members with a fiscal code the file does not hold
    int unstorable = 0;         // members whose row has a value the register cannot hold
    RowProblems problems;

    QString summary() const;
    QStringList problemLines() const;
};

// AggiornaDaDbNazionale and LeggiDatiPerAggiornamentoDaCodCF without their window: every
// member whose fiscal code (without surrounding blanks, in upper case) is in the file's
// column 1 gets the data that change over time from the first row holding that code.
class NationalUpdate : public NationalRun {
public:
    static const char* const kUpdate;

    NationalUpdate(Connection& connection, std::shared_ptr<const GridTable> grid,
                   std::vector<MemberKey> members);

    // Reads the columns' sizes and plans the run.
    NationalUpdatePlan plan() const;

    // Progress: the member being written (from 1). Members whose code changed (or who were
    // deleted) since the plan are left out when their batch is written, and listed.
    std::function<void(int member)> onMember;

    // Updates the planned members. A member the database refuses stops the run with an
    // error that names its row, after the members before it are stored; it is left unchanged.
    NationalRunResult run(const NationalUpdatePlan& plan);

    // The members of the register in name order (the headless command's list).
    static std::vector<MemberKey> allMembers(Connection& connection);

private:
    Connection& m_connection;
    std::shared_ptr<const GridTable> m_grid;
    std::vector<MemberKey> m_members;
};
