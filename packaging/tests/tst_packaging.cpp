#include "TestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

const QString ProgramPath = QStringLiteral("bin/quorin-odbc-admin");
// Test Connection's child program; the program looks for it in its own folder.
const QString ConnectionTestPath = QStringLiteral("bin/quorin-odbc-connection-test");
const QString DesktopEntryPath = QStringLiteral("share/applications/quorin-odbc-admin.desktop");
const QString IconPath = QStringLiteral("share/icons/hicolor/64x64/apps/quorin-odbc-admin.png");

// Runs a command to its end and returns its standard output; nothing (and its
// whole output as a warning) when it does not succeed.
std::optional<QByteArray> run(const QString &Program, const QStringList &Arguments)
{
    QProcess Process;
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.start(Program, Arguments);
    if (!Process.waitForFinished(300000) || Process.exitStatus() != QProcess::NormalExit
        || Process.exitCode() != 0) {
        qWarning().noquote() << Program << Arguments.join(u' ') << "failed:\n"
                             << Process.readAll();
        return std::nullopt;
    }
    return Process.readAllStandardOutput();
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

} // namespace

class TestPackaging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // A user who runs "cmake --install" gets the program with its connection-test
    // child beside it, its menu entry and its icon where desktop environments look for them, and nothing of the build
    // (tests, benchmarks, static libraries).
    void installTreeHoldsProgramMenuEntryAndIconOnly();
    // The installed program must be startable as the entry's Exec line says,
    // and its connection-test child must start from beside it.
    void installedProgramIsAnExecutable_data();
    void installedProgramIsAnExecutable();
    // A menu entry with a wrong Exec, Icon or category starts nothing or hides
    // the program in the wrong menu.
    void desktopEntryKeyHasItsValue_data();
    void desktopEntryKeyHasItsValue();
    // Exec and Icon are names looked up on PATH and in the icon theme: they must
    // match the installed files.
    void desktopEntryNamesTheInstalledProgramAndIcon();
    // The theme folder promises 64x64; the icon is the product picture itself.
    void installedIconIsTheProductPictureAt64Pixels();
    // "apt-get install ./x.deb" on a fresh machine pulls in what the program
    // needs only when the package names it, including what is opened at run time.
    void debianPackageDependsOn_data();
    void debianPackageDependsOn();
    // The package installs under /usr, where PATH, the menu and the icon theme look.
    void debianPackageShipsFilesUnderUsr_data();
    void debianPackageShipsFilesUnderUsr();
    // The package manager shows who made the package and what it is.
    void debianPackageControlField_data();
    void debianPackageControlField();

private:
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

void TestPackaging::installTreeHoldsProgramMenuEntryAndIconOnly()
{
    QCOMPARE(filesUnder(FInstallRoot.path()),
             (QStringList{ProgramPath, ConnectionTestPath, DesktopEntryPath, IconPath}));
}

void TestPackaging::installedProgramIsAnExecutable_data()
{
    QTest::addColumn<QString>("Path");
    QTest::newRow("program") << ProgramPath;
    QTest::newRow("connection-test child") << ConnectionTestPath;
}

void TestPackaging::installedProgramIsAnExecutable()
{
    QFETCH(QString, Path);
    const QFileInfo Program(FInstallRoot.filePath(Path));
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
    QTest::newRow("listed among system settings") << "Categories" << "System;Settings;";
    QTest::newRow("a window, no terminal") << "Terminal" << "false";
    QTest::newRow("named as the product") << "Name" << "Quorin ODBC Administrator";
}

void TestPackaging::desktopEntryKeyHasItsValue()
{
    QFETCH(QString, Key);
    QFETCH(QString, Value);
    const QMap<QString, QString> Entry = desktopEntry(FInstallRoot.filePath(DesktopEntryPath));
    QVERIFY2(Entry.contains(Key), qPrintable(Key));
    QCOMPARE(Entry.value(Key), Value);
}

void TestPackaging::desktopEntryNamesTheInstalledProgramAndIcon()
{
    const QMap<QString, QString> Entry = desktopEntry(FInstallRoot.filePath(DesktopEntryPath));
    const QString Program = Entry.value(QStringLiteral("Exec")).section(u' ', 0, 0);
    QVERIFY(!Program.isEmpty());
    QVERIFY(QFileInfo(FInstallRoot.filePath(QStringLiteral("bin/") + Program)).isExecutable());
    const QString Icon = Entry.value(QStringLiteral("Icon"));
    QCOMPARE(QFileInfo(IconPath).completeBaseName(), Icon);
}

void TestPackaging::installedIconIsTheProductPictureAt64Pixels()
{
    const QString Installed = FInstallRoot.filePath(IconPath);
    const QImage Picture(Installed, "PNG");
    QVERIFY(!Picture.isNull());
    QCOMPARE(Picture.size(), QSize(64, 64));
    QFile Product(QStringLiteral(QUORIN_PRODUCT_ICON));
    QFile Copy(Installed);
    QVERIFY(Product.open(QIODevice::ReadOnly) && Copy.open(QIODevice::ReadOnly));
    QCOMPARE(Copy.readAll(), Product.readAll());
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

void TestPackaging::debianPackageShipsFilesUnderUsr_data()
{
    QTest::addColumn<QString>("Path");
    QTest::newRow("program") << ProgramPath;
    QTest::newRow("connection-test child") << ConnectionTestPath;
    QTest::newRow("menu entry") << DesktopEntryPath;
    QTest::newRow("icon") << IconPath;
}

void TestPackaging::debianPackageShipsFilesUnderUsr()
{
    QFETCH(QString, Path);
    const std::optional<QByteArray> Contents =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), FPackageFile});
    QVERIFY(Contents);
    QVERIFY2(Contents->contains(" ./usr/" + Path.toUtf8() + "\n"), Contents->constData());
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

QTEST_MAIN(TestPackaging)
#include "tst_packaging.moc"
