#pragma once

#include <QString>
#include <QStringList>

class Settings;

// One outgoing-mail account: the seven fields of the account panel.
struct MailAccount {
    QString host;
    QString port;
    QString user;
    QString password;
    QString fromAddress;
    QString fromName;
    QStringList signature; // lines, "<br>" tags typed into them

    // Every field but the signature holds something.
    bool isComplete() const;
};

// The two stored accounts, sections "ACCOUNT1" and "ACCOUNT2" of the settings file: keys "1"
// to "7", the password scrambled, the signature's lines joined with "§".
namespace MailAccounts {

MailAccount load(Settings& settings, int account);
void store(Settings& settings, int account, const MailAccount& values);

} // namespace MailAccounts
