#include "app/ApplicationRun.h"

#include "app/ODBCAdminMainForm.h"
#include "app/ODBCBootstrap.h"
#include "app/QuorinApplication.h"
#include "dataservice/DSClasses.h"
#include "widgets/MessageDialog.h"

#include <memory>

int RunAdministrator(TQuorinApplication &Application, const std::function<void(TMainForm &)> &AfterShow)
{
    EnsureUserODBCFile();
    // What the data service reports is shown in the window's boxes.
    const TBoxReports Reports;

    TMainForm MainForm;
    // Created after the window and before it is shown: showing the window
    // loads every list through the service.
    auto Service = std::make_unique<TDataService>();
    DataService = Service.get();
    // A change cut off in an earlier run is undone before anything is read.
    Service->RecoverInterruptedChanges();

    MainForm.show();
    if (AfterShow)
        AfterShow(MainForm);
    const int ExitCode = Application.exec();

    // The service goes first; the window and its frames never touch it while
    // they are destroyed.
    DataService = nullptr;
    Service.reset();
    return ExitCode;
}
