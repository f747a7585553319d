/*
 * Writes the sample national file: the titles line, then up to kRegistered members taken from the
 * demo register, then kNew invented members. Every data line comes from line(), which fills the
 * same columns as kTitles with values that cycle on a running index. The index keeps counting from
 * the registered rows into the new ones, so the invented rows go on varying where the real ones
 * stopped.
 */
#include "DemoNationalFile.h"

#include "common/TextFile.h"
#include "data/QibaseDatabase.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

// If the register holds fewer than 40 members with a fiscal code, the file simply has fewer
// registered lines; the 60 new ones are always written.
constexpr int kRegistered = 40;
constexpr int kNew = 60;

const char* const kTitles = "Tipologia;C.F.;Cognome;Nome;Data nascita;Settore;Prov.;Data "
                            "iscrizione;N° iscrizione;Ufficio;Materia;Ruolo-qualifica;Ente;"
                            "Pagante;Comune Res.;Prov.di Res.;Indirizzo Res.;N° civico;CAP;"
                            "Telefono;Cellulare;E-mail";

const char* const kQualifications[] = {"DOC. SC. PRIMARIA", "DOC. SC. MEDIA E EQ.",
                                       "DOC. IST. SEC.SUP", "COLL. SCOL.", "SUPPL. TEMP."};

// Worked example for i = 37: birth date "1962-02-17" (60 + 37 % 35 = 62, 1 + 37 % 9 = 2, 37 % 10 =
// 7), registered on "2019-09-01", number 500037, qualification kQualifications[2], payer "Sì"
// because 37 % 3 is 1.
QString line(const QString& code, const QString& surname, const QString& name, int i) {
    return QStringList{"ISCRITTO",
                       code,
                       surname,
                       name,
                       QStringLiteral("19%1-0%2-1%3").arg(60 + i % 35).arg(1 + i % 9).arg(i % 10),
                       "SCUOLA",
                       "MO",
                       QStringLiteral("20%1-09-01").arg(10 + i % 14),
                       QString::number(500000 + i),
                       QStringLiteral("IC MORLENGO %1").arg(1 + i % 6),
                       "ITALIANO",
                       QString::fromLatin1(kQualifications[i % 5]),
                       "MIUR",
                       i % 3 ? QStringLiteral("Sì") : QStringLiteral("No"),
                       "Morlengo",
                       "MO",
                       "Via Roma",
                       QString::number(1 + i % 80),
                       "41100",
                       QStringLiteral("059 %1").arg(300000 + i),
                       QStringLiteral("333 %1").arg(4000000 + i),
                       QStringLiteral("iscritto%1@example.it").arg(i)}
        .join(u';');
}

} // namespace

void writeDemoNationalFile(const DatabaseTarget& demoDatabase, const QString& path) {
    QStringList lines{QString::fromUtf8(kTitles)};
    QibaseDatabase db(demoDatabase);
    QSqlQuery q(db.handle());
    // FIRST is Firebird syntax; ordering by ID makes the chosen members the oldest rows of ISC
    // that have a code.
    q.exec(QStringLiteral("SELECT FIRST %1 CF, COGN, NOME FROM ISC WHERE CF IS NOT NULL "
                          "ORDER BY ID")
               .arg(kRegistered));
    int i = 0;
    while (q.next())
        lines << line(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), i++);
    // Releases the result set before the loop below goes on with i counting past the registered
    // rows.
    q.finish();
    // For n = 5 the code is "NVSCRT75A15M005X": 70 + 5, then 10 + 5 padded to two digits, then 5
    // padded to three, 16 characters in all.
    for (int n = 0; n < kNew; ++n, ++i) {
        // Fictitious codes of the right shape: 16 letters and digits, the day in 10-11.
        const QString code = QStringLiteral("NVSCRT%1A%2M%3X")
                                 .arg(70 + n % 30)
                                 .arg(10 + n % 50, 2, 10, QLatin1Char('0'))
                                 .arg(n, 3, 10, QLatin1Char('0'));
        lines << line(code, QStringLiteral("Nuovo%1").arg(n), QStringLiteral("Iscritto"), i);
    }
    writeTextFile(path, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                  TextEncoding::Windows1252);
}
