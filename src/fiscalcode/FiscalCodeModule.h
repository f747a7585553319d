#pragma once

#include "appbase/ShellModule.h"

struct AppContext;

// Puts the fiscal-code controls into the member card's container "PanelCodiceFiscale"
// (when the card is there), so they follow the card's profile, and lets the
// municipalities connection show the same wait cursor as the main one.
class FiscalCodeModule : public ShellModule {
public:
    explicit FiscalCodeModule(AppContext& context);
};
