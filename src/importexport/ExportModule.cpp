/*
 * Puts the "Esporta..." split button on the members' action panel and, on click, asks through a
 * menu which export to run. Each export picks a new CSV path, builds the file from the members
 * dataset with mailListFile or contactsFile, and writes it under a wait cursor. It then reports
 * the member count and any values a spreadsheet could take for formulas.
 */
#include "ExportModule.h"

#include "MembersExport.h"
#include "appbase/AppContext.h"
#include "common/Prompter.h"
#include "common/TextFile.h"
#include "data/DataModule.h"
#include "widgets/Guard.h"
#include "widgets/SplitButton.h"
#include "widgets/WaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QToolButton>

namespace {

const QString kMailItem = QStringLiteral("E-MAIL visualizzati in tabella");
const QString kContactsItem = QStringLiteral("CONTATTI visualizzati in tabella");
const QString kCsvFilter =
    QStringLiteral("File CSV: dati delimitati da separatore di elenco (*.csv)");
const QString kCsvCaption =
    QStringLiteral("Zelva: esportazione in CSV (file delimitati da separatore di elenco)");
const QString kExistingText = QStringLiteral("Esportazione annullata: il nome del file che hai "
                                             "scelto è già utilizzato da un altro file.");
constexpr int kMenuPointSize = 12;
// The closing message names at most this many formula-like values.
constexpr int kListedFormulas = 20;

} // namespace

// The button is created with the panel frame as its parent; when it ends up with no parent, the
// destructor deletes it.
ExportModule::ExportModule(AppContext& context)
    : m_context(context),
      m_button(new QToolButton(context.frameWidget(QStringLiteral("PanelAzioniIscritti")))) {
    m_button->setObjectName(QStringLiteral("bEsporta"));
    m_button->setText(QStringLiteral("Esporta..."));
    m_button->setToolTip(
        QStringLiteral("Esporta e-mail o contatti presenti in tabella in formato CSV"));
    makeSplitButton(m_button);
    connect(m_button, &QToolButton::clicked, this, Guard::slot([this] { bEsportaClick(); }));
    // The members tab keeps an empty panel for its actions.
    if (QWidget* panel = m_button->parentWidget(); panel && panel->layout())
        panel->layout()->addWidget(m_button);
}

ExportModule::~ExportModule() {
    if (!m_button->parent())
        delete m_button; // a frame without the members' panel
}

void ExportModule::bEsportaClick() {
    // The menu's two texts double as keys: the e-mail item gives tag 0 and any other choice tag 1.
    // A cancelled menu does nothing.
    const std::optional<QString> choice =
        m_context.prompter.chooseFromMenu(m_button, {kMailItem, kContactsItem}, kMenuPointSize);
    if (choice)
        OnClickEsportaCSVHandler(*choice == kMailItem ? 0 : 1);
}

void ExportModule::OnClickEsportaCSVHandler(int tag) {
    // Tags other than 0 and 1 do nothing.
    if (tag == 0)
        EsportaMailToCSV();
    else if (tag == 1)
        EsportaContattiToCSV();
}

std::optional<QString> ExportModule::chooseNewFile(const QString& title) {
    std::optional<QString> path = m_context.prompter.saveFile(title, QString(), kCsvFilter);
    if (!path)
        return std::nullopt;
    // Only a name without an extension gets ".csv": "soci" becomes "soci.csv", while "soci.txt"
    // stays as it is.
    if (QFileInfo(*path).suffix().isEmpty())
        *path += QStringLiteral(".csv");
    // The check comes after the extension is added, so "soci" is refused when "soci.csv" already
    // exists.
    if (QFileInfo::exists(*path)) {
        m_context.prompter.error(kCsvCaption, kExistingText);
        return std::nullopt;
    }
    return path;
}

void ExportModule::EsportaMailToCSV() {
    exportMembers(QStringLiteral("Esportazione indirizzi e-mail in CSV (file delimitati da "
                                 "separatore di elenco)."),
                  mailListFile);
}

void ExportModule::EsportaContattiToCSV() {
    exportMembers(
        QStringLiteral(
            "Esportazione dei contatti in CSV (file delimitati da separatore di elenco)."),
        contactsFile);
}

// A cancelled or refused choice returns before anything is read or written.
void ExportModule::exportMembers(const QString& dialogTitle,
                                 MembersFile (*fileOf)(const Dataset& members)) {
    const std::optional<QString> path = chooseNewFile(dialogTitle);
    if (!path)
        return;
    MembersFile file;
    {
        // The wait cursor lives only in this block, so it is gone before the closing message box
        // appears.
        WaitCursor wait;
        Dataset& members = m_context.dm.ISC;
        members.checkBrowseMode(); // what the card holds is stored before it is exported
        // fileOf gives both the bytes to write and the counts that showOutcome reports.
        file = fileOf(members);
        writeFileAtomically(*path, file.bytes);
    }
    showOutcome(*path, file);
}

// A spreadsheet program that opens the file may take a value that begins like a formula for
// one: the operator learns which values those are.
void ExportModule::showOutcome(const QString& path, const MembersFile& file) {
    QString text =
        QStringLiteral("Esportazione completata nel file \"%1\".\nIscritti esportati: %2.")
            .arg(QDir::toNativeSeparators(path))
            .arg(file.members);
    // Only formula-like values add to the message: with 25 of them, 20 are listed and "... e altri
    // 5." follows.
    if (!file.formulaLike.isEmpty()) {
        text += QStringLiteral("\n\nAttenzione: un foglio di calcolo potrebbe leggere come formule "
                               "questi valori, che iniziano con =, +, - o @ (%1 in tutto):")
                    .arg(file.formulaLike.size());
        for (const QString& value :
             file.formulaLike.first(std::min<qsizetype>(kListedFormulas, file.formulaLike.size())))
            text += u'\n' + value;
        if (file.formulaLike.size() > kListedFormulas)
            text +=
                QStringLiteral("\n... e altri %1.").arg(file.formulaLike.size() - kListedFormulas);
    }
    m_context.prompter.information(kCsvCaption, text);
}
