// The demo's members list of 10,000 members laid out and written to PDF by the report
// engine, against the same rows as plain text lines laid out by QTextDocument and printed
// to PDF; the other exports of the same report; the memory the laid-out pages take against
// the same rows in a laid-out QTextDocument.
#include "BenchDatabase.h"
#include "admin/DatabaseSetup.h"
#include "data/Dataset.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportExport.h"
#include "reportengine/TemplateReader.h"

#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

const QString kMembers = QStringLiteral("SELECT FIRST 10000 * FROM ISC ORDER BY COGN, NOME");

struct MembersList {
    OpenMembers members{kMembers};
    ReportData data;
    std::shared_ptr<const ReportTemplate> report =
        std::make_shared<const ReportTemplate>(TemplateReader::read(
            DatabaseSetup::readResource(QStringLiteral(":/reports/elenco-iscritti.zrep"))));
    QTemporaryDir dir;

    MembersList() { data.add(QStringLiteral("ISC"), members.isc); }
    RenderedReport layOut() const { return ReportEngine(report, data).run(); }
};

void BM_LayOutMembersList(benchmark::State& state) {
    MembersList list;
    for (auto _ : state)
        state.counters["pages"] = list.layOut().pageCount();
}

void BM_MembersListToPdf(benchmark::State& state) {
    MembersList list;
    for (auto _ : state) {
        const RenderedReport rendered = list.layOut();
        ReportExport::writePdf(rendered, list.dir.filePath(QStringLiteral("elenco.pdf")), {});
        state.counters["pages"] = rendered.pageCount();
    }
}

// The same rows as lines of plain text, for QTextDocument to paginate.
QString plainLines(const Dataset& isc) {
    const int columns[] = {
        isc.fieldIndex(QStringLiteral("COGN")), isc.fieldIndex(QStringLiteral("NOME")),
        isc.fieldIndex(QStringLiteral("RCOM")), isc.fieldIndex(QStringLiteral("CELL")),
        isc.fieldIndex(QStringLiteral("EMAIL"))};
    QString text;
    for (int p = 0; p < isc.recordCount(); ++p) {
        text += QString::number(p + 1);
        for (int c : columns)
            text += u' ' + isc.valueAt(p, c).toString();
        text += u'\n';
    }
    return text;
}

std::unique_ptr<QTextDocument> textDocument(const QString& text) {
    auto document = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    document->setDefaultFont(font);
    document->setPlainText(text);
    return document;
}

void BM_TextDocumentLinesToPdf(benchmark::State& state) {
    MembersList list;
    for (auto _ : state) {
        const auto document = textDocument(plainLines(list.members.isc));
        QPdfWriter writer(list.dir.filePath(QStringLiteral("righe.pdf")));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        document->print(&writer);
    }
}

void BM_MembersListExports(benchmark::State& state) {
    MembersList list;
    const RenderedReport rendered = list.layOut();
    const auto format = ReportExport::Format(state.range(0));
    for (auto _ : state)
        ReportExport::write(
            rendered, format,
            list.dir.filePath(QStringLiteral("elenco.") + ReportExport::suffixOf(format)));
}

// The heap held by a structure that make() builds (measured once).
template <typename Make> void measureHeld(benchmark::State& state, Make make) {
    for (auto _ : state) {
        const long before = heapInUseKiB();
        auto held = make();
        state.counters["memory_MiB"] = double(heapInUseKiB() - before) / 1024.0;
        state.PauseTiming();
        held.reset();
        state.ResumeTiming();
    }
}

// The laid-out pages of 10,000 members, as the preview holds them.
void BM_MemoryOfLaidOutPages(benchmark::State& state) {
    MembersList list;
    measureHeld(state, [&] { return std::make_unique<RenderedReport>(list.layOut()); });
}

// The same rows in a QTextDocument laid out on A4 pages.
void BM_MemoryOfTextDocument(benchmark::State& state) {
    MembersList list;
    measureHeld(state, [&] {
        auto document = textDocument(plainLines(list.members.isc));
        QPdfWriter writer(list.dir.filePath(QStringLiteral("righe.pdf")));
        writer.setPageSize(QPageSize(QPageSize::A4));
        document->setPageSize(writer.pageLayout().paintRectPoints().size());
        state.counters["pages"] = document->pageCount();
        return document;
    });
}

} // namespace

BENCHMARK(BM_LayOutMembersList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MembersListToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TextDocumentLinesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MembersListExports)
    ->Arg(int(ReportExport::Format::Xlsx))
    ->Arg(int(ReportExport::Format::Docx))
    ->Arg(int(ReportExport::Format::Csv))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_MemoryOfLaidOutPages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MemoryOfTextDocument)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
