#include "SmtpTranscript.h"

namespace {

bool startsWithCommand(const QByteArray& line, const char* command) {
    return line.left(qstrlen(command)).toUpper() == command;
}

} // namespace

void SmtpTranscript::commandSent(const QByteArray& line) {
    if (startsWithCommand(line, "MAIL FROM:")) {
        m_pending = Pending::MailFrom;
    } else if (startsWithCommand(line, "RCPT TO:")) {
        m_pending = Pending::Recipient;
        const QByteArray address = line.mid(8).trimmed();
        m_pendingAddress = QString::fromUtf8(address.startsWith('<') && address.endsWith('>')
                                                 ? address.mid(1, address.size() - 2)
                                                 : address);
    } else if (startsWithCommand(line, "DATA")) {
        m_pending = Pending::Data;
    } else {
        // EHLO, AUTH and its continuation lines, QUIT...: nothing of them is kept.
        m_pending = Pending::Other;
    }
}

void SmtpTranscript::replyReceived(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    bool isNumber = false;
    const int code = trimmed.left(3).toInt(&isNumber);
    // "250-..." continues a reply; its last line has a blank after the code.
    if (!isNumber || trimmed.size() < 3 || (trimmed.size() > 3 && trimmed[3] == '-'))
        return;
    finalReply(code, QString::fromUtf8(trimmed));
}

void SmtpTranscript::finalReply(int code, const QString& reply) {
    m_lastReply = reply;
    const bool refused = code >= 400;
    switch (m_pending) {
    case Pending::MailFrom:
        if (refused)
            m_messageRefusal = reply;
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
            m_messageRefusal = reply;
        break;
    case Pending::EndOfText:
        if (refused)
            m_messageRefusal = reply;
        else
            m_messageAccepted = true;
        break;
    case Pending::Other:
        break;
    }
    m_pending = Pending::Other;
}
