/*
 * Drives the client's single window. Every button click and every tree or list event goes through
 * handle, which runs one member handler, turns any std::exception into an error box and refreshes
 * the session label. Handlers call FtpConnection for each server action, then refill the folder
 * tree and entry list through DisplayFTP and DisplayFiles; these also rebuild m_unaddressable, the
 * listed names that later checks refuse to send. LabelFolder and LabelFile hold the current
 * selection, with kNone as the empty marker that the buttons test. A one-second timer keeps the
 * session label current.
 */
#include "FtpWindow.h"

#include "FileListDelegate.h"
#include "FileNames.h"
#include "FtpError.h"
#include "FtpSettingsFile.h"
#include "ZelvanoVersion.h"
#include "common/AppError.h"
#include "common/Prompter.h"
#include "ui_FtpWindow.h"
#include "widgets/FocusColors.h"
#include "widgets/WaitCursor.h"

#include <QCollator>
#include <QEvent>
#include <QFileInfo>
#include <QScreen>
#include <algorithm>

namespace {

// The placeholder text of the selection labels; handlers compare a label against it to tell that
// nothing is selected.
const QString kNone = QStringLiteral("...");
const QString kOpenConnection = QStringLiteral("Apri connessione");
const QString kCloseConnection = QStringLiteral("Chiudi connessione");
const QString kFolderTitle = QStringLiteral(" Elenco cartelle");
const QString kFilesTitle = QStringLiteral(" Elenco file");
const QString kChmod = QStringLiteral("CHMOD 757");
const QString kErrorCaption = QStringLiteral("Zelvano: errore");
const QString kConfirmCaption = QStringLiteral("Zelvano: richiesta di conferma");
const QString kCheckFolderCaption = QStringLiteral("Zelvano: verifica cartella selezionata");
const QString kCheckFileCaption = QStringLiteral("Zelvano: verifica file selezionato");
const QString kReplaceFile = QStringLiteral("Sovrascrivere il file con lo stesso nome?");
const QString kReplaceFolder = QStringLiteral("Sovrascrivere la cartella con lo stesso nome?");

// Tree and list show names as a person orders them: without regard to case.
QStringList sortedByName(QStringList names) {
    // With case ignored, "alpha", "Beta", "gamma" keep that order; a plain code-unit sort would
    // put "Beta" first.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), collator);
    return names;
}

struct SessionCaption {
    QString text;
    QColor colour;
};

// Closed yields an empty text and a default colour, so the label goes blank with no session. Open
// is green or red depending on TLS, and Lost is a third colour.
SessionCaption sessionCaption(FtpConnection::Session session, bool encrypted) {
    switch (session) {
    case FtpConnection::Session::Open:
        if (encrypted)
            return {QStringLiteral("Connessione cifrata (TLS)"), QColor(0, 110, 0)};
        return {QStringLiteral("Connessione NON cifrata"), QColor(170, 0, 0)};
    case FtpConnection::Session::Lost:
        return {QStringLiteral("Connessione interrotta: sarà riaperta al prossimo comando"),
                QColor(160, 80, 0)};
    case FtpConnection::Session::Closed:
        break;
    }
    return {};
}

// Measures the three captions that have text and adds two average character widths of margin;
// Closed is left out because its text is empty.
int widestSessionCaption(const QFontMetrics& metrics) {
    int widest = 0;
    for (const SessionCaption& caption : {sessionCaption(FtpConnection::Session::Open, true),
                                          sessionCaption(FtpConnection::Session::Open, false),
                                          sessionCaption(FtpConnection::Session::Lost, false)})
        widest = std::max(widest, metrics.horizontalAdvance(caption.text));
    return widest + 2 * metrics.averageCharWidth();
}

} // namespace

