/*
 * Keeps the program's settings in one ini file, whose path is appPath plus kFileName, and maps
 * each Load/Save pair to a single section and key of it. The window position is the only value
 * cached in memory: m_formPos starts at zeros, and every save writes all four SETUP keys from it
 * together. A signature is stored as one value with its lines joined by "§". Lines are quoted
 * where needed, and splitSignature undoes the quoting, so blanks at a line's ends and any "§"
 * inside a line are kept.
 */
#include "Settings.h"

#include "Installation.h"

#include <QWidget>

namespace {

const QString kSetup = QStringLiteral("SETUP");
const QString kLogin = QStringLiteral("LOGIN_ACCESSO");
// The order matches the m_formPos indices: 0 top, 1 left, 2 width, 3 height.
const QString kPosKeys[4] = {QStringLiteral("Top"), QStringLiteral("Left"),
                             QStringLiteral("Width"), QStringLiteral("Height")};
const QString kSignatureDelimiter = QStringLiteral("\u00A7");

QString accountSection(int account) {
    // Account 2 gives the section "ACCOUNT2".
    return QStringLiteral("ACCOUNT%1").arg(account);
}

} // namespace

Settings::Settings(const QString& appPath)
    : m_appPath(appPath), m_ini(appPath + QLatin1String(kFileName)) {}

int Settings::LoadFormPos(int index, QWidget* window) {
    if (index < 0 || index > 3)
        return -1;
    int pos[4];
    // Each key falls back to the cached value when the file lacks it. The values read here go only
    // to window, and m_formPos keeps its own values, which is what the method returns.
    for (int i = 0; i < 4; ++i)
        pos[i] = m_ini.readInteger(kSetup, kPosKeys[i], m_formPos[i]);
    if (window)
        window->setGeometry(pos[1], pos[0], pos[2], pos[3]);
    return m_formPos[index];
}

void Settings::SaveFormPos(int index, int value) {
    if (index < 0 || index > 3)
        return;
    // On a fresh object, SaveFormPos(2, 800) writes Top=0, Left=0, Width=800, Height=0, because
    // the other three come from the zeroed cache.
    m_formPos[index] = value;
    writeFormPos();
}

void Settings::SaveFormRect(const QRect& geometry) {
    m_formPos = {geometry.top(), geometry.left(), geometry.width(), geometry.height()};
    writeFormPos();
}

void Settings::writeFormPos() {
    QList<IniFile::KeyValue> entries;
    for (int i = 0; i < 4; ++i)
        entries.append({kPosKeys[i], QString::number(m_formPos[i])});
    // All four keys go out in one writeStrings call, in kPosKeys order.
    m_ini.writeStrings(kSetup, entries);
}

QString Settings::LoadDefaultAccount() const {
    return m_ini.readString(QStringLiteral("Default"), QStringLiteral("account"));
}
void Settings::SaveDefaultAccount(const QString& value) {
    m_ini.writeString(QStringLiteral("Default"), QStringLiteral("account"), value);
}
QString Settings::LoadUsername() const {
    return m_ini.readString(kLogin, QStringLiteral("Username"));
}
QString Settings::LoadPassword() const {
    return m_ini.readString(kLogin, QStringLiteral("Password"));
}
void Settings::SaveLogin(const QString& scrambledUsername, const QString& scrambledPassword) {
    m_ini.writeStrings(kLogin, {{QStringLiteral("Username"), scrambledUsername},
                                {QStringLiteral("Password"), scrambledPassword}});
}
QString Settings::LoadTimer() const {
    return m_ini.readString(QStringLiteral("TIMER"), QStringLiteral("value"));
}
void Settings::SaveTimer(const QString& value) {
    m_ini.writeString(QStringLiteral("TIMER"), QStringLiteral("value"), value);
}
QString Settings::LoadTimerActive() const {
    return m_ini.readString(QStringLiteral("TIMER"), QStringLiteral("active"));
}
void Settings::SaveTimerActive(const QString& value) {
    m_ini.writeString(QStringLiteral("TIMER"), QStringLiteral("active"), value);
}
bool Settings::timerActiveStored() const {
    // Asks whether the key is present at all, rather than reading its text.
    return m_ini.valueExists(QStringLiteral("TIMER"), QStringLiteral("active"));
}
QString Settings::LoadReportPath() const {
    return m_ini.readString(QStringLiteral("REPORTPATH"), QStringLiteral("percorso"));
}
void Settings::SaveReportPath(const QString& path) {
    m_ini.writeString(QStringLiteral("REPORTPATH"), QStringLiteral("percorso"), path);
}

QString Settings::readAccountValue(int account, int key) const {
    // readAccountValue(2, 5) reads key "5" of section "ACCOUNT2".
    return m_ini.readString(accountSection(account), QString::number(key));
}

void Settings::writeAccountValue(int account, int key, const QString& value) {
    m_ini.writeString(accountSection(account), QString::number(key), value);
}

ScrambleKey Settings::scrambleKey() {
    // Passes this object's IniFile to Installation::scrambleKey with write access.
    return Installation::scrambleKey(m_ini);
}

namespace {

// Settings values lose their outer blanks, and "§" parts the lines: such lines go quoted.
bool needsQuotes(const QString& line) {
    // For example, " x" and "a§b" are quoted, while "" and "plain" are not.
    return line.contains(u'"') || line.contains(kSignatureDelimiter) ||
           (!line.isEmpty() && (line.front().isSpace() || line.back().isSpace()));
}

// One line of a stored signature from position at; at ends after its "§" or at the end.
QString readSignatureLine(const QString& value, qsizetype& at) {
    QString line;
    // A quoted line begins with a quote exactly at at. Inside it, a doubled quote stands for one
    // quote, and a lone quote closes the line.
    if (at < value.size() && value[at] == u'"') {
        for (++at; at < value.size(); ++at) {
            if (value[at] != u'"') {
                line += value[at];
            } else if (at + 1 < value.size() && value[at + 1] == u'"') {
                line += u'"';
                ++at;
            } else {
                // Steps past the closing quote, so any text after it is taken as it stands below.
                ++at;
                break;
            }
        }
    }
    // Unquoted text, or whatever a hand edit left after the closing quote, as it stands.
    const qsizetype end = value.indexOf(kSignatureDelimiter, at);
    // A length of -1 makes mid take the rest of the value.
    line += value.mid(at, end < 0 ? -1 : end - at);
    // With no "§" left, at becomes size+1, which ends splitSignature's loop. A "§" as the last
    // character leaves at equal to size, so one more, empty, line is read: "a§" gives "a" and then
    // "".
    at = end < 0 ? value.size() + 1 : end + 1;
    return line;
}

} // namespace

QString Settings::joinSignature(const QStringList& lines) {
    if (lines.size() == 1 && lines.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    for (const QString& line : lines) {
        if (needsQuotes(line)) {
            QString quoted = line;
            quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
            // The line say "hi" is stored as "say ""hi""".
            parts << u'"' + quoted + u'"';
        } else {
            parts << line;
        }
    }
    // The lines "a" and " b" become a§" b".
    return parts.join(kSignatureDelimiter);
}

QStringList Settings::splitSignature(const QString& value) {
    QStringList lines;
    qsizetype at = 0;
    // A do-while, so even an empty value gives one empty line.
    do
        lines << readSignatureLine(value, at);
    while (at <= value.size());
    return lines;
}
