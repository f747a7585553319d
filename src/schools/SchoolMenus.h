#pragma once

#include <QString>

struct AppContext;
class QWidget;

// The pop-up menus of the schools tab: the municipality of the current school (from the
// current municipalities of the home province), its office (from the office file) and the
// type of the selected schools (from the types already in use). Each press builds its menu
// afresh and pops it up under the pressed button. The menus of the current school do
// nothing while no school is shown.
class SchoolMenus {
public:
    explicit SchoolMenus(AppContext& context) : m_context(context) {}

    void bComuneIstitutoClick(QWidget* button);
    void OnClickInserisciComuneIstitutoHandler(const QString& caption);

    void bCaricaMenuUfficio(QWidget* button);
    void OnClickInserisciUfficioHandler(const QString& caption);

    void bTipoClick(QWidget* button);
    void OnClickInserisciTipoHandler(const QString& caption);

    bool hasCurrentSchool() const;

private:
    // Writes a chosen caption into a column of the current school and saves it ("CANCELLA"
    // empties the column).
    void saveCurrentSchool(const QString& column, const QString& caption);

    AppContext& m_context;
};
