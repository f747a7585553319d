#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Follows one SMTP conversation from libcurl's trace (the commands sent and the replies
// received) to learn what libcurl does not report by itself: which recipients the server
// refused and with what reply, whether the message was refused as a whole, and whether the
// message's text had already gone out when the conversation broke off. Login exchanges are
// skipped, never kept: they carry the credentials.
class SmtpTranscript {
public:
    struct Refusal {
        QString address;
        QString reply;
    };

    void commandSent(const QByteArray& line);
    void replyReceived(const QByteArray& line);

    const QList<Refusal>& refusedRecipients() const { return m_refusedRecipients; }
    // The server's reply when it refused the sender or the message's text; empty otherwise.
    const QString& messageRefusal() const { return m_messageRefusal; }
    // The server took the message's text: it answered the end of the text with success.
    bool messageAccepted() const { return m_messageAccepted; }
    // The message's text was on its way when the conversation ended, without the server's
    // final answer: it may or may not have been delivered.
    bool outcomeUnknown() const {
        return m_textSent && !m_messageAccepted && m_messageRefusal.isEmpty();
    }
    const QString& lastReply() const { return m_lastReply; }

private:
    enum class Pending { Other, MailFrom, Recipient, Data, EndOfText };

    void finalReply(int code, const QString& reply);

    Pending m_pending = Pending::Other;
    QString m_pendingAddress;
    QString m_lastReply;
    QList<Refusal> m_refusedRecipients;
    QString m_messageRefusal;
    bool m_textSent = false;
    bool m_messageAccepted = false;
};