FtpWindow::FtpWindow(const FtpSettings& settings, Prompter& prompter, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::FtpWindow>()), m_settings(settings),
      m_prompter(prompter) {
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("ZELVA DEGLI INSEGNANTI DI MORLENGO | FTP Client %1 del %2")
                       .arg(QStringLiteral(ZELVANO_VERSION), QStringLiteral(ZELVANO_BUILD_DATE)));
    ui->LbFiles->setItemDelegate(new FileListDelegate(ui->LbFiles));
    ui->Splitter->setSizes({540, 620});
    FocusColors::bind(ui->eNewFolder);
    // The extension box is greyed but its text stays readable.
    QPalette greyed = ui->EXT->palette();
    greyed.setColor(QPalette::Base, greyed.color(QPalette::Window));
    ui->EXT->setPalette(greyed);
    // Centring is skipped when the window has no screen yet.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    connectHandlers();
    // Wide enough for every state, so that the top bar does not shift when it changes.
    ui->LabelCifratura->setMinimumWidth(widestSessionCaption(ui->LabelCifratura->fontMetrics()));
    // Polls every 1000 ms, so a session the server closes while idle shows as lost without waiting
    // for a click.
    m_sessionWatch.setInterval(1000);
    connect(&m_sessionWatch, &QTimer::timeout, this, &FtpWindow::showSession);
    m_sessionWatch.start();
}

// Closing the window drops the open connection with it (FtpConnection's destructor).
FtpWindow::~FtpWindow() = default;

void FtpWindow::connectHandlers() {
    onClick(ui->bConnetti, &FtpWindow::bConnettiClick);
    onClick(ui->bHome1, &FtpWindow::bHomeClick);
    onClick(ui->bHome2, &FtpWindow::bHomeClick);
    onClick(ui->bNuovaCartella, &FtpWindow::bNuovaCartellaClick);
    onClick(ui->bRinominaCartella, &FtpWindow::bRinominaCartellaClick);
    onClick(ui->bEliminaCartella, &FtpWindow::bEliminaCartellaClick);
    onClick(ui->bCopiaNomeCartella, &FtpWindow::bCopiaNomeCartellaClick);
    onClick(ui->bCaricaFile, &FtpWindow::bCaricaFileClick);
    onClick(ui->bScaricaFile, &FtpWindow::bScaricaFileClick);
    onClick(ui->bRinominaFile, &FtpWindow::bRinominaFileClick);
    onClick(ui->bEliminaFile, &FtpWindow::bEliminaFileClick);
    onClick(ui->bCopiaNomeFile, &FtpWindow::bCopiaNomeFileClick);
    // Mouse events reach the views' viewports, key events the views themselves.
    for (QObject* o : {static_cast<QObject*>(ui->TVFolder), static_cast<QObject*>(ui->LbFiles),
                       static_cast<QObject*>(ui->TVFolder->viewport()),
                       static_cast<QObject*>(ui->LbFiles->viewport())})
        o->installEventFilter(this);
}

void FtpWindow::onClick(QPushButton* button, Handler handler) {
    // The lambda carries the member pointer, so every click passes through handle and its error
    // box.
    connect(button, &QPushButton::clicked, this, [this, handler] { handle(handler); });
}

void FtpWindow::handle(Handler handler) {
    // An exception stops the handler midway: the operator sees messageOf(e), and the window keeps
    // whatever state the handler had reached.
    try {
        (this->*handler)();
    } catch (const std::exception& e) {
        m_prompter.error(kErrorCaption, messageOf(e));
    }
    // The handler may have found the session lost, or opened it again.
    showSession();
}

bool FtpWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // In a double click, the first click's release comes before the double-click event, so
    // TVFolderMouseUp has already set LabelFolder when TVFolderDblClick reads it through
    // CambioFTPDir.
    if (watched == ui->TVFolder->viewport()) {
        if (type == QEvent::MouseButtonRelease)
            handle(&FtpWindow::TVFolderMouseUp);
        else if (type == QEvent::MouseButtonDblClick)
            handle(&FtpWindow::TVFolderDblClick);
    } else if (watched == ui->TVFolder && type == QEvent::KeyRelease) {
        handle(&FtpWindow::TVFolderKeyUp);
    } else if (watched == ui->LbFiles->viewport() && type == QEvent::MouseButtonRelease) {
        handle(&FtpWindow::LbFilesMouseUp);
    } else if (watched == ui->LbFiles && type == QEvent::KeyRelease) {
        handle(&FtpWindow::LbFilesKeyUp);
    }
    // Events are only observed and never consumed: the base call returns false, so the views still
    // process every click and key.
    return QWidget::eventFilter(watched, event);
}

// --- connection and navigation -------------------------------------------------------

