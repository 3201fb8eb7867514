// The connection-test child program, started by the data service for every
// Test Connection (see TConnectionTest).
#include "dataservice/DSConnectionTest.h"

int main()
{
    return RunConnectionTestChild();
}
