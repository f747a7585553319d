#include "ConsoleCapture.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

namespace {

// What the backup tool writes when it has done, well or badly.
const char* const kFinishingTexts[] = {"closing file, committing, and finishing",
                                       "gbak:finishing",
                                       "going home",
                                       "gbak:existing",
                                       "gbak:Exiting",
                                       "gbak: ERROR"};
const QLatin1String kErrorText("gbak: ERROR");
constexpr int kStopWaitMs = 5000;

// The processes CaptureConsoleOutput is running: the only ones StopProcess may end.
QList<QProcess*>& runningProcesses() {
    static QList<QProcess*> processes;
    return processes;
}

class RunningEntry {
public:
    explicit RunningEntry(QProcess& process) : m_process(&process) {
        runningProcesses().append(m_process);
    }
    ~RunningEntry() { runningProcesses().removeOne(m_process); }
    RunningEntry(const RunningEntry&) = delete;
    RunningEntry& operator=(const RunningEntry&) = delete;

private:
    QProcess* m_process;
};

bool holdsFinishingText(const QString& text) {
    for (const char* finishing : kFinishingTexts) {
        if (text.contains(QLatin1String(finishing)))
            return true;
    }
    return false;
}

// Cuts the output into lines; a line split between two reads is handed on once whole.
class LineSplitter {
public:
    explicit LineSplitter(std::function<void(const QString&)> onLine)
        : m_onLine(std::move(onLine)) {}

    void feed(const QByteArray& bytes) {
        m_pending += m_decoder.decode(bytes);
        qsizetype end;
        while ((end = m_pending.indexOf(u'\n')) >= 0) {
            emitLine(m_pending.left(end));
            m_pending.remove(0, end + 1);
        }
    }

    void flush() {
        if (!m_pending.isEmpty())
            emitLine(m_pending);
        m_pending.clear();
    }

private:
    void emitLine(QString line) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        m_onLine(line);
    }

    // The console writes in the system's encoding; the decoder keeps a character split
    // between two reads whole.
    QStringDecoder m_decoder{QStringDecoder::System};
    std::function<void(const QString&)> m_onLine;
    QString m_pending;
};

bool sameProgram(const QProcess& process, const QString& program) {
    const QString running = process.program();
    return running.compare(program, Qt::CaseInsensitive) == 0 ||
           QFileInfo(running).fileName().compare(program, Qt::CaseInsensitive) == 0;
}

} // namespace

ConsoleRun CaptureConsoleOutput(const ConsoleCommand& command,
                                const std::function<void(const QString& line)>& onLine) {
    ConsoleRun run;
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setProcessEnvironment(command.environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1)) {
        onLine(QStringLiteral("Impossibile avviare %1: %2")
                   .arg(command.program, process.errorString()));
        return run;
    }
    run.started = true;
    const RunningEntry entry(process);

    // A tool that says it has done but does not exit is stopped after a while, so that a
    // hung tool never holds the window.
    QTimer lingering;
    lingering.setSingleShot(true);
    QObject::connect(&lingering, &QTimer::timeout, &process, &QProcess::kill);
    LineSplitter lines([&](const QString& line) {
        run.reportedError = run.reportedError || line.contains(kErrorText);
        if (holdsFinishingText(line) && !lingering.isActive())
            lingering.start(command.finishingGrace);
        onLine(line);
    });
    QEventLoop loop;
    const auto readOutput = [&] { lines.feed(process.readAllStandardOutput()); };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, readOutput);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // The loop also ends when the application quits: a process still running has not
    // succeeded (its exit code reads 0 until it ends), and it is stopped here.
    const bool ended = process.state() == QProcess::NotRunning;
    if (!ended) {
        process.kill();
        process.waitForFinished(kStopWaitMs);
    }
    readOutput();
    lines.flush();
    run.exitedCleanly =
        ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

bool StopProcess(const QString& program) {
    bool lastEnded = false;
    // A copy: a process that ends leaves the list while we walk it.
    const QList<QProcess*> processes = runningProcesses();
    for (QProcess* process : processes) {
        if (!sameProgram(*process, program) || process->state() == QProcess::NotRunning)
            continue;
        process->kill();
        lastEnded =
            process->waitForFinished(kStopWaitMs) || process->state() == QProcess::NotRunning;
    }
    return lastEnded;
}
