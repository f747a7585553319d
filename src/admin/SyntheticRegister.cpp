/*
 * Fills an empty register database with invented but plausible data: schools, class codes,
 * qualifications, members, list descriptions and, on request, polls and messages. Every random
 * draw comes from the one engine seeded in the constructor, and dates never go past the given
 * today. fill sets the order: schools and classes are inserted first because addMembers draws each
 * member's school and class from the records they leave in m_schools and m_classes. Polls and
 * messages read the members back from ISC. Each step runs in its own transaction, and an insert
 * that fails throws DatabaseError.
 */
#include "SyntheticRegister.h"

#include "data/DatabaseError.h"
#include "fiscalcode/FiscalCode.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Fields go into a member's residence columns RCOM, RPROV and CAP in addMembers.
struct Place {
    const char* name;
    const char* province;
    const char* postcode;
};

// Municipalities of the demo's home province (MO), used for schools and residences.
const QVector<Place> kHomePlaces = {
    {"MODENA", "MO", "41121"},       {"CARPI", "MO", "41012"},
    {"SASSUOLO", "MO", "41049"},     {"FORMIGINE", "MO", "41043"},
    {"VIGNOLA", "MO", "41058"},      {"MIRANDOLA", "MO", "41037"},
    {"MARANELLO", "MO", "41053"},    {"FIORANO MODENESE", "MO", "41042"},
    {"CASTELFRANCO EMILIA", "MO", "41013"}, {"PAVULLO NEL FRIGNANO", "MO", "41026"},
    {"SPILAMBERTO", "MO", "41057"},  {"NONANTOLA", "MO", "41015"},
    {"SOLIERA", "MO", "41019"},      {"FINALE EMILIA", "MO", "41034"}};

// Birthplaces with their cadastral codes, weighted towards the home province.
struct BirthPlace {
    const char* name;
    const char* province;
    const char* code;
};
// MODENA is listed twice, which is how the weighting is done; code is the cadastral code handed to
// GeneraCF for the fiscal code.
const QVector<BirthPlace> kBirthPlaces = {
    {"MODENA", "MO", "F257"},   {"MODENA", "MO", "F257"},  {"CARPI", "MO", "B819"},
    {"SASSUOLO", "MO", "I462"}, {"VIGNOLA", "MO", "L885"}, {"BOLOGNA", "BO", "A944"},
    {"NAPOLI", "NA", "F839"},   {"PALERMO", "PA", "G273"}, {"ROMA", "RM", "H501"},
    {"MILANO", "MI", "F205"},   {"BARI", "BA", "A662"},    {"CATANIA", "CT", "C351"},
    {"FERRARA", "FE", "D548"},  {"PARMA", "PR", "G337"},   {"SALERNO", "SA", "H703"},
    {"COSENZA", "CS", "D086"},  {"LECCE", "LE", "E506"},   {"REGGIO NELL'EMILIA", "RE", "H223"},
    {"REGGIO DI CALABRIA", "RC", "H224"}, {"TORINO", "TO", "L219"}, {"FIRENZE", "FI", "D612"}};

// Spaces, apostrophes and accented letters are kept on purpose; mailPart strips them when the
// names are turned into e-mail addresses.
const QVector<QString> kSurnames = {
    "ROSSI",    "RUSSO",     "FERRARI",  "ESPOSITO", "BIANCHI",   "ROMANO",   "COLOMBO",
    "RICCI",    "MARINO",    "GRECO",    "BRUNO",    "GALLO",     "CONTI",    "DE LUCA",
    "MANCINI",  "COSTA",     "GIORDANO", "RIZZO",    "LOMBARDI",  "MORETTI",  "BARBIERI",
    "FONTANA",  "SANTORO",   "MARIANI",  "RINALDI",  "CARUSO",    "FERRARA",  "GALLI",
    "MARTINI",  "LEONE",     "LONGO",    "GENTILE",  "MARTINELLI", "VITALE",  "LOMBARDO",
    "SERRA",    "COPPOLA",   "DE SANTIS", "D'ANGELO", "MARCHETTI", "PARISI",  "VILLA",
    "CONTE",    "FERRO",     "FABBRI",   "BIANCO",   "MARINI",    "GRASSO",   "VALENTINI",
    "MESSINA",  "SALA",      "DE ANGELIS", "GATTI",  "PELLEGRINI", "PALUMBO", "SANNA",
    "FARINA",   "RIZZI",     "MONTI",    "CATTANEO", "MORELLI",   "AMATO",    "SILVESTRI",
    "MAZZA",    "TESTA",     "DELL'ORTO", "PÒ",      "NICOLÒ",    "CANTÙ",    "FORMIGONI"};

const QVector<QString> kMaleNames = {
    "MARCO",  "ALESSANDRO", "GIUSEPPE", "FRANCESCO", "LUCA",    "ANDREA",  "GIOVANNI",
    "ROBERTO", "STEFANO",   "PAOLO",    "MATTEO",    "DAVIDE",  "SIMONE",  "FEDERICO",
    "LORENZO", "MASSIMO",   "ANTONIO",  "MAURIZIO",  "FABIO",   "CLAUDIO", "GIANFRANCO",
    "NICOLA", "SALVATORE",  "VINCENZO", "MICHELE",   "EMANUELE", "ENRICO", "RICCARDO"};

