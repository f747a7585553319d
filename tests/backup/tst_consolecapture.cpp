/*
 * Runs small /bin/sh scripts through CaptureConsoleOutput, collecting every line passed to its
 * callback. The tests check the ConsoleRun it returns: whether the program started, exited
 * cleanly, reported an error in its text, and so succeeded. StopProcess is tried against a run in
 * progress and against a process of the same program that the runner did not start.
 */
#include "backup/ConsoleCapture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

// The console runner on small shell scripts: what the window sees of a tool's output, how
// a run ends, and which processes a stop may end.
class TestConsoleCapture : public QObject {
    Q_OBJECT

    static ConsoleCommand shell(const QString& script) {
        // Wraps the script as sh -c, so one command can mix output, delays, standard error and
        // exit codes.
        ConsoleCommand command;
        command.program = QStringLiteral("/bin/sh");
        command.arguments = {QStringLiteral("-c"), script};
        return command;
    }

    static ConsoleRun capture(const ConsoleCommand& command, QStringList& lines) {
        // Appends each line the runner delivers, in the order it arrives.
        return CaptureConsoleOutput(command, [&](const QString& line) { lines << line; });
    }

private slots:
    void bothChannelsArriveLineByLine() {
        QStringList lines;
        // A line written in two pieces, an error line, a last line without its line feed,
        // and accented text.
        const ConsoleRun run =
            capture(shell("printf 'gbak:readied da'; sleep 0.2; printf 'tabase\\r\\n'; "
                          "echo 'attenzione' >&2; printf 'perché fine'"),
                    lines);
        QVERIFY(run.started);
        QVERIFY(run.succeeded());
        // The runner joins a line written in two pieces, strips the CR LF, passes standard error
        // lines too, delivers a last line that has no line feed, and decodes the accented text.
        QCOMPARE(lines, QStringList({"gbak:readied database", "attenzione", "perché fine"}));
    }

    // A nonzero exit code or a kill is not a clean exit. The tool's error text on a line sets
    // reportedError even with exit code 0. Success needs both a clean exit and no error.
    void aRunSucceedsOnlyWhenItExitsCleanlyWithoutAnError_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("exitedCleanly");
        QTest::addColumn<bool>("reportedError");
        QTest::newRow("clean") << "echo gbak:finishing, closing, and going home" << true << false;
        QTest::newRow("exit code") << "echo done; exit 3" << false << false;
        QTest::newRow("error text")
            << "echo 'gbak: ERROR:Unable to complete network request'" << true << true;
        QTest::newRow("killed") << "kill -9 $$" << false << false;
    }
    void aRunSucceedsOnlyWhenItExitsCleanlyWithoutAnError() {
        QFETCH(QString, script);
        QFETCH(bool, exitedCleanly);
        QFETCH(bool, reportedError);
        QStringList lines;
        const ConsoleRun run = capture(shell(script), lines);
        QCOMPARE(run.exitedCleanly, exitedCleanly);
        QCOMPARE(run.reportedError, reportedError);
        QCOMPARE(run.succeeded(), exitedCleanly && !reportedError);
    }

    void aProgramThatCannotStartSaysSo() {
        QStringList lines;
        ConsoleCommand command;
        command.program = QStringLiteral("/nonexistent/gbak");
        const ConsoleRun run = capture(command, lines);
        QVERIFY(!run.started);
        QVERIFY(!run.succeeded());
        // A start failure still delivers exactly one line, and that line names the program.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("Impossibile avviare /nonexistent/gbak"),
                 qPrintable(lines[0]));
    }

    void aToolThatHasFinishedButLingersIsStopped() {
        ConsoleCommand command =
            shell("echo 'gbak:Exiting before completion due to errors'; sleep 30");
        // After the tool's line about exiting, the test expects the runner to wait only
        // finishingGrace before stopping it. With 200 ms, the 30-second sleep must end well inside
        // the 10-second check.
        command.finishingGrace = 200ms;
        QStringList lines;
        QElapsedTimer clock;
        clock.start();
        const ConsoleRun run = capture(command, lines);
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(!run.succeeded());
        QCOMPARE(lines, QStringList({"gbak:Exiting before completion due to errors"}));
    }

    void theWindowKeepsRunningMeanwhile() {
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        // A 20 ms ticker must fire at least 5 times during a 0.5 s run, which holds only if
        // capture keeps the event loop turning while it waits.
        ticker.start(20);
        QStringList lines;
        capture(shell("sleep 0.5"), lines);
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    }

    void stopEndsOnlyTheRunsItStarted() {
        // No run is active yet, so there is nothing to stop and the result is false.
        QVERIFY(!StopProcess("/bin/sh")); // nothing of ours is running
        // Another process of the same program, not started by the runner.
        QProcess other;
        other.start("/bin/sh", {"-c", "sleep 30"});
        QVERIFY(other.waitForStarted());

        bool stopped = false;
        // Fires 200 ms into the capture with the program name in upper case, and the stop still
        // matches. The sh process started by QProcess must keep running.
        QTimer::singleShot(200, [&] { stopped = StopProcess("/BIN/SH"); });
        QStringList lines;
        QElapsedTimer clock;
        clock.start();
        const ConsoleRun run = capture(shell("echo avviato; sleep 30"), lines);
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(stopped);
        QVERIFY(!run.succeeded());
        QCOMPARE(lines, QStringList({"avviato"}));
        QCOMPARE(other.state(), QProcess::Running);
        // The finished run is no longer listed, so there is nothing left to stop.
        QVERIFY(!StopProcess("sh")); // the finished run has left the list
        other.kill();
        other.waitForFinished();
    }
};

QTEST_MAIN(TestConsoleCapture)
#include "tst_consolecapture.moc"
