#pragma once

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

// The messages an SMTP test server stored in its mail folder since this object was made,
// in arrival order: the raw message and its envelope.
class MailDrop {
public:
    struct Message {
        QByteArray raw;
        QString mailFrom;
        QStringList recipients;
        int connection = 0; // the server's number of the connection it came over
    };

    explicit MailDrop(QString folder) : m_folder(std::move(folder)) { m_seen = names(); }

    QList<Message> newMessages() const {
        QList<Message> out;
        for (const QString& name : QDir(m_folder).entryList({"*.eml"}, QDir::Files, QDir::Name)) {
            if (m_seen.contains(name))
                continue;
            Message m;
            m.raw = read(name);
            const QJsonObject envelope =
                QJsonDocument::fromJson(read(name.chopped(4) + ".json")).object();
            m.mailFrom = envelope["mail_from"].toString();
            m.connection = envelope["connection"].toInt();
            for (const QJsonValue& r : envelope["rcpt_tos"].toArray())
                m.recipients << r.toString();
            out << m;
        }
        return out;
    }

    // Every envelope recipient of the new messages, in order.
    QStringList recipients() const {
        QStringList all;
        for (const Message& m : newMessages())
            all << m.recipients;
        return all;
    }

private:
    QSet<QString> names() const {
        const QStringList list = QDir(m_folder).entryList({"*.eml"}, QDir::Files);
        return {list.cbegin(), list.cend()};
    }
    QByteArray read(const QString& name) const {
        QFile f(m_folder + '/' + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString m_folder;
    QSet<QString> m_seen;
};

// A header's value in a raw message (first occurrence, unfolded); null when absent.
inline QByteArray headerOf(const QByteArray& raw, const QByteArray& name) {
    const QByteArray head = raw.left(raw.indexOf("\r\n\r\n"));
    QByteArray value;
    bool inside = false;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (inside && (l.startsWith(' ') || l.startsWith('\t'))) {
            value += l;
            continue;
        }
        if (inside)
            break;
        if (l.toLower().startsWith(name.toLower() + ':')) {
            inside = true;
            value = l.mid(name.size() + 1).trimmed();
        }
    }
    return inside ? value : QByteArray();
}

// The decoded text/html part and the attachment of a message built by MimeMessage.
struct MessageParts {
    QString html;
    QByteArray attachment;
    QByteArray attachmentHeaders;
};

inline MessageParts partsOf(const QByteArray& raw) {
    MessageParts parts;
    const auto decode = [](const QByteArray& block) {
        QByteArray b64;
        for (const QByteArray& line : block.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.startsWith("--"))
                break;
            b64 += l;
        }
        return QByteArray::fromBase64(b64);
    };
    // Each part: headers, blank line, base64 lines up to the next boundary.
    qsizetype at = 0;
    while ((at = raw.indexOf("Content-Type: ", at)) >= 0) {
        const qsizetype bodyStart = raw.indexOf("\r\n\r\n", at);
        const QByteArray headers = raw.mid(at, bodyStart - at);
        if (!headers.startsWith("Content-Type: multipart/")) {
            const QByteArray body = decode(raw.mid(bodyStart + 4));
            if (headers.startsWith("Content-Type: text/html"))
                parts.html = QString::fromUtf8(body);
            else {
                parts.attachment = body;
                parts.attachmentHeaders = headers;
            }
        }
        at = bodyStart;
    }
    return parts;
}
