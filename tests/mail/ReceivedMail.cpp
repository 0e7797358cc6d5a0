/*
 * Reads back what the mail server saved as files. message(1) runs a Python script on 1.eml that
 * writes one file per field into 1.parsed; field() reads these on demand, while the envelope is
 * loaded at once.
 */
#include "tests/mail/ReceivedMail.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quarvel::test {
namespace {

std::string wholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Throwing here keeps a field that was never written apart from one that is empty, which tests
    // expect of "defects".
    if (!in)
        throw std::runtime_error(path + " is missing");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int ReceivedMail::count() const
{
    int messages = 0;
    // Envelopes and parsed folders lie beside the messages, so only .eml files count.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        if (entry.path().extension() == ".eml")
            ++messages;
    return messages;
}

ReceivedMail::Message ReceivedMail::message(int number) const
{
    const std::string base = m_folder + "/" + std::to_string(number);
    const std::string parsed = base + ".parsed";
    std::filesystem::create_directories(parsed);
    const std::string command = std::string("/usr/bin/python3 '") + QUARVEL_READ_MESSAGE_SCRIPT +
                                "' '" + base + ".eml' '" + parsed + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("message " + std::to_string(number) + " could not be parsed");
    return Message(parsed, wholeFile(base + ".envelope"));
}

std::string ReceivedMail::Message::field(const std::string& name) const
{
    return wholeFile(m_folder + "/" + name);
}

} // namespace quarvel::test
