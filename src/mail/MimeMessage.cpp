/*
 * Builds an Internet message in two stages. The constructor encodes once the headers that never
 * change and the body, and render puts a fresh Date and Message-ID in front of them on each call,
 * so one MimeMessage serves every recipient of a send. Header texts go through headerText, which
 * leaves short printable ASCII as it is and otherwise splits the UTF-8 into base64 encoded words.
 * The HTML text and the attachment travel as base64 in 76-character lines. size gives the space
 * that render reserves for its buffer.
 */
#include "MimeMessage.h"

#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <atomic>

namespace {

const QByteArray kCrlf = QByteArrayLiteral("\r\n");
// Encoded words stay within 75 characters: "=?UTF-8?B?" + 60 base64 characters + "?=".
constexpr int kWordBytes = 45;
constexpr int kBase64LineLength = 76;
// "Date: ..." and "Message-ID: <...>" with their line ends, at most.
constexpr int kDateAndIdSize = 200;

bool isPlainHeaderText(const QString& text) {
    // A plain text containing "=?" could be read as an encoded word, so it is encoded instead.
    if (text.size() > 70 || text.contains(QLatin1String("=?")))
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

QByteArray base64Lines(const QByteArray& bytes) {
    const QByteArray encoded = bytes.toBase64();
    QByteArray out;
    // For example, 152 base64 characters make 2 lines: 152 + 2 × 2 + 2 = 158 reserved, 156 used.
    out.reserve(encoded.size() + encoded.size() / kBase64LineLength * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += kBase64LineLength)
        out += encoded.mid(i, kBase64LineLength) + kCrlf;
    return out;
}

// 128 random bits as 32 hexadecimal digits.
QByteArray randomHex() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    // The 16 random bytes become 32 hexadecimal digits.
    return QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex();
}

// The "From" value: a quoted or encoded display name before the address.
QByteArray fromHeader(const MailSender& sender) {
    const QByteArray address = '<' + sender.address.toUtf8() + '>';
    if (sender.displayName.isEmpty())
        return address;
    if (!isPlainHeaderText(sender.displayName))
        return MimeMessage::headerText(sender.displayName) + ' ' + address;
    QByteArray quoted = sender.displayName.toLatin1();
    // Backslashes are doubled first, so the backslashes added before the quotes are not doubled
    // again.
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + "\" " + address;
}

// A file name parameter: quoted ASCII, or RFC 2231 percent-encoded UTF-8.
QByteArray fileNameParameter(const QByteArray& parameter, const QString& name) {
    bool plain = true;
    for (const QChar c : name)
        plain = plain && c.unicode() >= 0x20 && c.unicode() <= 0x7E && c != u'"' && c != u'\\';
    if (plain)
        return parameter + "=\"" + name.toLatin1() + '"';
    // For example, "é.pdf" becomes filename*=UTF-8''%C3%A9.pdf.
    return parameter + "*=UTF-8''" + QUrl::toPercentEncoding(name);
}

QByteArray attachmentPart(const MailContent& content) {
    // The type comes from the file name's extension only, never from the bytes; an unknown
    // extension gives QMimeDatabase's default type.
    const QString type = QMimeDatabase()
                             .mimeTypeForFile(content.attachmentName, QMimeDatabase::MatchExtension)
                             .name();
    return "Content-Type: " + type.toLatin1() + "; " +
           fileNameParameter("name", content.attachmentName) + kCrlf +
           "Content-Transfer-Encoding: base64" + kCrlf + "Content-Disposition: attachment; " +
           fileNameParameter("filename", content.attachmentName) + kCrlf + kCrlf +
           base64Lines(content.attachment);
}

QByteArray htmlPartHeaders() {
    return "Content-Type: text/html; charset=utf-8" + kCrlf + "Content-Transfer-Encoding: base64" +
           kCrlf;
}

// The domain of the sender's address when it is a plain host name.
QByteArray idDomain(const QString& address) {
    const QString domain = address.section(u'@', -1);
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9.-]+$"));
    // Without an "@", section returns the whole address, so the address is checked for one. A
    // domain with any character outside letters, digits, dots and hyphens falls back to the
    // reserved ".invalid" name.
    if (!address.contains(u'@') || !plainHost.match(domain).hasMatch())
        return QByteArrayLiteral("zelvano.invalid");
    return domain.toLatin1();
}

} // namespace

