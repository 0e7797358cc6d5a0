#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::ftp {

// What an FTP server's control replies say for the proof of arrival, read
// line by line as they pass: whether its FEAT reply offers MLST with the
// size fact, and the size its answer to SIZE or MLST states. Replies to
// other commands are never read for a size.
class ProofReplies
{
public:
    // A command line the client sent.
    void sent(std::string_view line);
    // A line of the server's reply.
    void received(std::string_view line);

    // Nothing until a FEAT reply has ended.
    std::optional<bool> mlstOffered() const { return m_mlstOffered; }
    // The size stated since the last forgetSize().
    std::optional<std::int64_t> statedSize() const { return m_statedSize; }
    void forgetSize();

private:
    enum class Asked
    {
        Nothing,
        Features,
        Size
    };

    Asked m_asked = Asked::Nothing;
    bool m_mlstSeen = false; // in the FEAT reply being read
    std::optional<bool> m_mlstOffered;
    std::optional<std::int64_t> m_statedSize;
};

// The command that reads name's size back: MLST where the server offers
// it, SIZE otherwise.
std::string sizeCommand(bool mlstOffered, const std::string& name);

} // namespace quarvel::ftp
