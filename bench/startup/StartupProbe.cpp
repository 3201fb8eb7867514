// The administrator's start-up exactly as main() runs it, ending once the
// window is shown with its three lists loaded. Kept beside the benchmark so
// that the program itself needs no option or variable to quit early.
#include "app/ApplicationRun.h"
#include "frames/DataSourceFrame.h"
#include "frames/DriverListFrame.h"
#include "app/ODBCAdminMainForm.h"
#include "app/QuorinApplication.h"
#include "ShownMark.h"

int main(int argc, char *argv[])
{
    TQuorinApplication Application(argc, argv);
    return RunAdministrator(Application, [](TMainForm &MainForm) {
        markShownAndQuit(MainForm, [&MainForm] {
            return "drivers=" + QByteArray::number(MainForm.DriverListFrame()->GetCount())
                   + " system=" + QByteArray::number(MainForm.SystemDataSourceFrame()->GetCount())
                   + " user=" + QByteArray::number(MainForm.UserDataSourceFrame()->GetCount());
        });
    });
}
