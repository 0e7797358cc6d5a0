/*
 * Works as a small state machine: sent notes which answer is expected, and received reads lines in
 * that light until one ends the reply and clears the state. The MLST offer is published when the
 * FEAT reply ends. A size is kept at once and outlives the next question, so forgetSize has to
 * come between two files.
 */
#include "ftp/ProofReplies.h"

#include "ftp/ArrivalProof.h"

#include "core/TextCase.h"

#include <algorithm>

namespace quarvel::ftp {
namespace {

std::string lowered(std::string_view text)
{
    std::string result(text.size(), ' ');
    std::ranges::transform(text, result.begin(), core::lowerAscii);
    return result;
}

// "211 End" ends a reply; "211-Features" and " MLST ..." go on.
bool endsTheReply(std::string_view line)
{
    return line.size() >= 4 && line[0] >= '1' && line[0] <= '5' && line[3] == ' ';
}

// A FEAT line " MLST type*;size*;modify*;" that lists the size fact.
bool offersMlstWithSize(std::string_view line)
{
    const std::string feature = lowered(line);
    if (!feature.starts_with(" mlst "))
        return false;
    // Semicolons at both ends let one search find the fact in first or last place, while ";xsize;"
    // does not match. Line endings are stripped before, or "size\r" would be missed.
    std::string facts = ";" + feature.substr(6);
    while (facts.ends_with('\r') || facts.ends_with('\n'))
        facts.pop_back();
    facts += ';';
    return facts.find(";size;") != std::string::npos || facts.find(";size*;") != std::string::npos;
}

} // namespace

void ProofReplies::sent(std::string_view line)
{
    const std::string command = lowered(line.substr(0, 5));
    if (command.starts_with("feat")) {
        m_asked = Asked::Features;
        m_mlstSeen = false;
    } else if (command == "size " || command == "mlst ") {
        m_asked = Asked::Size;
    } else {
        m_asked = Asked::Nothing;
    }
}

void ProofReplies::received(std::string_view line)
{
    if (m_asked == Asked::Features)
        m_mlstSeen = m_mlstSeen || offersMlstWithSize(line);
    if (m_asked == Asked::Size) {
        // Read before the end test, since "213 1024" both states the size and ends the reply.
        if (const auto size = ftp::statedSize(line))
            m_statedSize = size;
    }
    if (!endsTheReply(line))
        return;
    // A refused FEAT settles the offer as false instead of leaving it unknown.
    if (m_asked == Asked::Features)
        m_mlstOffered = m_mlstSeen && line.starts_with('2');
    m_asked = Asked::Nothing;
}

void ProofReplies::forgetSize()
{
    m_statedSize.reset();
}

std::string sizeCommand(bool mlstOffered, const std::string& name)
{
    return (mlstOffered ? "MLST " : "SIZE ") + name;
}

} // namespace quarvel::ftp
