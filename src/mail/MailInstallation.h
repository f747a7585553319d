#pragma once

#include <QString>

class IniFile;

// The installation values of the mail subsystem, in the settings file's section
// "INSTALLAZIONE" beside the others: what the default signature says, the example host of
// the account panel, and the trusted authorities of a private SMTP server.
class MailInstallation {
public:
    static constexpr const char* kSignatureRole = "FirmaRuolo";
    static constexpr const char* kSignaturePhone = "FirmaCellulare";
    static constexpr const char* kExampleSmtpHost = "EsempioServerSmtp";
    // A PEM file of the authorities that sign the SMTP server's certificate; relative to the
    // program's folder when not absolute. Empty: the system's trusted authorities.
    static constexpr const char* kSmtpCaFile = "FileCaSmtp";
    // The SMTP ports that speak TLS from the first byte, separated by commas; default
    // "465". Every other port starts plain and must turn to TLS with STARTTLS.
    static constexpr const char* kImplicitTlsPorts = "PorteSmtpTlsImplicito";

    MailInstallation(const IniFile& ini, QString appPath);

    QString signatureRole() const;   // default "Segreteria provinciale"
    QString signaturePhone() const;  // default "000 0000000"
    QString exampleSmtpHost() const; // default "smtps.esempio.it"
    QString smtpCaFile() const;
    // True when the account's port (decimal text) speaks TLS from the first byte.
    bool implicitTls(const QString& port) const;

private:
    QString value(const char* key, const QString& defaultValue) const;

    const IniFile& m_ini;
    QString m_appPath;
};
