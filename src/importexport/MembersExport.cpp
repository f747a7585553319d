#include "MembersExport.h"

#include "common/TextFile.h"
#include "data/Dataset.h"

#include <QStringList>

namespace {

// The last field name has an en dash (U+2013); the others have hyphens.
const QString kContactsHeader = QStringLiteral(
    "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,Phonetic Last "
    "Name,Name Prefix,Name Suffix,Nickname,File As,Organization Name,Organization "
    "Title,Organization Department,Birthday,Notes,Photo,Labels,E-mail 1 - Label,E-mail 1 - "
    "Value,Phone 1 - Label,Phone 1 \u2013 Value");

// Phonetic First Name to Photo: 13 empty fields.
constexpr int kEmptyMiddleFields = 13;

// The columns a contact line reads.
struct ContactColumns {
    explicit ContactColumns(const Dataset& members)
        : name(members.fieldIndex(QStringLiteral("NOME"))),
          surname(members.fieldIndex(QStringLiteral("COGN"))),
          email(members.fieldIndex(QStringLiteral("EMAIL"))),
          mobile(members.fieldIndex(QStringLiteral("CELL"))) {}
    int name, surname, email, mobile;
};

QString contactLine(const Dataset& members, const ContactColumns& columns, int position) {
    const auto text = [&](int column) { return members.valueAt(position, column).toString(); };
    const bool noMobile = members.valueAt(position, columns.mobile).isNull();
    QStringList fields{text(columns.name).trimmed(), QString(), text(columns.surname).trimmed()};
    for (int i = 0; i < kEmptyMiddleFields; ++i)
        fields << QString();
    fields << QStringLiteral("* myContacts") << QStringLiteral("*") << text(columns.email).trimmed()
           << QStringLiteral("Cellulare")
           << (noMobile ? QString() : QStringLiteral("+39") + text(columns.mobile).trimmed());
    return fields.join(u',');
}

} // namespace

QByteArray mailListFile(const Dataset& members) {
    const int email = members.fieldIndex(QStringLiteral("EMAIL"));
    QString text;
    for (int p = 0; p < members.recordCount(); ++p)
        text += members.valueAt(p, email).toString() + QStringLiteral("\r\n");
    return encodeText(text, TextEncoding::Windows1252);
}

QByteArray contactsFile(const Dataset& members) {
    const ContactColumns columns(members);
    QString text = kContactsHeader + u'\r';
    for (int p = 0; p < members.recordCount(); ++p)
        text += contactLine(members, columns, p) + u'\r';
    return encodeText(text, TextEncoding::Utf16LE);
}
