/*
 * Runs one QtTest object once under each installed driver manager and adds the sum of their
 * failures. The macros give a test file a main function for this, with a QCoreApplication or a
 * QApplication.
 */
#pragma once

#include "odbc/DriverManager.h"

#include <QCoreApplication>
#include <QTest>
#include <cstdio>

// For tests of behaviour both driver managers share: the whole test object
// runs once per installed driver manager, iODBC first, each run under a
// heading that names it; a failure under either fails the test.
namespace TestSupport {

template <class TTestObject>
int RunPerDriverManager(int argc, char *argv[])
{
    // The sum of the failure counts that qExec returned for each run.
    int Failures = 0;
    for (const TDriverManagerKind Kind : {TDriverManagerKind::IODBC, TDriverManagerKind::UnixODBC}) {
        const TDriverManager &Manager = TDriverManager::Of(Kind);
        // A driver manager that is not installed is reported and skipped; skipping does not count
        // as a failure.
        if (!Manager.IsInstalled()) {
            std::printf("*** %s is not installed: not run under it\n", Manager.Name);
            continue;
        }
        std::printf("*** Under %s\n", Manager.Name);
        // Flushed so the heading is printed before the output of the run below it.
        std::fflush(stdout);
        UseDriverManager(Kind);
        // Each run gets a fresh test object, so no state carries over from the previous driver
        // manager.
        TTestObject Test;
        Failures += QTest::qExec(&Test, argc, argv);
    }
    // After all runs, iODBC is selected again.
    UseDriverManager(TDriverManagerKind::IODBC);
    return Failures;
}

}   // namespace TestSupport

#define QUORIN_TEST_MAIN_PER_DRIVER_MANAGER(TestObject)                                                                \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QCoreApplication Application(argc, argv);                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return TestSupport::RunPerDriverManager<TestObject>(argc, argv);                                               \
    }

// The same for tests that make widgets.
#define QUORIN_TEST_GUI_MAIN_PER_DRIVER_MANAGER(TestObject)                                                            \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QApplication Application(argc, argv);                                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return TestSupport::RunPerDriverManager<TestObject>(argc, argv);                                               \
    }
