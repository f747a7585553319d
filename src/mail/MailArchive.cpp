/*
 * Reads and writes the sent-mail table through two data module datasets: MSG for browsing, always
 * opened with the fixed column list plus a WHERE or ORDER BY tail, and FQ for one-off queries and
 * inserts. Rows are browsed without their attachment bytes; message and attachment fetch those by
 * ID through FQ and close it after reading. registerMessage picks the ID itself and retries on a
 * unique-key clash, then narrows MSG to the new row.
 */
#include "MailArchive.h"

#include "data/DataModule.h"

namespace {

// CON_ALLEGATO is worked out in SQL as 1 or 0 so the browsed rows never fetch the attachment
// bytes.
const QString kColumns =
    QStringLiteral("SELECT ID, DATA, OGG, MSG, FILENAME, EMAIL, "
                   "CASE WHEN ALLEGATO IS NULL THEN 0 ELSE 1 END AS CON_ALLEGATO FROM MSG");

AppError missingMessage(int id) {
    return AppError(
        QStringLiteral("Il messaggio n. %1 non è più nell'archivio delle e-mail.").arg(id));
}

} // namespace

void MailArchive::openOn(const QString& rest, const QVariantMap& params) {
    // rest follows the column list after one space, so "ORDER BY ID" gives "... FROM MSG ORDER BY
    // ID"; named parameters such as :GIORNO are bound from params.
    m_dm.MSG.open(rest.isEmpty() ? kColumns : kColumns + u' ' + rest, SqlParams(params));
}

void MailArchive::openAll() {
    openOn({});
}

void MailArchive::openByDate() {
    openOn(QStringLiteral("ORDER BY DATA"));
}

void MailArchive::openByNumber() {
    openOn(QStringLiteral("ORDER BY ID"));
}

void MailArchive::openDay(const QDate& day) {
    // The cast keeps only the date part of DATA, so every time of that day matches.
    openOn(QStringLiteral("WHERE CAST(DATA AS DATE) = :GIORNO ORDER BY DATA"), {{"GIORNO", day}});
}

void MailArchive::openId(int id) {
    openOn(QStringLiteral("WHERE ID = :ID"), {{"ID", id}});
}

void MailArchive::openIfClosed() {
    if (m_dm.MSG.isActive())
        return;
    // An empty statement means the dataset was never opened.
    if (m_dm.MSG.sql().isEmpty())
        openAll();
    else
        m_dm.MSG.open();
}

int MailArchive::highestId() {
    m_dm.FQ.open(QStringLiteral("SELECT MAX(ID) AS ID FROM MSG"));
    // MAX over an empty table is NULL, which toInt reads as 0, so the first message gets ID 1.
    return m_dm.FQ.value(QStringLiteral("ID")).toInt();
}

void MailArchive::insert(int id, const MailContent& content, const QString& recipients,
                         const QDateTime& when) {
    QVariantList values{id, when, content.subject, content.html, recipients};
    QString statement =
        QStringLiteral("INSERT INTO MSG (ID, DATA, OGG, MSG, EMAIL) VALUES (?, ?, ?, ?, ?)");
    // Without an attachment FILENAME and ALLEGATO stay NULL, which kColumns reports as
    // CON_ALLEGATO 0.
    if (content.hasAttachment()) {
        statement = QStringLiteral("INSERT INTO MSG (ID, DATA, OGG, MSG, EMAIL, FILENAME, "
                                   "ALLEGATO) VALUES (?, ?, ?, ?, ?, ?, ?)");
        values << content.attachmentName << content.attachment;
    }
    m_dm.FQ.execSql(statement, values);
}

int MailArchive::registerMessage(const MailContent& content, const QString& recipients,
                                 const QDateTime& when) {
    int id = highestId() + 1;
    for (int attempt = 1;; ++attempt) {
        try {
            insert(id, content, recipients, when);
            break;
        } catch (const DatabaseError& e) {
            if (!e.isUniqueKeyViolation() || attempt == kRegisterAttempts)
                throw;
            // Example: the highest ID is 41, so 42 is tried; if other copies hold 42 and 43, the
            // retry takes max(42, 43) + 1 = 44. Any other database error, or a clash on the last
            // attempt, goes to the caller.
            id = std::max(id, highestId()) + 1;
        }
    }
    openId(id);
    return id;
}

MailContent MailArchive::message(int id) {
    m_dm.FQ.open(QStringLiteral("SELECT OGG, MSG, FILENAME, ALLEGATO FROM MSG WHERE ID = ?"), {id});
    if (m_dm.FQ.isEmpty())
        throw missingMessage(id);
    MailContent content;
    content.subject = m_dm.FQ.text(QStringLiteral("OGG"));
    content.html = m_dm.FQ.text(QStringLiteral("MSG"));
    // The attachment name is read only when bytes exist.
    if (!m_dm.FQ.isNull(QStringLiteral("ALLEGATO"))) {
        content.attachmentName = m_dm.FQ.text(QStringLiteral("FILENAME"));
        content.attachment = m_dm.FQ.value(QStringLiteral("ALLEGATO")).toByteArray();
    }
    m_dm.FQ.close();
    return content;
}

QByteArray MailArchive::attachment(int id) {
    m_dm.FQ.open(QStringLiteral("SELECT ALLEGATO FROM MSG WHERE ID = ?"), {id});
    if (m_dm.FQ.isEmpty())
        throw missingMessage(id);
    // A row without an attachment holds NULL, which gives an empty array.
    const QByteArray bytes = m_dm.FQ.value(QStringLiteral("ALLEGATO")).toByteArray();
    m_dm.FQ.close();
    return bytes;
}
