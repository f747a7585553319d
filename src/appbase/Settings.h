#pragma once

#include "common/IniFile.h"
#include "common/Scrambler.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <array>

class QWidget;

// The settings file "ZelvaConf.ini" beside the program. Every read and write goes straight
// to the file. Secrets are scrambled by the callers (EncryptStr/DecryptStr with
// scrambleKey()); this object stores texts as given.
class Settings {
public:
    static constexpr const char* kFileName = "ZelvaConf.ini";

    // appPath: the program's folder with a trailing separator.
    explicit Settings(const QString& appPath);

    const QString& appPath() const { return m_appPath; }
    IniFile& ini() { return m_ini; }

    // Window position: index 0..3 = top, left, width, height.
    // Reads the four "SETUP" keys (defaults: the cached values), applies them to window
    // (when given) and returns the cached value of index; -1 for an index outside 0..3.
    int LoadFormPos(int index, QWidget* window = nullptr);
    // Caches value at index and writes all four "SETUP" keys.
    void SaveFormPos(int index, int value);
    // Caches and writes the whole window position at once.
    void SaveFormRect(const QRect& geometry);

    QString LoadDefaultAccount() const;
    void SaveDefaultAccount(const QString& value);
    QString LoadUsername() const;
    QString LoadPassword() const;
    // Both "LOGIN_ACCESSO" keys in one write, so that a failure leaves the old pair whole.
    void SaveLogin(const QString& scrambledUsername, const QString& scrambledPassword);
    QString LoadTimer() const;
    void SaveTimer(const QString& value);
    QString LoadTimerActive() const;
    void SaveTimerActive(const QString& value);
    bool timerActiveStored() const;
    QString LoadReportPath() const;
    void SaveReportPath(const QString& path);

    // The mail account sections "ACCOUNT1"/"ACCOUNT2", keys "1" to "7".
    QString readAccountValue(int account, int key) const;
    void writeAccountValue(int account, int key, const QString& value);

    // The installation's scrambling constants (created on first use).
    ScrambleKey scrambleKey();

    // The signature memo's lines joined with "§"; a line holding a double quote or "§", or
    // beginning or ending with a blank, is quoted with inner quotes doubled, and a single
    // empty line is written as "".
    static QString joinSignature(const QStringList& lines);
    // The lines of a stored signature: split at every "§" outside quotes, quoted lines
    // unquoted; a trailing "§" gives a last empty line. Any signature comes back unchanged
    // however many times it is written and read.
    static QStringList splitSignature(const QString& value);

private:
    void writeFormPos();

    QString m_appPath;
    IniFile m_ini;
    std::array<int, 4> m_formPos{};
};
