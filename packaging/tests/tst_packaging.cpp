#include "InstallLayout.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <optional>

namespace {

const QString ProgramPath = QStringLiteral("bin/quorin-odbc-admin");
// Test Connection's child program, off PATH where the program looks for it.
const QString ConnectionTestPath =
    QDir::cleanPath(QStringLiteral("bin/" QUORIN_HELPER_FOLDER_FROM_PROGRAM "/quorin-odbc-connection-test"));
// The writer of the installer's files, beside it.
const QString InstallerWriterPath =
    QDir::cleanPath(QStringLiteral("bin/" QUORIN_HELPER_FOLDER_FROM_PROGRAM "/quorin-odbc-installer-writer"));
const QString DesktopEntryPath = QStringLiteral("share/applications/quorin-odbc-admin.desktop");
const QString MetainfoPath = QStringLiteral("share/metainfo/" QUORIN_APP_ID ".metainfo.xml");
const QString ScalableIconPath = QStringLiteral("share/icons/hicolor/scalable/apps/quorin-odbc-admin.svg");
const QString CopyrightPath = QStringLiteral("share/doc/quorin-odbc-admin/copyright");
const QString ChangelogPath = QStringLiteral("share/doc/quorin-odbc-admin/changelog.gz");
const QString ManualPagePath = QStringLiteral("share/man/man1/quorin-odbc-admin.1.gz");
const QString LintianOverridesPath = QStringLiteral("share/lintian/overrides/quorin-odbc-admin");
const QList<int> IconSizes{48, 64, 128, 256};

QString iconPath(int Size)
{
    return QStringLiteral("share/icons/hicolor/%1x%1/apps/quorin-odbc-admin.png").arg(Size);
}

struct TRun
{
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// Runs a command to its end; an exit code of -1 when it could not start or
// did not end normally.
TRun runCommand(const QString &Program, const QStringList &Arguments)
{
    QProcess Process;
    Process.start(Program, Arguments);
    TRun Result;
    if (Process.waitForFinished(300000) && Process.exitStatus() == QProcess::NormalExit)
        Result.ExitCode = Process.exitCode();
    else
        Result.Err = Program.toUtf8() + ": " + Process.errorString().toUtf8() + "\n";
    Result.Out = Process.readAllStandardOutput();
    Result.Err += Process.readAllStandardError();
    return Result;
}

// A command's standard output; nothing (and its whole output as a warning)
// when it does not succeed.
std::optional<QByteArray> run(const QString &Program, const QStringList &Arguments)
{
    const TRun Result = runCommand(Program, Arguments);
    if (Result.ExitCode != 0) {
        qWarning().noquote() << Program << Arguments.join(u' ') << "failed:\n"
                             << Result.Out + Result.Err;
        return std::nullopt;
    }
    return Result.Out;
}

QStringList filesUnder(const QString &Root)
{
    QStringList Result;
    QDirIterator Files(Root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (Files.hasNext())
        Result << QDir(Root).relativeFilePath(Files.next());
    Result.sort();
    return Result;
}

QByteArray contentsOf(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// The keys of the [Desktop Entry] group of a freedesktop desktop file.
QMap<QString, QString> desktopEntry(const QString &Path)
{
    QFile File(Path);
    QMap<QString, QString> Result;
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return Result;
    bool InEntryGroup = false;
    for (const QByteArray &RawLine : File.readAll().split('\n')) {
        const QString Line = QString::fromUtf8(RawLine).trimmed();
        if (Line.startsWith(u'[')) {
            InEntryGroup = Line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype Equals = Line.indexOf(u'=');
        if (InEntryGroup && Equals > 0 && !Line.startsWith(u'#'))
            Result.insert(Line.left(Equals).trimmed(), Line.mid(Equals + 1).trimmed());
    }
    return Result;
}

// "a (>= 1), b | c, d" -> {a, b, c, d}
QStringList packageNames(const QByteArray &DependsField)
{
    QStringList Result;
    for (const QString &Alternatives : QString::fromUtf8(DependsField).split(u','))
        for (const QString &Entry : Alternatives.split(u'|'))
            Result << Entry.section(u'(', 0, 0).trimmed();
    return Result;
}

// How far apart two pictures of one size look: the mean difference of their
// colour and alpha channels, 0 (alike) to 255.
double meanDifference(const QImage &A, const QImage &B)
{
    const QImage First = A.convertToFormat(QImage::Format_RGBA8888);
    const QImage Second = B.convertToFormat(QImage::Format_RGBA8888);
    double Sum = 0;
    for (int Y = 0; Y < First.height(); ++Y) {
        const uchar *LineA = First.constScanLine(Y);
        const uchar *LineB = Second.constScanLine(Y);
        for (int X = 0; X < First.width() * 4; ++X)
            Sum += std::abs(int(LineA[X]) - int(LineB[X]));
    }
    return Sum / (double(First.width()) * First.height() * 4);
}

// Lintian's tags in its output, less the one that stays until the build makes
// a manual page: the generator is a target of its own (quorin_manpage).
QByteArrayList lintianTags(const QByteArray &Output)
{
    QByteArrayList Tags;
    for (const QByteArray &Line : Output.split('\n')) {
        const bool AwaitedManualPage =
            !QUORIN_MANPAGE && Line == "W: quorin-odbc-admin: no-manual-page [usr/bin/quorin-odbc-admin]";
        if (!Line.trimmed().isEmpty() && !AwaitedManualPage)
            Tags << Line;
    }
    return Tags;
}

struct TScreenshot
{
    QString Url;
    QSize Size;
};

// The <image> elements of an AppStream file, with the size they announce.
QList<TScreenshot> screenshotImages(const QByteArray &Metainfo)
{
    QList<TScreenshot> Result;
    QXmlStreamReader Xml(Metainfo);
    while (!Xml.atEnd()) {
        if (Xml.readNext() != QXmlStreamReader::StartElement || Xml.name() != QLatin1String("image"))
            continue;
        const QXmlStreamAttributes Attributes = Xml.attributes();
        const QSize Size(Attributes.value(QLatin1String("width")).toInt(),
                         Attributes.value(QLatin1String("height")).toInt());
        Result.append({Xml.readElementText().trimmed(), Size});
    }
    return Result;
}

} // namespace

class TestPackaging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // A user who runs "cmake --install" gets the program, its connection-test
    // child off PATH, its menu entry, AppStream file, icons and Debian's
    // documents, and nothing of the build (tests, benchmarks, static libraries).
    void installTreeHoldsWhatTheProgramShipsOnly();
    // The installed program must be startable as the entry's Exec line says,
    // and its connection-test child must start from where the program looks.
    void installedProgramIsAnExecutable_data();
    void installedProgramIsAnExecutable();
    // A menu entry with a wrong Exec, Icon or category starts nothing or hides
    // the program in the wrong menu.
    void desktopEntryKeyHasItsValue_data();
    void desktopEntryKeyHasItsValue();
    // Exec and Icon are names looked up on PATH and in the icon theme: they must
    // match the installed files.
    void desktopEntryNamesTheInstalledProgramAndIcon();
    // Every size a theme folder promises, drawn from the scalable product picture.
    void installedIconIsTheProductPictureAtItsSize_data();
    void installedIconIsTheProductPictureAtItsSize();
    void scalableIconIsTheProductDrawing();
    // The checks Debian's users and software centres run on a package.
    void debianToolAccepts_data();
    void debianToolAccepts();
    // "apt-get install ./x.deb" on a fresh machine pulls in what the program
    // needs only when the package names it, including what is opened at run time.
    void debianPackageDependsOn_data();
    void debianPackageDependsOn();
    // One entry per package: the library scan's versioned entries, not a
    // second unversioned list beside them.
    void debianPackageNamesEachDependencyOnce();
    // The package installs under /usr, where PATH, the menu and the icon theme look.
    void debianPackageShipsFilesUnderUsr_data();
    void debianPackageShipsFilesUnderUsr();
    // The connection-test child is no command for users: only the program is
    // found on PATH (and needs a manual page).
    void debianPackagePutsOnlyTheProgramOnPath();
    // The package manager shows who made the package and what it is.
    void debianPackageControlField_data();
    void debianPackageControlField();
    // Compressed as Debian wants (gzip -9n): best compression, no name or time
    // stamp, so that the same sources give the same package.
    void compressedDocumentIsGzipBestWithoutNameOrTime_data();
    void compressedDocumentIsGzipBestWithoutNameOrTime();
    // The changelog's newest entry, the AppStream release and the package are
    // one version of one day; the copyright file carries the product's line.
    void documentsNameThisRelease();
    // A software centre shows the screenshots the AppStream file names: each
    // must be one of the repository's screenshots, at the size it announces.
    void metainfoScreenshotsAreTheRepositorysAtTheirSize();
    // Built as Debian builds: relocations read-only and bound at start-up,
    // stack protector, position-independent, fortified libc calls.
    void installedProgramIsHardened_data();
    void installedProgramIsHardened();
    void projectSettingsFortifyLibcCalls();

private:
    QString installed(const QString &Path) const { return FInstallRoot.filePath(Path); }

    QTemporaryDir FInstallRoot;
    QTemporaryDir FPackageRoot;
    QString FPackageFile;
};

void TestPackaging::initTestCase()
{
    QVERIFY(FInstallRoot.isValid());
    QVERIFY(FPackageRoot.isValid());
    const QString BuildDir = TestSupport::binaryDir();
    QVERIFY(!BuildDir.isEmpty());
    QVERIFY(run(QStringLiteral(QUORIN_CMAKE_COMMAND),
                {QStringLiteral("--install"), BuildDir, QStringLiteral("--prefix"),
                 FInstallRoot.path()}));
    QVERIFY(run(QStringLiteral(QUORIN_CPACK_COMMAND),
                {QStringLiteral("--config"), BuildDir + QStringLiteral("/CPackConfig.cmake"),
                 QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"),
                 FPackageRoot.path()}));
    const QStringList Packages =
        QDir(FPackageRoot.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QCOMPARE(Packages.size(), 1);
    FPackageFile = FPackageRoot.filePath(Packages.first());
}

void TestPackaging::installTreeHoldsWhatTheProgramShipsOnly()
{
    QStringList Expected{ProgramPath, ConnectionTestPath, InstallerWriterPath, DesktopEntryPath, MetainfoPath,
                         ScalableIconPath, CopyrightPath, ChangelogPath, LintianOverridesPath};
    for (int Size : IconSizes)
        Expected << iconPath(Size);
    if (QUORIN_MANPAGE)
        Expected << ManualPagePath;
    Expected.sort();
    QCOMPARE(filesUnder(FInstallRoot.path()), Expected);
}

void TestPackaging::installedProgramIsAnExecutable_data()
{
    QTest::addColumn<QString>("Path");
    QTest::newRow("program") << ProgramPath;
    QTest::newRow("connection-test child") << ConnectionTestPath;
    QTest::newRow("installer writer") << InstallerWriterPath;
}

void TestPackaging::installedProgramIsAnExecutable()
{
    QFETCH(QString, Path);
    const QFileInfo Program(installed(Path));
    QVERIFY(Program.isExecutable());
    QFile File(Program.filePath());
    QVERIFY(File.open(QIODevice::ReadOnly));
    QCOMPARE(File.read(4), QByteArray("\x7f" "ELF"));
}

void TestPackaging::desktopEntryKeyHasItsValue_data()
{
    QTest::addColumn<QString>("Key");
    QTest::addColumn<QString>("Value");
    QTest::newRow("an application") << "Type" << "Application";
    QTest::newRow("starts the program") << "Exec" << "quorin-odbc-admin";
    QTest::newRow("shows the product icon") << "Icon" << "quorin-odbc-admin";
    QTest::newRow("listed among the settings") << "Categories" << "Settings;";
    QTest::newRow("a window, no terminal") << "Terminal" << "false";
    QTest::newRow("named as the product") << "Name" << "Quorin ODBC Administrator";
}

void TestPackaging::desktopEntryKeyHasItsValue()
{
    QFETCH(QString, Key);
    QFETCH(QString, Value);
    const QMap<QString, QString> Entry = desktopEntry(installed(DesktopEntryPath));
    QVERIFY2(Entry.contains(Key), qPrintable(Key));
    QCOMPARE(Entry.value(Key), Value);
}

void TestPackaging::desktopEntryNamesTheInstalledProgramAndIcon()
{
    const QMap<QString, QString> Entry = desktopEntry(installed(DesktopEntryPath));
    const QString Program = Entry.value(QStringLiteral("Exec")).section(u' ', 0, 0);
    QVERIFY(!Program.isEmpty());
    QVERIFY(QFileInfo(installed(QStringLiteral("bin/") + Program)).isExecutable());
    const QString Icon = Entry.value(QStringLiteral("Icon"));
    QCOMPARE(QFileInfo(ScalableIconPath).completeBaseName(), Icon);
    for (int Size : IconSizes)
        QCOMPARE(QFileInfo(iconPath(Size)).completeBaseName(), Icon);
}

void TestPackaging::installedIconIsTheProductPictureAtItsSize_data()
{
    QTest::addColumn<int>("Size");
    for (int Size : IconSizes)
        QTest::addRow("%dx%d", Size, Size) << Size;
}

void TestPackaging::installedIconIsTheProductPictureAtItsSize()
{
    QFETCH(int, Size);
    const QImage Picture(installed(iconPath(Size)), "PNG");
    QVERIFY(!Picture.isNull());
    QCOMPARE(Picture.size(), QSize(Size, Size));
    QVERIFY(Picture.hasAlphaChannel());
    // The tile's rounded corner is transparent, its middle is not.
    QCOMPARE(Picture.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(Picture.pixelColor(Size / 2, Size / 2).alpha(), 255);
    // The product picture, scaled to this size, looks the same: a blank, a
    // stretched or another picture is far from it.
    const QImage Product = QImage(QStringLiteral(QUORIN_PRODUCT_ICON))
                               .scaled(Size, Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY(!Product.isNull());
    const double Difference = meanDifference(Picture, Product);
    QVERIFY2(Difference < 12, qPrintable(QString::number(Difference)));
}

void TestPackaging::scalableIconIsTheProductDrawing()
{
    const QByteArray Installed = contentsOf(installed(ScalableIconPath));
    QVERIFY(Installed.contains("<svg"));
    QCOMPARE(Installed, contentsOf(QStringLiteral(QUORIN_PRODUCT_SVG)));
}

void TestPackaging::debianToolAccepts_data()
{
    // %1 stands for the file the tool checks.
    QTest::addColumn<QString>("Program");
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<QString>("File");
    // Lintian as a user runs it: every error and warning is printed, and none
    // may be. It exits 0 on warnings, so its output counts too.
    QTest::newRow("lintian: no error or warning") << "lintian" << QStringList{"%1"} << QString();
    QTest::newRow("desktop-file-validate: the menu entry")
        << "desktop-file-validate" << QStringList{"%1"} << DesktopEntryPath;
    QTest::newRow("appstreamcli: the AppStream file")
        << "appstreamcli" << QStringList{"validate", "--no-net", "%1"} << MetainfoPath;
}

void TestPackaging::debianToolAccepts()
{
    QFETCH(QString, Program);
    QFETCH(QStringList, Arguments);
    QFETCH(QString, File);
    const QString Checked = File.isEmpty() ? FPackageFile : installed(File);
    QVERIFY(QFileInfo::exists(Checked));
    Arguments.replaceInStrings(QStringLiteral("%1"), Checked);
    const TRun Result = runCommand(Program, Arguments);
    const QByteArray Output = Result.Out + Result.Err;
    QVERIFY2(Result.ExitCode == 0, Output.constData());
    // Lintian's note about running as root goes to standard error; a tag never does.
    if (Program == QLatin1String("lintian"))
        QVERIFY2(lintianTags(Result.Out).isEmpty(), Output.constData());
}

void TestPackaging::debianPackageDependsOn_data()
{
    QTest::addColumn<QString>("Package");
    QTest::newRow("Qt widgets") << "libqt6widgets6";
    QTest::newRow("Qt GUI") << "libqt6gui6";
    QTest::newRow("Qt core") << "libqt6core6";
    QTest::newRow("Qt platform plugins, loaded at run time") << "qt6-qpa-plugins";
    QTest::newRow("iODBC, opened at run time") << "libiodbc2";
    QTest::newRow("C++ run time, found by the library scan") << "libstdc++6";
}

void TestPackaging::debianPackageDependsOn()
{
    QFETCH(QString, Package);
    const std::optional<QByteArray> Depends =
        run(QStringLiteral("dpkg-deb"),
            {QStringLiteral("--field"), FPackageFile, QStringLiteral("Depends")});
    QVERIFY(Depends);
    QVERIFY2(packageNames(*Depends).contains(Package), Depends->constData());
}

void TestPackaging::debianPackageNamesEachDependencyOnce()
{
    const std::optional<QByteArray> Depends =
        run(QStringLiteral("dpkg-deb"),
            {QStringLiteral("--field"), FPackageFile, QStringLiteral("Depends")});
    QVERIFY(Depends);
    const QStringList Names = packageNames(*Depends);
    QVERIFY(!Names.isEmpty());
    QVERIFY2(Names.size() == QSet<QString>(Names.begin(), Names.end()).size(),
             Depends->constData());
}

void TestPackaging::debianPackageShipsFilesUnderUsr_data()
{
    QTest::addColumn<QString>("Path");
    QTest::newRow("program") << ProgramPath;
    QTest::newRow("connection-test child") << ConnectionTestPath;
    QTest::newRow("installer writer") << InstallerWriterPath;
    QTest::newRow("menu entry") << DesktopEntryPath;
    QTest::newRow("AppStream file") << MetainfoPath;
    QTest::newRow("scalable icon") << ScalableIconPath;
    QTest::newRow("64 pixel icon") << iconPath(64);
    QTest::newRow("copyright") << CopyrightPath;
    QTest::newRow("changelog") << ChangelogPath;
}

void TestPackaging::debianPackageShipsFilesUnderUsr()
{
    QFETCH(QString, Path);
    const std::optional<QByteArray> Contents =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), FPackageFile});
    QVERIFY(Contents);
    QVERIFY2(Contents->contains(" ./usr/" + Path.toUtf8() + "\n"), Contents->constData());
}

void TestPackaging::debianPackagePutsOnlyTheProgramOnPath()
{
    const std::optional<QByteArray> Contents =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), FPackageFile});
    QVERIFY(Contents);
    QByteArrayList Commands;
    for (const QByteArray &Line : Contents->split('\n'))
        if (Line.contains(" ./usr/bin/") && !Line.endsWith('/'))
            Commands << Line.mid(Line.indexOf(" ./usr/bin/") + 1);
    QCOMPARE(Commands, QByteArrayList{"./usr/" + ProgramPath.toUtf8()});
}

