#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// What became of each recipient of a one-by-one send, kept in a file beside the send
// reports while the send runs, so that an interrupted send (the server gone, the window or
// the program closed) can be resumed for the recipients not yet tried, and nobody gets the
// message twice. The file starts with the archive row of the message and the recipients,
// written at once; every outcome is then appended as it happens. It is removed once every
// recipient has been tried.
class SendJournal {
public:
    enum class Outcome { Untried, Sent, Failed };
    static constexpr const char* kFileSuffix = "_stato-invio.txt";

    // The journal of a send registered in the archive as archiveId.
    static SendJournal start(const QString& folder, const QString& stamp, int archiveId,
                             const QString& subject, const QStringList& recipients);
    // Throws FileError when the file cannot be read or is not a journal.
    static SendJournal read(const QString& path);
    // The journals in folder with recipients not yet tried, newest first; files that cannot
    // be read are left out.
    static QStringList interrupted(const QString& folder);

    const QString& path() const { return m_path; }
    int archiveId() const { return m_archiveId; }
    const QString& subject() const { return m_subject; }
    const QStringList& recipients() const { return m_recipients; }
    Outcome outcome(int index) const { return m_outcomes[size_t(index)]; }
    QList<int> untried() const;
    QStringList addresses(Outcome outcome) const;

    // Notes that the message to recipient index is about to go out: read back without an
    // outcome after it, the recipient counts as failed. Throws FileError.
    void underWay(int index);
    // Appends the outcome of recipient index (Untried: nothing went out, it may be tried
    // again). Throws FileError.
    void record(int index, Outcome outcome);
    // Removes the file when no recipient is left untried.
    void closeIfDone();

private:
    SendJournal() = default;
    void parse(const QStringList& lines);
    void append(const QString& prefix, int index);

    QString m_path;
    int m_archiveId = 0;
    QString m_subject;
    QStringList m_recipients;
    std::vector<Outcome> m_outcomes;
};
