// The members table's own operations on 100,000 members, run through the table's module
// as the operator runs them, each against its raw limit: a search keystroke (filter, grid
// reset, count, column fitting, repaint) against a plain scan of the surnames copied once
// into a vector; a filter-menu item (re-open, count, fitting) against the bare QSqlQuery
// fetch and the client API's fetch of the same statement; "Tutti/nessuno" against marking
// the same row ids in plain vectors.
#include "BenchDatabase.h"
#include "BenchLoops.h"
#include "FirebirdClientFetch.h"
#include "appbase/AppContext.h"
#include "appbase/Installation.h"
#include "appbase/Settings.h"
#include "common/AppError.h"
#include "data/DataModule.h"
#include "members/MemberFilters.h"
#include "members/MembersTableModule.h"
#include "widgets/Desktop.h"
#include "widgets/Guard.h"
#include "widgets/QtPrompter.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// "4. TESORO TUTTI": a statement that keeps most members.
constexpr int kTreasuryTag = 7;
const QString kTreasuryStatement = MemberFilters::menuItems()[kTreasuryTag - 1].statement;

// The members table's module in a window of the program's size, on the benchmark database,
// after a login: the members open on all members, counted, the contacts columns shown.
class MembersTable {
public:
    MembersTable()
        : settings(folder.path() + u'/'), installation(settings.ini(), folder.path() + u'/') {
        // The frames of the main window where the module puts its controls.
        auto* layout = new QVBoxLayout(&window);
        for (const char* name : {"Tab1", "PanelConnMembri", "PanelSQL"}) {
            auto* frame = new QWidget(&window);
            frame->setObjectName(QLatin1String(name));
            frame->setLayout(new QVBoxLayout);
            layout->addWidget(frame);
        }
        dm.Conn.setTarget(benchTarget());
        dm.Conn.connect();
        dm.openBase(dm.ISC);
        module = std::make_unique<MembersTableModule>(context);
        module->onLogin();
        Guard::setHandler([this](const std::exception& e) { failure = messageOf(e); });
        window.resize(1280, 860);
        window.show();
        QApplication::processEvents();
    }
    ~MembersTable() { Guard::setHandler(nullptr); }

    template <typename T> T* find(const char* name) {
        return window.findChild<T*>(QLatin1String(name));
    }

    // A key released in the search box after text was typed, and the repaint that follows.
    void typeInSearch(const QString& text) {
        auto* search = find<QLineEdit>("eCercaIscritto");
        search->setText(text);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_O, Qt::NoModifier, text.right(1));
        QApplication::sendEvent(search, &release);
        QApplication::processEvents();
    }
    long shownCount() { return find<QLabel>("LabelNumIscritti")->text().toLong(); }
    // Fails the benchmark with the message the program would have shown.
    bool failed(benchmark::State& state) {
        if (failure.isEmpty())
            return false;
        state.SkipWithError(failure.toUtf8().constData());
        return true;
    }

    QTemporaryDir folder;
    Settings settings;
    Installation installation;
    QtPrompter prompter;
    SystemDesktop desktop;
    DataModule dm{prompter};
    QWidget window;
    AppContext context{dm,
                       settings,
                       installation,
                       prompter,
                       desktop,
                       [](int, const QString&) {},
                       [](int) { return QString(); },
                       [this](const QString& name) { return window.findChild<QWidget*>(name); },
                       {}, // the shared routines, set by the module
                       {}};
    std::unique_ptr<MembersTableModule> module;
    QString failure;
};

// "ro" typed after "r" with "Cognome" chosen: the key release of the "o".
void BM_SearchKeystroke(benchmark::State& state) {
    const long expected = expectedRows(surnamesFrom(QStringLiteral("RO")));
    state.SetLabel("baseline BM_RawScanOfSurnames");
    MembersTable table;
    for (auto _ : state) {
        state.PauseTiming();
        table.typeInSearch(QStringLiteral("r"));
        state.ResumeTiming();
        table.typeInSearch(QStringLiteral("ro"));
        if (table.failed(state))
            break;
        checkRows(state, table.shownCount(), expected);
        state.counters["shown"] = double(table.shownCount());
    }
}

void BM_RawScanOfSurnames(benchmark::State& state) {
    runRawSurnameScan(state, QStringLiteral("RO"));
}

void BM_FilterMenuItem(benchmark::State& state) {
    const long expected = expectedRows(kTreasuryStatement);
    state.SetLabel("baseline BM_BareFetchOfTheSameStatement");
    MembersTable table;
    QAction* item = table.module->filterMenu().findChild<QAction*>(
        QStringLiteral("ShowTag%1").arg(kTreasuryTag));
    for (auto _ : state) {
        item->trigger();
        QApplication::processEvents();
        if (table.failed(state))
            break;
        checkRows(state, table.shownCount(), expected);
        state.counters["rows"] = double(table.shownCount());
    }
}

void BM_BareFetchOfTheSameStatement(benchmark::State& state) {
    state.SetLabel("baseline BM_ClientApiFetchOfTheSameStatement");
    runFetchLoop(state, kTreasuryStatement, bareFetch);
}

void BM_ClientApiFetchOfTheSameStatement(benchmark::State& state) {
    FirebirdClientFetch client(benchTarget());
    runFetchLoop(state, kTreasuryStatement,
                 [&client](const QString& sql) { return client.fetchAll(sql).rows; });
}

// "Tutti/nessuno" pressed twice: every row selected, then none.
void BM_AllOrNone(benchmark::State& state) {
    const long expected = expectedRows(MemberFilters::kAllMembers);
    state.SetLabel("baseline BM_RawSelectAll");
    MembersTable table;
    auto* button = table.find<QPushButton>("bSelezionaTutti");
    for (auto _ : state) {
        button->click();
        QApplication::processEvents();
        const long selected = table.dm.ISC.selection().count();
        button->click();
        QApplication::processEvents();
        if (table.failed(state))
            break;
        checkRows(state, selected, expected);
        state.counters["selected"] = double(selected);
    }
}

// The same row ids put in selection order and marked, then unmarked.
void BM_RawSelectAll(benchmark::State& state) {
    const long expected = expectedRows(MemberFilters::kAllMembers);
    const OpenMembers m(MemberFilters::kAllMembers);
    for (auto _ : state) {
        std::vector<RowId> order = m.isc.rowIdsFrom(0);
        std::vector<char> marks(order.size(), 0);
        for (const RowId id : order)
            marks[size_t(id)] = 1;
        const long selected = long(order.size());
        order.clear();
        std::fill(marks.begin(), marks.end(), 0);
        benchmark::DoNotOptimize(marks.data());
        checkRows(state, selected, expected);
    }
}

} // namespace

BENCHMARK(BM_SearchKeystroke)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(10);
BENCHMARK(BM_RawScanOfSurnames)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(10);
BENCHMARK(BM_FilterMenuItem)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);
BENCHMARK(BM_BareFetchOfTheSameStatement)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_ClientApiFetchOfTheSameStatement)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_AllOrNone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);
BENCHMARK(BM_RawSelectAll)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
