/*
 * Builds nine tab modules, each on the same AppContext, and returns them as owning pointers in a
 * vector, so the caller decides how long they live and in what list they sit.
 */
#include "Modules.h"

#include "appbase/AppContext.h"
#include "fiscalcode/FiscalCodeModule.h"
#include "importexport/ExportModule.h"
#include "importexport/ImportModule.h"
#include "mail/MailModule.h"
#include "members/MemberCardModule.h"
#include "members/MembersTableModule.h"
#include "polls/PollsModule.h"
#include "reports/ReportsModule.h"
#include "schools/SchoolsModule.h"

std::vector<std::unique_ptr<ShellModule>> createModules(AppContext& context) {
    std::vector<std::unique_ptr<ShellModule>> modules;
    // The push order is the order of the returned vector: the members table comes first and the
    // reports last, and moving a line changes that module's turn.
    modules.push_back(std::make_unique<MembersTableModule>(context));
    modules.push_back(std::make_unique<MemberCardModule>(context));
    modules.push_back(std::make_unique<FiscalCodeModule>(context));
    modules.push_back(std::make_unique<SchoolsModule>(context));
    modules.push_back(std::make_unique<MailModule>(context));
    modules.push_back(std::make_unique<ImportModule>(context));
    modules.push_back(std::make_unique<PollsModule>(context));
    modules.push_back(std::make_unique<ExportModule>(context));
    modules.push_back(std::make_unique<ReportsModule>(context));
    return modules;
}
