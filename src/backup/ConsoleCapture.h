#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

// One run of the backup tool as a console process.
struct ConsoleCommand {
    QString program;
    QStringList arguments;
    // The whole environment of the process (accounts travel here, never in the arguments).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // How long a tool that has announced its end may take to exit before it is stopped.
    std::chrono::milliseconds finishingGrace{60000};
};

struct ConsoleRun {
    bool started = false;
    bool exitedCleanly = false; // ended by itself with exit code 0
    bool reportedError = false; // its output held "gbak: ERROR"

    bool succeeded() const { return exitedCleanly && !reportedError; }
};

// Runs the command with its standard output and standard error merged, hands each line to
// onLine as it arrives, and waits for the end while the window's events go on running, so
// the window stays responsive and can stop the run. A run that cannot start hands one
// Italian line that says why.
ConsoleRun CaptureConsoleOutput(const ConsoleCommand& command,
                                const std::function<void(const QString& line)>& onLine);

// Ends the processes of program (compared by full path or by file name, without regard to
// letter case) that CaptureConsoleOutput is running; no other process on the machine is
// touched. True when the last one it ended is gone; false when there was none.
bool StopProcess(const QString& program);
