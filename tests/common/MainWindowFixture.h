#pragma once

#include "DialogFixture.h"
#include "ScopedDataService.h"
#include "TempODBCEnv.h"
#include "TestSupport.h"
#include "app/ODBCAdminMainForm.h"
#include "app/ProductInfo.h"

#include <QSettings>
#include <QTest>
#include <functional>
#include <memory>

namespace TestSupport {

// Shows Window and waits until it is on the screen and the event loop is
// idle; false when it never came up.
[[nodiscard]] inline bool ShowAndWait(QWidget &Window)
{
    Window.show();
    if (!QTest::qWaitForWindowExposed(&Window))
        return false;
    waitForIdle();
    return true;
}

// Forgets where the window was, so that one test's window does not open the
// next test's on its page.
inline void ForgetWindowPlace()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, MakerName, ProductFullName).clear();
}

// The main window of one test over a private ODBC configuration: the
// configuration's folder and a data service over it from Begin, the window
// from ShowForm, all gone again at End.
class TMainWindowFixture
{
public:
    // Configure writes the configuration's files before the data service
    // starts over them.
    void Begin(const std::function<void(const TTempODBCEnv &)> &Configure = {})
    {
        Env = std::make_unique<TTempODBCEnv>();
        if (Configure)
            Configure(*Env);
        Service = std::make_unique<TScopedDataService>();
    }

    // Builds the window over the files as they are now, shows it and waits
    // until it has the keyboard and the event loop is idle; false when it
    // never got the keyboard.
    [[nodiscard]] bool ShowForm()
    {
        Form = std::make_unique<TMainForm>();
        Form->show();
        Form->activateWindow();
        if (!QTest::qWaitForWindowActive(Form.get()))
            return false;
        waitForIdle();
        return true;
    }

    void End()
    {
        StopWatchers();
        Form.reset();
        Service.reset();
        Env.reset();
    }

    std::unique_ptr<TTempODBCEnv> Env;
    std::unique_ptr<TScopedDataService> Service;
    std::unique_ptr<TMainForm> Form;
};

}   // namespace TestSupport
