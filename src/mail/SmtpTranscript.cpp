#include "SmtpTranscript.h"

namespace {

bool startsWithCommand(const QByteArray& line, const char* command) {
    return line.left(qstrlen(command)).toUpper() == command;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<SmtpReplyLine> SmtpReplyLine::parse(QByteArrayView line) {
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    if (line.size() < 3 || line[0] < '2' || line[0] > '5' || !isDigit(line[1]) || !isDigit(line[2]))
        return std::nullopt;
    SmtpReplyLine reply;
    reply.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    if (line.size() > 3) {
        if (line[3] != ' ' && line[3] != '-')
            return std::nullopt;
        reply.last = line[3] == ' ';
        reply.text = line.sliced(4).toByteArray();
    }
    return reply;
}

void SmtpTranscript::commandSent(const QByteArray& line) {
    if (startsWithCommand(line, "EHLO ") || startsWithCommand(line, "HELO ")) {
        // A new greeting (again after STARTTLS): its capabilities replace the earlier ones.
        m_pending = Pending::Greeting;
        m_announcedSize.reset();
    } else if (startsWithCommand(line, "MAIL FROM:")) {
        m_pending = Pending::MailFrom;
    } else if (startsWithCommand(line, "RCPT TO:")) {
        m_pending = Pending::Recipient;
        QByteArray address = line.mid(8).trimmed();
        // Parameters after the address ("<a@b.it> NOTIFY=...") are not part of it.
        if (address.startsWith('<') && address.contains('>'))
            address = address.mid(1, address.indexOf('>') - 1);
        m_pendingAddress = QString::fromUtf8(address);
    } else if (startsWithCommand(line, "DATA")) {
        m_pending = Pending::Data;
    } else {
        // AUTH and its continuation lines, NOOP, QUIT...: nothing of them is kept.
        m_pending = Pending::Other;
    }
}

void SmtpTranscript::replyReceived(const QByteArray& line) {
    const std::optional<SmtpReplyLine> reply = SmtpReplyLine::parse(line);
    if (!reply)
        return;
    if (m_pending == Pending::Greeting && reply->code == 250)
        capability(reply->text);
    if (reply->last)
        finalReply(reply->code, QString::fromUtf8(line.trimmed()));
}

// One line of the greeting's reply: "SIZE 35882577" gives the largest message.
void SmtpTranscript::capability(const QByteArray& text) {
    const QByteArray words = text.trimmed();
    if (words.size() < 4 || words.left(4).toUpper() != "SIZE" ||
        (words.size() > 4 && words[4] != ' '))
        return;
    bool isNumber = false;
    const qint64 size = words.mid(5).trimmed().toLongLong(&isNumber);
    // "SIZE" alone, or 0: the server states no limit.
    m_announcedSize = isNumber && size > 0 ? size : 0;
}

void SmtpTranscript::refuseMessage(Stage stage, const QString& reply) {
    m_messageRefusal = reply;
    m_refusalStage = stage;
}

void SmtpTranscript::finalReply(int code, const QString& reply) {
    m_lastReply = reply;
    const bool refused = code >= 400;
    switch (m_pending) {
    case Pending::MailFrom:
        // 552 to MAIL FROM refuses the size announced with it, not the sender.
        if (refused)
            refuseMessage(code == 552 ? Stage::Size : Stage::Sender, reply);
        break;
    case Pending::Recipient:
        if (refused)
            m_refusedRecipients << Refusal{m_pendingAddress, reply};
        break;
    case Pending::Data:
        if (code == 354) {
            // The text follows; the next reply is the server's verdict on it.
            m_textSent = true;
            m_pending = Pending::EndOfText;
            return;
        }
        if (refused)
            refuseMessage(Stage::Data, reply);
        break;
    case Pending::EndOfText:
        if (refused)
            refuseMessage(Stage::Text, reply);
        else
            m_messageAccepted = true;
        break;
    case Pending::Greeting:
    case Pending::Other:
        break;
    }
    m_pending = Pending::Other;
}