void TestPackaging::debianPackageControlField_data()
{
    QTest::addColumn<QString>("Field");
    QTest::addColumn<QString>("Expected");
    QTest::newRow("package name") << "Package" << "quorin-odbc-admin";
    QTest::newRow("version of the project") << "Version" << QUORIN_PROJECT_VERSION;
    QTest::newRow("maintainer with address")
        << "Maintainer" << "Quorin <support@quorin.example>";
    QTest::newRow("summary line")
        << "Description" << "Maintain iODBC data sources and view installed ODBC drivers";
}

void TestPackaging::debianPackageControlField()
{
    QFETCH(QString, Field);
    QFETCH(QString, Expected);
    const std::optional<QByteArray> Value =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), FPackageFile, Field});
    QVERIFY(Value);
    // Description continues on indented lines; its first line is the summary.
    QCOMPARE(QString::fromUtf8(*Value).section(u'\n', 0, 0).trimmed(), Expected);
}

void TestPackaging::compressedDocumentIsGzipBestWithoutNameOrTime_data()
{
    QTest::addColumn<QString>("Path");
    QTest::newRow("changelog") << ChangelogPath;
    if (QUORIN_MANPAGE)
        QTest::newRow("manual page") << ManualPagePath;
}

void TestPackaging::compressedDocumentIsGzipBestWithoutNameOrTime()
{
    QFETCH(QString, Path);
    const QByteArray Data = contentsOf(installed(Path));
    QVERIFY(Data.size() > 10);
    // RFC 1952: magic 1f 8b, method 8; flag 0x08 = a file name follows;
    // bytes 4-7 the time stamp; byte 8 = 2 for the best compression.
    QCOMPARE(Data.left(3), QByteArray("\x1f\x8b\x08"));
    QCOMPARE(Data[3] & 0x08, 0);
    QCOMPARE(Data.mid(4, 4), QByteArray(4, '\0'));
    QCOMPARE(int(Data[8]), 2);
    QVERIFY(run(QStringLiteral("gzip"), {QStringLiteral("-t"), installed(Path)}));
}

