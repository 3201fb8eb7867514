#include "frames/TracingFrame.h"

#include "dataservice/ConfigFileCheck.h"
#include "dataservice/DSFiles.h"
#include "dataservice/DataServiceRelease.h"
#include "dataservice/MessageDialog.h"
#include "dialogs/TraceViewer.h"
#include "widgets/ProductTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral(QUORIN_PRODUCT_NAME);

QString ChooseFileWithDialog(QWidget *Parent, const QString &Current)
{
    return QFileDialog::getSaveFileName(Parent, QCoreApplication::translate("TTracingFrame", "Trace file"), Current,
                                        QString(), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString LocationName(TODBCConfigLocation Location)
{
    return Location == clSystem ? QCoreApplication::translate("TTracingFrame", "all users")
                                : QCoreApplication::translate("TTracingFrame", "your configuration");
}

} // namespace

TTracingFrame::TTracingFrame(QWidget *Owner) : QWidget(Owner)
{
    CreateControls();
    SetFileChooser(nullptr);
}

void TTracingFrame::CreateControls()
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);

    auto *Warning = new QLabel(
        tr("A trace records everything programs send to their databases: connection strings "
           "with their passwords, statements and data, and it slows down every ODBC program "
           "that traces. Trace only while you need it, then turn tracing off and clear the file."),
        this);
    Warning->setObjectName(QStringLiteral("laWarning"));
    Warning->setWordWrap(true);
    Layout->addWidget(Warning);

    auto *Form = new QFormLayout;
    const TTraceTexts Texts = TraceTexts();
    FcbLocation = new QComboBox(this);
    FcbLocation->setObjectName(QStringLiteral("cbLocation"));
    for (const TODBCConfigLocation Location : TraceLocations())
        FcbLocation->addItem(QString(), int(Location));
    FcbLocation->setToolTip(Texts.WhereRead);
    Form->addRow(tr("Settin&gs of:"), FcbLocation);

    FcbTrace = new QCheckBox(tr("T&race every ODBC call of programs that start from now on"), this);
    FcbTrace->setObjectName(QStringLiteral("cbTrace"));
    FcbTrace->setToolTip(Texts.TraceKey);
    Form->addRow(QString(), FcbTrace);

    auto *FileRow = new QHBoxLayout;
    FedTraceFile = new QLineEdit(this);
    FedTraceFile->setObjectName(QStringLiteral("edTraceFile"));
    FedTraceFile->setAccessibleName(tr("Trace file"));
    FedTraceFile->setPlaceholderText(tr("%1 (the driver manager's default)").arg(DefaultTraceFile()));
    FedTraceFile->setToolTip(Texts.TraceFile);
    auto *Browse = new QPushButton(tr("Bro&wse..."), this);
    Browse->setObjectName(QStringLiteral("buBrowse"));
    FileRow->addWidget(FedTraceFile, 1);
    FileRow->addWidget(Browse);
    // A label of its own: Alt and its letter reach the field, not the row.
    auto *FileLabel = new QLabel(tr("Trace &file:"), this);
    FileLabel->setBuddy(FedTraceFile);
    Form->addRow(FileLabel, FileRow);
    Layout->addLayout(Form);

    FlaEffective = new QLabel(this);
    FlaEffective->setObjectName(QStringLiteral("laEffective"));
    FlaEffective->setWordWrap(true);
    FlaEffective->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    FlaEffective->setFocusPolicy(Qt::StrongFocus);
    Layout->addWidget(FlaEffective);
    Layout->addStretch(1);

    auto *Buttons = new QHBoxLayout;
    FbuSave = new QPushButton(tr("&Save"), this);
    FbuSave->setObjectName(QStringLiteral("buSave"));
    FbuOpen = new QPushButton(tr("&Open"), this);
    FbuOpen->setObjectName(QStringLiteral("buOpen"));
    FbuOpen->setToolTip(tr("Shows the trace file as programs write it."));
    FbuClear = new QPushButton(tr("&Clear..."), this);
    FbuClear->setObjectName(QStringLiteral("buClear"));
    Buttons->addWidget(FbuSave);
    Buttons->addStretch(1);
    Buttons->addWidget(FbuOpen);
    Buttons->addWidget(FbuClear);
    Layout->addLayout(Buttons);

    connect(FcbLocation, &QComboBox::currentIndexChanged, this, [this] { ShowSettings(); });
    connect(FcbTrace, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(FedTraceFile, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(Browse, &QPushButton::clicked, this, &TTracingFrame::BrowseExecute);
    connect(FbuSave, &QPushButton::clicked, this, &TTracingFrame::Save);
    connect(FbuOpen, &QPushButton::clicked, this, &TTracingFrame::OpenTraceFile);
    connect(FbuClear, &QPushButton::clicked, this, &TTracingFrame::ClearTraceFile);
}

void TTracingFrame::SetFileChooser(TFileChooser Chooser)
{
    FFileChooser = Chooser ? std::move(Chooser) : TFileChooser(ChooseFileWithDialog);
}

TODBCConfigLocation TTracingFrame::Location() const
{
    return static_cast<TODBCConfigLocation>(FcbLocation->currentData().toInt());
}

void TTracingFrame::SetLocation(TODBCConfigLocation Location)
{
    FcbLocation->setCurrentIndex(FcbLocation->findData(int(Location)));
}

void TTracingFrame::Init()
{
    // The driver manager must never be handed a damaged file; the pages of
    // that file say which it is and offer the repair.
    const bool InDriverFile = TraceCataloguePart() == TCataloguePart::Drivers;
    const bool Damaged = InDriverFile ? !DataService->DamagedFiles(TCataloguePart::Drivers).empty()
                                      : !DataService->DamagedFiles(TCataloguePart::UserDataSources).empty()
                                            || !DataService->DamagedFiles(TCataloguePart::SystemDataSources).empty();
    setEnabled(!Damaged);
    if (Damaged) {
        FlaEffective->setText(InDriverFile ? tr("An odbcinst.ini file is damaged; see the Drivers page.")
                                           : tr("An odbc.ini file is damaged; see the User DSN and System DSN pages."));
        return;
    }
    FConfiguration = WithRelease([&] { return LoadTraceConfiguration(*DataService); });
    for (int Index = 0; Index < FcbLocation->count(); ++Index) {
        const auto Where = static_cast<TODBCConfigLocation>(FcbLocation->itemData(Index).toInt());
        FcbLocation->setItemText(Index, (Where == clUser ? tr("Your configuration (%1)") : tr("All users (%1)"))
                                            .arg(DisplayPath(TraceSettingsFile(Where))));
    }
    ShowSettings();
}

void TTracingFrame::ShowSettings()
{
    const TTraceSettings &Settings = FConfiguration.At(Location());
    const QSignalBlocker Block1(FcbTrace), Block2(FedTraceFile);
    FcbTrace->setChecked(IsTraceOn(Settings.Trace));
    FedTraceFile->setText(Settings.TraceFile);
    ShowEffective();
    UpdateButtons();
}

void TTracingFrame::ShowEffective()
{
    QString Text = FConfiguration.Enabled()
                       ? tr("Programs that start now trace into %1 (set by %2).")
                             .arg(FConfiguration.EffectiveTraceFile(), LocationName(FConfiguration.TraceDecidedBy()))
                       : tr("Programs that start now do not trace.");
    if (FConfiguration.EffectiveTraceFile().startsWith(QLatin1String("/tmp/")))
        Text += QLatin1Char(' ') + tr("The file is in a folder every user can see; a folder of your own is safer.");
    if (RunningAsRoot())
        Text += QLatin1Char(' ') + tr("A program running as root traces only into a file that does not exist yet: "
                                      "clear (remove) the old trace first.");
    FlaEffective->setText(Text);
}

void TTracingFrame::UpdateButtons()
{
    FbuSave->setEnabled(EditedSettings() != FConfiguration.At(Location()));
    const QString File = TraceFileName();
    FbuClear->setEnabled(!File.isEmpty() && QFileInfo::exists(File));
}

TTraceSettings TTracingFrame::EditedSettings() const
{
    const TTraceSettings &Before = FConfiguration.At(Location());
    TTraceSettings After = Before;
    // An unchanged box keeps the word the file has ("yes", "on"...).
    if (FcbTrace->isChecked() != IsTraceOn(Before.Trace))
        After.Trace = FcbTrace->isChecked() ? TraceOnValue() : QStringLiteral("0");
    After.TraceFile = FedTraceFile->text().trimmed();
    return After;
}

QString TTracingFrame::TraceFileName() const { return CurrentTraceFile(FConfiguration.EffectiveTraceFile()); }

void TTracingFrame::BrowseExecute()
{
    const QString Current = FedTraceFile->text().isEmpty() ? DefaultTraceFile() : FedTraceFile->text();
    const QString Chosen = FFileChooser(this, Current);
    if (!Chosen.isEmpty())
        FedTraceFile->setText(Chosen);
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
            PrepareTraceFile(CurrentTraceFile(Target), RunningAsRoot(), Error);
        if (!Error.isEmpty()) {
            ShowErrorBox(Error + QLatin1Char(' ') + tr("Nothing was saved."));
            return;
        }
    }
    const bool Saved = WithRelease([&] { return SaveTraceSettings(*DataService, Where, Before, After, Error); });
    if (!Saved) {
        ShowErrorBox(Error + QLatin1Char(' ') + DescribeWriteProblem(Where));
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
        ShowMessage({Caption,
                     FConfiguration.EffectiveTraceFile().compare(QLatin1String("stderr"), Qt::CaseInsensitive) == 0
                         ? tr("The trace goes to each program's error output, not to a file.")
                         : tr("No program has written a trace file of this name yet."),
                     QMessageBox::Information, QMessageBox::Ok});
        return;
    }
    auto *Viewer = new TTraceViewer(File, this);
    Viewer->setAttribute(Qt::WA_DeleteOnClose);
    Viewer->show();
}

void TTracingFrame::ClearTraceFile()
{
    const QString File = TraceFileName();
    if (File.isEmpty() || !QFileInfo::exists(File))
        return;
    const QString Question = tr("Clear the trace file %1? What it holds is lost.").arg(File);
    if (ShowMessage({Caption, Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No})
        != QMessageBox::Yes)
        return;
    QString Error;
    if (!::ClearTraceFile(File, RunningAsRoot(), Error))
        ShowErrorBox(Error);
    UpdateButtons();
}
