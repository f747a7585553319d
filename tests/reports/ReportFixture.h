#pragma once

#include "data/Connection.h"
#include "data/Dataset.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/TemplateReader.h"
#include "support/TestDatabase.h"

#include <QDate>

// A fresh database with the datasets a report reads, and a run of a template over them.
class ReportFixture {
public:
    ReportFixture()
        : isc(conn, "ISC", "ISC", {"ID"}), scu(conn, "SCU", "SCU", {"ID"}),
          poll(conn, "POLL", "POLL", {"ID"}), pollris(conn, "POLLRIS", "POLLRIS", {"ID_RIS"}),
          msg(conn, "MSG", "MSG", {"ID"}) {
        conn.setTarget(db.target());
        conn.connect();
        data.add("ISC", isc);
        data.add("SCU", scu);
        data.add("POLL", poll);
        data.add("POLLRIS", pollris);
        data.add("MSG", msg);
    }

    // Members 1..count named COGNOME001 NOME001 and so on, living in three municipalities
    // in turn, ordered by ID.
    void addMembers(int count) {
        const char* const comuni[] = {"MODENA", "CARPI", "SASSUOLO"};
        for (int id = 1; id <= count; ++id) {
            conn.execute("INSERT INTO ISC (ID, COGN, NOME, RCOM, NDATA) VALUES (?, ?, ?, ?, ?)",
                         {id, QString("COGNOME%1").arg(id, 3, 10, QChar('0')),
                          QString("NOME%1").arg(id, 3, 10, QChar('0')), comuni[(id - 1) % 3],
                          QDate(1970, 1, 1).addDays(id)});
        }
        isc.open("SELECT * FROM ISC ORDER BY ID");
    }

    // Empties the tables and closes the datasets, for the next test on the same database.
    void clear() {
        for (Dataset* ds : {&isc, &scu, &poll, &pollris, &msg})
            ds->close();
        for (const char* table : {"ISC", "SCU", "POLLRIS", "POLL", "MSG"})
            conn.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }

    RenderedReport run(const QByteArray& xml) {
        auto report = std::make_shared<const ReportTemplate>(TemplateReader::read(xml));
        ReportEngine engine(report, data);
        engine.setRunTime(QDateTime(QDate(2026, 3, 14), QTime(10, 30)));
        return engine.run();
    }

    // A template of these bands (attributes in single quotes) on the page described.
    static QByteArray report(const char* bands, const char* page = "") {
        return QByteArray("<report version='1' units='mm'><page ") + page + "/>" + bands +
               "</report>";
    }

    TestDatabase db;
    Connection conn{"reports"};
    Dataset isc, scu, poll, pollris, msg;
    ReportData data;
};

// The texts of one page, top to bottom.
inline QStringList textsOf(const RenderedPage& page) {
    QStringList texts;
    for (const Primitive& p : page.items) {
        if (p.kind == Primitive::Kind::Text)
            texts << p.text;
    }
    return texts;
}