MimeMessage::MimeMessage(const MailSender& sender, const MailContent& content)
    : m_idDomain(idDomain(sender.address)) {
    // Recipients travel in the envelope only; the empty group says so to the reader and to
    // spam filters, which count a message without any recipient header against it.
    m_fixedHeaders = "From: " + fromHeader(sender) + kCrlf + "To: undisclosed-recipients:;" +
                     kCrlf + "Subject: " + headerText(content.subject) + kCrlf +
                     "MIME-Version: 1.0" + kCrlf;
    const QByteArray html = base64Lines(content.html.toUtf8());
    // Without an attachment the message is single-part: the HTML part's headers become the
    // message's own.
    if (!content.hasAttachment()) {
        m_fixedHeaders += htmlPartHeaders();
        m_body = html;
        return;
    }
    // The boundary contains "_", which base64 never produces, so no encoded line can match it.
    const QByteArray boundary = "=_zelvano_" + randomHex();
    m_fixedHeaders += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + kCrlf;
    // The preamble is for readers that do not know MIME. Every base64 block ends with a line end,
    // so each "--" boundary starts its own line.
    m_body = "This is a multi-part message in MIME format." + kCrlf + kCrlf + "--" + boundary +
             kCrlf + htmlPartHeaders() + kCrlf + html + "--" + boundary + kCrlf +
             attachmentPart(content) + "--" + boundary + "--" + kCrlf;
}

qint64 MimeMessage::base64Size(qint64 bytes) {
    // For example, 100 bytes give (102 / 3) × 4 = 136 characters, that is 2 lines, so 136 + 2 × 2
    // = 140 bytes.
    const qint64 encoded = (bytes + 2) / 3 * 4;
    const qint64 lines = (encoded + kBase64LineLength - 1) / kBase64LineLength;
    return encoded + lines * kCrlf.size();
}

qsizetype MimeMessage::size() const {
    return m_fixedHeaders.size() + m_body.size() + kDateAndIdSize;
}

QByteArray MimeMessage::render(const QDateTime& date) const {
    QByteArray message;
    message.reserve(size());
    message += "Date: " + dateText(date) + kCrlf;
    message += "Message-ID: " + newMessageId() + kCrlf;
    // The empty line between headers and body is what ends the header section.
    message += m_fixedHeaders + kCrlf + m_body;
    return message;
}

QByteArray MimeMessage::newMessageId() const {
    // The counter is shared by every message and thread. Together with the time in milliseconds
    // and 128 random bits, it keeps two renderings in the same millisecond apart.
    static std::atomic<quint64> sequence{0};
    return '<' + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '.' +
           QByteArray::number(++sequence) + '.' + randomHex() + '@' + m_idDomain + '>';
}

QByteArray MimeMessage::headerText(const QString& text) {
    if (isPlainHeaderText(text))
        return text.toLatin1();
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one character: never cut between its halves.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        i += length;
        // A word is closed before it would pass 45 bytes. Fifteen three-byte characters fill one
        // word exactly, and the sixteenth starts the next.
        if (chunk.size() + bytes.size() > kWordBytes) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty() || words.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray& word : words) {
        // Words are folded with a line end and a space. Decoders drop the blank between two
        // encoded words, so the text joins up again without gaps.
        if (!out.isEmpty())
            out += kCrlf + ' ';
        out += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return out;
}

QByteArray MimeMessage::dateText(const QDateTime& date) {
    // dayOfWeek counts Monday as 1, hence the index minus one. The English names stay fixed
    // whatever the locale.
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate day = date.date();
    const QTime time = date.time();
    // The offset is taken in minutes. For example, -330 gives "-" then 05 and 30, so "-0530".
    const int offset = date.offsetFromUtc() / 60;
    const int absOffset = std::abs(offset);
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QLatin1String(days[day.dayOfWeek() - 1]))
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[day.month() - 1]))
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(QChar(offset < 0 ? u'-' : u'+'))
        .arg(absOffset / 60, 2, 10, QLatin1Char('0'))
        .arg(absOffset % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}
