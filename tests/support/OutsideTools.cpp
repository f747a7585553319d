/*
 * Runs LibreOffice and pdftotext as child processes to read files back as text. convert starts
 * headless LibreOffice with a private profile inside a temporary folder, converts into its "out"
 * subfolder and reads the result before the folder is deleted. spreadsheetRows and
 * semicolonCsvRows pass the CSV bytes through splitCsv, documentText strips a leading byte-order
 * mark, and pdfText reads pdftotext's standard output. Failures return an empty result with *error
 * set, so callers must pass a non-null error pointer.
 */
#include "OutsideTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace OutsideTools {

namespace {

// 180000 ms is three minutes; after that convert kills LibreOffice and reports a timeout.
constexpr int kConversionTimeoutMs = 180000;

// LibreOffice's own splitting of a CSV line it wrote: fields in double quotes may hold
// commas, doubled quotes and line breaks.
QList<QStringList> splitCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside a quoted field adds one quote and skips the second, so "a""b"
            // yields a"b.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            // A quote only switches state, so text on either side of a quoted part stays in the
            // same field.
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    // A last line without a newline still becomes a row, while "a,b\n" and "a,b" both give the
    // single row [a, b]; empty text gives no rows.
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// Converts file with LibreOffice into filter's format (reading it with importFilter, when
// given); the converted file's bytes.
QByteArray convert(const QString& file, const QString& extension, const QString& filter,
                   QString* error, const QString& importFilter = {}) {
    const QString office = libreOffice();
    // The folder, with the profile and the output, is removed when convert returns, after the
    // output has been read.
    QTemporaryDir work;
    if (office.isEmpty() || !work.isValid()) {
        *error = QStringLiteral("LibreOffice is missing");
        return {};
    }
    // A profile of its own, so that no other LibreOffice of the user interferes.
    const QString profile = QUrl::fromLocalFile(work.filePath("profile")).toString();
    QStringList arguments{"-env:UserInstallation=" + profile, "--headless"};
    if (!importFilter.isEmpty())
        arguments << "--infilter=" + importFilter;
    arguments << "--convert-to" << extension + ":" + filter << "--outdir" << work.filePath("out")
              << file;
    QProcess process;
    process.start(office, arguments);
    // waitForFinished after kill lets the process end before QProcess and the folder are
    // destroyed.
    if (!process.waitForFinished(kConversionTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("LibreOffice did not finish converting %1").arg(file);
        return {};
    }
    // The output is named after the input's complete base name, so report.v2.xlsx becomes
    // out/report.v2.csv. The exit code is not checked; a missing output file is the failure,
    // reported with LibreOffice's stderr.
    QFile out(work.filePath("out/" + QFileInfo(file).completeBaseName() + "." + extension));
    if (!out.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("LibreOffice wrote nothing for %1: %2")
                     .arg(file, QString::fromLocal8Bit(process.readAllStandardError()));
        return {};
    }
    return out.readAll();
}

} // namespace

QString libreOffice() {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    return soffice.isEmpty() ? QStandardPaths::findExecutable("libreoffice") : soffice;
}

QString pdftotext() {
    return QStandardPaths::findExecutable("pdftotext");
}

QList<QStringList> spreadsheetRows(const QString& file, QString* error,
                                   const QString& importFilter) {
    // 44 = comma, 34 = double quote, 76 = UTF-8.
    const QByteArray csv =
        convert(file, "csv", "Text - txt - csv (StarCalc):44,34,76", error, importFilter);
    // A failed convert returns a null array, which gives an empty list.
    return csv.isNull() ? QList<QStringList>{} : splitCsv(QString::fromUtf8(csv));
}

QList<QStringList> semicolonCsvRows(const QString& file, QString* error) {
    // Read with 59 = semicolon, 34 = double quote, 1 = Windows-1252, from line 1, the first
    // 30 columns as text (2), so that no field is taken for a number or a date.
    QStringList asText;
    // Builds "1/2/2/2/…/30/2": pairs of column number and format joined by slashes.
    for (int column = 1; column <= 30; ++column)
        asText << QString::number(column) << "2";
    return spreadsheetRows(file, error,
                           "Text - txt - csv (StarCalc):59,34,1,1," + asText.join('/'));
}

QString documentText(const QString& file, QString* error) {
    const QByteArray text = convert(file, "txt", "Text (encoded):UTF8", error);
    QString decoded = QString::fromUtf8(text);
    // UTF-8 output can begin with a byte-order mark that decodes to U+FEFF; removing it lets tests
    // compare the text from its first character.
    if (decoded.startsWith(QChar(0xFEFF)))
        decoded.remove(0, 1);
    return decoded;
}

QString pdfText(const QString& file, QString* error) {
    QProcess process;
    process.start(pdftotext(), {"-layout", file, "-"});
    // Waits 30 seconds; a non-zero exit also fails. When no pdftotext is found the start fails, so
    // waitForFinished returns false and the error is set.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        *error = QStringLiteral("pdftotext failed on %1: %2")
                     .arg(file, QString::fromLocal8Bit(process.readAllStandardError()));
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace OutsideTools
