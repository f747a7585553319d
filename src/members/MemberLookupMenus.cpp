/*
 * Fills the member card's lookup buttons with choices and writes the chosen one into the current
 * member. Each bCarica method gathers captions from a fixed table, from QUA or from the schools,
 * and shows them with LookupMenu at the button. It hands the chosen caption to its
 * OnClickInserisci handler, which maps the caption to column values and saves them in one go
 * through saveMemberValues. The school menus share the scratch query FQ, which each read reopens.
 */
#include "MemberLookupMenus.h"

#include "MemberCardSave.h"
#include "data/DataModule.h"
#include "widgets/LookupMenu.h"

namespace {

// A role entry and what choosing it writes to RUOLO, ENTE and SETTORE; for example, N.T. writes
// ENTE as NULL and SETTORE as "30".
struct RoleChoice {
    const char* ruolo;
    const char* ente; // nullptr: NULL
    const char* settore;
    bool tenured; // also sets ABI to "SI"
};

const RoleChoice kRoles[] = {{"T.I.", "TESORO", "ZELVA", true},
                             {"T.D.", "TESORO", "ZELVA", false},
                             {"N.T.", nullptr, "30", false},
                             {"ATA", "TESORO", "ZELVA", false}};

// Choosing a grade also writes its subject code; for example, PRIMARIA puts EEEE in CODMAT.
struct GradeChoice {
    const char* grado;
    const char* codmat;
};

const GradeChoice kGrades[] = {{"INFANZIA", "AAAA"},
                               {"PRIMARIA", "EEEE"},
                               {"SECONDARIA I GRADO", "MMMM"},
                               {"SECONDARIA II GRADO", "SSSS"}};

struct StateChoice {
    const char* caption;
    const char* stato;
};

// "D" (coming from outside the province) is set by the imports, not offered here.
const StateChoice kStates[] = {{"ISCRITTO = I", "I"},
                               {"FUORI PROVINCIA = F", "F"},
                               {"PENSIONATO = P", "P"},
                               {"EX ISCRITTO = X", "X"}};

// Turns a nullptr table entry into an invalid QVariant, which saveMemberValues writes as NULL.
QVariant textOrNull(const char* text) {
    return text ? QVariant(QString::fromLatin1(text)) : QVariant();
}

bool isClear(const QString& caption) {
    return caption == LookupMenu::kClear;
}

// The non-empty texts of a column over the dataset's shown rows.
QStringList columnTexts(const Dataset& dataset, const QString& column) {
    QStringList texts;
    const int index = dataset.fieldIndex(column);
    // Runs over positions 0 to recordCount()-1 of the rows the dataset holds, skipping NULL
    // values.
    for (int position = 0; position < dataset.recordCount(); ++position) {
        const QVariant v = dataset.valueAt(position, index);
        if (!v.isNull())
            texts << v.toString();
    }
    return texts;
}

} // namespace

MemberLookupMenus::MemberLookupMenus(DataModule& dm, Prompter& prompter, QString homeCity)
    : m_dm(dm), m_prompter(prompter), m_homeCity(std::move(homeCity)) {}

QString MemberLookupMenus::choose(QWidget* button, const QStringList& entries, int pointSize) {
    // A dismissed menu gives std::nullopt, which is passed on to the handler as an empty caption.
    return LookupMenu::choose(m_prompter, button, entries, pointSize).value_or(QString());
}

// ---------------------------------------------------------------- state

void MemberLookupMenus::bCaricaMenuStatoIscrizioneClick(QWidget* button) {
    QStringList entries;
    for (const StateChoice& state : kStates)
        entries << QString::fromLatin1(state.caption);
    OnClickInserisciStatoIscrizioneHandler(choose(button, entries));
}

void MemberLookupMenus::OnClickInserisciStatoIscrizioneHandler(const QString& caption) {
    if (isClear(caption)) {
        saveMemberValues(m_dm, {{QStringLiteral("STATO"), QVariant()}});
        return;
    }
    for (const StateChoice& state : kStates) {
        // Captions in kStates differ from one another, so at most one entry matches and saves; an
        // unknown caption saves nothing.
        if (caption != QLatin1String(state.caption))
            continue;
        MemberValues values = {{QStringLiteral("STATO"), QString::fromLatin1(state.stato)}};
        if (QLatin1String(state.stato) == QLatin1String("X")) {
            // A former member loses the web credentials.
            values.push_back({QStringLiteral("USN"), QVariant()});
            values.push_back({QStringLiteral("PSW"), QVariant()});
        }
        saveMemberValues(m_dm, values);
    }
}

// ---------------------------------------------------------------- role

void MemberLookupMenus::bCaricaMenuRuoloClick(QWidget* button) {
    QStringList entries;
    for (const RoleChoice& role : kRoles)
        entries << QString::fromLatin1(role.ruolo);
    OnClickInserisciTempoHandler(choose(button, entries));
}

void MemberLookupMenus::OnClickInserisciTempoHandler(const QString& caption) {
    if (isClear(caption)) {
        // Clearing the role also clears STATO and ABI, which a role choice itself never sets to
        // NULL.
        saveMemberValues(m_dm, {{QStringLiteral("RUOLO"), QVariant()},
                                {QStringLiteral("ENTE"), QVariant()},
                                {QStringLiteral("SETTORE"), QVariant()},
                                {QStringLiteral("STATO"), QVariant()},
                                {QStringLiteral("ABI"), QVariant()}});
        return;
    }
    for (const RoleChoice& role : kRoles) {
        if (caption != QLatin1String(role.ruolo))
            continue;
        MemberValues values = {{QStringLiteral("RUOLO"), caption},
                               {QStringLiteral("ENTE"), textOrNull(role.ente)},
                               {QStringLiteral("SETTORE"), textOrNull(role.settore)}};
        // ABI is written only for the tenured role; the other roles leave ABI as it was.
        if (role.tenured)
            values.push_back({QStringLiteral("ABI"), QStringLiteral("SI")});
        saveMemberValues(m_dm, values);
    }
}

