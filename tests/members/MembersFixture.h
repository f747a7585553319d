/*
 * Writes a fixed set of twelve ISC members through its own connection to the given target, then
 * gives members 1 and 12 a mobile number and adds one LISTEDES row naming lists L1 and L3. The
 * rows put null next to empty string in the same columns. State is null in rows 2, 7 and 8 and
 * empty in row 9. Credentials are empty in row 9 and null in most rows. L1 is empty in row 2 and
 * null elsewhere. The surname is empty in row 10. Emails include ones with a space or with a short
 * domain, and row 5 has none.
 */
#pragma once

#include "data/Connection.h"
#include "data/DatabaseTarget.h"

#include <QDate>
#include <QVariant>

// A dozen members holding the awkward cases of the members table's filters: missing and
// empty states, the padded "ATA " code, empty and missing lists, a mixed-case surname, an
// empty surname, invalid addresses, empty credentials.
inline void addMembersFixture(const DatabaseTarget& target) {
    Connection conn("fixture");
    conn.setTarget(target);
    conn.connect();
    // A default QVariant, which the insert passes as SQL NULL wherever a column is missing.
    const QVariant null;
    // Fields are in the same order as the INSERT's columns and bound parameters below. Reordering
    // one without the others shifts values into the wrong columns.
    struct Row {
        int id;
        QVariant cogn, nome, stato, codmat, ruolo, grado, l1, l3, cartadoc, usn, psw, email,
            iscdata, pagante, sede, note, tel;
    };
    // Row 2 has a mixed-case name and an email with a space. Row 4's "neri@x" has too short a
    // domain. The L3 list appears as "DIR" in row 2 and "dir" in row 7.
    const Row rows[] = {
        {1, "ROSSI", "MARIO", "I", "EEEE", "T.I.", "PRIMARIA", "RSU", null, 1, "1001", "p1",
         "mario.rossi@example.org", QDate(2020, 1, 10), "SI", "IC 1 MODENA", "Rinnovo", "059123"},
        {2, "Bianchi", "Anna", null, null, "N.T.", "INFANZIA", "", "DIR", null, null, null,
         "anna bianchi@example.org", null, null, null, "rinnovo tessera", null},
        {3, "VERDI", "LUCA", "X", "MMMM", "T.D.", "SECONDARIA I GRADO", null, null, null, null,
         null, "luca@example.org", QDate(2019, 5, 1), "NO", null, null, null},
        {4, "NERI", "ANNA", "F", "ATA", "ATA", null, null, null, null, "1004", "p4", "neri@x",
         QDate(2021, 2, 2), "SI", null, null, null},
        {5, "GIALLI", "PIERO", "I", "SSSS", "T.I.", "SECONDARIA II GRADO", null, null, null, null,
         null, null, QDate(2018, 3, 3), "SI", null, null, null},
        {6, "BLU", "SARA", "D", "AAAA", "T.D.", "INFANZIA", null, null, null, null, null,
         "sara@example.org", QDate(2022, 9, 1), "SI", "LICEO TASSONI", null, null},
        {7, "VIOLA", "EVA", null, "EEEE", "T.D.", "PRIMARIA", null, "dir", null, null, null,
         "eva@example.org", QDate(2023, 1, 1), null, null, null, null},
        {8, "ROSA", "ADA", null, "ATA", "ATA", null, null, null, null, null, null,
         "ada@example.org", QDate(2020, 6, 6), "SI", null, null, null},
        {9, "MORO", "ENZO", "", "EEEE", "T.I.", "MEDIA", null, null, null, "", "",
         "enzo@example.org", QDate(2020, 1, 1), "NO", null, null, null},
        {10, "", "X", "I", null, "T.I.", "ELEMENTARE", null, null, null, null, null,
         "x@example.org", QDate(2026, 1, 1), "SI", null, null, null},
        {11, "PINO", "ELIO", "P", "SSSS", "T.I.", "SECONDARIA II GRADO", null, null, null, null,
         null, "elio@example.org", QDate(2017, 1, 1), "SI", null, null, null},
        {12, "CORTI", "UGO", "I", "MMMM", "T.D.", "SECONDARIA I GRADO", null, null, 1, null, null,
         "ugo@example.org", QDate(2025, 5, 5), "NO", "IC 2 MODENA", null, null}};
    for (const Row& r : rows) {
        conn.execute("INSERT INTO ISC (ID, COGN, NOME, STATO, CODMAT, RUOLO, GRADO, L1, L3, "
                     "CARTADOC, USN, PSW, EMAIL, ISCDATA, PAGANTE, SEDE, NOTE, TEL) VALUES "
                     "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {r.id, r.cogn, r.nome, r.stato, r.codmat, r.ruolo, r.grado, r.l1, r.l3,
                      r.cartadoc, r.usn, r.psw, r.email, r.iscdata, r.pagante, r.sede, r.note,
                      r.tel});
    }
    // Only members 1 and 12 get a CELL; the other ten keep the column unset.
    conn.execute("UPDATE ISC SET CELL = '347 9876543' WHERE ID IN (1, 12)");
    // The single description row is stamped with the database's current time.
    conn.execute("INSERT INTO LISTEDES (DATA, L1DES, L3DES) VALUES (CURRENT_TIMESTAMP, "
                 "'Rappresentanti', 'Direttivo')");
}
