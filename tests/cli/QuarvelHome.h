#pragma once

#include "tests/cli/QuarvelProcess.h"
#include "tests/support/TempDir.h"

#include "settings/SettingsStore.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::test {

// A user's home for quarvel: its settings file and the password vault's key,
// found by the program through XDG_CONFIG_HOME and XDG_DATA_HOME.
struct QuarvelHome
{
    TempDir dir;
    // The program run: this build's, or a copy placed elsewhere.
    std::string program = quarvelProgram();

    settings::SettingsStore store() const;
    void set(std::initializer_list<std::pair<const char*, std::string>> values) const;
    // program with arguments in this home; environment adds "NAME=value"
    // words; workingDirectory, when given, is the program's current folder.
    ProcessResult run(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {},
                      const std::string& workingDirectory = {}) const;
    // Where this home's Trash keeps the files put into it.
    std::string trashedFile(const std::string& name) const;
};

} // namespace quarvel::test