// ---------------------------------------------------------------- grade

void MemberLookupMenus::bCaricaMenuGradoClick(QWidget* button) {
    QStringList entries;
    for (const GradeChoice& grade : kGrades)
        entries << QString::fromLatin1(grade.grado);
    OnClickInserisciGradoHandler(choose(button, entries));
}

void MemberLookupMenus::OnClickInserisciGradoHandler(const QString& caption) {
    if (isClear(caption)) {
        // The subject code stays: it may come from elsewhere (ATA, DIPL).
        saveMemberValues(m_dm, {{QStringLiteral("GRADO"), QVariant()}});
        return;
    }
    for (const GradeChoice& grade : kGrades) {
        if (caption == QLatin1String(grade.grado)) {
            saveMemberValues(m_dm, {{QStringLiteral("GRADO"), caption},
                                    {QStringLiteral("CODMAT"), QString::fromLatin1(grade.codmat)}});
        }
    }
}

// ---------------------------------------------------------------- qualification

void MemberLookupMenus::bCaricaMenuRuoloQualifica(QWidget* button) {
    // Without open, non-empty QUA rows, no menu is shown.
    if (!m_dm.QUA.isActive() || m_dm.QUA.isEmpty())
        return;
    OnClickInserisciRuoloHandler(
        choose(button, LookupMenu::cleanEntries(columnTexts(m_dm.QUA, QStringLiteral("DES")))));
}

void MemberLookupMenus::OnClickInserisciRuoloHandler(const QString& caption) {
    if (caption.isEmpty())
        return;
    // The caption goes through LookupMenu::valueOf before being stored in QUALIFICA.
    saveMemberValues(m_dm, {{QStringLiteral("QUALIFICA"), LookupMenu::valueOf(caption)}});
}

// ---------------------------------------------------------------- school municipality

// Read on the scratch query, not through the schools dataset: the menus offer every school
// whatever search, kind or sort tab "3. Scuole" has going, and leave that tab as it is.
const Dataset& MemberLookupMenus::readSchools() {
    // Reopened on every call, so the rows of any earlier FQ query are replaced.
    m_dm.FQ.open(QStringLiteral("SELECT COMUNE, NOME FROM SCU ORDER BY COMUNE"));
    return m_dm.FQ;
}

void MemberLookupMenus::bCaricaComuneClick(QWidget* button) {
    const Dataset& schools = readSchools();
    if (schools.isEmpty())
        return;
    // The home city heads the list, before the school municipalities, and the menu uses point size
    // 10.
    const QStringList entries =
        QStringList{m_homeCity} +
        LookupMenu::cleanEntries(columnTexts(schools, QStringLiteral("COMUNE")));
    OnClickInserisciComuneHandler(choose(button, entries, 10));
}

void MemberLookupMenus::OnClickInserisciComuneHandler(const QString& caption) {
    if (caption.isEmpty())
        return;
    saveMemberValues(m_dm, {{QStringLiteral("COMUNE"), LookupMenu::valueOf(caption)}});
}

// ---------------------------------------------------------------- school

void MemberLookupMenus::bCaricaDenominazioneClick(QWidget* button) {
    const Dataset& schools = readSchools();
    if (schools.isEmpty())
        return;
    // Only the schools of the member's municipality (all when it is empty).
    const QString municipality = m_dm.ISC.text(QStringLiteral("COMUNE"));
    QStringList names;
    for (int position = 0; position < schools.recordCount(); ++position) {
        // Columns 0 and 1 are COMUNE and NOME, in the order readSchools selects them. The test is
        // a prefix match, so a member in ROMA also gets the schools of any municipality whose name
        // starts with ROMA.
        if (schools.valueAt(position, 0).toString().startsWith(municipality))
            names << schools.valueAt(position, 1).toString();
    }
    // The names are copied out of FQ before the handler runs, since assignSchool reopens FQ with
    // its own query.
    OnClickInserisciDenominazioneHandler(choose(button, LookupMenu::cleanEntries(names)));
}

void MemberLookupMenus::OnClickInserisciDenominazioneHandler(const QString& caption) {
    // Checked here as well because the refresh below runs whichever branch was taken.
    if (caption.isEmpty() || !hasCurrentMember(m_dm))
        return;
    if (isClear(caption)) {
        saveMemberValues(
            m_dm, {{QStringLiteral("SEDE"), QVariant()}, {QStringLiteral("UFF"), QVariant()}});
    } else {
        assignSchool(caption);
    }
    // Runs after both the clear and the assignment, so ISC is refreshed either way.
    m_dm.ISC.refresh();
}

void MemberLookupMenus::assignSchool(const QString& name) {
    // Saved like every change of the member: what another office changed meanwhile is asked
    // about, not overwritten. The caller re-reads the member after.
    MemberValues values = {{QStringLiteral("SEDE"), name}};
    // The name is bound as a parameter, so quotes in it need no escaping.
    m_dm.FQ.open(QStringLiteral("SELECT * FROM SCU WHERE NOME = ? ORDER BY COMUNE"), {name});
    // A name shared by several schools tells neither municipality nor office.
    if (m_dm.FQ.recordCount() == 1) {
        values.push_back({QStringLiteral("COMUNE"), m_dm.FQ.value(QStringLiteral("COMUNE"))});
        values.push_back({QStringLiteral("UFF"), m_dm.FQ.value(QStringLiteral("UFF"))});
    }
    saveMemberValues(m_dm, values);
}
