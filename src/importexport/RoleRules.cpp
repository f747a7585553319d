/*
 * Applies the role rules to a qualification text: prefix tests on its first three characters
 * (case-sensitive) set the role and the subject code, and substring tests without regard to case
 * set the grade. Each field stays empty unless a rule matches it.
 */
#include "RoleRules.h"

#include <QStringList>

namespace {

bool containsAny(const QString& text, const QStringList& parts) {
    for (const QString& part : parts) {
        if (text.contains(part, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

RoleChange roleRules(const QString& qualification) {
    // A text shorter than three characters is its own prefix, so "CO" matches no prefix rule.
    const QString prefix = qualification.left(3);
    RoleChange change;
    if (prefix == u"COL" || prefix == u"DOC" || prefix == u"DIP")
        change.role = QStringLiteral("T.I.");
    if (prefix == u"SUP" || prefix == u"TEM")
        change.role = QStringLiteral("T.D.");
    if (containsAny(qualification, {QStringLiteral("MEDIA E EQ"), QStringLiteral("MEDIA EQ")}))
        change.grade = QStringLiteral("MEDIA");
    if (containsAny(qualification, {QStringLiteral("MED.SUP"), QStringLiteral("MEDIA SUP"),
                                    QStringLiteral("SECON.SUP"), QStringLiteral("SEC.SUP")}))
        change.grade = QStringLiteral("SUPERIORE");
    if (prefix == u"COL")
        change.subjectCode = QStringLiteral("ATA");
    if (prefix == u"DIP")
        change.subjectCode = QStringLiteral("DIPL");
    return change;
}