const QVector<QString> kFemaleNames = {
    "MARIA",   "ANNA",     "GIULIA",   "FRANCESCA", "CHIARA",  "SARA",    "LAURA",
    "VALENTINA", "ELENA",  "SILVIA",   "ALESSANDRA", "MARTINA", "FEDERICA", "PAOLA",
    "ROBERTA", "MONICA",   "CRISTINA", "BARBARA",   "SIMONA",  "DANIELA", "ELISA",
    "ELEONORA", "ILARIA",  "PATRIZIA", "LUCIA",     "ROSSELLA", "TERESA", "ANTONELLA"};

const QVector<QString> kStreets = {
    "VIA EMILIA EST",  "VIA GIARDINI",  "VIA VIGNOLESE",    "VIALE MARTIRI DELLA LIBERTÀ",
    "VIA CANALETTO",   "VIA NONANTOLANA", "CORSO CANALGRANDE", "VIA DEL POZZO",
    "VIA GARIBALDI",   "VIA MAZZINI",   "VIA ROMA",         "PIAZZA GRANDE",
    "VIA CAVOUR",      "VIA BATTISTI",  "VIALE GRAMSCI",    "VIA SAN FAUSTINO"};

// Domains for members' addresses; schools use fixed scuole and pec domains instead.
const QVector<QString> kMailDomains = {"example.org", "example.com", "example.net",
                                       "posta.example.org"};

// An empty string in cod, type or office becomes a typed SQL NULL in addSchools, and officeNames
// skips an empty office.
struct SchoolSeed {
    const char* cod;
    const char* name;
    const char* type;
    const char* office;
    const char* municipality;
};

// The last entry has empty code, type and office, so at least one school row has NULLs in COD,
// TIPO and UFF.
const QVector<SchoolSeed> kSchools = {
    {"C", "IC 1 MODENA", "IC", "ISTITUTO COMPRENSIVO 1 MODENA", "MODENA"},
    {"C", "IC 2 MODENA", "IC", "ISTITUTO COMPRENSIVO 2 MODENA", "MODENA"},
    {"C", "IC 3 MODENA", "IC", "ISTITUTO COMPRENSIVO 3 MODENA", "MODENA"},
    {"C", "IC 4 MODENA", "IC", "ISTITUTO COMPRENSIVO 4 MODENA", "MODENA"},
    {"C", "IC 5 MODENA", "IC", "ISTITUTO COMPRENSIVO 5 MODENA", "MODENA"},
    {"C", "IC 6 MODENA", "IC", "ISTITUTO COMPRENSIVO 6 MODENA", "MODENA"},
    {"C", "IC 1 CARPI", "IC", "ISTITUTO COMPRENSIVO CARPI ZONA NORD", "CARPI"},
    {"C", "IC 2 CARPI", "IC", "ISTITUTO COMPRENSIVO CARPI CENTRO", "CARPI"},
    {"C", "IC SASSUOLO 1", "IC", "ISTITUTO COMPRENSIVO SASSUOLO 1 NORD", "SASSUOLO"},
    {"C", "IC SASSUOLO 2", "IC", "ISTITUTO COMPRENSIVO SASSUOLO 2 SUD", "SASSUOLO"},
    {"C", "IC FORMIGINE 1", "IC", "ISTITUTO COMPRENSIVO FORMIGINE 1", "FORMIGINE"},
    {"C", "IC VIGNOLA", "IC", "ISTITUTO COMPRENSIVO MURATORI VIGNOLA", "VIGNOLA"},
    {"C", "IC MIRANDOLA", "IC", "ISTITUTO COMPRENSIVO MIRANDOLA", "MIRANDOLA"},
    {"C", "IC MARANELLO", "IC", "ISTITUTO COMPRENSIVO FERRARI MARANELLO", "MARANELLO"},
    {"C", "IC FIORANO", "IC", "ISTITUTO COMPRENSIVO FIORANO MODENESE", "FIORANO MODENESE"},
    {"C", "IC CASTELFRANCO", "IC", "ISTITUTO COMPRENSIVO GUINIZELLI", "CASTELFRANCO EMILIA"},
    {"C", "IC PAVULLO", "IC", "ISTITUTO COMPRENSIVO PAVULLO NEL FRIGNANO", "PAVULLO NEL FRIGNANO"},
    {"C", "IC SPILAMBERTO", "IC", "ISTITUTO COMPRENSIVO FABRIANI", "SPILAMBERTO"},
    {"C", "IC NONANTOLA", "IC", "ISTITUTO COMPRENSIVO NONANTOLA", "NONANTOLA"},
    {"C", "IC SOLIERA", "IC", "ISTITUTO COMPRENSIVO SOLIERA", "SOLIERA"},
    {"S", "LICEO TASSONI", "LICEO", "LICEO SCIENTIFICO A. TASSONI", "MODENA"},
    {"S", "LICEO MURATORI", "LICEO", "LICEO CLASSICO MURATORI SAN CARLO", "MODENA"},
    {"S", "LICEO SIGONIO", "LICEO", "LICEO CARLO SIGONIO", "MODENA"},
    {"S", "LICEO WILIGELMO", "LICEO", "LICEO SCIENTIFICO WILIGELMO", "MODENA"},
    {"S", "ITI CORNI", "IST. TEC.", "ISTITUTO TECNICO FERMO CORNI", "MODENA"},
    {"S", "ITC BAROZZI", "IST. TEC.", "ISTITUTO TECNICO JACOPO BAROZZI", "MODENA"},
    {"S", "IPSIA VALLAURI", "IST. PROF.", "ISTITUTO PROFESSIONALE VALLAURI", "CARPI"},
    {"S", "IIS DA VINCI", "IIS", "ISTITUTO SUPERIORE LEONARDO DA VINCI", "CARPI"},
    {"S", "IIS FORMIGGINI", "IIS", "ISTITUTO SUPERIORE A. F. FORMIGGINI", "SASSUOLO"},
    {"S", "IIS LEVI", "IIS", "ISTITUTO SUPERIORE PRIMO LEVI", "VIGNOLA"},
    {"S", "IIS GALILEI", "IIS", "ISTITUTO SUPERIORE GALILEO GALILEI", "MIRANDOLA"},
    {"S", "IIS SPALLANZANI", "IIS", "ISTITUTO SUPERIORE LAZZARO SPALLANZANI", "CASTELFRANCO EMILIA"},
    {"S", "IIS CAVAZZI", "IIS", "ISTITUTO SUPERIORE CAVAZZI SORBELLI", "PAVULLO NEL FRIGNANO"},
    {"P", "SCUOLA SAN GIUSEPPE", "PARITARIA", "SCUOLA PARITARIA SAN GIUSEPPE", "MODENA"},
    {"P", "COLLEGIO SAN CARLO", "PARITARIA", "COLLEGIO SAN CARLO", "MODENA"},
    {"P", "SCUOLA MARIA AUSILIATRICE", "PARITARIA", "SCUOLA PARITARIA MARIA AUSILIATRICE", "CARPI"},
    // Typed by hand, in mixed case and with quotes, as names often arrive.
    {"P", "Scuola \"Sacro Cuore\"", "PARITARIA", "SCUOLA PARITARIA SACRO CUORE", "SASSUOLO"},
    {"A", "CPIA MODENA", "CPIA", "CENTRO PROVINCIALE ISTRUZIONE ADULTI MODENA", "MODENA"},
    {"A", "CPIA CARPI", "CPIA", "CENTRO PROVINCIALE ISTRUZIONE ADULTI SEDE DI CARPI", "CARPI"},
    {"", "SCUOLA IN ATTESA DI CODICE", "", "", "MARANELLO"}};

