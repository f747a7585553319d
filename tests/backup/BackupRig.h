#pragma once

#include "../app/ShellRig.h"
#include "backup/BackupWindow.h"
#include "ui_BackupWindow.h"

#include <QDir>
#include <QDirIterator>
#include <QTcpServer>
#include <unistd.h>

// The backup window on a private installation folder, with fake dialogs.
class BackupRig {
public:
    explicit BackupRig(const std::optional<TestServers::Firebird>& server = std::nullopt)
        : shell(server), form(*shell.installation, shell.prompter) {
        shell.settings->ini().writeString("INSTALLAZIONE", "IndirizzoAssistenza",
                                          "assistenza@zelvano.example");
    }

    // The main database on host:port, with a remote account whose password is known.
    void remoteAt(int port, const QString& password = "Segreta-42") {
        DatabaseTarget target;
        target.host = "127.0.0.1";
        target.port = port;
        target.path = "/var/db/ZELVANO.FDB";
        target.user = "SYSDBA";
        target.password = password;
        shell.writeInstallation(target);
    }

    void download() { form.ui().bBackupRestoreRemoto->click(); }
    QString status() { return form.ui().PanelInfo->text(); }
    QString output() { return form.ui().ReportMemo->toPlainText(); }
    QString folder() const { return shell.appPath + "GBAK_Data"; }
    QString localCopy() const { return folder() + "/DBLOCALE_ZELVANO.FDB"; }
    // Every file under the folder, subfolders included, relative to it.
    QStringList files() const {
        QStringList found;
        QDirIterator it(folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(folder()).relativeFilePath(it.next());
        found.sort();
        return found;
    }

    ShellRig shell;
    BackupWindow form;
};

// The process id of a backup tool this test process is running, or 0.
inline qint64 runningChildTool() {
    const QByteArray self = QByteArray::number(qint64(getpid()));
    for (const QString& pid : QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ..."
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (text.contains("(gbak)") && fields.size() > 1 && fields[1] == self)
            return pid.toLongLong();
    }
    return 0;
}

inline QByteArray procFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A port where nothing listens.
inline int closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}
