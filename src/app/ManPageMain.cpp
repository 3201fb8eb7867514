/*
 * Exits 2 on a wrong argument count and 1 when FILE cannot be opened or is not written and flushed
 * in full. The page text comes from CommandLine::ManualPage, with the build's version and the
 * given DATE.
 */
#include "app/CommandLine.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

// Writes the program's manual page: quorin-odbc-admin-manpage DATE FILE.
int main(int argc, char *argv[])
{
    QCoreApplication Application(argc, argv);
    const QStringList Arguments = QCoreApplication::arguments();
    if (Arguments.size() != 3) {
        std::fputs("usage: quorin-odbc-admin-manpage DATE FILE\n", stderr);
        return 2;
    }
    QFile Page(Arguments[2]);
    if (!Page.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "%s\n", qPrintable(Page.errorString()));
        return 1;
    }
    const QByteArray Text = CommandLine::ManualPage(QStringLiteral(QUORIN_MANPAGE_VERSION), Arguments[1]).toUtf8();
    return Page.write(Text) == Text.size() && Page.flush() ? 0 : 1;
}
