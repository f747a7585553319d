/*
 * Builds the SQL text for the member list's filters, plus the search predicate run on rows already
 * loaded. Most statements select every ISC column and end with the same surname, name order. The
 * filter menu is built once, on the first call of menuItems, and kept for the rest of the run.
 * Varying parts are filled in as %1 substitutions or left as named parameters (:DATA, :ISCDATA)
 * that the caller binds.
 */
#include "MemberFilters.h"

#include "MailingLists.h"

#include <QHash>

namespace MemberFilters {

namespace {

// Parenthesised so that its OR stays inside when joined to other conditions with AND.
const QString kNotOutOrRetired =
    QStringLiteral("(STATO<>'X' AND STATO<>'F' AND STATO<>'P' OR STATO IS NULL)");
const QString kNotAta = QStringLiteral("(CODMAT<>'ATA' OR CODMAT IS NULL)");
const QString kOrder = QStringLiteral(" ORDER BY COGN, NOME");

// For example, gradeStatement("PRIMARIA") selects GRADO='PRIMARIA' among members not in state X, F
// or P and not of subject code ATA; a NULL STATO or CODMAT passes.
QString gradeStatement(const char* grade) {
    return QStringLiteral("SELECT * FROM ISC WHERE GRADO='%1' AND %2 AND %3")
               .arg(QLatin1String(grade), kNotOutOrRetired, kNotAta) +
           kOrder;
}

QString stateStatement(const char* state) {
    return QStringLiteral("SELECT * FROM ISC WHERE (STATO='%1' AND STATO<>'X') OR STATO IS NULL "
                          "AND (CODMAT<>'ATA' OR CODMAT IS NULL)")
               .arg(QLatin1String(state)) +
           kOrder;
}

// The list number fills both %1 markers, so listStatement(3) tests column L3.
QString listStatement(int k) {
    return QStringLiteral("SELECT * FROM ISC WHERE (L%1<>NULL OR L%1<>'')").arg(k) + kOrder;
}

QVector<MenuItem> buildMenu() {
    const QString grades = QStringLiteral("1. ORDINE DI SCUOLA");
    const QString states = QStringLiteral("6. STATO");
    const QString lists = QStringLiteral("7. MAILING LIST");
    const QString without = QStringLiteral("8.  PRIVI DI");
    QVector<MenuItem> items = {
        {0, grades, "INFANZIA", gradeStatement("INFANZIA")},
        {0, grades, "PRIMARIA", gradeStatement("PRIMARIA")},
        {0, grades, "SEC. I GRADO", gradeStatement("SECONDARIA I GRADO")},
        {0, grades, "SEC. II GRADO", gradeStatement("SECONDARIA II GRADO")},
        {0, {}, "2. TEMPO DETERMINATO",
         "SELECT * FROM ISC WHERE RUOLO='T.D.' AND STATO<>'X' AND STATO<>'F' AND STATO<>'P' AND "
         "CODMAT<>'ATA' ORDER BY COGN, NOME"},
        {0, {}, "3. TEMPO INDETERMINATO",
         "SELECT * FROM ISC WHERE RUOLO='T.I.' AND STATO<>'X' AND STATO<>'F' AND STATO<>'P' AND "
         "(CODMAT<>'ATA' OR CODMAT IS NULL) ORDER BY COGN, NOME"},
        {0, {}, "4. TESORO TUTTI",
         "SELECT * FROM ISC WHERE (RUOLO='T.I.' OR RUOLO='T.D.') AND (CODMAT<>'ATA' OR CODMAT IS "
         "NULL) AND STATO<>'X' AND STATO<>'F' AND STATO<>'P' ORDER BY COGN, NOME"},
        {0, {}, "5. NON TESORO",
         "SELECT * FROM ISC WHERE (RUOLO='N.T.' AND STATO<>'X' AND STATO<>'F') OR STATO IS NULL "
         "AND (CODMAT<>'ATA' OR CODMAT IS NULL) ORDER BY COGN, NOME"},
        {0, states, "ISCRITTI = I", stateStatement("I")},
        {0, states, "FUORI PROVINCIA = F", stateStatement("F")},
        {0, states, "DA FUORI PROVINCIA = D", stateStatement("D")},
        {0, states, "PENSIONATI = P", stateStatement("P")},
        {0, states, "EX ISCRITTI = X", "SELECT * FROM ISC WHERE STATO='X' ORDER BY COGN, NOME"},
        {0, states, "DA DEFINIRE",
         "SELECT * FROM ISC WHERE (STATO='' AND STATO<>'X') OR STATO IS NULL ORDER BY COGN, NOME"}};
    // Each mailing-list item also records its list number in the list field.
    for (int k = 1; k <= MailingLists::kCount; ++k)
        items.append({0, lists, QStringLiteral("LISTA %1").arg(k), listStatement(k), k});
    items += QVector<MenuItem>{
        {0, without, "COGNOME",
         "SELECT * FROM ISC WHERE (COGN=NULL OR COGN='') AND (STATO<>'X' OR STATO IS NULL) ORDER "
         "BY COGN, NOME"},
        {0, without, "E-MAIL VALIDA",
         "SELECT * FROM ISC WHERE (EMAIL IS NULL OR EMAIL NOT LIKE '_%@__%.__%' OR EMAIL LIKE '% %' "
         "OR EMAIL LIKE '%<%' OR EMAIL LIKE '%>%' OR EMAIL LIKE '%(%' OR EMAIL LIKE '%)%' OR EMAIL "
         "LIKE '%[%' OR EMAIL LIKE '%]%' OR EMAIL LIKE '%;%' OR EMAIL LIKE '%:%' OR EMAIL LIKE "
         "'%,%' OR EMAIL LIKE '%/%' ) ORDER BY COGN, NOME"},
        {0, without, "NOME UTENTE",
         "SELECT * FROM ISC WHERE (USN IS NULL OR USN='') AND (STATO<>'X' OR STATO IS NULL) ORDER "
         "BY COGN, NOME"},
        {0, without, "PASSWORD",
         "SELECT * FROM ISC WHERE (PSW IS NULL OR PSW='') AND (STATO<>'X' OR STATO IS NULL) ORDER "
         "BY COGN, NOME"},
        {0, without, "DATA DI ISCRIZIONE",
         "SELECT * FROM ISC WHERE ISCDATA IS NULL ORDER BY COGN, NOME"},
        {0, {}, "9. SELEZIONATI", {}},
        {0, {}, "10. CON CARTA DOCENTE=1", "SELECT * FROM ISC WHERE CARTADOC=1 ORDER BY COGN, NOME"},
        {0, {}, "11. ISCRITTI entro la data selezionata",
         "SELECT * FROM ISC WHERE (RUOLO='T.I.' OR RUOLO='T.D.') AND (CODMAT<>'ATA' OR CODMAT IS "
         "NULL) AND STATO<>'X' AND STATO<>'F' AND STATO<>'P' AND (PAGANTE<>'NO') AND ISCDATA <= "
         ":ISCDATA ORDER BY COGN, NOME"}};
    // Tags follow menu order from 1. With eight lists, "9. SELEZIONATI" lands on 28 and "11.
    // ISCRITTI entro la data selezionata" on 30, the values of kSelectedTag and
    // kEnrolledByDateTag, so adding or moving an item shifts the tags those constants expect.
    for (int i = 0; i < items.size(); ++i)
        items[i].tag = i + 1;
    return items;
}

} // namespace

QString optionStatement(int option) {
    switch (option) {
    case 1:
        return QStringLiteral("SELECT * FROM ISC WHERE (STATO<>'X' OR STATO IS NULL) AND "
                              "(CODMAT<>'ATA' OR CODMAT IS NULL) ORDER BY COGN, NOME");
    case 2:
        return QStringLiteral("SELECT * FROM ISC WHERE CODMAT='ATA' ORDER BY COGN, NOME");
    // Option 0 and any value other than 1 or 2 select every member.
    default:
        return kAllMembers;
    }
}

QString resetStatement(int option) {
    switch (option) {
    case 1:
        return QStringLiteral(
            "SELECT * FROM ISC WHERE STATO<>'X' OR STATO IS NULL ORDER BY COGN, NOME");
    case 2:
        // Unlike option 2 of optionStatement, the reset for ATA matches on RUOLO, not CODMAT.
        return QStringLiteral("SELECT * FROM ISC WHERE RUOLO='ATA' ORDER BY COGN, NOME");
    default:
        return kAllMembers;
    }
}

const QVector<MenuItem>& menuItems() {
    // Built on first use and shared by every later call.
    static const QVector<MenuItem> items = buildMenu();
    return items;
}

QString gradeCode(bool infanzia, bool primaria, bool secondaria1, bool secondaria2) {
    // Position i holds the digit i+1 when its box is ticked and 0 otherwise, so primaria with
    // secondaria2 gives "0204".
    QString code = QStringLiteral("0000");
    const bool boxes[] = {infanzia, primaria, secondaria1, secondaria2};
    for (int i = 0; i < 4; ++i) {
        if (boxes[i])
            code[i] = QChar(u'1' + i);
    }
    return code;
}

QStringList acceptedGrades(const QString& code) {
    static const QHash<QString, QStringList> table = {
        {"1000", {"INFANZIA"}},
        {"0200", {"PRIMARIA"}},
        {"0030", {"SECONDARIA I GRADO"}},
        {"0004", {"SECONDARIA II GRADO"}},
        {"1200", {"INFANZIA", "PRIMARIA"}},
        {"1030", {"INFANZIA", "MEDIA"}},
        {"1004", {"INFANZIA", "SECONDARIA II GRADO"}},
        {"0230", {"PRIMARIA", "SECONDARIA I GRADO"}},
        {"0204", {"PRIMARIA", "SECONDARIA II GRADO"}},
        {"0034", {"SECONDARIA I GRADO", "SECONDARIA II GRADO"}},
        {"1230", {"INFANZIA", "PRIMARIA", "SECONDARIA I GRADO"}},
        {"1204", {"INFANZIA", "ELEMENTARE", "SECONDARIA II GRADO"}},
        {"1034", {"INFANZIA", "SECONDARIA I GRADO", "SECONDARIA II GRADO"}},
        {"0234", {"PRIMARIA", "SECONDARIA I GRADO", "SECONDARIA II GRADO"}},
        {"1234", {"INFANZIA", "PRIMARIA", "SECONDARIA I GRADO", "SECONDARIA II GRADO"}}};
    // A code missing from the table, such as "0000" with no box ticked, gives an empty list.
    return table.value(code);
}

QString changeDateStatement(int button) {
    static const char* const kComparisons[] = {"=", "<", ">"};
    // Out-of-range buttons are clamped: -1 compares with = and 5 with >.
    return QStringLiteral("SELECT * FROM ISC WHERE MODDATA2 %1 :DATA ORDER BY COGN, NOME")
        .arg(QLatin1String(kComparisons[std::clamp(button, 0, 2)]));
}

QStringList fixedSearchCaptions() {
    return {"Cognome",  "Nome",           "Codice Fiscale",   "Telefono",         "Cellulare",
            "E-mail",   "Codice materia", "Istituto (alias)", "Comune residenza", "Note"};
}

Dataset::RowPredicate searchPredicate(const Dataset& members, int entry, const QString& text,
                                      const QString& listColumn) {
    static const char* const kColumns[] = {"COGN", "NOME", "CF",   "TEL",  "CELL",
                                           "EMAIL", "CODMAT", "SEDE", "RCOM", "NOTE"};
    // Entries 0 to 9 take their column from kColumns, and a negative entry falls back to COGN;
    // higher entries search listColumn.
    const QString columnName = entry < 10 ? QLatin1String(kColumns[std::max(entry, 0)]) : listColumn;
    const int column = members.fieldIndex(columnName);
    std::function<bool(const QString&)> matches;
    switch (entry) {
    case 3:
    case 4:
    case 6:
        // Telefono, Cellulare and Codice materia match the text as typed, as a prefix.
        matches = [text](const QString& v) { return v.startsWith(text); };
        break;
    case 5:
        // E-mail lowercases the text first, so "Rossi" finds a value starting "rossi" but not one
        // starting "Rossi".
        matches = [t = text.toLower()](const QString& v) { return v.startsWith(t); };
        break;
    case 7:
        // Istituto (alias), column SEDE, is the only entry matched anywhere in the value rather
        // than at the start.
        matches = [t = text.toUpper()](const QString& v) { return v.contains(t); };
        break;
    case 0:
    case 1:
    case 2:
    case 8:
        matches = [t = text.toUpper()](const QString& v) { return v.startsWith(t); };
        break;
    default: // "Note" and the lists
        // The value must start with the text wholly upper-cased or wholly lower-cased: "Ab"
        // matches "ABC" and "abc", not "Abc".
        matches = [upper = text.toUpper(), lower = text.toLower()](const QString& v) {
            return v.startsWith(upper) || v.startsWith(lower);
        };
        break;
    }
    // The column index is found once, when the predicate is built; a negative index makes every
    // row fail.
    return [column, matches](const Dataset& ds, RowId row) {
        if (column < 0)
            return false;
        const QVariant v = ds.rowValue(row, column);
        return !v.isNull() && matches(v.toString());
    };
}

QString selectionStatement(const QVector<int>& ids) {
    constexpr int kMaxInList = 1500;
    constexpr int kMaxStatement = 60000; // the server refuses statements over 64 KB
    QStringList lists;
    // IDs are cut into runs of kMaxInList, so 3200 IDs give three IN lists of 1500, 1500 and 200,
    // joined by OR.
    for (int start = 0; start < ids.size(); start += kMaxInList) {
        QStringList values;
        for (int i = start; i < std::min<int>(start + kMaxInList, ids.size()); ++i)
            values << QString::number(ids[i]);
        lists << QStringLiteral("ID in (%1)").arg(values.join(u','));
    }
    const QString statement =
        QStringLiteral("SELECT * FROM ISC WHERE ") + lists.join(QStringLiteral(" OR ")) + kOrder;
    // The length is checked on the finished text, so a large enough ID set returns empty however
    // it was split.
    return statement.size() > kMaxStatement ? QString() : statement;
}

} // namespace MemberFilters
