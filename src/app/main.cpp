#include "app/ApplicationRun.h"
#include "app/QuorinApplication.h"

int main(int argc, char *argv[])
{
    TQuorinApplication Application(argc, argv);
    return RunAdministrator(Application);
}