void TestPackaging::documentsNameThisRelease()
{
    const QString Changelog = installed(ChangelogPath);
    const QString Unpacked = FPackageRoot.filePath(QStringLiteral("changelog"));
    const std::optional<QByteArray> Text = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), Changelog});
    QVERIFY(Text);
    QFile Out(Unpacked);
    QVERIFY(Out.open(QIODevice::WriteOnly) && Out.write(*Text) == Text->size());
    Out.close();
    const auto Field = [&](const char *Name) {
        return run(QStringLiteral("dpkg-parsechangelog"),
                   {QStringLiteral("-l"), Unpacked, QStringLiteral("-S"), QString::fromLatin1(Name)})
            .value_or(QByteArray())
            .trimmed();
    };
    QCOMPARE(Field("Source"), QByteArray("quorin-odbc-admin"));
    QCOMPARE(Field("Version"), QByteArray(QUORIN_PROJECT_VERSION));
    const QByteArray Date = Field("Date");
    const QDateTime When = QDateTime::fromString(QString::fromLatin1(Date), Qt::RFC2822Date);
    QVERIFY2(When.isValid(), Date.constData());
    QCOMPARE(When.toUTC().date().toString(Qt::ISODate), QStringLiteral(QUORIN_RELEASE_DATE));

    const QByteArray Metainfo = contentsOf(installed(MetainfoPath));
    QVERIFY2(Metainfo.contains("<release version=\"" QUORIN_PROJECT_VERSION "\" date=\"" QUORIN_RELEASE_DATE
                               "\""),
             Metainfo.constData());

    const QByteArray Copyright = contentsOf(installed(CopyrightPath));
    QVERIFY(Copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    QVERIFY2(Copyright.contains("\n " QUORIN_COPYRIGHT_LINE "\n"), Copyright.constData());
}

