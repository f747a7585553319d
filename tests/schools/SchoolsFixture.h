/*
 * Test fixture that builds a throwaway installation folder, writes the home province and local
 * user into its settings, connects a data module to a fresh test database, and bundles these into
 * the context a tab is built from. Tests reset it between cases and use its helpers to insert
 * schools, read single values and list the visible rows of a dataset.
 */
#pragma once

#include "appbase/AppContext.h"
#include "appbase/Installation.h"
#include "appbase/Settings.h"
#include "data/DataModule.h"
#include "support/FakeDesktop.h"
#include "support/FakePrompter.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A private installation folder around a fresh database, the data module connected to it
// and the context a tab receives (without a main window).
struct SchoolsFixture {
    SchoolsFixture() {
        // The trailing slash lets later code append file and folder names straight onto appPath.
        appPath = dir.path() + u'/';
        settings = std::make_unique<Settings>(appPath);
        // Both keys are written before the Installation is built from the same ini, so it is
        // created with them already in place.
        settings->ini().writeString(Installation::kSection, Installation::kHomeProvince, "MO");
        settings->ini().writeString(Installation::kSection, Installation::kLocalUser, "SYSDBA");
        installation = std::make_unique<Installation>(settings->ini(), appPath);
        dm = std::make_unique<DataModule>(prompter);
        dm->Conn.setTarget(db.target());
        dm->Conn.connect();
        // The five trailing members are left value-initialised.
        context = std::make_unique<AppContext>(
            AppContext{*dm, *settings, *installation, prompter, desktop, {}, {}, {}, {}, {}});
    }

    // The municipalities database where the installation expects it.
    void installComuni() {
        // Creates the data folder first so that the copy to the installation's municipalities path
        // has somewhere to land.
        QDir(appPath).mkpath("Zelvano_Data");
        QVERIFY(QFile::copy(db.comuniTarget().path, installation->comuniPath()));
    }

    void addSchool(int id, const QVariant& cod, const QString& nome, const QVariantMap& more = {}) {
        dm->FQ.execSql("INSERT INTO SCU (ID, COD, NOME, TIPO, COMUNE, MAIL, TEL, DS) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       {id, cod, nome, more.value("TIPO"), more.value("COMUNE"), more.value("MAIL"),
                        more.value("TEL"), more.value("DS")});
    }

    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        const SqlResult r = dm->Conn.select(sql, params);
        // A query with no rows gives a null QVariant; otherwise only the first column of the first
        // row is returned.
        return r.rows.empty() ? QVariant() : r.rows.front().front();
    }

    // A column of the dataset's visible rows, in their order.
    static QStringList column(const Dataset& ds, const QString& field) {
        QStringList values;
        for (int p = 0; p < ds.recordCount(); ++p)
            values << ds.valueAt(p, ds.fieldIndex(field)).toString();
        return values;
    }

    // Declaration order matters: prompter and desktop are declared before dm and context, which
    // hold references to them, so they are destroyed after them.
    TestDatabase db;
    QTemporaryDir dir;
    QString appPath;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Installation> installation;
    FakePrompter prompter;
    FakeDesktop desktop;
    std::unique_ptr<DataModule> dm;
    std::unique_ptr<AppContext> context;
};
