#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <random>

// Fills a main database with plausible, reproducible data: schools of the home province,
// competition classes, qualifications, members, list descriptions, polls with their votes
// and logs, and archived messages. Used by the demo installation and by the benchmarks.
class SyntheticRegister {
public:
    SyntheticRegister(QSqlDatabase& db, quint32 seed, QDate today = QDate::currentDate());

    enum class Contents { Register, WithPollsAndMessages };
    // Fills a new database: schools, classes, qualifications, memberCount members and list
    // descriptions, then, when asked, polls with their votes and logs and archived messages.
    void fill(int memberCount, Contents contents);

    // The office names of the schools, one per line of "ZelvaUfficio.txt".
    static QStringList officeNames();

private:
    struct School {
        QString name;
        QString municipality;
        QString office;
    };

    void addSchools();
    void addClasses();
    void addQualifications();
    // Members with identifiers from GEN_ID_ISC; schools and classes should exist first.
    void addMembers(int count);
    void addListDescriptions();
    // The members as polls and messages need them, read once.
    struct Member {
        int id;
        QVariant surname, name, usn, psw, email;
    };
    QVector<Member> readMembers();
    void addPolls(const QVector<Member>& members);
    void addMessages(const QVector<Member>& members);

    int pick(int n);
    bool chance(int percent);
    template <typename T> const T& pickFrom(const QVector<T>& items) {
        return items[pick(int(items.size()))];
    }
    QDate randomDate(int fromYear, int toYear);
    QString digits(int count);
    // GEN_ID(generator, step): the last of step new identifiers.
    int nextId(const char* generator, int step);

    QSqlDatabase& m_db;
    std::mt19937 m_rng;
    QDate m_today;
    QVector<School> m_schools;
    QVector<QPair<QString, QString>> m_classes; // code, name
};
