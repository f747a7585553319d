/*
 * Reads the start options from the command line and, before the program starts, answers --version,
 * --help or a malformed option.
 */
#include "StartOptions.h"

#include "DataFolderChoice.h"
#include "ZelvanoVersion.h"

#include <cstdio>

namespace {

void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

StartOptions StartOptions::read(const QStringList& args) {
    StartOptions options;
    // Unknown arguments are skipped; when the folder option is repeated, the last folder given is
    // kept.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--version")) {
            options.version = true;
        } else if (args[i] == QLatin1String("--help")) {
            options.help = true;
        } else if (args[i] == DataFolderChoice::kOption) {
            if (i + 1 == args.size() || args[i + 1].isEmpty()) {
                options.error = QStringLiteral("manca la cartella dopo %1").arg(args[i]);
                break;
            }
            // The increment consumes the folder, so a folder named like an option is never read as
            // one.
            options.dataFolder = args[++i];
        }
    }
    return options;
}

StartOptions StartOptions::read(int argc, char* argv[]) {
    QStringList args;
    // argv[0], the program itself, is skipped.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return read(args);
}

// An error exits with 2 before --version and --help are looked at; nullopt tells the caller to go
// on starting.
std::optional<int> StartOptions::answer(const QString& program, const QString& usage) const {
    if (!error.isEmpty()) {
        print(stderr, program + QStringLiteral(": ") + error + QStringLiteral("\n\n") + usage);
        return 2;
    }
    if (version) {
        print(stdout, program + u' ' + QStringLiteral(ZELVANO_VERSION) + u'\n');
        return 0;
    }
    if (help) {
        print(stdout, usage);
        return 0;
    }
    return std::nullopt;
}
