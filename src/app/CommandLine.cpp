/*
 * Turns the program's arguments into a TCommandLine and builds the help, usage and roff manual
 * texts, all from one option table, one synopsis list and one exit-status list. Parse registers
 * the table's options and Qt's window options on a QCommandLineParser. It then settles the mode
 * (help and version win), reads --driver-manager, checks that each modifier belongs to the chosen
 * mode, and reads the location and the operands. The first failing step sets Error and stops the
 * rest. Descriptions are kept as source text and translated only when help is printed; the manual
 * page uses them untranslated.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>

namespace {

using enum TRunMode;

// Looks Text up in the "CommandLine" context, the same context QT_TRANSLATE_NOOP marks the table's
// texts with, so marked descriptions find their translations here at display time.
QString Tr(const char *Text)
{
    return QCoreApplication::translate("CommandLine", Text);
}

// Source texts, translated where they are shown (the manual page stays in
// English).
const std::vector<TOptionEntry> &OptionTable()
{
    // Built once on first use. Table order is the order of help and manual lines and the order
    // ChooseMode names clashing modes in. Mode entries leave Modes empty; a modifier lists every
    // mode that accepts it, and CheckModifiers rejects it anywhere else.
    static const std::vector<TOptionEntry> Table = {
        {{"h", "help"}, {}, QT_TRANSLATE_NOOP("CommandLine", "Print this help and exit."), true, {}},
        {{"v", "version"},
         {},
         QT_TRANSLATE_NOOP("CommandLine", "Print the program's version and the driver manager's version, then exit."),
         true,
         {}},
        {{"list"},
         {},
         QT_TRANSLATE_NOOP("CommandLine", "Print one tab-separated line per entry: data sources as name, driver and "
                                          "description (user data sources unless --system or --file-dsn), drivers "
                                          "(--drivers) as name, library file and status."),
         true,
         {}},
        {{"check-configuration"},
         {},
         QT_TRANSLATE_NOOP("CommandLine", "Check the four configuration files the driver manager reads, one line per "
                                          "file, without calling it."),
         true,
         {}},
        {{"register-drivers"},
         {},
         QT_TRANSLATE_NOOP("CommandLine",
                           "Register with iODBC every driver section of the system odbcinst.ini (user "
                           "file with --user) that iODBC does not list. Drivers whose library is missing "
                           "or built for another driver manager are skipped with the reason."),
         true,
         {}},
        {{"export"},
         {},
         QT_TRANSLATE_NOOP("CommandLine",
                           "Write the named data sources (all when none is named) to the template FILE."),
         true,
         {}},
        {{"import"}, {}, QT_TRANSLATE_NOOP("CommandLine", "Add the data sources of the template FILE."), true, {}},
        {{"user"},
         {},
         QT_TRANSLATE_NOOP("CommandLine", "Work on the per-user file."),
         false,
         {List, RegisterDrivers, Export, Import}},
        {{"system"},
         {},
         QT_TRANSLATE_NOOP("CommandLine", "Work on the system-wide file."),
         false,
         {List, RegisterDrivers, Export, Import}},
        {{"drivers"}, {}, QT_TRANSLATE_NOOP("CommandLine", "List the drivers."), false, {List}},
        {{"file-dsn"},
         {},
         QT_TRANSLATE_NOOP("CommandLine", "List the file data sources of the file DSN folder."),
         false,
         {List}},
        {{"force"},
         QStringLiteral("NAME"),
         QT_TRANSLATE_NOOP("CommandLine", "Register driver NAME even though it would be skipped; may be given more "
                                          "than once."),
         false,
         {RegisterDrivers}},
        {{"include-passwords"},
         {},
         QT_TRANSLATE_NOOP("CommandLine", "Keep passwords in the template (written readable by its owner only)."),
         false,
         {Export}},
        {{"replace"},
         {},
         QT_TRANSLATE_NOOP("CommandLine", "Replace data sources of the same name instead of refusing."),
         false,
         {Import}},
        {{"no-backup"},
         {},
         QT_TRANSLATE_NOOP("CommandLine", "Write even when no backup copy can be taken (the reason is printed)."),
         false,
         {RegisterDrivers, Import}},
        {{"driver-manager"},
         QStringLiteral("NAME"),
         QT_TRANSLATE_NOOP("CommandLine",
                           "Work over the driver manager NAME, iodbc or unixodbc, for this run. Without it "
                           "the program uses the one chosen in its window, else iODBC where it is "
                           "installed."),
         false,
         {Window, Version, List, CheckConfiguration, RegisterDrivers, Export, Import}},
    };
    return Table;
}

// Qt's own options of a window; they mean nothing to a command.
const QStringList &QtWindowValueOptions()
{
    // Each takes a value. Registering them keeps parse from failing on them as unknown options,
    // and HiddenFromHelp keeps them out of any help the parser builds itself.
    static const QStringList Names = {"platform", "platformpluginpath", "platformtheme",   "plugin",     "display",
                                      "style",    "stylesheet",         "qwindowgeometry", "geometry",   "qwindowtitle",
                                      "title",    "qwindowicon",        "session",         "widgetcount"};
    return Names;
}
const QStringList &QtWindowFlagOptions()
{
    // Same as above, but these take no value.
    static const QStringList Names = {"reverse", "nograb", "dograb", "sync"};
    return Names;
}

QString Dashed(const QString &Name)
{
    // One letter gets a single dash and longer names get two: "h" gives "-h" and "help" gives
    // "--help".
    return (Name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + Name;
}

// Text in lines of at most Width characters, each after Indent.
QString Wrapped(const QString &Text, int Indent, int Width)
{
    // Greedy fill: a word that would push the line past Width starts a new line after a newline
    // and Indent spaces. The first line gets no indent because the caller has already placed it.
    // With Width 10, "aaaa bbbb cccc" gives "aaaa bbbb" (9), and cccc would make 14, so it moves
    // to the next line. A word longer than Width still sits alone on its line, and runs of spaces
    // collapse.
    QString Result;
    QString Line;
    for (const QString &Word : Text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!Line.isEmpty() && Line.size() + 1 + Word.size() > Width) {
            Result += Line + QLatin1Char('\n') + QString(Indent, QLatin1Char(' '));
            Line.clear();
        }
        Line += (Line.isEmpty() ? QString() : QStringLiteral(" ")) + Word;
    }
    return Result + Line;
}

// Text as roff shows it literally: backslashes and hyphens escaped, a
// leading dot or quote kept from reading as a request.
QString Roff(const QString &Text)
{
    QString Result = Text;
    // Backslashes must be escaped before hyphens, or the backslash in each new "\-" would be
    // escaped again into "\e-".
    Result.replace(QLatin1Char('\\'), QStringLiteral("\\e")).replace(QLatin1Char('-'), QStringLiteral("\\-"));
    if (Result.startsWith(QLatin1Char('.')) || Result.startsWith(QLatin1Char('\'')))
        Result.prepend(QStringLiteral("\\&"));
    return Result;
}

QString LongName(const TOptionEntry &Entry)
{
    // The last name is the long form when a short one exists ("h", "help" gives "help"); isSet
    // accepts any of an option's names.
    return Entry.Names.constLast();
}

TRunMode ModeOf(const QString &Name)
{
    // Only mode names are listed; any other name, such as a modifier's, maps to Window.
    static const std::vector<std::pair<QString, TRunMode>> Modes = {{"help", Help},
                                                                    {"version", Version},
                                                                    {"list", List},
                                                                    {"check-configuration", CheckConfiguration},
                                                                    {"register-drivers", RegisterDrivers},
                                                                    {"export", Export},
                                                                    {"import", Import}};
    const auto Found =
        std::find_if(Modes.cbegin(), Modes.cend(), [&Name](const auto &Entry) { return Entry.first == Name; });
    return Found == Modes.cend() ? Window : Found->second;
}

QString ModeOptionName(TRunMode Mode)
{
    // Only mode entries can match, so ModeOptionName(Window) finds nothing and returns an empty
    // string.
    for (const TOptionEntry &Entry : OptionTable())
        if (Entry.IsMode && ModeOf(LongName(Entry)) == Mode)
            return Dashed(LongName(Entry));
    return {};
}

void AddOptions(QCommandLineParser &Parser)
{
    // Makes a single-dash word such as "-platform" or "-help" read as one long option instead of a
    // bundle of letters; "-h" still works as the short option.
    Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const TOptionEntry &Entry : OptionTable())
        Parser.addOption(QCommandLineOption(Entry.Names, Entry.Description, Entry.ValueName));
    for (const QString &Name : QtWindowValueOptions()) {
        QCommandLineOption Option(Name, QString(), QStringLiteral("value"));
        Option.setFlags(QCommandLineOption::HiddenFromHelp);
        Parser.addOption(Option);
    }
    for (const QString &Name : QtWindowFlagOptions()) {
        QCommandLineOption Option(Name);
        Option.setFlags(QCommandLineOption::HiddenFromHelp);
        Parser.addOption(Option);
    }
}

bool ChooseMode(const QCommandLineParser &Parser, TCommandLine &Result, QString &Error)
{
    // Collected in table order, so "--import --list" reports "--list and --import cannot be given
    // together".
    QStringList Given;
    for (const TOptionEntry &Entry : OptionTable())
        if (Entry.IsMode && Parser.isSet(LongName(Entry)))
            Given.append(LongName(Entry));
    // Help and version answer whatever else was given, as most programs do.
    for (const char *First : {"help", "version"})
        if (Given.contains(QLatin1String(First))) {
            Result.Mode = ModeOf(QLatin1String(First));
            return true;
        }
    if (Given.size() > 1) {
        Error = QCoreApplication::translate("CommandLine", "%1 and %2 cannot be given together")
                    .arg(Dashed(Given[0]), Dashed(Given[1]));
        return false;
    }
    // No mode option at all means the window.
    Result.Mode = Given.isEmpty() ? Window : ModeOf(Given.first());
    return true;
}

// Only modifiers are checked. A modifier that is set passes only if its Modes holds Mode;
// otherwise the error names the mode options that do accept it.
bool CheckModifiers(const QCommandLineParser &Parser, TRunMode Mode, QString &Error)
{
    for (const TOptionEntry &Entry : OptionTable()) {
        if (Entry.IsMode || !Parser.isSet(LongName(Entry)))
            continue;
        if (std::find(Entry.Modes.cbegin(), Entry.Modes.cend(), Mode) != Entry.Modes.cend())
            continue;
        QStringList Owners;
        for (TRunMode Owner : Entry.Modes)
            Owners.append(ModeOptionName(Owner));
        Error = QCoreApplication::translate("CommandLine", "%1 belongs to %2")
                    .arg(Dashed(LongName(Entry)), Owners.join(QStringLiteral(", ")));
        return false;
    }
    // Qt's window options are accepted only in window mode; with --list, "-style x" gives "-style
    // belongs to the window, not to --list".
    if (Mode != Window) {
        for (const QStringList *Names : {&QtWindowValueOptions(), &QtWindowFlagOptions()})
            for (const QString &Name : *Names)
                if (Parser.isSet(Name)) {
                    Error = QCoreApplication::translate("CommandLine", "-%1 belongs to the window, not to %2")
                                .arg(Name, ModeOptionName(Mode));
                    return false;
                }
    }
    return true;
}

bool ReadLocation(const QCommandLineParser &Parser, TCommandLine &Result, QString &Error)
{
    // At most one subject of the four. CheckModifiers has already run, so --drivers and --file-dsn
    // can only reach here with --list.
    QStringList Subjects;
    for (const char *Name : {"user", "system", "drivers", "file-dsn"})
        if (Parser.isSet(QLatin1String(Name)))
            Subjects.append(QLatin1String(Name));
    if (Subjects.size() > 1) {
        Error = QCoreApplication::translate("CommandLine", "%1 and %2 cannot be given together")
                    .arg(Dashed(Subjects[0]), Dashed(Subjects[1]));
        return false;
    }
    const QString Subject = Subjects.isEmpty() ? QString() : Subjects.first();
    // --register-drivers works on the system file unless --user is given, and every other mode
    // works on it only with --system. For example, "--register-drivers" alone gives true, and
    // "--list --drivers" gives false.
    Result.SystemLocation =
        Result.Mode == RegisterDrivers ? Subject != QLatin1String("user") : Subject == QLatin1String("system");
    // --user leaves ListSubject at its default, User.
    if (Subject == QLatin1String("system"))
        Result.ListSubject = TListSubject::System;
    else if (Subject == QLatin1String("drivers"))
        Result.ListSubject = TListSubject::Drivers;
    else if (Subject == QLatin1String("file-dsn"))
        Result.ListSubject = TListSubject::FileDSN;
    return true;
}

bool ReadDriverManager(const QCommandLineParser &Parser, TCommandLine &Result, QString &Error)
{
    if (!Parser.isSet(QStringLiteral("driver-manager")))
        return true;
    // Every occurrence counts. isSet and the option's value requirement ensure at least one value,
    // so constLast has one to read. A repeat fails even if both values are the same.
    const QStringList Values = Parser.values(QStringLiteral("driver-manager"));
    // Matched without case, so "IODBC" is accepted and stored as "iodbc".
    const QString Value = Values.constLast().toLower();
    if (Values.size() > 1 || (Value != QLatin1String("iodbc") && Value != QLatin1String("unixodbc"))) {
        Error = Tr("--driver-manager takes iodbc or unixodbc, once");
        return false;
    }
    Result.DriverManager = Value;
    return true;
}

bool ReadOperands(const QStringList &Operands, TCommandLine &Result, QString &Error)
{
    if (Result.Mode == Export || Result.Mode == Import) {
        if (Operands.isEmpty()) {
            Error =
                QCoreApplication::translate("CommandLine", "%1 needs a template FILE").arg(ModeOptionName(Result.Mode));
            return false;
        }
        if (Result.Mode == Import && Operands.size() > 1) {
            Error = QCoreApplication::translate("CommandLine", "--import takes one template FILE and no names");
            return false;
        }
        // The last operand is the template and any earlier ones are data source names: "--export a
        // b out.tpl" gives File out.tpl and Names [a, b]. A lone FILE leaves Names empty, which
        // means every data source.
        Result.File = Operands.constLast();
        Result.Names = Operands.mid(0, Operands.size() - 1);
        return true;
    }
    // No other mode takes operands.
    if (!Operands.isEmpty()) {
        Error = QCoreApplication::translate("CommandLine", "unexpected argument %1").arg(Operands.first());
        return false;
    }
    return true;
}

}   // namespace

namespace CommandLine {

const std::vector<TOptionEntry> &Options()
{
    return OptionTable();
}

const QStringList &Synopsis()
{
    // The first form is the window's. UsageText and ManualPage print one line per entry, in this
    // order.
    static const QStringList Lines = {
        QStringLiteral("[--driver-manager iodbc|unixodbc]"),
        QStringLiteral("--list [--user|--system|--drivers|--file-dsn]"),
        QStringLiteral("--check-configuration"),
        QStringLiteral("--register-drivers [--system|--user] [--force NAME]... [--no-backup]"),
        QStringLiteral("--export [--user|--system] [--include-passwords] [NAME...] FILE"),
        QStringLiteral("--import [--user|--system] [--replace] [--no-backup] FILE"),
        QStringLiteral("--help | --version"),
    };
    return Lines;
}

const std::vector<TExitStatusEntry> &ExitStatuses()
{
    // esDone, esFailed and esUsage, with texts marked for translation in help and left
    // untranslated in the manual.
    static const std::vector<TExitStatusEntry> Statuses = {
        {esDone, QT_TRANSLATE_NOOP("CommandLine", "Done: everything asked for was done (drivers skipped with a reason "
                                                  "are not a failure), or every file is sound.")},
        {esFailed,
         QT_TRANSLATE_NOOP("CommandLine", "Failed: a write, a read or a library load failed, or a configuration "
                                          "file is damaged. The reason is printed on standard error.")},
        {esUsage,
         QT_TRANSLATE_NOOP("CommandLine", "Usage error: the reason and the usage are printed on standard error.")},
    };
    return Statuses;
}

QString ProgramName()
{
    return QStringLiteral("quorin-odbc-admin");
}

bool Parse(const QStringList &Arguments, TCommandLine &Result, QString &Error)
{
    // Cleared first so no field from an earlier call survives a shorter command line.
    Result = TCommandLine();
    QCommandLineParser Parser;
    AddOptions(Parser);
    // Fails on an unknown option or a missing value, before any of the checks below.
    if (!Parser.parse(Arguments)) {
        Error = Parser.errorText();
        return false;
    }
    if (!ChooseMode(Parser, Result, Error))
        return false;
    // Help returns before --driver-manager and the modifiers are checked, so nothing else given
    // with it is validated beyond parsing.
    if (Result.Mode == Help)
        return true;
    if (!ReadDriverManager(Parser, Result, Error))
        return false;
    // Version returns after --driver-manager is read and checked, so the driver manager it reports
    // can be chosen, but modifiers and operands are not checked.
    if (Result.Mode == Version)
        return true;
    // Runs in order and stops at the first failure, so Error holds only that step's reason.
    if (!CheckModifiers(Parser, Result.Mode, Error) || !ReadLocation(Parser, Result, Error)
        || !ReadOperands(Parser.positionalArguments(), Result, Error))
        return false;
    // The flags are read only after CheckModifiers has passed, so each is set only in a mode it
    // belongs to.
    Result.IncludePasswords = Parser.isSet(QStringLiteral("include-passwords"));
    Result.Replace = Parser.isSet(QStringLiteral("replace"));
    Result.NoBackup = Parser.isSet(QStringLiteral("no-backup"));
    // Empty when --force is not given.
    Result.ForceNames = Parser.values(QStringLiteral("force"));
    return true;
}

QString UsageText()
{
    const QString Prefix = QCoreApplication::translate("CommandLine", "usage: ");
    QString Text;
    for (const QString &Line : Synopsis()) {
        // The first line starts with the translated prefix and later lines with as many spaces, so
        // every program name starts in the same column whatever the prefix's translated length.
        Text += (Text.isEmpty() ? Prefix : QString(Prefix.size(), QLatin1Char(' '))) + ProgramName();
        if (!Line.isEmpty())
            Text += QLatin1Char(' ') + Line;
        Text += QLatin1Char('\n');
    }
    return Text;
}

QString HelpText()
{
    QString Text = UsageText();
    Text += QLatin1Char('\n')
          + QCoreApplication::translate("CommandLine", "Without options the program opens its window.")
          + QLatin1Char('\n');
    Text += QLatin1Char('\n') + QCoreApplication::translate("CommandLine", "Options:") + QLatin1Char('\n');
    for (const TOptionEntry &Entry : OptionTable()) {
        QStringList Names;
        for (const QString &Name : Entry.Names)
            Names.append(Dashed(Name));
        QString Head = QStringLiteral("  ") + Names.join(QStringLiteral(", "));
        if (!Entry.ValueName.isEmpty())
            Head += QLatin1Char(' ') + Entry.ValueName;
        // Heads shorter than 27 characters are padded to 27. A longer head gets a line of its own
        // and its description starts on the next line at column 27. Descriptions wrap at 79 - 27 =
        // 52 characters, so lines end by column 79.
        constexpr int Column = 27;
        Head = Head.size() < Column ? Head.leftJustified(Column)
                                    : Head + QLatin1Char('\n') + QString(Column, QLatin1Char(' '));
        Text += Head + Wrapped(Tr(Entry.Description.toUtf8().constData()), Column, 79 - Column) + QLatin1Char('\n');
    }
    Text += QLatin1Char('\n') + QCoreApplication::translate("CommandLine", "Exit status:") + QLatin1Char('\n');
    for (const TExitStatusEntry &Status : ExitStatuses())
        Text += QStringLiteral("  %1  ").arg(Status.Status) + Wrapped(Tr(Status.Meaning.toUtf8().constData()), 5, 74)
              + QLatin1Char('\n');
    return Text;
}

QString ManualPage(const QString &Version, const QString &Date)
{
    const QString Name = ProgramName();
    QStringList Lines = {
        QStringLiteral(".TH %1 1 \"%2\" \"Quorin ODBC Administrator %3\" \"User Commands\"")
            .arg(Name.toUpper().replace(QLatin1Char('-'), QStringLiteral("\\-")), Date, Version),
        QStringLiteral(".SH NAME"),
        Roff(Name)
            + QStringLiteral(" \\- maintain ODBC data sources and drivers of the iODBC and unixODBC driver "
                             "managers"),
        QStringLiteral(".SH SYNOPSIS")};
    for (const QString &Line : Synopsis()) {
        // Each form is the bold program name, then the form's text, then ".br" to break the line.
        Lines << QStringLiteral(".B ") + Roff(Name);
        if (!Line.isEmpty())
            Lines << Roff(Line);
        Lines << QStringLiteral(".br");
    }
    // Drops the ".br" after the last form so no break comes before ".SH DESCRIPTION". Synopsis is
    // never empty, so there is always a line to remove.
    Lines.removeLast();
    Lines << QStringLiteral(".SH DESCRIPTION")
          << Roff(QStringLiteral("Without options the program opens its window, in which the user lists, adds, "
                                 "configures and removes the user and system data sources (odbc.ini) and the "
                                 "drivers (odbcinst.ini) of iODBC or unixODBC, and tests connections."))
          << QStringLiteral(".PP")
          << Roff(QStringLiteral("With one of the options below it works without a window and without a "
                                 "display, for scripts and configuration management: one line per entry on "
                                 "standard output, errors on standard error."))
          << QStringLiteral(".SH OPTIONS");
    for (const TOptionEntry &Entry : OptionTable()) {
        QStringList Names;
        for (const QString &OptionName : Entry.Names)
            Names.append(QStringLiteral("\\fB") + Roff(Dashed(OptionName)) + QStringLiteral("\\fR"));
        QString Head = Names.join(QStringLiteral(", "));
        if (!Entry.ValueName.isEmpty())
            Head += QStringLiteral(" \\fI") + Roff(Entry.ValueName) + QStringLiteral("\\fR");
        // ".TP" takes the next line as the tag (the option's names and value) and indents the
        // description below it.
        Lines << QStringLiteral(".TP") << Head << Roff(Entry.Description);
    }
    Lines << QStringLiteral(".SH EXIT STATUS");
    for (const TExitStatusEntry &Status : ExitStatuses())
        Lines << QStringLiteral(".TP") << QStringLiteral(".B %1").arg(Status.Status) << Roff(Status.Meaning);
    Lines << QStringLiteral(".SH ENVIRONMENT") << QStringLiteral(".TP") << QStringLiteral(".B ODBCINI, SYSODBCINI")
          << Roff(QStringLiteral("The per-user and the system odbc.ini, as iODBC reads them "
                                 "(default ~/.odbc.ini and /etc/odbc.ini)."))
          << QStringLiteral(".TP") << QStringLiteral(".B ODBCINSTINI, SYSODBCINSTINI")
          << Roff(QStringLiteral("The per-user and the system odbcinst.ini (default ~/.odbcinst.ini and "
                                 "/etc/odbcinst.ini), as iODBC reads them."))
          << QStringLiteral(".TP") << QStringLiteral(".B ODBCSYSINI")
          << Roff(QStringLiteral("The folder of the system odbc.ini and odbcinst.ini as unixODBC reads them "
                                 "(default /etc); unixODBC takes ODBCINI as iODBC does, ODBCINSTINI as a file "
                                 "name inside this folder, and the per-user odbc.ini from the home folder of "
                                 "the user's account."))
          << QStringLiteral(".SH FILES") << QStringLiteral(".TP")
          << QStringLiteral(".I ~/.local/state/quorin\\-odbc\\-admin/backups/")
          << Roff(QStringLiteral("Copies of each configuration file taken before the program changes it "
                                 "(under $XDG_STATE_HOME when that is set); the newest 20 per file are kept."));
    // A trailing newline ends the last roff line.
    return Lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}   // namespace CommandLine
