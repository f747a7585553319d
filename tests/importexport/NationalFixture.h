#pragma once

#include "data/Connection.h"
#include "importexport/CsvReader.h"
#include "importexport/ImportFile.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A row of the national database file: its 22 columns, empty but for the given ones.
inline QString nationalRow(const QMap<int, QString>& cells) {
    QStringList fields(22);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        fields[it.key()] = it.value();
    return fields.join(u';');
}

// The grid of a national file laid out as a spreadsheet puts it: a header row, then the rows.
inline std::shared_ptr<const GridTable> nationalGrid(const QStringList& rows) {
    return std::make_shared<const GridTable>(
        readCsvText(QStringLiteral("1;2;3\n") + rows.join(u'\n')));
}

// The same rows written to a CSV file in UTF-8 (as spreadsheet programs save it) and
// loaded as the import tab loads it.
inline std::shared_ptr<const GridTable> nationalFile(const QTemporaryDir& dir,
                                                     const QStringList& rows) {
    const QString path = dir.filePath(QStringLiteral("nazionale.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write((QStringLiteral("1;2;3\n") + rows.join(u'\n')).toUtf8());
    file.close();
    return std::make_shared<const GridTable>(readImportFile(path, importFileKind(path)));
}

// A fresh register on a connection of its own.
struct RegisterFixture {
    TestDatabase db;
    Connection conn{QStringLiteral("national-test")};

    RegisterFixture() {
        conn.setTarget(db.target());
        conn.connect();
    }
    explicit RegisterFixture(const TestServers::Firebird& server) : db(server) {
        conn.setTarget(db.target());
        conn.connect();
    }
    void addMember(int id, const QVariant& cf, const QString& surname,
                   const QVariantMap& more = {}) {
        QVariantMap values = more;
        values.insert("ID", id);
        values.insert("CF", cf);
        values.insert("COGN", surname);
        const QStringList columns = values.keys();
        conn.execute(QStringLiteral("INSERT INTO ISC (%1) VALUES (:%2)")
                         .arg(columns.join(u','), columns.join(QStringLiteral(",:"))),
                     values);
    }
    SqlRow member(const QString& where, const QString& columns) {
        const SqlResult r =
            conn.select(QStringLiteral("SELECT %1 FROM ISC WHERE %2").arg(columns, where));
        return r.rows.size() == 1 ? r.rows.front() : SqlRow();
    }
    int count(const QString& where = QStringLiteral("1=1")) {
        return conn.select(QStringLiteral("SELECT COUNT(*) FROM ISC WHERE ") + where)
            .rows.front()
            .front()
            .toInt();
    }
};
