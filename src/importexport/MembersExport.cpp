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

QString contactLine(const Dataset& members, int position) {
    const auto value = [&](const char* column) {
        return members.valueAt(position, members.fieldIndex(QLatin1String(column)));
    };
    const QVariant mobile = value("CELL");
    QStringList fields;
    fields << value("NOME").toString().trimmed() << QString() << value("COGN").toString().trimmed();
    for (int i = 0; i < kEmptyMiddleFields; ++i)
        fields << QString();
    fields << QStringLiteral("* myContacts") << QStringLiteral("*")
           << value("EMAIL").toString().trimmed() << QStringLiteral("Cellulare")
           << (mobile.isNull() ? QString() : QStringLiteral("+39") + mobile.toString().trimmed());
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
    QString text = kContactsHeader + u'\r';
    for (int p = 0; p < members.recordCount(); ++p)
        text += contactLine(members, p) + u'\r';
    return encodeText(text, TextEncoding::Utf16LE);
}
