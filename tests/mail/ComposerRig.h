#pragma once

#include "../app/ShellRig.h"
#include "common/IniFile.h"
#include "mail/ArchiveTab.h"
#include "mail/MailAccountsSection.h"
#include "mail/MailComposer.h"
#include "mail/MailInstallation.h"
#include "mail/MailModule.h"
#include "support/TestServers.h"
#include "ui_ArchiveTab.h"
#include "ui_MailComposer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>

// A logged-in administrator on a fresh database with the members a test adds, the mail
// module at hand and the active account pointing at an SMTP server.
class ComposerRig {
public:
    ComposerRig() { shell.addUser("admin", "pw", "A"); }

    // Runs a statement on the test database, before or after login.
    void exec(const QString& sql, const QVariantList& params = {}) {
        Connection conn("mailrig");
        conn.setTarget(shell.db.target());
        conn.connect();
        conn.execute(sql, params);
    }
    SqlResult query(const QString& sql, const QVariantList& params = {}) {
        Connection conn("mailrig");
        conn.setTarget(shell.db.target());
        conn.connect();
        return conn.select(sql, params);
    }
    int archiveRows() { return query("SELECT COUNT(*) FROM MSG").rows.front().front().toInt(); }

    void addMember(int id, const QString& surname, const QString& name, const QVariant& email) {
        exec("INSERT INTO ISC (ID, COGN, NOME, EMAIL) VALUES (?, ?, ?, ?)",
             {id, surname, name, email});
    }
    // Members 1..count with the addresses "socio<n>@example.org" (a few kept by address()).
    void addMembers(int count) {
        for (int i = 1; i <= count; ++i)
            addMember(i, QString("COGNOME%1").arg(i, 4, 10, QChar('0')), "NOME", address(i));
    }
    static QString address(int i) { return QString("socio%1@example.org").arg(i); }

    void start() {
        shell.start();
        shell.login("admin", "pw");
        shell.prompter.clear();
        module = findModule();
    }

    // The active account: the fields of tab 7, as an operator would fill them. The test
    // servers cannot listen on 465: implicitTls names their port as one that speaks TLS from
    // the first byte; otherwise the installation keeps its default (465 only).
    void useServer(const QString& host, int port, const QString& user, const QString& password,
                   const QString& caFile, bool implicitTls = true) {
        shell.ui().eMailSMPT->setText(host);
        shell.ui().eMailPort->setText(QString::number(port));
        shell.ui().eMailUsn->setText(user);
        shell.ui().eMailPsw->setText(password);
        shell.ui().eMailFromAddress->setText("segreteria@zelva.example");
        shell.ui().eMailFromName->setText("Segreteria Zelva");
        IniFile& ini = shell.settings->ini();
        ini.writeString("INSTALLAZIONE", MailInstallation::kSmtpCaFile, caFile);
        ini.writeString("INSTALLAZIONE", MailInstallation::kImplicitTlsPorts,
                        implicitTls ? QString::number(port) : QString());
    }
    void useServer(const TestServers::Smtp& smtp) {
        useServer(smtp.host, smtp.port, smtp.user, smtp.password, smtp.caFile);
    }

    Dataset& isc() { return shell.dm->ISC; }
    void select(const QList<int>& ids) {
        const int idColumn = isc().fieldIndex("ID");
        for (int p = 0; p < isc().recordCount(); ++p) {
            if (ids.contains(isc().valueAt(p, idColumn).toInt()))
                isc().selection().select(isc().rowIdAt(p));
        }
    }
    QList<int> shownIds() {
        QList<int> ids;
        for (int p = 0; p < isc().recordCount(); ++p)
            ids << isc().valueAt(p, isc().fieldIndex("ID")).toInt();
        return ids;
    }

    // Presses "E-mail..." and returns the composer it opened (null when none).
    MailComposer* openComposer() {
        shell.window->findChild<QAbstractButton*>("bApriFormMail")->click();
        return module->composer();
    }
    // Selects the members and opens the composer with a subject and a message.
    MailComposer* compose(const QList<int>& ids, const QString& subject, const QString& message) {
        select(ids);
        MailComposer* mail = openComposer();
        if (mail) {
            mail->ui().eOggetto->setText(subject);
            mail->ui().Msg->setPlainText(message);
        }
        return mail;
    }

    static QStringList lines(const QPlainTextEdit* list) {
        return list->toPlainText().split('\n', Qt::SkipEmptyParts);
    }
    QString reportFolder() { return shell.appPath + "Zelvano_Mail-Inviate"; }
    QStringList reports() {
        return QDir(reportFolder()).entryList({"*_email=*.txt"}, QDir::Files, QDir::Name);
    }

    ShellRig shell;
    MailModule* module = nullptr;

private:
    MailModule* findModule() {
        for (ShellModule* m : shell.window->modules()) {
            if (auto* mail = dynamic_cast<MailModule*>(m))
                return mail;
        }
        qFatal("the mail module is missing");
    }
};
