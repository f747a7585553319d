/*
 * Checks envelope addresses, sets aside those that cannot be used, and hands the rest to one
 * SmtpConnection. When the connection left open has broken before the message went out, the send
 * is tried once more on a new connection. Each exchange's transcript updates the size the server
 * announced.
 */
#include "SmtpSender.h"

#include "SmtpConnection.h"

SmtpSender::SmtpSender(SmtpServer server)
    : m_connection(std::make_unique<SmtpConnection>(std::move(server))) {}

SmtpSender::~SmtpSender() = default;

bool SmtpSender::isEnvelopeAddress(const QString& address) {
    if (address.count(u'@') != 1 || address.startsWith(u'@') || address.endsWith(u'@'))
        return false;
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F || c == u'<' || c == u'>' || c == u',')
            return false;
    }
    return true;
}

void SmtpSender::connect() {
    SmtpTranscript transcript;
    // Copied on every call, so a callback set after construction reaches the connection.
    m_connection->whileWaiting = whileWaiting;
    const SmtpConnection::Exchange exchange = m_connection->noop(transcript);
    noteGreeting(transcript);
    if (!exchange.succeeded)
        throw SmtpError::because(exchange.failure);
}

void SmtpSender::noteGreeting(const SmtpTranscript& transcript) {
    // Tests whether a size was heard, so an announced 0 (no limit) is kept too; a transcript
    // without one leaves the earlier value.
    if (transcript.announcedSize())
        m_announcedSize = transcript.announcedSize();
}

SmtpOutcome SmtpSender::send(const QString& envelopeFrom, const QStringList& recipients,
                             const QByteArray& message) {
    if (!isEnvelopeAddress(envelopeFrom))
        throw SmtpError::because(
            QStringLiteral("l'indirizzo del mittente \"%1\" non è valido").arg(envelopeFrom));
    QStringList envelope;
    QList<SmtpOutcome::Refusal> unusable;
    for (const QString& address : recipients) {
        if (isEnvelopeAddress(address))
            envelope << address;
        else
            unusable << SmtpOutcome::Refusal{
                address, QStringLiteral("indirizzo non utilizzabile per l'invio")};
    }
    SmtpOutcome outcome;
    if (envelope.isEmpty())
        outcome.kind = SmtpOutcome::Kind::RecipientRefused;
    else
        outcome = transact(envelopeFrom, envelope, message);
    // Unusable texts come first, then the server's refusals; with no usable address the kind is
    // RecipientRefused and no reply is given.
    outcome.refused = unusable + outcome.refused;
    return outcome;
}

SmtpOutcome SmtpSender::transact(const QString& envelopeFrom, const QStringList& envelope,
                                 const QByteArray& message) {
    QList<QByteArray> recipients;
    for (const QString& address : envelope)
        recipients << address.toUtf8();
    m_connection->whileWaiting = whileWaiting;
    // At most two rounds: the first on the connection left open, the second on a new one, and only
    // when the first had reused a connection.
    for (bool fresh = false;; fresh = true) {
        SmtpTranscript transcript;
        const SmtpConnection::Exchange exchange = m_connection->transaction(
            envelopeFrom.toUtf8(), recipients, message, transcript, fresh);
        noteGreeting(transcript);
        if (const std::optional<SmtpOutcome> outcome =
                SmtpOutcome::of(transcript, envelope, exchange.succeeded))
            return *outcome;
        // The connection left open broke before the message went out (the server closed it
        // meanwhile): once more, on a new one.
        if (!fresh && !exchange.newConnection)
            continue;
        throw SmtpError::because(exchange.failure);
    }
}