void TestPackaging::metainfoScreenshotsAreTheRepositorysAtTheirSize()
{
    const QList<TScreenshot> Images = screenshotImages(contentsOf(installed(MetainfoPath)));
    QVERIFY(!Images.isEmpty());
    const QString Base = QStringLiteral(QUORIN_SCREENSHOT_URL "/");
    QVERIFY(Base.startsWith(QLatin1String("https://")));
    for (const TScreenshot &Image : Images) {
        QVERIFY2(Image.Url.startsWith(Base), qPrintable(Image.Url));
        const QString File = QStringLiteral(QUORIN_SOURCE_DIR "/docs/screenshots/") + Image.Url.mid(Base.size());
        const QImage Picture(File);
        QVERIFY2(!Picture.isNull(), qPrintable(File));
        QCOMPARE(Picture.size(), Image.Size);
    }
}

void TestPackaging::installedProgramIsHardened_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QStringList>("ReadelfArguments");
    QTest::addColumn<QString>("Pattern");
    const QList<std::pair<const char *, QString>> Programs{{"program", ProgramPath},
                                                           {"child", ConnectionTestPath},
                                                           {"writer", InstallerWriterPath}};
    for (const auto &[Name, Path] : Programs) {
        QTest::addRow("%s: relocations bound at start-up", Name)
            << Path << QStringList{"-dW"} << R"(\(FLAGS(_1)?\)\s.*\b(BIND_NOW|NOW)\b)";
        QTest::addRow("%s: relocations read-only", Name)
            << Path << QStringList{"-lW"} << R"(^\s*GNU_RELRO\s)";
        QTest::addRow("%s: stack protector", Name)
            << Path << QStringList{"--dyn-syms", "-W"} << R"(\s__stack_chk_fail(@|\s|$))";
        QTest::addRow("%s: position-independent", Name)
            << Path << QStringList{"-hW"} << R"(Type:\s+DYN\b)";
    }
}

void TestPackaging::installedProgramIsHardened()
{
    if (!QUORIN_HARDENED)
        QSKIP("Hardening applies to optimised builds without sanitizers");
    QFETCH(QString, Path);
    QFETCH(QStringList, ReadelfArguments);
    QFETCH(QString, Pattern);
    const std::optional<QByteArray> Output = run(QStringLiteral("readelf"), ReadelfArguments << installed(Path));
    QVERIFY(Output);
    const QRegularExpression Expected(Pattern, QRegularExpression::MultilineOption);
    QVERIFY2(Expected.match(QString::fromUtf8(*Output)).hasMatch(), Output->constData());
}

void TestPackaging::projectSettingsFortifyLibcCalls()
{
    if (!QUORIN_HARDENED)
        QSKIP("Hardening applies to optimised builds without sanitizers");
    const std::optional<QByteArray> Symbols =
        run(QStringLiteral("readelf"), {QStringLiteral("--dyn-syms"), QStringLiteral("-W"),
                                        QStringLiteral(QUORIN_FORTIFY_PROBE)});
    QVERIFY(Symbols);
    QVERIFY2(Symbols->contains(" __read_chk@"), Symbols->constData());
}

QTEST_MAIN(TestPackaging)
#include "tst_packaging.moc"
