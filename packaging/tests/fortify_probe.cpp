// Built with the project's compile settings: reads into a fixed buffer as
// much as its caller asks, a size the compiler cannot check, so with
// _FORTIFY_SOURCE the call must go through the checked __read_chk.
#include <cstdlib>
#include <unistd.h>

int main(int argc, char *argv[])
{
    char Buffer[16];
    const size_t Wanted = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 0;
    return ::read(STDIN_FILENO, Buffer, Wanted) < 0 ? 1 : 0;
}
