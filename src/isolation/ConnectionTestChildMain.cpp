// The connection-test child program, started by the data service for every
// Test Connection and every driver library check (see TIsolatedChild).
#include "isolation/IsolatedChild.h"

int main()
{
    return RunConnectionTestChild();
}
