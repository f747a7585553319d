/*
 * Plans and runs the update of registered members from the national file in the import grid.
 * allMembers loads each member's identifier, fiscal code and grade. plan() matches members to grid
 * rows by code key and checks each matched row's values against the ISC columns. run() writes the
 * matches through a BatchWriter with the fixed UPDATE, whose WHERE on ID and CF leaves alone a
 * member changed or deleted since the plan; the left-out lines describe such rows.
 */
#include "NationalUpdate.h"

#include "BatchWriter.h"
#include "NationalColumns.h"
#include "NationalValues.h"
#include "RowRefusal.h"
#include "common/Clock.h"
#include "data/Connection.h"

#include <QHash>

// Values the file leaves out (no date, an unknown paying flag, no sex, no grade) keep the
// stored ones through COALESCE, so one statement serves every member. The member is
// written only while it still has the code it was matched by.
const char* const NationalUpdate::kUpdate =
    "UPDATE ISC SET COGN = :COGN, NOME = :NOME, SESSO = COALESCE(:SESSO, SESSO), NUM = :NUM, "
    "NDATA = COALESCE(:NDATA, NDATA), ISCDATA = COALESCE(:ISCDATA, ISCDATA), UFF = :UFF, "
    "MAT = :MAT, QUALIFICA = :QUALIFICA, GRADO = COALESCE(:GRADO, GRADO), ENTE = :ENTE, "
    "PAGANTE = COALESCE(:PAGANTE, PAGANTE), RCOM = :RCOM, RPROV = :RPROV, IND = :IND, "
    "CAP = :CAP, TEL = :TEL, CELL = :CELL, EMAIL = :EMAIL, MODDATA2 = :MODDATA2 "
    "WHERE ID = :ID AND CF = :CF";

QString NationalUpdatePlan::summary() const {
    return QStringLiteral("Iscritti da aggiornare: %1; iscritti con un codice fiscale assente "
                          "dal file: %2; iscritti con valori che il database non può registrare "
                          "(saltati): %3; valori non riconosciuti (il campo resta invariato): %4.")
        .arg(matches.size())
        .arg(notInFile)
        .arg(unstorable)
        .arg(problems.valuesLeftOut());
}

QStringList NationalUpdatePlan::problemLines() const {
    return problems.lines(QStringLiteral("il campo resta invariato"));
}

NationalUpdate::NationalUpdate(Connection& connection, std::shared_ptr<const GridTable> grid,
                               std::vector<MemberKey> members)
    : m_connection(connection), m_grid(std::move(grid)), m_members(std::move(members)) {}

NationalUpdatePlan NationalUpdate::plan() const {
    const ColumnKinds::TableColumns columns = m_connection.columns(QStringLiteral("ISC"));
    // The first row of each code wins, as a scan from the top would find it.
    QHash<QString, int> rowOfCode;
    const GridTable& grid = *m_grid;
    // Going upward, each insert overwrites the entry of a lower row. A code on rows 9 and 5 is
    // stored as 9 first and then replaced by 5.
    for (int r = grid.rowCount() - 1; r >= 1; --r) {
        const QString key = NationalValues::codeKey(grid.cellView(NationalColumns::FiscalCode, r));
        // Rows whose key is empty are not indexed, so they match no member.
        if (!key.isEmpty())
            rowOfCode.insert(key, r);
    }
    NationalUpdatePlan plan;
    for (size_t m = 0; m < m_members.size(); ++m) {
        const MemberKey& member = m_members[m];
        // A member with a null CF is skipped without being counted anywhere in the plan.
        if (member.fiscalCode.isNull())
            continue;
        const auto row = rowOfCode.constFind(NationalValues::codeKey(member.fiscalCode.toString()));
        if (row == rowOfCode.cend()) {
            ++plan.notInFile;
            continue;
        }
        if (!checkValues(plan.problems, grid, *row,
                         NationalValues::updateValues(grid, *row, member.grade), columns)) {
            ++plan.unstorable;
            continue;
        }
        // A match keeps the member's position in m_members rather than its identifier, so run can
        // find the member's id, stored code and grade again.
        plan.matches.push_back({int(m), *row});
    }
    return plan;
}

NationalRunResult NationalUpdate::run(const NationalUpdatePlan& plan) {
    const GridTable& grid = *m_grid;
    // Unlike the import's timestamp, only today's date is stored in MODDATA2 for every updated
    // member.
    const QDate today = Clock::today();
    const auto parameters = [&](int index) {
        const NationalUpdatePlan::Match& match = plan.matches[size_t(index)];
        const MemberKey& member = m_members[size_t(match.member)];
        QVariantMap params = NationalValues::updateValues(grid, match.row, member.grade).params;
        params.insert(QStringLiteral("ID"), member.id);
        // The stored code is bound as read, not its key, so the WHERE clause matches only while CF
        // is unchanged in the register.
        params.insert(QStringLiteral("CF"), member.fiscalCode);
        params.insert(QStringLiteral("MODDATA2"), today);
        return params;
    };
    NationalRunResult result;
    BatchWriter::Steps steps;
    steps.parameters = parameters;
    // onMember gets the member's position in the allMembers list, counted from 1.
    steps.onRow = [&](int index) {
        if (onMember)
            onMember(plan.matches[size_t(index)].member + 1);
    };
    steps.stopRequested = stopRequested;
    steps.committed = [&](const BatchWriter::Batch& batch) {
        const auto rowOf = [&](int i) { return plan.matches[size_t(i)].row; };
        tellBatch(
            result, batch,
            [&](int i) {
                return QStringLiteral("* ") + NationalValues::memberName(grid, rowOf(i));
            },
            [&](int i) {
                return QStringLiteral("- %1, Codice fiscale: l'iscritto è stato modificato o "
                                      "eliminato nel frattempo; riga saltata")
                    .arg(rowPlace(grid, rowOf(i)));
            });
    };
    BatchWriter writer(m_connection, QString::fromLatin1(kUpdate));
    try {
        // false means the operator stopped the run; batches already committed stay written and
        // counted.
        result.stopped = !writer.write(int(plan.matches.size()), steps);
    } catch (const RowRefused& refused) {
        throw rowRefusal(rowPlace(grid, plan.matches[size_t(refused.index())].row), refused,
                         parameters(refused.index()), m_connection.columns(QStringLiteral("ISC")));
    }
    return result;
}

std::vector<MemberKey> NationalUpdate::allMembers(Connection& connection) {
    // Members are ordered by surname and then name, so the positions given to onMember follow that
    // order.
    const SqlResult result =
        connection.select(QStringLiteral("SELECT ID, CF, GRADO FROM ISC ORDER BY COGN, NOME"));
    std::vector<MemberKey> members;
    members.reserve(result.rows.size());
    for (const SqlRow& row : result.rows)
        members.push_back({row[0], row[1], row[2].toString()});
    return members;
}
