/*
 * Gives a test its own settings and data folders under dir, shared by the test's store and the
 * program it starts. The paths in store() have to match those the program derives from the two XDG
 * variables set in run(), or values written by set() would not reach it.
 */
#include "tests/cli/QuarvelHome.h"

namespace quarvel::test {

settings::SettingsStore QuarvelHome::store() const
{
    return settings::SettingsStore(
        QString::fromStdString(dir.file("config/Brevanta/Quarvel.ini")),
        QString::fromStdString(dir.file("data/Brevanta/Quarvel/password.key")));
}

void QuarvelHome::set(std::initializer_list<std::pair<const char*, std::string>> values) const
{
    auto settings = store();
    for (const auto& [key, value] : values)
        settings.WriteSetting(QString::fromLatin1(key), QString::fromStdString(value));
}

ProcessResult QuarvelHome::run(const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment,
                               const std::string& workingDirectory) const
{
    // env takes the assignments first, then the program and its arguments; a later assignment of a
    // name wins, so environment can replace these two.
    std::vector<std::string> words{"XDG_CONFIG_HOME=" + dir.file("config"),
                                   "XDG_DATA_HOME=" + dir.file("data")};
    words.insert(words.end(), environment.begin(), environment.end());
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return runProgram("env", words, workingDirectory);
}

std::string QuarvelHome::trashedFile(const std::string& name) const
{
    return dir.file("data/Trash/files/" + name);
}

} // namespace quarvel::test
