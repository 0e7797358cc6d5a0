#pragma once

#include <string>

namespace quarvel::test {

// The messages smtp_server.py saved into a folder (--save), each parsed
// back with Python's email package (read_message.py).
class ReceivedMail
{
public:
    explicit ReceivedMail(std::string folder) : m_folder(std::move(folder)) {}

    // Messages saved so far.
    int count() const;

    // One parsed message: field() gives a file that read_message.py wrote
    // ("subject", "attachment-1.bin", ...), envelope() the envelope lines.
    class Message
    {
    public:
        Message(std::string parsedFolder, std::string envelope)
            : m_folder(std::move(parsedFolder)), m_envelope(std::move(envelope))
        {}
        std::string field(const std::string& name) const;
        const std::string& envelope() const { return m_envelope; }

    private:
        std::string m_folder;
        std::string m_envelope;
    };

    // Message number (from 1), parsed.
    Message message(int number) const;

private:
    std::string m_folder;
};

} // namespace quarvel::test