void FtpWindow::bConnettiClick() {
    // The button toggles: with no connection it opens one, otherwise it closes it; either way the
    // selection labels, the file panel title and the extension are then reset.
    if (!m_ftp.isConnected())
        openConnection();
    else
        closeConnection();
    resetSelectionLabels();
    ui->PanelFilesMsg->setText(kFilesTitle);
    ui->EXT->clear();
}

void FtpWindow::openConnection() {
    try {
        WaitCursor busy;
        m_ftp.connectTo(m_settings); // drops a connection still open, starts at the root
        DisplayFTP();
    } catch (const std::exception& e) {
        // Any failure, including a listing error after a good connect, drops the connection and
        // empties both views, so no stale entries remain.
        m_ftp.disconnect();
        ui->TVFolder->clear();
        ui->LbFiles->clear();
        reportConnectionFailure(e);
        return;
    }
    // Reached only after a good connect and listing: the tree is shown for choosing a folder, and
    // the list stays hidden until a folder is opened.
    ui->bConnetti->setText(kCloseConnection);
    ui->TVFolder->show();
    ui->TVFolder->setEnabled(true);
    AttivaPulsantiFolder();
    ui->LbFiles->hide();
    ui->PanelFolderMsg->setText(
        kFolderTitle +
        QStringLiteral(". Trovate %1 cartelle.").arg(ui->TVFolder->topLevelItemCount()));
}

void FtpWindow::reportConnectionFailure(const std::exception& e) {
    // Only an FtpError whose tlsMissing() is true gets the warning that names the TLS setting;
    // every other failure, of any type, gets the generic no-response message.
    const auto* ftpError = dynamic_cast<const FtpError*>(&e);
    if (ftpError && ftpError->tlsMissing()) {
        m_prompter.warning(QStringLiteral("Zelvano: connessione non cifrata"),
                           QStringLiteral("Il server FTP non offre la cifratura TLS, che le "
                                          "impostazioni richiedono (RichiediTLS in %1): la "
                                          "connessione non è stata aperta.")
                               .arg(QLatin1String(FtpSettingsFile::kFileName)));
        return;
    }
    m_prompter.message(QStringLiteral("Il server FTP non risponde"));
}

void FtpWindow::showSession() {
    // checkSession is asked afresh on every tick and after every handler, so the caption follows
    // the connection's latest state, including Lost.
    const FtpConnection::Session session = m_ftp.checkSession();
    const SessionCaption caption = sessionCaption(session, m_ftp.isEncrypted());
    QLabel* label = ui->LabelCifratura;
    label->setText(caption.text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, caption.colour);
    label->setPalette(palette);
}

void FtpWindow::closeConnection() {
    // Returns the window to its state before any connection: both views hidden and emptied, folder
    // and file buttons off, and both home buttons off as well.
    m_ftp.disconnect();
    ui->TVFolder->hide();
    ui->TVFolder->clear();
    ui->LbFiles->hide();
    ui->LbFiles->clear();
    ui->bConnetti->setText(kOpenConnection);
    ui->PanelFolderMsg->setText(kFolderTitle);
    DisattivaPulsantiFolder();
    DisattivaPulsantiFile();
    ui->bHome1->setEnabled(false);
    ui->bHome2->setEnabled(false);
}

// Goes to the root, relists it and puts the window back in folder mode: tree enabled, folder
// buttons on, file buttons off. Other handlers call it to refresh after a rename, or when the list
// turns out empty.
void FtpWindow::bHomeClick() {
    WaitCursor busy;
    ui->LbFiles->hide();
    ChangeFTPDir(QStringLiteral("/"));
    DisplayFTP();
    ui->TVFolder->setEnabled(true);
    AttivaPulsantiFolder();
    DisattivaPulsantiFile();
    ui->PanelFilesMsg->setText(kFilesTitle);
}

void FtpWindow::TVFolderMouseUp() {
    // Copies the selected node into LabelFolder, which the folder buttons later read; a click on
    // empty space keeps the previous label.
    if (ui->TVFolder->topLevelItemCount() > 0 && !selectedNodeName().isEmpty())
        ui->LabelFolder->setText(selectedNodeName());
}

void FtpWindow::TVFolderKeyUp() {
    TVFolderMouseUp();
}

