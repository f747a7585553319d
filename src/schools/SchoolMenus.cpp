/*
 * Builds the schools tab's pop-up menus and writes the chosen entry. The municipality and office
 * menus act on the current school of SCU and return early when there is none; both write through
 * saveCurrentSchool, which edits the row, sets the caption's stored value and saves SCU. The type
 * menu lists the TIPO values read through the scratch query FQ and writes the choice into every
 * selected school, then re-selects the row that was current. Every press rebuilds its menu, and a
 * dismissed menu writes nothing.
 */
#include "SchoolMenus.h"

#include "OfficeList.h"
#include "SchoolMunicipality.h"
#include "appbase/AppContext.h"
#include "appbase/Installation.h"
#include "appbase/Settings.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "widgets/LookupMenu.h"

#include <QFile>
#include <QHash>

namespace {

// Point size shared by every menu built here.
constexpr int kMenuPointSize = 12;

} // namespace

bool SchoolMenus::hasCurrentSchool() const {
    const Dataset& schools = m_context.dm.SCU;
    // A school is current only when SCU is open and positioned on a row; an empty or closed
    // dataset gives false.
    return schools.isActive() && schools.currentPosition() >= 0;
}

void SchoolMenus::saveCurrentSchool(const QString& column, const QString& caption) {
    if (!hasCurrentSchool())
        return;
    DataModule& dm = m_context.dm;
    dm.SCU.edit();
    // The caption is stored through LookupMenu::valueOf rather than as shown.
    dm.SCU.setValue(column, LookupMenu::valueOf(caption));
    dm.SaveSCU();
}

// ---------------------------------------------------------------- municipality

void SchoolMenus::bComuneIstitutoClick(QWidget* button) {
    if (!hasCurrentSchool())
        return;
    DataModule& dm = m_context.dm;
    // The municipalities connection is opened for the installation's target before every query.
    dm.OpenConnToComuni(m_context.installation.comuniTarget());
    const QString province = m_context.installation.homeProvince();
    const QStringList names = LookupMenu::cleanEntries(
        SchoolMunicipality::currentNames(dm.ConnComuni, province, Clock::today()));
    // An empty result gives a message instead of a menu.
    if (names.isEmpty()) {
        m_context.prompter.message(QStringLiteral("La tabella comuni è vuota."));
        return;
    }
    // Each entry shows the province beside the name; the name alone is written.
    QHash<QString, QString> nameOf;
    QStringList entries;
    for (const QString& name : names) {
        const QString entry = QStringLiteral("%1 (%2)").arg(name, province);
        // nameOf maps each shown entry back to the bare name, e.g. "CARPI (MO)" to "CARPI"; the
        // fallback to the entry itself covers any choice not in the map.
        nameOf.insert(entry, name);
        entries << entry;
    }
    const auto chosen = LookupMenu::choose(m_context.prompter, button, entries, kMenuPointSize);
    if (chosen)
        OnClickInserisciComuneIstitutoHandler(nameOf.value(*chosen, *chosen));
}

void SchoolMenus::OnClickInserisciComuneIstitutoHandler(const QString& caption) {
    // The clear entry skips the checks; any other name that is too long or outside the code page
    // is refused with a warning and nothing is saved.
    const QString problem =
        caption == LookupMenu::kClear ? QString() : SchoolMunicipality::whyNotStorable(caption);
    if (!problem.isEmpty()) {
        m_context.prompter.warning(
            QStringLiteral("Zelva: comune della scuola"),
            QStringLiteral("Il nome del comune * %1 * %2").arg(caption, problem));
        return;
    }
    saveCurrentSchool(QStringLiteral("COMUNE"), caption);
}

// ---------------------------------------------------------------- office

void SchoolMenus::bCaricaMenuUfficio(QWidget* button) {
    if (!hasCurrentSchool())
        return;
    const QString path = m_context.settings.dataFolder().filePath(OfficeList::kRelativePath);
    // The menu is built only when the office file exists under the data folder; otherwise a
    // warning is shown.
    if (!QFile::exists(path)) {
        m_context.prompter.warning(QStringLiteral("Zelva: controllo file"),
                                   QStringLiteral("Il file denominato *ZelvaUfficio* non è "
                                                  "presente nella cartella *Zelvano_Allegati*."));
        return;
    }
    const auto chosen =
        LookupMenu::choose(m_context.prompter, button, OfficeList::read(path), kMenuPointSize);
    if (chosen)
        OnClickInserisciUfficioHandler(*chosen);
}

void SchoolMenus::OnClickInserisciUfficioHandler(const QString& caption) {
    saveCurrentSchool(QStringLiteral("UFF"), caption);
}

// ---------------------------------------------------------------- type

void SchoolMenus::bTipoClick(QWidget* button) {
    DataModule& dm = m_context.dm;
    // The types come from every school read on the scratch query, independent of any filter on
    // SCU.
    dm.FQ.open(QStringLiteral("SELECT * FROM SCU ORDER BY COMUNE"));
    if (dm.FQ.isEmpty()) {
        m_context.prompter.message(QStringLiteral("La tabella scuole è vuota."));
        return;
    }
    QStringList types;
    const int column = dm.FQ.fieldIndex(QStringLiteral("TIPO"));
    for (int position = 0; position < dm.FQ.recordCount(); ++position)
        types << dm.FQ.valueAt(position, column).toString();
    // SCU's filter is switched off before the menu is shown, whether or not a type is then chosen.
    dm.SCU.setFiltered(false);
    const auto chosen = LookupMenu::choose(m_context.prompter, button,
                                           LookupMenu::cleanEntries(types), kMenuPointSize);
    if (chosen)
        OnClickInserisciTipoHandler(*chosen);
}

void SchoolMenus::OnClickInserisciTipoHandler(const QString& caption) {
    Dataset& schools = m_context.dm.SCU;
    // At least one selected school is required.
    if (schools.selection().isEmpty()) {
        m_context.prompter.warning(QStringLiteral("Zelva: verifica scuole selezionate"),
                                   QStringLiteral("Seleziona uno o più scuole."));
        return;
    }
    // The current row is remembered because visiting each selected school moves the cursor.
    const RowId before = schools.bookmark();
    const std::vector<RowId> selected = schools.selection().ids();
    // Each school is posted on its own, so a failure partway leaves earlier schools changed; a
    // bookmark that can no longer be reached is skipped.
    for (const RowId school : selected) {
        if (!schools.gotoBookmark(school))
            continue;
        schools.edit();
        schools.setValue(QStringLiteral("TIPO"), LookupMenu::valueOf(caption));
        schools.post();
    }
    // The selection is replaced by the previously current row, and only if that row can still be
    // reached.
    schools.selection().clear();
    if (schools.gotoBookmark(before))
        schools.selection().select(before);
}