// code goes to CLA.SIDI, grade to GRA and name to DEN; addMembers reuses code and name for a
// member's MAT and DENSIDI.
struct ClassSeed {
    const char* code;
    const char* grade;
    const char* name;
};

const QVector<ClassSeed> kClasses = {
    {"AAAA", "A", "SCUOLA DELL'INFANZIA"},
    {"EEEE", "E", "SCUOLA PRIMARIA"},
    {"ADAA", "A", "SOSTEGNO SCUOLA DELL'INFANZIA"},
    {"ADEE", "E", "SOSTEGNO SCUOLA PRIMARIA"},
    {"ADMM", "M", "SOSTEGNO SCUOLA SECONDARIA DI I GRADO"},
    {"ADSS", "S", "SOSTEGNO SCUOLA SECONDARIA DI II GRADO"},
    {"A001", "M", "ARTE E IMMAGINE NELLA SCUOLA SECONDARIA DI I GRADO"},
    {"A011", "S", "DISCIPLINE LETTERARIE E LATINO"},
    {"A012", "S", "DISCIPLINE LETTERARIE NEGLI ISTITUTI DI ISTRUZIONE SECONDARIA DI II GRADO"},
    {"A019", "S", "FILOSOFIA E STORIA"},
    {"A022", "M", "ITALIANO, STORIA, GEOGRAFIA NELLA SCUOLA SECONDARIA DI I GRADO"},
    {"A026", "S", "MATEMATICA"},
    {"A027", "S", "MATEMATICA E FISICA"},
    {"A028", "M", "MATEMATICA E SCIENZE"},
    {"A030", "M", "MUSICA NELLA SCUOLA SECONDARIA DI I GRADO"},
    {"A041", "S", "SCIENZE E TECNOLOGIE INFORMATICHE"},
    {"A045", "S", "SCIENZE ECONOMICO-AZIENDALI"},
    {"A046", "S", "SCIENZE GIURIDICO-ECONOMICHE"},
    {"A048", "S", "SCIENZE MOTORIE E SPORTIVE NEGLI ISTITUTI DI ISTRUZIONE SECONDARIA DI II GRADO"},
    {"A049", "M", "SCIENZE MOTORIE E SPORTIVE NELLA SCUOLA SECONDARIA DI I GRADO"},
    {"A050", "S", "SCIENZE NATURALI, CHIMICHE E BIOLOGICHE"},
    {"A060", "M", "TECNOLOGIA NELLA SCUOLA SECONDARIA DI I GRADO"},
    {"AB24", "S", "LINGUE E CULTURE STRANIERE NEGLI ISTITUTI DI ISTRUZIONE DI II GRADO (INGLESE)"},
    {"AB25", "M", "LINGUA INGLESE E SECONDA LINGUA COMUNITARIA NELLA SCUOLA SECONDARIA I GRADO (INGLESE)"},
    {"B017", "S", "LABORATORI DI SCIENZE E TECNOLOGIE MECCANICHE"}};