void FtpWindow::TVFolderDblClick() {
    if (ui->TVFolder->topLevelItemCount() == 0)
        return;
    WaitCursor busy;
    // Only folders become nodes of the tree.
    if (!selectedNodeName().isEmpty()) {
        // Enters the folder named in LabelFolder and lists it; the tree then stays disabled until
        // bHomeClick enables it again.
        CambioFTPDir();
        DisplayFiles();
        ui->TVFolder->setEnabled(false);
    }
    // These steps also run with no selected node, so the list is shown with whatever it already
    // holds.
    ui->LabelFile->setText(kNone);
    ui->LabelFileData->setText(kNone);
    ui->LbFiles->show();
    showFolderEntries();
}

void FtpWindow::showFolderEntries() {
    const int count = ui->LbFiles->count();
    DisattivaPulsantiFolder();
    // With entries, the file buttons come on. An empty folder leaves only upload enabled, and the
    // panel asks for a click in the list, which LbFilesMouseUp turns into a return to the root.
    if (count > 0) {
        ui->PanelFilesMsg->setText(kFilesTitle + QStringLiteral(". Trovati %1 files.").arg(count));
        AttivaPulsantiFile();
    } else {
        ui->PanelFilesMsg->setText(
            kFilesTitle + QStringLiteral(". Trovati %1 files. Fai clic sul pulsante [...] o qui "
                                         "sotto per riattivare l'elenco cartelle.")
                              .arg(count));
        DisattivaPulsantiFile();
        ui->bCaricaFile->setEnabled(true);
    }
}

void FtpWindow::LbFilesMouseUp() {
    // A click in an empty list is the way back to the root (see showFolderEntries).
    if (ui->LbFiles->count() == 0) {
        bHomeClick();
        return;
    }
    showSelectedFile();
}

void FtpWindow::LbFilesKeyUp() {
    showSelectedFile();
}

void FtpWindow::showSelectedFile() {
    const QString name = selectedEntryName();
    // Needs a selected, addressable name. fileFacts returns nothing for a folder, so the labels
    // and extension change only for files.
    if (name.isEmpty() || !acceptListedName(name))
        return;
    WaitCursor busy;
    const std::optional<FtpConnection::FileFacts> facts = m_ftp.fileFacts(name);
    if (!facts)
        return; // a folder
    // Only the date part of the modification time is shown, as dd/MM/yyyy, followed by the size in
    // bytes.
    ui->LabelFileData->setText(
        QStringLiteral("Data: %1. Dimensioni: %2 byte")
            .arg(facts->modified.date().toString(QStringLiteral("dd/MM/yyyy")))
            .arg(facts->size));
    ui->LabelFile->setText(name);
    ui->EXT->setText(ExtractFileExt(name));
}

// --- folder buttons ---------------------------------------------------------------------

void FtpWindow::bNuovaCartellaClick() {
    const std::optional<QString> name = m_prompter.inputText(QStringLiteral("Crea nuova cartella"),
                                                             QStringLiteral("Nome nuova cartella:"),
                                                             QStringLiteral("Nuova cartella"));
    // inputText returns nothing on cancel. A blank or refused name stops before any command;
    // otherwise the folder is created, gets the permission command, and the tree is relisted.
    if (!name || name->trimmed().isEmpty() || !acceptTypedName(*name))
        return;
    WaitCursor busy;
    m_ftp.makeDir(*name);
    m_ftp.site(kChmod, *name);
    DisplayFTP();
}

void FtpWindow::bRinominaCartellaClick() {
    const QString oldName = ui->LabelFolder->text();
    const QString newName = ui->eNewFolder->text();
    // kNone in LabelFolder means no folder has been picked since the last reset.
    if (oldName == kNone) {
        m_prompter.warning(kCheckFolderCaption,
                           QStringLiteral("Seleziona la cartella che vuoi rinominare."));
        return;
    }
    if (newName.isEmpty()) {
        m_prompter.message(
            QStringLiteral("Inserisci il nome con cui vuoi rinominare la cartella selezionata."));
        return;
    }
    if (!acceptTypedName(newName))
        return;
    // There are two confirmations: the rename itself, then the replace question, which is asked
    // only when newName is already listed. A No at either step sends nothing.
    if (!m_prompter.question(kConfirmCaption,
                             QStringLiteral("Rinominare la cartella selezionata * %1 * con il "
                                            "nome: * %2 * ?")
                                 .arg(oldName, newName)) ||
        !confirmReplacing(oldName, newName, kReplaceFolder))
        return;
    WaitCursor busy;
    // The folder is renamed, the permission command is sent to the new name, and bHomeClick
    // relists the root, which also resets LabelFolder.
    m_ftp.rename(oldName, newName);
    m_ftp.site(kChmod, newName);
    bHomeClick();
    ui->eNewFolder->clear();
}

