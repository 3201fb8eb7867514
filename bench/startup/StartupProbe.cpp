// The administrator's start-up as main() runs it (application object,
// bootstrap, main window, data service, show), ending once the window is shown
// with its three lists loaded. Kept beside the benchmark so that the program
// itself needs no option or variable to quit early.
#include "DSClasses.h"
#include "DataSourceFrame.h"
#include "DriverListFrame.h"
#include "ODBCAdminMainForm.h"
#include "ODBCBootstrap.h"
#include "QuorinApplication.h"
#include "ShownMark.h"

#include <memory>

int main(int argc, char *argv[])
{
    TQuorinApplication Application(argc, argv);
    EnsureUserODBCFile();

    TMainForm MainForm;
    auto Service = std::make_unique<TDataService>();
    DataService = Service.get();

    MainForm.show();
    markShownAndQuit(MainForm, [&MainForm] {
        return "drivers=" + QByteArray::number(MainForm.DriverListFrame()->GetCount())
               + " system=" + QByteArray::number(MainForm.SystemDataSourceFrame()->GetCount())
               + " user=" + QByteArray::number(MainForm.UserDataSourceFrame()->GetCount());
    });
    const int ExitCode = Application.exec();

    DataService = nullptr;
    Service.reset();
    return ExitCode;
}
