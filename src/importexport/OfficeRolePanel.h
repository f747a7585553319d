#pragma once

#include <QWidget>

struct AppContext;
class OfficeRoleUpdates;
class QCheckBox;
class QLabel;
class QToolButton;

// The member card's office and role buttons, each with its "Tutti" box and counters.
class OfficeRolePanel : public QWidget {
    Q_OBJECT
public:
    explicit OfficeRolePanel(AppContext& context, QWidget* parent = nullptr);
    ~OfficeRolePanel() override;

    void bAggiornaUfficioISCClick();
    void bAggiornaRuoloClick();

private:
    QToolButton* addButton(const char* name, const QString& text, const QString& hint);
    QCheckBox* addAllBox(const char* name, const QString& hint);
    QLabel* addCounter(const char* name, const QString& hint);
    // Updates run on the shared context; the counters show on this panel.
    OfficeRoleUpdates& updates(QLabel* reading, QLabel* updated);

    AppContext& m_context;
    std::unique_ptr<OfficeRoleUpdates> m_updates;
    QToolButton* m_office;
    QCheckBox* m_allOffices;
    QLabel* m_officeReading;
    QLabel* m_officeUpdated;
    QToolButton* m_role;
    QCheckBox* m_allRoles;
    QLabel* m_roleReading;
    QLabel* m_roleUpdated;
};