void FtpWindow::bEliminaCartellaClick() {
    if (ui->LabelFolder->text() == kNone) {
        m_prompter.warning(kCheckFolderCaption,
                           QStringLiteral("Seleziona la cartella che vuoi eliminare."));
        return;
    }
    // A node still selected in the tree takes precedence over the label text.
    const QString name =
        selectedNodeName().isEmpty() ? ui->LabelFolder->text() : selectedNodeName();
    if (!m_prompter.question(QStringLiteral("Zelvano: conferma elimazione cartella"),
                             QStringLiteral("Sicuro di voler eliminare la cartella "
                                            "denominata:\n* %1 * ?")
                                 .arg(name))) {
        ui->LabelFolder->setText(kNone);
        return;
    }
    // A refusal by the server is reported as a folder that still holds files; any other failure
    // goes on to handle's error box.
    if (!removeFolder(name)) {
        m_prompter.warning(
            QStringLiteral("Zelvano: verifica contenuto cartella"),
            QStringLiteral("Per eliminare la cartella devi prima eliminare i file che contiene."));
        return;
    }
    WaitCursor busy;
    DisplayFTP();
    ui->LabelFolder->setText(kNone);
}

bool FtpWindow::removeFolder(const QString& name) {
    try {
        WaitCursor busy;
        m_ftp.removeDir(name);
        return true;
    } catch (const FtpError& e) {
        // Only refusals by the server become false; other FtpErrors are rethrown, and exceptions
        // of other types pass through untouched.
        if (!e.refusedByServer())
            throw;
        return false;
    }
}

void FtpWindow::bCopiaNomeCartellaClick() {
    if (ui->LabelFolder->text() == kNone) {
        m_prompter.warning(kCheckFolderCaption,
                           QStringLiteral("Seleziona la cartella di cui vuoi copiare il nome."));
        return;
    }
    // Puts the folder name in the edit box so it can be altered and used for a rename.
    ui->eNewFolder->setText(ui->LabelFolder->text());
}

// --- file buttons -----------------------------------------------------------------------

void FtpWindow::bCaricaFileClick() {
    const std::optional<QString> path =
        m_prompter.openFile(QStringLiteral("Carica file"), QString(), QString());
    if (!path)
        return;
    // Only the file name part of the local path is used on the server, in the current folder. The
    // empty oldName means confirmReplacing always checks the listing.
    const QString name = QFileInfo(*path).fileName();
    if (!acceptTypedName(name) || !confirmReplacing(QString(), name, kReplaceFile))
        return;
    QString note;
    {
        WaitCursor busy;
        note = m_ftp.upload(*path, name); // replaces a file of that name only once complete
        m_ftp.site(kChmod, name);
        DisplayFTP();
    }
    showReplacementNote(note);
}

void FtpWindow::bScaricaFileClick() {
    const QString name = selectedEntryName();
    if (name.isEmpty()) {
        m_prompter.warning(kCheckFileCaption, QStringLiteral("Seleziona il file da scaricare."));
        return;
    }
    if (!acceptListedName(name))
        return;
    {
        WaitCursor busy;
        // A listed name whose size is not reported counts as a folder; choosing one enters it and
        // relists, instead of downloading it.
        if (isFolder(name)) {
            ChangeFTPDir(name);
            DisplayFTP();
            return;
        }
    }
    const std::optional<QString> path = m_prompter.saveFile(QStringLiteral("Scarica file"), name,
                                                            saveDialogFilter(ExtractFileExt(name)));
    if (!path)
        return;
    // An existing local file needs a Yes first; cancelling the save dialog or answering No stops
    // here.
    if (QFileInfo::exists(*path) && !m_prompter.question(kConfirmCaption, kReplaceFile))
        return;
    // The download replaces an existing file only once it is complete.
    WaitCursor busy;
    m_ftp.download(name, *path);
}

