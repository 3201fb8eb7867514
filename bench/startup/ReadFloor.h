#pragma once

#include <string>
#include <vector>

// The floor of the user page's filling: the iODBC installer reads the page
// makes, in its order, straight through libiodbcinst's entry points with
// plain C buffers. The key list of [ODBC Data Sources] names every data
// source; per data source its driver (the name's value in that section), the
// key list of its section and its Description. Nothing else, no widget.
class TReadFloor
{
public:
    TReadFloor();
    ~TReadFloor();
    TReadFloor(const TReadFloor &) = delete;
    TReadFloor &operator=(const TReadFloor &) = delete;

    bool IsValid() const;

    // Reads the user data sources of the configuration the environment
    // variables name (set in Environment for the calls' duration), and
    // returns the seconds it took; Described counts the descriptions read.
    double ReadUserPage(const std::vector<std::string> &Environment, int &Described);

private:
    std::string Read(const char *Section, const char *Entry);

    using TSetConfigMode = int (*)(unsigned short);
    using TGetProfileString = int (*)(const char *, const char *, const char *, char *, int,
                                      const char *);

    void *FInstaller = nullptr;
    TSetConfigMode FSetConfigMode = nullptr;
    TGetProfileString FGetProfileString = nullptr;
    std::vector<char> FBuffer;
};
