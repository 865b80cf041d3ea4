#pragma once
// The settings files a table reads beside the program: the server settings
// file ("<first four letters of the program>svr.ini") and the test file
// ("test.ini").

#include <string_view>

#include "rules/IniFileStore.h"
#include "rules/TableServices.h"

namespace rules {

class TableSettingsFiles {
public:
    // programPath: the program's full file name.
    explicit TableSettingsFiles(std::string_view programPath)
        : serverSettings_(ServerSettingsPath(programPath)), testFile_(TestFilePath(programPath)) {}

    // The process clock and generator with these two files.
    TableEnvironment Environment() {
        return {&DefaultTableClock(), &DefaultRandomSource(), &serverSettings_, &testFile_};
    }

private:
    IniFileStore serverSettings_;
    IniFileStore testFile_;
};

}  // namespace rules
