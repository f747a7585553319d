#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QLockFile;

// What became of each recipient of a one-by-one send, kept in a file beside the send
// reports while the send runs, so that an interrupted send (the server gone or refusing for
// now, the window or the program closed) can be resumed for the recipients not yet tried,
// and nobody gets the message twice. The file starts with the archive row of the message
// and the recipients, written at once; every outcome is then appended as it happens. It is
// removed once every recipient has been tried.
//
// The copy of the program that sends or resumes a journal holds its lock file ("<file>.lock",
// QLockFile) while the journal object lives: another copy on the same folder neither offers
// nor resumes it meanwhile. A lock left by a program that ended is taken over.
class SendJournal {
public:
    enum class Outcome { Untried, Sent, Failed, Unknown };
    static constexpr const char* kFileSuffix = "_stato-invio.txt";

    // The journal of a send registered in the archive as archiveId, locked.
    static SendJournal start(const QString& folder, const QString& stamp, int archiveId,
                             const QString& subject, const QStringList& recipients);
    // The journal in path, locked for resuming it. Throws AppError when another copy of the
    // program holds it, FileError when it cannot be read or is not a journal.
    static SendJournal claim(const QString& path);
    // The journal in path, not locked (to look at it). Throws FileError.
    static SendJournal read(const QString& path);
    // The journals in folder with recipients not yet tried that no other copy of the program
    // holds, newest first; files that cannot be read are left out.
    static QStringList interrupted(const QString& folder);

    SendJournal(SendJournal&&) noexcept;
    SendJournal& operator=(SendJournal&&) noexcept;
    ~SendJournal();

    const QString& path() const { return m_path; }
    int archiveId() const { return m_archiveId; }
    const QString& subject() const { return m_subject; }
    const QStringList& recipients() const { return m_recipients; }
    Outcome outcome(int index) const { return m_outcomes[size_t(index)]; }
    QList<int> untried() const;
    QStringList addresses(Outcome outcome) const;

    // Notes that the message to recipient index is about to go out: read back without an
    // outcome after it, the recipient's outcome is unknown (it may have arrived), and it is
    // not tried again. Throws FileError.
    void underWay(int index);
    // Appends the outcome of recipient index (Untried: nothing went out, it may be tried
    // again). Throws FileError.
    void record(int index, Outcome outcome);
    // Removes the file when no recipient is left untried.
    void closeIfDone();
    // Removes the file: the recipients not yet tried will not be.
    void discard();

private:
    SendJournal();
    void lock();
    void parse(const QStringList& lines);
    void append(const QString& prefix, int index);

    QString m_path;
    int m_archiveId = 0;
    QString m_subject;
    QStringList m_recipients;
    std::vector<Outcome> m_outcomes;
    std::unique_ptr<QLockFile> m_lock;
};
