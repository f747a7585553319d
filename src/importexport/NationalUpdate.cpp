#include "NationalUpdate.h"

#include "BatchWriter.h"
#include "NationalColumns.h"
#include "NationalValues.h"
#include "common/Clock.h"
#include "data/Connection.h"

#include <QHash>

// Values the file leaves out (no date, an unknown paying flag, no grade) keep the stored
// ones through COALESCE, so one statement serves every member.
const char* const NationalUpdate::kUpdate =
    "UPDATE ISC SET COGN = :COGN, NOME = :NOME, SESSO = :SESSO, NUM = :NUM, "
    "NDATA = COALESCE(:NDATA, NDATA), ISCDATA = COALESCE(:ISCDATA, ISCDATA), UFF = :UFF, "
    "MAT = :MAT, QUALIFICA = :QUALIFICA, GRADO = COALESCE(:GRADO, GRADO), ENTE = :ENTE, "
    "PAGANTE = COALESCE(:PAGANTE, PAGANTE), RCOM = :RCOM, RPROV = :RPROV, IND = :IND, "
    "CAP = :CAP, TEL = :TEL, CELL = :CELL, EMAIL = :EMAIL, MODDATA2 = :MODDATA2 WHERE ID = :ID";

QString NationalUpdatePlan::summary() const {
    return QStringLiteral("Iscritti da aggiornare: %1; iscritti con un codice fiscale assente "
                          "dal file: %2.")
        .arg(matches.size())
        .arg(notInFile);
}

NationalUpdate::NationalUpdate(Connection& connection, std::shared_ptr<const GridTable> grid,
                               std::vector<MemberKey> members)
    : m_connection(connection), m_grid(std::move(grid)), m_members(std::move(members)) {}

NationalUpdatePlan NationalUpdate::plan() const {
    // The first row of each code wins, as a scan from the top would find it.
    QHash<QString, int> rowOfCode;
    const GridTable& grid = *m_grid;
    for (int r = grid.rowCount() - 1; r >= 1; --r) {
        const QStringView code = grid.cellView(NationalColumns::FiscalCode, r).trimmed();
        if (!code.isEmpty())
            rowOfCode.insert(code.toString(), r);
    }
    NationalUpdatePlan plan;
    for (size_t m = 0; m < m_members.size(); ++m) {
        const QVariant& code = m_members[m].fiscalCode;
        if (code.isNull())
            continue;
        const auto row = rowOfCode.constFind(code.toString().trimmed());
        if (row == rowOfCode.cend())
            ++plan.notInFile;
        else
            plan.matches.push_back({int(m), *row});
    }
    return plan;
}

int NationalUpdate::run(const NationalUpdatePlan& plan) {
    const GridTable& grid = *m_grid;
    const QDate today = Clock::today();
    BatchWriter writer(m_connection, QString::fromLatin1(kUpdate));
    int written = 0;
    writer.write(
        int(plan.matches.size()),
        [&](int i) {
            const NationalUpdatePlan::Match& match = plan.matches[size_t(i)];
            const MemberKey& member = m_members[size_t(match.member)];
            if (onMember)
                onMember(match.member + 1);
            QVariantMap params = NationalValues::updateParameters(grid, match.row, member.grade);
            params.insert(QStringLiteral("ID"), member.id);
            params.insert(QStringLiteral("MODDATA2"), today);
            return params;
        },
        [&](int first, int end) {
            written += end - first;
            if (!onWritten)
                return;
            QStringList lines;
            for (int i = first; i < end; ++i) {
                const int row = plan.matches[size_t(i)].row;
                lines << QStringLiteral("* ") + NationalValues::memberName(grid, row);
            }
            onWritten(lines);
        });
    return written;
}

std::vector<MemberKey> NationalUpdate::allMembers(Connection& connection) {
    const SqlResult result =
        connection.select(QStringLiteral("SELECT ID, CF, GRADO FROM ISC ORDER BY COGN, NOME"));
    std::vector<MemberKey> members;
    members.reserve(result.rows.size());
    for (const SqlRow& row : result.rows)
        members.push_back({row[0], row[1], row[2].toString()});
    return members;
}
