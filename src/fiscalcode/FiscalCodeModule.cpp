/*
 * Adds a FiscalCodeCardPanel to the card's container "PanelCodiceFiscale" when the frame has one.
 * If the container has no layout yet, it first gets a horizontal one without margins.
 */
#include "FiscalCodeModule.h"

#include "FiscalCodeCardPanel.h"
#include "appbase/AppContext.h"
#include "data/DataModule.h"

#include <QHBoxLayout>

FiscalCodeModule::FiscalCodeModule(AppContext& context) {
    QWidget* container = context.frameWidget(QStringLiteral("PanelCodiceFiscale"));
    if (!container)
        return;
    auto* panel =
        new FiscalCodeCardPanel(context.dm, context.installation, context.prompter, container);
    // addWidget below needs a layout; an existing one is reused as it is.
    if (!container->layout()) {
        auto* layout = new QHBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    container->layout()->addWidget(panel);
}
