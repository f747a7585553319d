#pragma once

#include "FiscalCodeComparison.h"

#include <QWidget>
#include <functional>
#include <memory>

struct AppContext;
class ComparisonResultModel;

namespace Ui {
class ComparisonPanel;
}

// The right-hand area of the import tab: compares the fiscal codes of the members list
// with a column of the import grid, either way, shows the result table with its counters,
// keeps only the found or the missing rows, and previews the table in the spreadsheet
// program. Neither the database, the import grid nor the list's filter change.
class ComparisonPanel : public QWidget {
    Q_OBJECT
public:
    using GridSource = std::function<std::shared_ptr<const GridTable>()>;

    ComparisonPanel(AppContext& context, GridSource importGrid, QWidget* parent = nullptr);
    ~ComparisonPanel() override;

    Ui::ComparisonPanel& ui() { return *m_ui; }
    const ComparisonResult& result() const;

    void cbConfrontaCFClick(int item);
    void ConfrontaDatabaseConFileXls(int column);
    void ConfrontaFileXlsConDatabase(int column);
    // One handler for both buttons, told apart by the button's name.
    void bNonTrovatiClick(const QString& buttonName);
    void bEsportaTabellaClick();

private:
    void connectHandlers();
    void runComparison(ComparisonKind kind, int column);
    void compare(ComparisonKind kind, int column);
    // What every comparison ends with, also after a failure.
    void finishComparison();
    void showLayout(ComparisonKind kind);
    void showCounters();

    AppContext& m_context;
    GridSource m_importGrid;
    std::unique_ptr<Ui::ComparisonPanel> m_ui;
    ComparisonResultModel* m_model;
};
