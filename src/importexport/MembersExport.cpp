/*
 * Builds two export files from a Dataset in its current order: a plain list of e-mail addresses
 * and an address-book contacts CSV. Both walk the records by position and read a few named columns
 * by field index. Every value a spreadsheet could take as a formula is noted in formulaLike with
 * its line in the file. encodeText encodes the list as Windows-1252 and the contacts as UTF-16
 * little endian.
 */
#include "MembersExport.h"

#include "common/TextFile.h"
#include "data/Dataset.h"

#include <QRegularExpression>

namespace {

// The last field name has an en dash (U+2013); the others have hyphens.
const QStringList kContactFields = {QStringLiteral("First Name"),
                                    QStringLiteral("Middle Name"),
                                    QStringLiteral("Last Name"),
                                    QStringLiteral("Phonetic First Name"),
                                    QStringLiteral("Phonetic Middle Name"),
                                    QStringLiteral("Phonetic Last Name"),
                                    QStringLiteral("Name Prefix"),
                                    QStringLiteral("Name Suffix"),
                                    QStringLiteral("Nickname"),
                                    QStringLiteral("File As"),
                                    QStringLiteral("Organization Name"),
                                    QStringLiteral("Organization Title"),
                                    QStringLiteral("Organization Department"),
                                    QStringLiteral("Birthday"),
                                    QStringLiteral("Notes"),
                                    QStringLiteral("Photo"),
                                    QStringLiteral("Labels"),
                                    QStringLiteral("E-mail 1 - Label"),
                                    QStringLiteral("E-mail 1 - Value"),
                                    QStringLiteral("Phone 1 - Label"),
                                    QStringLiteral("Phone 1 \u2013 Value")};

// Indexes into kContactFields for the fields contactFields fills. They must follow that list's
// order, and every position not named here stays an empty field.
enum ContactField {
    FirstName = 0,
    LastName = 2,
    Labels = 16,
    EmailLabel = 17,
    EmailValue = 18,
    PhoneLabel = 19,
    PhoneValue = 20
};

// The columns a contact line reads.
struct ContactColumns {
    // Each column is looked up once by field name, so the loop over records reads only by index.
    explicit ContactColumns(const Dataset& members)
        : name(members.fieldIndex(QStringLiteral("NOME"))),
          surname(members.fieldIndex(QStringLiteral("COGN"))),
          email(members.fieldIndex(QStringLiteral("EMAIL"))),
          mobile(members.fieldIndex(QStringLiteral("CELL"))) {}
    int name, surname, email, mobile;
};

// Only the first character is tested: "-3" and "@home" count, but " =x" with a leading blank does
// not.
bool looksLikeFormula(const QString& value) {
    return !value.isEmpty() && QStringView(u"=+-@").contains(value.front());
}

// A phone number as a spreadsheet reads it: "+" and digits (blanks allowed) are a number.
bool isPlainPhoneNumber(const QString& value) {
    // The pattern is anchored at both ends and needs the leading "+". "+39 333 1234567" matches;
    // "+39-333" and "333" do not.
    static const QRegularExpression plain(QStringLiteral("^\\+[0-9 ]*$"));
    return plain.match(value).hasMatch();
}

// For example, " 3331234567 " is trimmed and becomes "+393331234567", and "0044 20" becomes "+44
// 20". "+1 555" and a blank value come back trimmed and otherwise unchanged.
QString mobileNumber(const QString& stored) {
    const QString number = stored.trimmed();
    if (number.isEmpty() || number.startsWith(u'+'))
        return number;
    if (number.startsWith(QLatin1String("00")))
        return u'+' + number.mid(2);
    return QStringLiteral("+39") + number;
}

// RFC 4180: only a field holding a separator, a quote or a line break is quoted.
QString csvField(const QString& value) {
    // Only a comma, a double quote, CR or LF triggers quoting, so a semicolon or tab is written
    // bare. For example, a"b,c becomes "a""b,c".
    static const QRegularExpression special(QStringLiteral("[,\"\r\n]"));
    if (!value.contains(special))
        return value;
    return u'"' + QString(value).replace(u'"', QLatin1String("\"\"")) + u'"';
}

// Turns one record into the 21 contact fields. Names and e-mail are trimmed, the mobile number
// goes through mobileNumber and the label fields get fixed text. The caller still quotes each
// field.
QStringList contactFields(const Dataset& members, const ContactColumns& columns, int position) {
    const auto text = [&](int column) { return members.valueAt(position, column).toString(); };
    QStringList fields(kContactFields.size());
    fields[FirstName] = text(columns.name).trimmed();
    fields[LastName] = text(columns.surname).trimmed();
    fields[Labels] = QStringLiteral("* myContacts");
    fields[EmailLabel] = QStringLiteral("*");
    fields[EmailValue] = text(columns.email).trimmed();
    fields[PhoneLabel] = QStringLiteral("Cellulare");
    fields[PhoneValue] = mobileNumber(text(columns.mobile));
    return fields;
}

// Line numbers are file lines counted from 1: mailListFile passes p + 1, and contactsFile passes p
// + 2 to step over its header.
QString formulaNote(int line, const QString& field, const QString& value) {
    return QStringLiteral("riga %1, %2: %3").arg(line).arg(field, value);
}

} // namespace

// The address is written untrimmed, so line N of the file is always record N.
MembersFile mailListFile(const Dataset& members) {
    const int email = members.fieldIndex(QStringLiteral("EMAIL"));
    MembersFile file;
    QString text;
    for (int p = 0; p < members.recordCount(); ++p) {
        const QString address = members.valueAt(p, email).toString();
        if (looksLikeFormula(address))
            file.formulaLike << formulaNote(p + 1, QStringLiteral("EMAIL"), address);
        text += address + QStringLiteral("\r\n");
    }
    file.bytes = encodeText(text, TextEncoding::Windows1252);
    file.members = members.recordCount();
    return file;
}

MembersFile contactsFile(const Dataset& members) {
    const ContactColumns columns(members);
    MembersFile file;
    // The header ends with a lone CR like the records, unlike the CR LF of the mail list.
    QString text = kContactFields.join(u',') + u'\r';
    for (int p = 0; p < members.recordCount(); ++p) {
        QStringList fields = contactFields(members, columns, p);
        for (int f = 0; f < fields.size(); ++f) {
            // The prefix written before a mobile number makes no formula of it.
            if (looksLikeFormula(fields[f]) && !(f == PhoneValue && isPlainPhoneNumber(fields[f])))
                file.formulaLike << formulaNote(p + 2, kContactFields[f], fields[f]);
            // Quoting comes after the formula check, so a note shows the value without the quotes
            // added here.
            fields[f] = csvField(fields[f]);
        }
        text += fields.join(u',') + u'\r';
    }
    file.bytes = encodeText(text, TextEncoding::Utf16LE);
    file.members = members.recordCount();
    return file;
}