void FtpWindow::bRinominaFileClick() {
    const QString oldName = ui->LabelFile->text();
    if (oldName == kNone) {
        m_prompter.warning(kCheckFileCaption,
                           QStringLiteral("Seleziona il file che vuoi rinominare."));
        return;
    }
    if (ui->eNewFolder->text().isEmpty()) {
        m_prompter.message(
            QStringLiteral("Inserisci il nome con cui vuoi rinominare il file selezionato."));
        return;
    }
    // The extension cannot change: the old one follows the typed name.
    const QString newName = ui->eNewFolder->text() + ui->EXT->text();
    if (!acceptTypedName(newName))
        return;
    if (!m_prompter.question(
            kConfirmCaption,
            QStringLiteral("Rinominare il file selezionato * %1 * con il nome: * %2 * ?")
                .arg(oldName, newName)) ||
        !confirmReplacing(oldName, newName, kReplaceFile))
        return;
    // Scoped so the wait cursor ends before the note. The edit box and EXT are cleared only after
    // the rename has succeeded.
    QString note;
    {
        WaitCursor busy;
        note = m_ftp.renameFile(oldName, newName); // no permission command after a file rename
        bHomeClick();
    }
    ui->eNewFolder->clear();
    ui->EXT->clear();
    showReplacementNote(note);
}

void FtpWindow::bEliminaFileClick() {
    const QString name = selectedEntryName();
    if (name.isEmpty()) {
        m_prompter.warning(kCheckFileCaption,
                           QStringLiteral("Seleziona il file che vuoi eliminare."));
        return;
    }
    if (!acceptListedName(name))
        return;
    if (!m_prompter.question(
            kConfirmCaption,
            QStringLiteral("Sicuro di voler eliminare il file denominato:\n* %1 * ?").arg(name)))
        return;
    WaitCursor busy;
    // After the delete the list is refilled, and if that leaves it empty the window goes back to
    // the root.
    m_ftp.deleteFile(name);
    DisplayFTP();
    if (ui->LbFiles->count() == 0)
        bHomeClick();
}

void FtpWindow::bCopiaNomeFileClick() {
    if (ui->LabelFile->text() == kNone) {
        m_prompter.warning(kCheckFileCaption,
                           QStringLiteral("Seleziona il file di cui vuoi copiare il nome."));
        return;
    }
    // ExtractFileNameEX's result fills the edit box; bRinominaFileClick later appends EXT to
    // whatever is typed there.
    ui->eNewFolder->setText(ExtractFileNameEX(ui->LabelFile->text()));
}

// --- shared steps -----------------------------------------------------------------------

void FtpWindow::DisplayFTP() {
    // Rebuilds both views from one listing. DisplayFiles fills the list, then each addressable
    // name without a reported size becomes a tree node, which costs one size query per addressable
    // name.
    ui->TVFolder->clear();
    const QStringList names = DisplayFiles();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    for (const QString& name : names) {
        // A name no command can carry is only shown: it cannot be asked about.
        if (!m_unaddressable.contains(name) && isFolder(name)) {
            auto* node = new QTreeWidgetItem(ui->TVFolder, {name});
            node->setIcon(0, folderIcon);
        }
    }
    // The labels are reset because the nodes they named have just been replaced.
    resetSelectionLabels();
}

QStringList FtpWindow::DisplayFiles() {
    ui->LbFiles->clear();
    // m_unaddressable is rebuilt with each listing, so acceptListedName checks against the names
    // last shown.
    m_unaddressable.clear();
    QStringList names;
    for (const ListedName& entry : m_ftp.listNames()) {
        names << entry.name;
        if (!entry.addressable)
            m_unaddressable.insert(entry.name);
    }
    // Sorting happens after collecting, so both the list and the tree follow the case-insensitive
    // order.
    names = sortedByName(names);
    ui->LbFiles->addItems(names);
    return names;
}

void FtpWindow::CambioFTPDir() {
    // The path is built from the root: a folder shown as "docs" becomes "/docs".
    ChangeFTPDir(u'/' + ui->LabelFolder->text());
}

