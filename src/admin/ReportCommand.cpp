/*
 * Renders a report template without a window. runReportCommand reads the options, picks the output
 * format from the output file's extension and the database from --db, from --install or from the
 * current folder, loads the template and prints its warnings. It then connects a DataModule whose
 * Prompter is NoDialogs, opens the datasets the template needs, renders the report and writes it,
 * printing the export notes and the page count.
 */
#include "ReportCommand.h"

#include "AdminArgs.h"
#include "AdminCommands.h"
#include "common/AppError.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "reportengine/ReportDatasets.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportExport.h"
#include "reportengine/TemplateReader.h"

#include <QTextStream>

namespace {

using namespace AdminArgs;

// The data module asks its questions only when rows are written or deleted, which a report
// never does; without a window any dialog is a failure.
class NoDialogs : public Prompter {
public:
    void warning(const QString&, const QString& text) override { refuse(text); }
    void information(const QString&, const QString& text) override { refuse(text); }
    void error(const QString&, const QString& text) override { refuse(text); }
    bool question(const QString&, const QString& text) override { refuse(text); }
    std::optional<bool> questionOrCancel(const QString&, const QString& text) override {
        refuse(text);
    }
    void message(const QString& text) override { refuse(text); }
    std::optional<int> choose(const QString&, const QString& text, const QStringList&) override {
        refuse(text);
    }
    std::optional<QString> openFile(const QString& caption, const QString&,
                                    const QString&) override {
        refuse(caption);
    }
    std::optional<QString> saveFile(const QString& caption, const QString&,
                                    const QString&) override {
        refuse(caption);
    }
    std::optional<QString> chooseFolder(const QString& caption, const QString&) override {
        refuse(caption);
    }
    std::optional<QString> inputText(const QString& caption, const QString&,
                                     const QString&) override {
        refuse(caption);
    }
    std::optional<QString> chooseFromMenu(QWidget*, const QStringList&, int) override {
        refuse(QString());
    }

private:
    // Every override ends in this call, which never returns, so none of them needs a return
    // statement.
    [[noreturn]] static void refuse(const QString& what) {
        throw AppError(QStringLiteral("Operazione che richiede una finestra: %1").arg(what));
    }
};

} // namespace

int runReportCommand(QStringList args) {
    // Options and the flag come out of args first, leaving the template path and the output path.
    const QString install = takeOption(args, QStringLiteral("--install"));
    const QString db = takeOption(args, QStringLiteral("--db"));
    const bool pages = takeFlag(args, QStringLiteral("--csv-pagine"));
    expectCount(args, 2);
    if (!install.isEmpty() && !db.isEmpty())
        throw UsageError{QStringLiteral("indicare --install oppure --db, non entrambi")};
    std::optional<ReportExport::Format> format = ReportExport::formatOf(args[1]);
    // --csv-pagine changes only a CSV output; with a PDF, XLSX or DOCX output it has no effect.
    if (pages && format == ReportExport::Format::Csv)
        format = ReportExport::Format::CsvPages;
    if (!format) {
        throw UsageError{
            QStringLiteral("\"%1\": l'uscita deve finire con .pdf, .xlsx, .docx o .csv")
                .arg(args[1])};
    }
    // Neither option means the installation in the current folder.
    const DatabaseTarget target =
        db.isEmpty() ? installationTarget(install.isEmpty() ? QStringLiteral(".") : install)
                     : targetFromText(db);

    QStringList warnings;
    const auto report =
        std::make_shared<const ReportTemplate>(TemplateReader::load(args[0], &warnings));
    // Template warnings are printed and do not stop the report.
    for (const QString& warning : warnings)
        err() << "Avviso: " << warning << Qt::endl;

    NoDialogs noDialogs;
    DataModule dm(noDialogs);
    dm.Conn.setTarget(target);
    dm.Conn.connect();
    ReportDatasets datasets(dm);
    // The datasets have to be open before the engine runs on their data.
    datasets.openFor(*report);
    const RenderedReport rendered = ReportEngine(report, datasets.data()).run();
    for (const QString& note : ReportExport::write(rendered, *format, args[1]))
        err() << "Avviso: " << note << Qt::endl;
    // Example: one page prints "(1 pagina)", three print "(3 pagine)".
    out() << "Report scritto: " << args[1] << " (" << rendered.pageCount()
          << (rendered.pageCount() == 1 ? " pagina)" : " pagine)") << Qt::endl;
    return kAdminOk;
}
