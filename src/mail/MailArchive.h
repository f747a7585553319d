#pragma once

#include "MimeMessage.h"

#include <QDate>
#include <QDateTime>

class DataModule;

// The archive of sent mail, table MSG, seen through the data module's dataset MSG (shared by
// the composer and the archive tab) and its scratch query. The dataset leaves the attachment
// bytes in the database, where they are read only to be saved; its column CON_ALLEGATO says
// whether a row has them.
class MailArchive {
public:
    static constexpr const char* kHasAttachment = "CON_ALLEGATO";
    // Attempts at a free ID when other copies of the program register at the same moment.
    static constexpr int kRegisterAttempts = 20;

    explicit MailArchive(DataModule& dm) : m_dm(dm) {}

    // Every row, in the database's order / by date of sending / by number; the rows of one
    // day; one row.
    void openAll();
    void openByDate();
    void openByNumber();
    void openDay(const QDate& day);
    void openId(int id);
    // Opens the dataset on its last query when it is closed (on every row the first time).
    void openIfClosed();

    // Registers a sent message with the next free ID (one more than the highest; the next
    // again when another copy took it meanwhile), re-opens the dataset on that row alone and
    // returns the ID. recipients: the recipient list's text.
    int registerMessage(const MailContent& content, const QString& recipients,
                        const QDateTime& when);

    // A registered message with its attachment, as it was sent (a resumed send).
    MailContent message(int id);
    // The attachment bytes of a row (empty when it has none).
    QByteArray attachment(int id);

private:
    void openOn(const QString& where, const QVariantMap& params = {});
    int highestId();
    void insert(int id, const MailContent& content, const QString& recipients,
                const QDateTime& when);

    DataModule& m_dm;
};
