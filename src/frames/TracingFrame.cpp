/*
 * Shows and edits the driver manager's trace settings for the location chosen in cbLocation. Init
 * first checks whether the file that holds the trace keys is damaged. If not, it loads
 * FConfiguration, labels each location with its settings file, and calls ShowSettings for the
 * chosen location. Edits compare EditedSettings with the stored settings of that location. Save
 * checks the file name and works out the file programs would trace into, preparing it, before
 * anything is written, then calls Init. Open and Clear act on TraceFileName, which comes from the
 * configuration as saved, not from the edits.
 */
#include "frames/TracingFrame.h"
#include "ui_TracingFrame.h"

#include "configfiles/ConfigFileCheck.h"
#include "configfiles/ConfigFiles.h"
#include "dataservice/DataServiceRelease.h"
#include "dialogs/TraceViewer.h"
#include "widgets/MessageDialog.h"
#include "widgets/ProductTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The title of every message box this page shows.
const QString Caption = QStringLiteral(QUORIN_PRODUCT_NAME);

QString ChooseFileWithDialog(QWidget *Parent, const QString &Current)
{
    // DontConfirmOverwrite: choosing an existing file only names it as the trace target, so the
    // dialog does not ask about overwriting it.
    return QFileDialog::getSaveFileName(Parent, QCoreApplication::translate("TTracingFrame", "Trace file"), Current,
                                        QString(), nullptr, QFileDialog::DontConfirmOverwrite);
}

QString LocationName(TODBCConfigLocation Location)
{
    // Any location other than clSystem is called the user's own.
    return Location == clSystem ? QCoreApplication::translate("TTracingFrame", "all users")
                                : QCoreApplication::translate("TTracingFrame", "your configuration");
}

}   // namespace

