#pragma once

#include "datawidgets/Navigator.h"

class DataModule;
class Prompter;

namespace MemberCardNavigation {

// NavIscAdmClick, after the navigator's own action. Insert: a new member is created at
// once as "COGNOME" "NOME", unless such a placeholder member exists already: then the new
// row is dropped with a warning and the placeholder becomes the current member. Save: the
// member goes back into editing with MODDATA2 set to today, and a malformed e-mail address
// is pointed out (it stays as entered).
void NavIscAdmClick(DataModule& dm, Prompter& prompter, Navigator::Action action);

} // namespace MemberCardNavigation