// Each entry becomes one QUALIFICA row; members' QUALIFICA values come from literals in
// addMembers, not from this table.
const QVector<QString> kQualifications = {
    "DOCENTE", "DOCENTE DI SOSTEGNO", "COLLABORATORE SCOLASTICO", "ASSISTENTE AMMINISTRATIVO",
    "ASSISTENTE TECNICO", "DSGA", "DIRIGENTE SCOLASTICO", "EDUCATORE"};

// Entry l is written into column L(l+1) of a member and lines up by position with the eight
// descriptions in the second LISTEDES row.
const QVector<QString> kListLabels = {"RSU", "DIRETTIVO", "NEOASSUNTI", "PRECARI",
                                      "SOSTEGNO", "ATA", "PENSIONANDI", "FORMAZIONE"};

// Null values that still carry their type, so the bound parameter is a NULL of a known type rather
// than an invalid QVariant.
QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }
QVariant nullDate() { return QVariant(QMetaType(QMetaType::QDate)); }
QVariant nullInt() { return QVariant(QMetaType(QMetaType::Int)); }

// A statement prepared once and run with one list of positional values at a time.
class Statement {
public:
    Statement(QSqlDatabase& db, const QString& sql) : m_query(db) { m_query.prepare(sql); }

    // Binds values by position starting at 0 and runs the prepared statement; on failure it throws
    // with the driver's message and native error code.
    void run(const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values[i]);
        if (!m_query.exec()) {
            throw DatabaseError(m_query.lastError().text(),
                                m_query.lastError().nativeErrorCode().toInt());
        }
    }

private:
    QSqlQuery m_query;
};

// Lowercases, splits accented letters into base letter plus combining mark, then keeps only ASCII
// letters and digits: "NICOLÒ" gives "nicolo", "D'ANGELO" gives "dangelo", "Scuola \"Sacro
// Cuore\"" gives "scuolasacrocuore".
QString mailPart(const QString& text) {
    QString out;
    for (const QChar c : text.toLower().normalized(QString::NormalizationForm_D)) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c;
    }
    return out;
}

} // namespace

// The seed fixes the whole sequence of random draws; today is the upper limit for every generated
// date.
SyntheticRegister::SyntheticRegister(QSqlDatabase& db, quint32 seed, QDate today)
    : m_db(db), m_rng(seed), m_today(today) {}

// Uniform over 0 to n-1; n must be positive.
int SyntheticRegister::pick(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(m_rng);
}

// pick(100) runs 0 to 99, so chance(30) is true for 30 of the 100 values; chance(0) is never true
// and chance(100) always.
bool SyntheticRegister::chance(int percent) {
    return pick(100) < percent;
}

// Uniform day from 1 January of fromYear to the earlier of 31 December of toYear and today, so no
// date lies in the future; today must not fall before fromYear or the span turns negative.
QDate SyntheticRegister::randomDate(int fromYear, int toYear) {
    const QDate from(fromYear, 1, 1);
    const qint64 span = from.daysTo(std::min(QDate(toYear, 12, 31), m_today));
    return from.addDays(std::uniform_int_distribution<qint64>(0, span)(m_rng));
}

// Each character is an independent digit, so leading zeros occur; a count of 0 gives an empty
// string.
QString SyntheticRegister::digits(int count) {
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(u'0' + pick(10));
    return s;
}

// GEN_ID advances the generator by step and returns the new value, so for step n the result is the
// last of n reserved ids. The generator name is pasted into the SQL text, so only the fixed names
// used here are passed.
int SyntheticRegister::nextId(const char* generator, int step) {
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE")
                    .arg(QLatin1String(generator))
                    .arg(step)) ||
        !q.next()) {
        throw DatabaseError(q.lastError().text());
    }
    return q.value(0).toInt();
}

// Order matters: addMembers picks from the schools and classes recorded by the first two steps,
// and the polls and messages use every ISC row read back, including any that were there before.
void SyntheticRegister::fill(int memberCount, Contents contents) {
    addSchools();
    addClasses();
    addQualifications();
    addMembers(memberCount);
    addListDescriptions();
    if (contents == Contents::WithPollsAndMessages) {
        const QVector<Member> members = readMembers();
        addPolls(members);
        addMessages(members);
    }
}

// Works from the seed table only, without touching the database, and returns the non-empty office
// names in seed order.
QStringList SyntheticRegister::officeNames() {
    QStringList names;
    for (const SchoolSeed& s : kSchools) {
        if (*s.office)
            names << QString::fromUtf8(s.office);
    }
    return names;
}

