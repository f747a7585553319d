/*
 * Converts one outgoing-mail account between the MailAccount struct and its seven numbered values
 * in the settings, and checks that the fields needed to send are filled. load and store use the
 * same key order, and the password is the one value passed through DecryptStr and EncryptStr with
 * the settings' scrambleKey.
 */
#include "MailAccount.h"

#include "appbase/Settings.h"
#include "common/Scrambler.h"

bool MailAccount::isComplete() const {
    // The signature is left out of the check, so an account with an empty signature can still be
    // complete.
    for (const QString* field : {&host, &port, &user, &password, &fromAddress, &fromName}) {
        if (field->isEmpty())
            return false;
    }
    return true;
}

namespace MailAccounts {

MailAccount load(Settings& settings, int account) {
    MailAccount a;
    a.host = settings.readAccountValue(account, 1);
    a.port = settings.readAccountValue(account, 2);
    a.user = settings.readAccountValue(account, 3);
    a.password = DecryptStr(settings.readAccountValue(account, 4), settings.scrambleKey());
    a.fromAddress = settings.readAccountValue(account, 5);
    a.fromName = settings.readAccountValue(account, 6);
    const QString signature = settings.readAccountValue(account, 7);
    // An empty stored value leaves the list empty instead of being passed to splitSignature.
    if (!signature.isEmpty())
        a.signature = Settings::splitSignature(signature);
    return a;
}

void store(Settings& settings, int account, const MailAccount& values) {
    const QString stored[] = {values.host,
                              values.port,
                              values.user,
                              EncryptStr(values.password, settings.scrambleKey()),
                              values.fromAddress,
                              values.fromName,
                              Settings::joinSignature(values.signature)};
    // stored[key - 1] maps key 1 to the host through key 7 to the signature; all seven keys are
    // written each time, an empty signature included.
    for (int key = 1; key <= 7; ++key)
        settings.writeAccountValue(account, key, stored[key - 1]);
}

} // namespace MailAccounts
