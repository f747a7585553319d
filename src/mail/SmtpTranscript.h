#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// One line of a server's reply: "250-SIZE 1000" (more lines follow) or "250 OK" (the last).
struct SmtpReplyLine {
    int code = 0; // 200..599
    bool last = true;
    QByteArray text; // what follows the code and its separator

    // Nothing for a line that is no reply line (no three-digit code from 2 to 5, or a code
    // followed by something other than a blank, a hyphen or the end).
    static std::optional<SmtpReplyLine> parse(QByteArrayView line);
};

// Follows one SMTP conversation from libcurl's trace (the commands sent and the replies
// received) to learn what libcurl does not report by itself: which recipients the server
// refused and with what reply, whether the sender or the message was refused and with what
// reply, whether the message's text had already gone out when the conversation broke off,
// and the largest message the server takes (SIZE in its greeting). Login exchanges are
// skipped, never kept: they carry the credentials.
class SmtpTranscript {
public:
    struct Refusal {
        QString address;
        QString reply;
        // A 4xx reply: refused for now, not for good.
        bool temporary() const { return reply.startsWith(u'4'); }
    };
    // Where the server refused the message as a whole: the sender, the size the client
    // announced with MAIL FROM (552), the DATA command, the text.
    enum class Stage { None, Sender, Size, Data, Text };

    void commandSent(const QByteArray& line);
    void replyReceived(const QByteArray& line);

    // Every recipient the server refused, for good or for now.
    const QList<Refusal>& refusedRecipients() const { return m_refusedRecipients; }
    // The server's reply when it refused the sender or the message; empty otherwise.
    const QString& messageRefusal() const { return m_messageRefusal; }
    Stage refusalStage() const { return m_refusalStage; }
    // The server took the message's text: it answered the end of the text with success.
    bool messageAccepted() const { return m_messageAccepted; }
    // The message's text was on its way when the conversation ended, without the server's
    // final answer: it may or may not have been delivered.
    bool outcomeUnknown() const {
        return m_textSent && !m_messageAccepted && m_messageRefusal.isEmpty();
    }
    // The SIZE the server announced in its last greeting (0: no limit); none when it did not.
    std::optional<qint64> announcedSize() const { return m_announcedSize; }
    const QString& lastReply() const { return m_lastReply; }

private:
    enum class Pending { Other, Greeting, MailFrom, Recipient, Data, EndOfText };

    void capability(const QByteArray& text);
    void finalReply(int code, const QString& reply);
    void refuseMessage(Stage stage, const QString& reply);

    Pending m_pending = Pending::Other;
    QString m_pendingAddress;
    QString m_lastReply;
    QList<Refusal> m_refusedRecipients;
    QString m_messageRefusal;
    Stage m_refusalStage = Stage::None;
    std::optional<qint64> m_announcedSize;
    bool m_textSent = false;
    bool m_messageAccepted = false;
};
