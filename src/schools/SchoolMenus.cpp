#include "SchoolMenus.h"

#include "OfficeList.h"
#include "appbase/AppContext.h"
#include "appbase/Installation.h"
#include "data/DataModule.h"
#include "widgets/LookupMenu.h"
#include "common/Prompter.h"

#include <QFile>

namespace {

constexpr int kMenuPointSize = 12;

QStringList columnTexts(const SqlResult& result) {
    QStringList texts;
    for (const SqlRow& row : result.rows)
        texts << row.front().toString();
    return texts;
}

} // namespace

void SchoolMenus::saveCurrentSchool(const QString& column, const QString& caption) {
    DataModule& dm = m_context.dm;
    dm.SCU.edit();
    dm.SCU.setValue(column, LookupMenu::valueOf(caption));
    dm.SaveSCU();
}

// ---------------------------------------------------------------- municipality

void SchoolMenus::bComuneIstitutoClick(QWidget* button) {
    DataModule& dm = m_context.dm;
    dm.OpenConnToComuni(m_context.installation.comuniTarget());
    const SqlResult municipalities =
        dm.ConnComuni.select(QStringLiteral("SELECT COMUNE FROM COM WHERE PROV = :PROV"),
                             QVariantMap{{"PROV", m_context.installation.homeProvince()}});
    if (municipalities.rows.empty()) {
        m_context.prompter.message(QStringLiteral("La tabella comuni è vuota."));
        return;
    }
    const auto chosen =
        LookupMenu::choose(m_context.prompter, button,
                           LookupMenu::cleanEntries(columnTexts(municipalities)), kMenuPointSize);
    if (chosen)
        OnClickInserisciComuneIstitutoHandler(*chosen);
}

void SchoolMenus::OnClickInserisciComuneIstitutoHandler(const QString& caption) {
    saveCurrentSchool(QStringLiteral("COMUNE"), caption);
}

// ---------------------------------------------------------------- office

void SchoolMenus::bCaricaMenuUfficio(QWidget* button) {
    const QString path = m_context.installation.appPath() + OfficeList::kRelativePath;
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
    dm.FQ.open(QStringLiteral("SELECT * FROM SCU ORDER BY COMUNE"));
    if (dm.FQ.isEmpty()) {
        m_context.prompter.message(QStringLiteral("La tabella scuole è vuota."));
        return;
    }
    QStringList types;
    const int column = dm.FQ.fieldIndex(QStringLiteral("TIPO"));
    for (int position = 0; position < dm.FQ.recordCount(); ++position)
        types << dm.FQ.valueAt(position, column).toString();
    dm.SCU.setFiltered(false);
    const auto chosen = LookupMenu::choose(m_context.prompter, button,
                                           LookupMenu::cleanEntries(types), kMenuPointSize);
    if (chosen)
        OnClickInserisciTipoHandler(*chosen);
}

void SchoolMenus::OnClickInserisciTipoHandler(const QString& caption) {
    Dataset& schools = m_context.dm.SCU;
    if (schools.selection().isEmpty()) {
        m_context.prompter.warning(QStringLiteral("Zelva: verifica scuole selezionate"),
                                   QStringLiteral("Seleziona uno o più scuole."));
        return;
    }
    const RowId before = schools.bookmark();
    const std::vector<RowId> selected = schools.selection().ids();
    for (const RowId school : selected) {
        if (!schools.gotoBookmark(school))
            continue;
        schools.edit();
        schools.setValue(QStringLiteral("TIPO"), LookupMenu::valueOf(caption));
        schools.post();
    }
    schools.selection().clear();
    if (schools.gotoBookmark(before))
        schools.selection().select(before);
}
