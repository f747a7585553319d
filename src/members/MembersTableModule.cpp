#include "MembersTableModule.h"

#include "app/AppContext.h"

MembersTableModule::MembersTableModule(AppContext& context) : m_context(context) {}

MembersTableModule::~MembersTableModule() = default;