void FtpWindow::ChangeFTPDir(const QString& folder) {
    m_ftp.changeDir(folder);
}

void FtpWindow::AttivaPulsantiFolder() {
    // This also enables both home buttons; DisattivaPulsantiFolder leaves them as they are, and
    // only closeConnection turns them off.
    for (QWidget* b : {ui->bHome1, ui->bHome2, ui->bNuovaCartella, ui->bEliminaCartella,
                       ui->bRinominaCartella, ui->bCopiaNomeCartella})
        b->setEnabled(true);
}

void FtpWindow::DisattivaPulsantiFolder() {
    for (QWidget* b :
         {ui->bNuovaCartella, ui->bEliminaCartella, ui->bRinominaCartella, ui->bCopiaNomeCartella})
        b->setEnabled(false);
}

void FtpWindow::AttivaPulsantiFile() {
    for (QWidget* b : {ui->bCaricaFile, ui->bScaricaFile, ui->bEliminaFile, ui->bRinominaFile,
                       ui->bCopiaNomeFile})
        b->setEnabled(true);
}

void FtpWindow::DisattivaPulsantiFile() {
    for (QWidget* b : {ui->bCaricaFile, ui->bScaricaFile, ui->bEliminaFile, ui->bRinominaFile,
                       ui->bCopiaNomeFile})
        b->setEnabled(false);
}

// --- helpers ----------------------------------------------------------------------------

bool FtpWindow::acceptTypedName(const QString& name) {
    // isAcceptableTypedName decides; a refusal shows the name through printableName and sends
    // nothing.
    if (isAcceptableTypedName(name))
        return true;
    m_prompter.warning(QStringLiteral("Zelvano: verifica nome"),
                       QStringLiteral("Il nome * %1 * non è ammesso: non può essere \".\" o "
                                      "\"..\" né contenere i caratteri / e \\ o caratteri di "
                                      "controllo. Nulla è stato inviato al server.")
                           .arg(printableName(name)));
    return false;
}

bool FtpWindow::acceptListedName(const QString& name) {
    if (!m_unaddressable.contains(name))
        return true;
    // If printableName changes the name, the name held control characters; otherwise it is
    // reported as reading like another listed name in a different encoding.
    const QString reason =
        printableName(name) != name
            ? QStringLiteral("contiene caratteri di controllo, che il programma non può inviare "
                             "al server")
            : QStringLiteral("si legge come un altro nome della cartella, scritto sul server "
                             "in un'altra codifica");
    m_prompter.warning(kCheckFileCaption,
                       QStringLiteral("Il nome * %1 * %2: rinominalo o eliminalo con un altro "
                                      "programma.")
                           .arg(printableName(name), reason));
    return false;
}

bool FtpWindow::confirmReplacing(const QString& oldName, const QString& newName,
                                 const QString& question) {
    // Keeping the same name replaces nothing, so nothing is asked.
    if (newName == oldName)
        return true;
    // Listed afresh: someone else may have put the name there since the list was shown.
    const QList<ListedName> listed = m_ftp.listNames();
    // An exact, case-sensitive comparison with each freshly listed name.
    const bool taken = std::any_of(listed.begin(), listed.end(),
                                   [&](const ListedName& entry) { return entry.name == newName; });
    return !taken || m_prompter.question(kConfirmCaption, question);
}

void FtpWindow::showReplacementNote(const QString& note) {
    if (!note.isEmpty())
        m_prompter.warning(QStringLiteral("Zelvano: file sostituito"), note);
}

bool FtpWindow::isFolder(const QString& name) {
    // Any name whose size the server does not report counts as a folder.
    return !m_ftp.size(name).has_value();
}

QString FtpWindow::selectedNodeName() const {
    const QList<QTreeWidgetItem*> selected = ui->TVFolder->selectedItems();
    // Only the first selected item counts; with no selection the result is an empty string, which
    // callers treat as nothing selected.
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

QString FtpWindow::selectedEntryName() const {
    const QList<QListWidgetItem*> selected = ui->LbFiles->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void FtpWindow::resetSelectionLabels() {
    ui->LabelFolder->setText(kNone);
    ui->LabelFile->setText(kNone);
    ui->LabelFileData->setText(kNone);
}
