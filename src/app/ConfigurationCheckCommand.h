#pragma once

#include <cstdio>

// quorin-odbc-admin --check-configuration: checks the files iODBC would read
// now, without a window and without calling iODBC, one line per file:
//   user odbc.ini: /home/ann/.odbc.ini: OK
//   system odbcinst.ini: /etc/odbcinst.ini: DAMAGED: 2 NUL byte(s), the first at offset 1,234
// Exit code 0 when every file is sound, 1 when one is damaged.
int RunConfigurationCheck(std::FILE *Out);
