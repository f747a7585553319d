#pragma once

#include <QString>
#include <optional>

// What the role rules derive from a member's role-and-qualification text: the role
// ("T.I." permanent, "T.D." fixed-term), the school grade and the subject code, each only
// when a rule applies. The rules run in order and a later one overwrites an earlier one:
// the first three characters (case-sensitive) "COL", "DOC", "DIP" give "T.I.", "SUP",
// "TEM" give "T.D."; the text (without regard to case) holding "MEDIA E EQ" or "MEDIA EQ"
// gives "MEDIA", holding "MED.SUP", "MEDIA SUP", "SECON.SUP" or "SEC.SUP" gives
// "SUPERIORE"; "COL" gives the subject code "ATA", "DIP" gives "DIPL".
struct RoleChange {
    std::optional<QString> role;
    std::optional<QString> grade;
    std::optional<QString> subjectCode;

    bool operator==(const RoleChange&) const = default;
};

RoleChange roleRules(const QString& qualification);
