#include "DSClasses.h"
#include "ODBCAdminMainForm.h"
#include "ODBCBootstrap.h"
#include "QuorinApplication.h"

#include <memory>

int main(int argc, char *argv[])
{
    TQuorinApplication Application(argc, argv);
    EnsureUserODBCFile();

    TMainForm MainForm;
    // Created after the window and before it is shown: showing the window
    // loads every list through the service.
    auto Service = std::make_unique<TDataService>();
    DataService = Service.get();

    MainForm.show();
    const int ExitCode = Application.exec();

    // The service goes first; the window and its frames never touch it while
    // they are destroyed.
    DataService = nullptr;
    Service.reset();
    return ExitCode;
}