void SyntheticRegister::addSchools() {
    m_db.transaction();
    Statement insert(m_db, QStringLiteral("INSERT INTO SCU (COD, NOME, TIPO, UFF, COMUNE, MAIL, "
                                          "PEC, IND, TEL, DS, DSREG, ID) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const SchoolSeed& s : kSchools) {
        const QString name = QString::fromUtf8(s.name);
        const QString slug = mailPart(name);
        const int id = nextId("GEN_SCU", 1);
        // Values follow the column list COD to ID; empty seed strings become typed NULLs.
        insert.run({*s.cod ? QVariant(QString::fromUtf8(s.cod)) : nullText(), name,
                    *s.type ? QVariant(QString::fromUtf8(s.type)) : nullText(),
                    *s.office ? QVariant(QString::fromUtf8(s.office)) : nullText(),
                    QString::fromUtf8(s.municipality), slug + QStringLiteral("@scuole.example.org"),
                    slug + QStringLiteral("@pec.example.org"),
                    pickFrom(kStreets) + u' ' + QString::number(1 + pick(120)),
                    QStringLiteral("059") + digits(6),
                    pickFrom(kMaleNames) + u' ' + pickFrom(kSurnames),
                    chance(15) ? QVariant(pickFrom(kFemaleNames) + u' ' + pickFrom(kSurnames))
                               : nullText(),
                    id});
        // Kept in memory so addMembers can assign schools without querying SCU.
        m_schools.append({name, QString::fromUtf8(s.municipality), QString::fromUtf8(s.office)});
    }
    m_db.commit();
}

// Inserts one CLA row per seed and records code and name in m_classes for addMembers.
void SyntheticRegister::addClasses() {
    m_db.transaction();
    Statement insert(m_db, QStringLiteral("INSERT INTO CLA (SIDI, GRA, DEN) VALUES (?, ?, ?)"));
    for (const ClassSeed& c : kClasses) {
        insert.run(
            {QString::fromUtf8(c.code), QString::fromUtf8(c.grade), QString::fromUtf8(c.name)});
        m_classes.append({QString::fromUtf8(c.code), QString::fromUtf8(c.name)});
    }
    m_db.commit();
}

void SyntheticRegister::addQualifications() {
    m_db.transaction();
    Statement insert(m_db, QStringLiteral("INSERT INTO QUALIFICA (DES) VALUES (?)"));
    for (const QString& q : kQualifications)
        insert.run({q});
    m_db.commit();
}

// Reserves the whole block of ids with one generator call: with the generator at 100 and count 50
// it returns 150, so ids run from 101 to 150. A count of 0 reserves nothing and the loop does not
// run.
void SyntheticRegister::addMembers(int count) {
    const int lastId = nextId("GEN_ID_ISC", count);
    const int firstId = lastId - count + 1;

    // The position of each name is the index into v below (COGN is v[0], CF v[2], RUOLO v[15], ID
    // v[41], PAGANTE v[45]); inserting a name in the middle shifts every index after it.
    static const char* const kColumns[] = {
        "COGN", "NOME", "CF", "SESSO", "NDATA", "NCOM", "NPROV", "IND", "RCOM", "CAP", "RPROV",
        "TEL", "CELL", "EMAIL", "CODMAT", "RUOLO", "ENTE", "ISCDATA", "MODDATA", "MODDATA2",
        "SEDE", "NOTE", "SETTORE", "PROV", "STATO", "USN", "PSW", "ABI", "COMUNE", "L1", "L2",
        "L3", "L4", "L5", "L6", "L7", "L8", "UFF", "NUM", "MAT", "QUALIFICA", "ID", "DENSIDI",
        "GRADO", "CARTADOC", "PAGANTE"};
    constexpr int kColumnCount = int(std::size(kColumns));
    QStringList names, marks;
    for (const char* c : kColumns) {
        names << QLatin1String(c);
        marks << QStringLiteral("?");
    }
    QSqlQuery insert(m_db);
    m_db.transaction();
    insert.prepare(QStringLiteral("INSERT INTO ISC (%1) VALUES (%2)")
                       .arg(names.join(u','), marks.join(u',')));

    static const QString kGrades[] = {"INFANZIA", "PRIMARIA", "SECONDARIA I GRADO",
                                      "SECONDARIA II GRADO"};
    static const QString kGradeCodes[] = {"AAAA", "EEEE", "MMMM", "SSSS"};
    // Both sets are local, so passwords and usernames are unique only among the members created in
    // this call.
    QSet<QString> passwords, usernames;

    for (int id = firstId; id <= lastId; ++id) {
        // Every column starts as a text NULL; dates and integers overwrite their slots where they
        // are set.
        QVariant v[kColumnCount];
        for (QVariant& x : v)
            x = nullText();
        // About 68% of members are women, and the first-name list follows the sex.
        const bool female = chance(68);
        const QString surname = pickFrom(kSurnames);
        const QString name = pickFrom(female ? kFemaleNames : kMaleNames);
        const BirthPlace& birth = pickFrom(kBirthPlaces);
        const Place& home = pickFrom(kHomePlaces);
        v[0] = surname;
        v[1] = name;
        v[3] = female ? QStringLiteral("F") : QStringLiteral("M");
        const QDate born = randomDate(1958, 1999);
        v[4] = born;
        // Brace order is surname, name, male flag, birth date, cadastral code; the remaining 10%
        // keep CF NULL.
        if (chance(90)) // a few members still wait for their fiscal code
            v[2] = GeneraCF({surname, name, !female, born, QString::fromUtf8(birth.code)});
        v[5] = QString::fromUtf8(birth.name);
        v[6] = QString::fromUtf8(birth.province);
        v[7] = pickFrom(kStreets) + u' ' + QString::number(1 + pick(200));
        v[8] = QString::fromUtf8(home.name);
        v[9] = QString::fromUtf8(home.postcode);
        v[10] = QString::fromUtf8(home.province);
        if (chance(40))
            v[11] = QStringLiteral("059") + digits(6);
        if (chance(90))
            v[12] = QStringLiteral("3") + digits(9);
        if (chance(92)) {
            QString mail = mailPart(name) + u'.' + mailPart(surname) +
                           (chance(50) ? QString::number(id % 100) : QString()) + u'@' +
                           pickFrom(kMailDomains);
            if (chance(4))
                mail = mail.toUpper(); // some addresses come in capitals
            else if (chance(3))
                mail.replace(u'@', QLatin1String("@@")); // and a few are mistyped
            v[13] = mail;
        }
        // Role, with the columns the role menu sets together.
        const int role = pick(100);
        // role 0–54 is T.I. with ABI set to "SI", 55–74 T.D., 75–87 ATA, 88–91 N.T. with SETTORE
        // "30" and no ENTE, and 92–99 leaves RUOLO, ENTE and SETTORE NULL; role 80, for example,
        // gives ATA.
        const bool ata = role >= 75 && role < 88;
        if (role < 55) {
            v[15] = "T.I."; v[16] = "TESORO"; v[22] = "ZELVA"; v[27] = "SI";
        } else if (role < 75) {
            v[15] = "T.D."; v[16] = "TESORO"; v[22] = "ZELVA";
        } else if (ata) {
            v[15] = "ATA"; v[16] = "TESORO"; v[22] = "ZELVA";
        } else if (role < 92) {
            v[15] = "N.T."; v[22] = "30";
        }
        const int grade = pick(4);
        // ATA members get CODMAT "ATA" and a non-teaching qualification, with no grade, class or
        // CARTADOC. Teachers get the grade code and label, a class in 70% of cases when classes
        // exist, and CARTADOC 1 in 60% of cases, otherwise an integer NULL.
        if (ata) {
            v[14] = "ATA";
            v[40] = pickFrom(QVector<QString>{"COLLABORATORE SCOLASTICO",
                                              "ASSISTENTE AMMINISTRATIVO", "ASSISTENTE TECNICO",
                                              "DSGA"});
        } else {
            v[14] = kGradeCodes[grade];
            v[43] = kGrades[grade];
            v[40] = chance(15) ? QStringLiteral("DOCENTE DI SOSTEGNO") : QStringLiteral("DOCENTE");
            if (!m_classes.isEmpty() && chance(70)) {
                const auto& cls = pickFrom(m_classes);
                v[39] = cls.first;
                v[42] = cls.first + u' ' + cls.second;
            }
            v[44] = chance(60) ? QVariant(1) : nullInt();
        }
        // ISCDATA falls anywhere from 1995 to today; MODDATA and MODDATA2 start from 1 January two
        // and three years back respectively.
        v[17] = randomDate(1995, m_today.year());
        v[18] = chance(30) ? QVariant(randomDate(m_today.year() - 2, m_today.year())) : nullDate();
        v[19] = chance(50) ? QVariant(randomDate(m_today.year() - 3, m_today.year())) : nullDate();
        // The school supplies SEDE, COMUNE and UFF; UFF stays NULL for the school without an
        // office, and 7% of members have no school.
        if (!m_schools.isEmpty() && chance(93)) {
            const School& s = pickFrom(m_schools);
            v[20] = s.name;
            v[28] = s.municipality;
            v[37] = s.office.isEmpty() ? nullText() : QVariant(s.office);
        }
        if (chance(5))
            v[21] = QStringLiteral("Richiesta informazioni sul rinnovo del contratto");
        v[23] = QStringLiteral("MO");
        // "I" is seven of the eleven entries, so it comes out most often; 7% of members keep STATO
        // NULL.
        static const char* const kStates[] = {"I", "I", "I", "I", "I", "I", "I", "F", "D", "P", "X"};
        if (chance(93))
            v[24] = QLatin1String(kStates[pick(int(std::size(kStates)))]);
        // Members with state X never get credentials; a NULL state compares unequal to "X", so
        // those members can still get them.
        if (chance(60) && v[24] != QVariant(QStringLiteral("X"))) {
            // Portal credentials: the ID followed by random digits, cut to 8; an 8-digit
            // password unique among members.
            QString psw;
            // Redraws until the password is one not yet given to a member in this call.
            do {
                psw = digits(8);
            } while (passwords.contains(psw));
            passwords.insert(psw);
            QString usn;
            do {
                // Id 142 gives "142" followed by seven digits, cut to 8 characters, so "142" plus
                // five random digits.
                usn = (QString::number(id) + digits(7)).left(8);
            } while (usernames.contains(usn));
            usernames.insert(usn);
            v[25] = usn;
            v[26] = psw;
        }
        // L1 is set for about 25% of members and L2 to L8 for about 8% each, always holding the
        // list's label.
        for (int l = 0; l < 8; ++l) {
            if (chance(l == 0 ? 25 : 8))
                v[29 + l] = kListLabels[l];
        }
        // NUM is 1000 plus the id; ID repeats the id reserved above.
        v[38] = QString::number(1000 + id);
        v[41] = id;
        static const char* const kPaying[] = {"SI", "SI", "SI", "SI", "SI", "SI", "NO"};
        // "SI" is six of the seven entries; 10% of members keep PAGANTE NULL.
        if (chance(90))
            v[45] = QLatin1String(kPaying[pick(int(std::size(kPaying)))]);
        for (int i = 0; i < kColumnCount; ++i)
            insert.bindValue(i, v[i]);
        // Rolls back the whole batch before throwing, so no member of this call remains.
        if (!insert.exec()) {
            m_db.rollback();
            throw DatabaseError(insert.lastError().text(),
                                insert.lastError().nativeErrorCode().toInt());
        }
    }
    m_db.commit();
}

// Reads every ISC row in id order; USN, PSW and EMAIL stay QVariants, so NULL columns remain null
// for the poll and message inserts. An empty table gives an empty vector.
QVector<SyntheticRegister::Member> SyntheticRegister::readMembers() {
    QVector<Member> members;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT ID, COGN, NOME, USN, PSW, EMAIL FROM ISC ORDER BY ID"));
    while (q.next())
        members.append(
            {q.value(0).toInt(), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
    return members;
}

void SyntheticRegister::addListDescriptions() {
    m_db.transaction();
    // The first row is dated a year before today at 9:30 and describes three lists; the second,
    // six months later, describes all eight in the order of kListLabels.
    const QDateTime first(m_today.addYears(-1), QTime(9, 30));
    Statement(m_db, QStringLiteral(
                        "INSERT INTO LISTEDES (DATA, L1DES, L2DES, L3DES) VALUES (?, ?, ?, ?)"))
        .run({first, QStringLiteral("Rappresentanti sindacali"), QStringLiteral("Direttivo"),
              QStringLiteral("Neoassunti")});
    QVariantList values{first.addMonths(6)};
    for (const char* name : {"Rappresentanti sindacali RSU", "Direttivo provinciale",
                             "Neoassunti in anno di prova", "Docenti precari",
                             "Docenti di sostegno", "Personale ATA",
                             "Prossimi alla pensione", "Corsi di formazione"}) {
        values << QString::fromUtf8(name);
    }
    Statement(m_db, QStringLiteral("INSERT INTO LISTEDES (DATA, L1DES, L2DES, L3DES, L4DES, L5DES, "
                                   "L6DES, L7DES, L8DES) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"))
        .run(values);
    m_db.commit();
}

// Answer ids are reserved before voting so POLLVOTI rows can reference them. POLL and POLLRIS rows
// are written after the vote loop because they carry the voter count and per-grade totals.
void SyntheticRegister::addPolls(const QVector<Member>& members) {
    struct PollSeed {
        const char* title;
        const char* question;
        QVector<const char*> answers;
        int maxAnswers;
        int aggregation;
    };
    const QVector<PollSeed> polls = {
        {"Rinnovo del contratto", "Sei favorevole all'ipotesi di rinnovo del contratto?",
         {"Favorevole", "Contrario", "Astenuto"}, 1, 1},
        {"Mobilità", "Quali criteri di mobilità ritieni prioritari?",
         {"Anzianità di servizio", "Esigenze di famiglia", "Titoli culturali", "Sede di residenza"},
         2, 1},
        {"Formazione in servizio", "Quale tema preferisci per i corsi di formazione?",
         {"Didattica digitale", "Inclusione", "Valutazione", "Sicurezza"}, 1, 2},
        {"Assemblea di fine anno", "In quale giorno preferisci l'assemblea?",
         {"Lunedì", "Mercoledì", "Venerdì"}, 1, 2}};
    m_db.transaction();
    Statement vote(m_db, QStringLiteral("INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS, GRADO) "
                                        "VALUES (?, ?, ?, ?)"));
    Statement voter(m_db, QStringLiteral("INSERT INTO POLLUSER (ID_USER, ID_POLL, COGN, NOME, USN, "
                                         "PSW, DATA, GRADO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    Statement log(m_db,
                  QStringLiteral("INSERT INTO POLLLOG (ID_LOG, ID_POLL, COGN, NOME, USN, PSW, "
                                 "DATA, TOTACC, GRADO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    Statement poll(m_db, QStringLiteral("INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND, PUB, "
                                        "VIS, NUM, TOTVOTI, ID_AGG) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    Statement answer(m_db, QStringLiteral("INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, VOTI, NUM, "
                                          "GRADO, VOTI12, VOTI1, VOTI2, VOTI3, VOTI4, VOTI0) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int logId = 0;
    for (int p = 0; p < polls.size(); ++p) {
        const PollSeed& seed = polls[p];
        const int pollId = nextId("GEN_POLL", 1);
        // Start dates step by 20 days: poll 0 starts 60 days before today, poll 3 starts today,
        // and each ends 14 days after its start.
        const QDateTime start(m_today.addDays(-60 + p * 20), QTime(8, 0));
        QVector<int> answerIds;
        for (int a = 0; a < seed.answers.size(); ++a)
            answerIds << nextId("GEN_POLLRIS", 1);
        // Votes: each voter gives one or more answers, counted by school grade.
        QVector<QVector<int>> votesByGrade(seed.answers.size(), QVector<int>(5, 0));
        int voters = 0;
        for (const Member& member : members) {
            // About 30% of members vote, or 2% when there are more than 2000; with 5000 members
            // that is about 100 voters per poll.
            if (!chance(members.size() > 2000 ? 2 : 30))
                continue;
            ++voters;
            const int grade = pick(5);
            // Draws can repeat and the set merges them, so a voter allowed two answers may end
            // with only one.
            const int answersGiven = 1 + pick(seed.maxAnswers);
            QSet<int> chosen;
            for (int k = 0; k < answersGiven; ++k)
                chosen.insert(pick(int(seed.answers.size())));
            for (const int a : chosen) {
                vote.run({member.id, pollId, answerIds[a], grade});
                ++votesByGrade[a][grade];
            }
            // The vote time is 1 to 240 hours after the start, so it falls within the first ten of
            // the poll's fourteen days.
            const QDateTime voted = start.addSecs(3600LL * (1 + pick(24 * 10)));
            voter.run({member.id, pollId, member.surname, member.name, member.usn, member.psw,
                       voted, grade});
            // About 40% of voters get a log row a day after their vote with TOTACC from 1 to 6;
            // logId keeps counting across polls.
            if (chance(40)) {
                log.run({++logId, pollId, member.surname, member.name, member.usn, member.psw,
                         voted.addDays(1), 1 + pick(6), grade});
            }
        }
        // PUB is "SI" for the first three polls and "NO" for the last; TOTVOTI counts voters, not
        // answers.
        poll.run({pollId, QString::fromUtf8(seed.title), QString::fromUtf8(seed.question), start,
                  start.addDays(14), p < 3 ? QStringLiteral("SI") : QStringLiteral("NO"),
                  QStringLiteral("SI"), seed.maxAnswers, voters, seed.aggregation});
        for (int a = 0; a < seed.answers.size(); ++a) {
            const QVector<int>& g = votesByGrade[a];
            const int total = g[0] + g[1] + g[2] + g[3] + g[4];
            // VOTI is the total, NUM the 1-based position of the answer, VOTI12 the sum of grades
            // 1 and 2, VOTI1 to VOTI4 single grades, and VOTI0 grade 0.
            answer.run({answerIds[a], pollId, QString::fromUtf8(seed.answers[a]), total, a + 1, 0,
                        g[1] + g[2], g[1], g[2], g[3], g[4], g[0]});
        }
    }
    // Log ids were numbered here rather than drawn from GEN_POLLLOG, so the sequence is reset to
    // the last one used, or to 0 when no log rows were written.
    Statement(m_db, QStringLiteral("ALTER SEQUENCE GEN_POLLLOG RESTART WITH %1").arg(logId))
        .run({});
    m_db.commit();
}

// Writes five messages with ids 1 to 5, dated from 90 days before today in steps of 17 days, each
// at a later hour.
void SyntheticRegister::addMessages(const QVector<Member>& members) {
    struct MessageSeed {
        const char* subject;
        const char* body;
    };
    const QVector<MessageSeed> messages = {
        {"Convocazione assemblea provinciale",
         "<p>Care colleghe e cari colleghi,</p><p>l'assemblea provinciale si terrà "
         "<b>venerdì alle 16:30</b> nella sala della Zelva.</p>"},
        {"Scadenza domande di mobilità",
         "<p>Ricordiamo che le domande di mobilità vanno presentate entro la fine del mese.</p>"},
        {"Corso di formazione: didattica inclusiva",
         "<p>Sono aperte le iscrizioni al corso di formazione sulla didattica inclusiva.</p>"},
        {"Rinnovo delle credenziali del portale",
         "<p>Le nuove credenziali del portale iscritti sono disponibili in segreteria.</p>"},
        {"Auguri di buone feste", "<p>La segreteria augura a tutti buone feste!</p>"}};
    m_db.transaction();
    Statement insert(m_db, QStringLiteral("INSERT INTO MSG (ID, DATA, OGG, MSG, FILENAME, EMAIL) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < messages.size(); ++i) {
        QStringList recipients;
        // Twelve random picks; members without an e-mail are skipped and repeated picks can list
        // an address twice, so a message has at most twelve recipients, and none when there are no
        // members.
        for (int k = 0; k < 12 && !members.isEmpty(); ++k) {
            const Member& member = pickFrom(members);
            if (!member.email.isNull())
                recipients << member.email.toString();
        }
        insert.run({i + 1, QDateTime(m_today.addDays(-90 + i * 17), QTime(10 + i, 15)),
                    QString::fromUtf8(messages[i].subject), QString::fromUtf8(messages[i].body),
                    nullText(), recipients.join(QStringLiteral("; "))});
    }
    m_db.commit();
}
