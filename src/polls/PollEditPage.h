#pragma once

#include "RowsById.h"

#include <QVariant>
#include <QWidget>
#include <memory>

struct AppContext;
class CurrentPoll;
class Dataset;
class QComboBox;
class QLineEdit;

namespace Ui {
class PollEditPage;
}

// Sub-tab "1. Crea/modifica" of the polls: the poll being edited (title, question, number of
// answers allowed), the publication and archive flags, the opening and closing times and the
// aggregation identifier of the polls selected in the grid.
class PollEditPage : public QWidget {
    Q_OBJECT
public:
    PollEditPage(AppContext& context, CurrentPoll& poll, QWidget* parent = nullptr);
    ~PollEditPage() override;

    Ui::PollEditPage& ui() { return *m_ui; }

    void TabPoll_1Show();
    void bSaveTitlePOLLClick();
    void cbNumPollClick();
    void bPubblicatoClick(bool yes);
    void bVisibileClick(bool yes);
    // The flags on green when they read "SI", on red otherwise.
    void PUBChange();
    void DATASTARTChange();
    void cbDATAENDDropDown();
    void cbOraAvvioScadenzaClick(QComboBox* chooser);
    void bNowClick();
    void bSalvaDatePOLLClick();
    void bAttribuisciIDClick();
    void bCancellaIDClick();
    // Key or mouse release in the grid: remembers the poll and shows its aggregation ID.
    void DBGridPOLLKeyUp();
    void DBGridPOLLTitleClick(const QString& field);

    // Editing is for administrators: a collaborator sees no navigator and no editing control.
    void applyProfile(bool administrator);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpBar();
    void setUpFields();
    void setUpTimes();
    void setUpGrid();
    void connectHandlers();
    void connectFlagsAndIds();
    // The current poll's title and question are there; otherwise the plain message, the
    // pending edit cancelled, false.
    bool hasTitleAndQuestion();
    // The IDs of the polls selected in the grid; empty after the warning when none is.
    RowsById::Keys selectedPolls();
    // Runs "<update> WHERE %1" on the polls, then refreshes them and clears the selection,
    // also when the update fails.
    void updatePolls(const QString& update, const QVariantList& values, const RowsById::Keys& ids);
    void setFlag(const char* column, bool yes, const QString& question);
    // The 30 days after the start date, unless the list holds them already; no choice made.
    void fillClosingDates();

    std::unique_ptr<Ui::PollEditPage> m_ui;
    AppContext& m_context;
    CurrentPoll& m_poll;
    Dataset& m_polls;
};