TTracingFrame::TTracingFrame(QWidget *Owner) : QWidget(Owner), ui(std::make_unique<Ui::TTracingFrame>())
{
    ui->setupUi(this);
    SetupTexts();
    // Switching location refills the widgets from FConfiguration, so unsaved edits made for the
    // other location are dropped.
    connect(ui->cbLocation, &QComboBox::currentIndexChanged, this, [this] { ShowSettings(); });
    connect(ui->cbTrace, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(ui->edTraceFile, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(ui->buBrowse, &QPushButton::clicked, this, &TTracingFrame::BrowseExecute);
    connect(ui->buSave, &QPushButton::clicked, this, &TTracingFrame::Save);
    connect(ui->buOpen, &QPushButton::clicked, this, &TTracingFrame::OpenTraceFile);
    connect(ui->buClear, &QPushButton::clicked, this, &TTracingFrame::ClearTraceFile);
    // Null installs the QFileDialog chooser.
    SetFileChooser(nullptr);
}

TTracingFrame::~TTracingFrame() = default;

QComboBox *TTracingFrame::cbLocation() const
{
    return ui->cbLocation;
}
QCheckBox *TTracingFrame::cbTrace() const
{
    return ui->cbTrace;
}
QLineEdit *TTracingFrame::edTraceFile() const
{
    return ui->edTraceFile;
}
QLabel *TTracingFrame::laEffective() const
{
    return ui->laEffective;
}
QPushButton *TTracingFrame::buSave() const
{
    return ui->buSave;
}
QPushButton *TTracingFrame::buOpen() const
{
    return ui->buOpen;
}
QPushButton *TTracingFrame::buClear() const
{
    return ui->buClear;
}

// What the driver manager in use reads, and where.
void TTracingFrame::SetupTexts()
{
    const TTraceTexts Texts = TraceTexts();
    for (const TODBCConfigLocation Location : TraceLocations())
        ui->cbLocation->addItem(QString(), int(Location));
    ui->cbLocation->setToolTip(Texts.WhereRead);
    ui->cbTrace->setToolTip(Texts.TraceKey);
    ui->edTraceFile->setPlaceholderText(tr("%1 (the driver manager's default)").arg(DefaultTraceFile()));
    ui->edTraceFile->setToolTip(Texts.TraceFile);
}

void TTracingFrame::SetFileChooser(TFileChooser Chooser)
{
    // An empty function falls back to ChooseFileWithDialog.
    FFileChooser = Chooser ? std::move(Chooser) : TFileChooser(ChooseFileWithDialog);
}

TODBCConfigLocation TTracingFrame::Location() const
{
    return static_cast<TODBCConfigLocation>(ui->cbLocation->currentData().toInt());
}

void TTracingFrame::SetLocation(TODBCConfigLocation Location)
{
    // findData answers -1 for a location that is not listed, and that index clears the selection.
    ui->cbLocation->setCurrentIndex(ui->cbLocation->findData(int(Location)));
}

void TTracingFrame::Init()
{
    // The driver manager must never be handed a damaged file; the pages of
    // that file say which it is and offer the repair.
    const bool InDriverFile = TraceCataloguePart() == TCataloguePart::Drivers;
    // In the driver file, only the Drivers part counts. Otherwise a damaged user or system data
    // source file is enough to disable the page.
    const bool Damaged = InDriverFile ? !DataService->DamagedFiles(TCataloguePart::Drivers).empty()
                                      : !DataService->DamagedFiles(TCataloguePart::UserDataSources).empty()
                                            || !DataService->DamagedFiles(TCataloguePart::SystemDataSources).empty();
    setEnabled(!Damaged);
    if (Damaged) {
        // The page is disabled, but this label still says which page offers the repair.
        ui->laEffective->setText(InDriverFile
                                     ? tr("An odbcinst.ini file is damaged; see the Drivers page.")
                                     : tr("An odbc.ini file is damaged; see the User DSN and System DSN pages."));
        return;
    }
    FConfiguration = WithRelease([&] { return LoadTraceConfiguration(*DataService); });
    for (int Index = 0; Index < ui->cbLocation->count(); ++Index) {
        const auto Where = static_cast<TODBCConfigLocation>(ui->cbLocation->itemData(Index).toInt());
        // Each item reads like "All users (path)", with the settings file of that location.
        ui->cbLocation->setItemText(Index, (Where == clUser ? tr("Your configuration (%1)") : tr("All users (%1)"))
                                               .arg(DisplayPath(TraceSettingsFile(Where))));
    }
    ShowSettings();
}

void TTracingFrame::ShowSettings()
{
    const TTraceSettings &Settings = FConfiguration.At(Location());
    // Blocked, so that setting the box and the field does not run UpdateButtons twice before the
    // call below.
    const QSignalBlocker Block1(ui->cbTrace), Block2(ui->edTraceFile);
    ui->cbTrace->setChecked(IsTraceOn(Settings.Trace));
    ui->edTraceFile->setText(Settings.TraceFile);
    ShowEffective();
    UpdateButtons();
}

void TTracingFrame::ShowEffective()
{
    // Describes the saved configuration as a whole, taking both locations into account, not the
    // edits on screen.
    QString Text = FConfiguration.Enabled()
                     ? tr("Programs that start now trace into %1 (set by %2).")
                           .arg(FConfiguration.EffectiveTraceFile(), LocationName(FConfiguration.TraceDecidedBy()))
                     : tr("Programs that start now do not trace.");
    if (FConfiguration.EffectiveTraceFile().startsWith(QLatin1String("/tmp/")))
        Text += QLatin1Char(' ') + tr("The file is in a folder every user can see; a folder of your own is safer.");
    if (RunningAsRoot())
        Text += QLatin1Char(' ')
              + tr("A program running as root traces only into a file that does not exist yet: "
                   "clear (remove) the old trace first.");
    ui->laEffective->setText(Text);
}

void TTracingFrame::UpdateButtons()
{
    // Save goes on only when the edits differ from what is stored for the location shown.
    ui->buSave->setEnabled(EditedSettings() != FConfiguration.At(Location()));
    const QString File = TraceFileName();
    // Clear goes on only for a file that exists now.
    ui->buClear->setEnabled(!File.isEmpty() && QFileInfo::exists(File));
}

TTraceSettings TTracingFrame::EditedSettings() const
{
    const TTraceSettings &Before = FConfiguration.At(Location());
    TTraceSettings After = Before;
    // An unchanged box keeps the word the file has ("yes", "on"...).
    if (ui->cbTrace->isChecked() != IsTraceOn(Before.Trace))
        After.Trace = ui->cbTrace->isChecked() ? TraceOnValue() : QStringLiteral("0");
    After.TraceFile = ui->edTraceFile->text().trimmed();
    return After;
}

QString TTracingFrame::TraceFileName() const
{
    return CurrentTraceFile(FConfiguration.EffectiveTraceFile());
}

void TTracingFrame::BrowseExecute()
{
    // With an empty field, the dialog opens on the default file.
    const QString Current = ui->edTraceFile->text().isEmpty() ? DefaultTraceFile() : ui->edTraceFile->text();
    const QString Chosen = FFileChooser(this, Current);
    // An empty answer (the dialog was cancelled) leaves the field as it was.
    if (!Chosen.isEmpty())
        ui->edTraceFile->setText(Chosen);
}

void TTracingFrame::Save()
{
    const TODBCConfigLocation Where = Location();
    const TTraceSettings Before = FConfiguration.At(Where);
    const TTraceSettings After = EditedSettings();
    if (const QString Problem = FindTraceFileProblem(After.TraceFile); !Problem.isEmpty()) {
        ShowErrorBox(Problem);
        return;
    }
    // The file programs will trace into is checked, and made, before
    // anything is saved: nothing is written when it cannot be.
    TTraceConfiguration Planned = FConfiguration;
    (Where == clSystem ? Planned.System : Planned.User) = After;
    QString Error;
    if (Planned.Enabled()) {
        const QString Target = Planned.EffectiveTraceFile();
        Error = FindTraceTargetProblem(Target);
        // Made before any program traces into it, so that iODBC never
        // creates it readable by everyone.
        if (Error.isEmpty() && !NamesFilePerProgram(Target))
            Error = PrepareTraceFile(CurrentTraceFile(Target), RunningAsRoot()).Message();
        if (!Error.isEmpty()) {
            ShowErrorBox(Error + QLatin1Char(' ') + tr("Nothing was saved."));
            return;
        }
    }
    const TOutcome Saved = WithRelease([&] { return SaveTraceSettings(*DataService, Where, Before, After); });
    if (!Saved) {
        // Init after a failed write shows again what the files actually hold.
        ShowErrorBox(Saved.Message() + QLatin1Char(' ') + DescribeWriteProblem(Where));
        Init();
        return;
    }
    Init();
    UpdateButtons();
}

void TTracingFrame::OpenTraceFile()
{
    const QString File = TraceFileName();
    if (File.isEmpty()) {
        // An empty name means either that tracing goes to stderr or that there is no file yet; the
        // message says which.
        ShowMessage({Caption,
                     FConfiguration.EffectiveTraceFile().compare(QLatin1String("stderr"), Qt::CaseInsensitive) == 0
                         ? tr("The trace goes to each program's error output, not to a file.")
                         : tr("No program has written a trace file of this name yet."),
                     QMessageBox::Information, QMessageBox::Ok});
        return;
    }
    auto *Viewer = new TTraceViewer(File, this);
    // Parented to the page and deleted when closed, so each open makes a viewer of its own.
    Viewer->setAttribute(Qt::WA_DeleteOnClose);
    Viewer->show();
}

void TTracingFrame::ClearTraceFile()
{
    const QString File = TraceFileName();
    if (File.isEmpty() || !QFileInfo::exists(File))
        return;
    const QString Question = tr("Clear the trace file %1? What it holds is lost.").arg(File);
    // Any answer but Yes leaves the file alone.
    if (ShowMessage({Caption, Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No}) != QMessageBox::Yes)
        return;
    ShowIfFailed(::ClearTraceFile(File, RunningAsRoot()));
    // Updates Clear to show whether the file is still there.
    UpdateButtons();
}
