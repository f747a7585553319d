/*
 * Reacts to the members navigator after its own action has run. An insert either becomes a
 * placeholder member that is stored at once, or is dropped in favour of the placeholder already
 * there. A save is followed by stamping the change date and checking the e-mail address. All work
 * goes through the ISC dataset of the DataModule, and warnings go through the Prompter.
 */
#include "MemberCardNavigation.h"

#include "common/Clock.h"
#include "common/EmailAddress.h"
#include "common/Prompter.h"
#include "data/DataModule.h"

#include <QDate>

namespace MemberCardNavigation {

namespace {

void afterInsert(DataModule& dm, Prompter& prompter) {
    Dataset& members = dm.ISC;
    if (const QVariant placeholder = dm.placeholderMemberId(); !placeholder.isNull()) {
        // The warning shows over the placeholder member, not over the dropped row.
        members.cancel();
        members.locate({QStringLiteral("ID")}, {placeholder});
        prompter.warning(
            QStringLiteral("Zelva: verifica iscritti non completati"),
            QStringLiteral("Attenzione, è già stato inserito un iscritto denominato "
                           "provvisoriamente COGNOME NOME.\n\rPrima di inserire altri iscritti è "
                           "necessario completarne i dati o eliminarlo."));
        return;
    }
    // Posting right away stores the new row under the placeholder names, so the member exists as a
    // stored row before any other field is typed.
    members.setValue(QStringLiteral("COGN"), QString::fromLatin1(DataModule::kPlaceholderSurname));
    members.setValue(QStringLiteral("NOME"), QString::fromLatin1(DataModule::kPlaceholderName));
    members.post();
}

void afterPost(DataModule& dm, Prompter& prompter) {
    Dataset& members = dm.ISC;
    // The date stays in the edit buffer: the next save or move stores it.
    members.edit();
    members.setValue(QStringLiteral("MODDATA2"), Clock::today());
    const QString email = members.text(QStringLiteral("EMAIL"));
    if (!email.isEmpty() && !IsValidEmail(email)) {
        prompter.warning(QStringLiteral("Zelva: verifica indirizzo e-mail"),
                         QStringLiteral("L'indirizzo e-mail inserito non è corretto."));
    }
}

} // namespace

void NavIscAdmClick(DataModule& dm, Prompter& prompter, Navigator::Action action) {
    // The insert branch runs only while ISC is still inserting, and the save branch only on an
    // open, non-empty dataset; any other navigator action passes through untouched.
    if (action == Navigator::Insert && dm.ISC.state() == Dataset::State::Insert)
        afterInsert(dm, prompter);
    else if (action == Navigator::Post && dm.ISC.isActive() && !dm.ISC.isEmpty())
        afterPost(dm, prompter);
}

} // namespace MemberCardNavigation
