// The administrator's start-up exactly as main() runs it, ending once the
// window is shown with the page on show loaded. Prints that page's rows and
// how many pages were built by then. Kept beside the benchmark so that the
// program itself needs no option or variable to quit early.
#include "ShownMark.h"
#include "app/ApplicationRun.h"
#include "app/ODBCAdminMainForm.h"
#include "app/QuorinApplication.h"
#include "frames/DataSourceFrame.h"
#include "frames/DriverListFrame.h"

#include <QTabWidget>

int main(int argc, char *argv[])
{
    TQuorinApplication Application(argc, argv);
    return RunAdministrator(Application, [](TMainForm &MainForm) {
        markShownAndQuit(MainForm, [&MainForm] {
            int Built = 0;
            for (int Page = 0; Page < MainForm.PageControl1()->count(); ++Page)
                Built += MainForm.IsPageBuilt(MainForm.PageControl1()->widget(Page)) ? 1 : 0;
            return "user=" + QByteArray::number(MainForm.UserDataSourceFrame()->GetCount())
                 + " built=" + QByteArray::number(Built);
        });
    });
}
