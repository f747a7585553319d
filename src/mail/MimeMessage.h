#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What one send delivers: the same subject, HTML text and attachment for every recipient.
struct MailContent {
    QString subject;
    QString html;           // sent as it is, as the message's text/html part
    QString attachmentName; // bare file name; empty when there is no attachment
    QByteArray attachment;

    bool hasAttachment() const { return !attachmentName.isEmpty(); }
};

// The sender shown to the recipients ("From") and used as the envelope sender.
struct MailSender {
    QString address;
    QString displayName;
};

// An Internet message (RFC 5322 with MIME) for a MailContent: a UTF-8 text/html part and,
// when there is an attachment, a second part carrying it. Recipients never appear in the
// headers ("To: undisclosed-recipients:;"): they travel only in the SMTP envelope, as blind
// copies. The parts are encoded once; every rendering gets its own Date and Message-ID.
class MimeMessage {
public:
    MimeMessage(const MailSender& sender, const MailContent& content);

    QByteArray render(const QDateTime& date) const;
    // The size of a rendering, at most.
    qsizetype size() const;

    // The size of bytes encoded in base64 lines, as an attachment travels.
    static qint64 base64Size(qint64 bytes);

    // A header text as RFC 2047 encoded words (UTF-8, base64), folded between words; plain
    // printable ASCII that fits on a line stays as it is.
    static QByteArray headerText(const QString& text);
    // The "Date" header's value: "Tue, 01 Jul 2025 09:05:00 +0200".
    static QByteArray dateText(const QDateTime& date);

private:
    QByteArray newMessageId() const;

    QByteArray m_fixedHeaders; // From, Subject, MIME-Version and the content's headers
    QByteArray m_body;
    QByteArray m_idDomain;
};
