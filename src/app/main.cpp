#include "ApplicationRun.h"
#include "QuorinApplication.h"

int main(int argc, char *argv[])
{
    TQuorinApplication Application(argc, argv);
    return RunAdministrator(Application);
}
