#pragma once

#include <string>
#include <vector>

namespace quarvel::mail {

// One entry of the address book: a name and the address mail goes to.
struct Contact
{
    std::string name;
    std::string address;
    // The card's other properties, unfolded, as read; written back
    // unchanged so that a rewrite loses nothing another program put there.
    std::vector<std::string> otherLines;

    bool operator==(const Contact&) const = default;
};

} // namespace quarvel::mail
