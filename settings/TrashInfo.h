#pragma once

#include <ctime>
#include <string>

namespace quarvel::settings {

// The text of the info file that tells where a trashed file came from and
// when: place is its path (absolute, or from the top of its medium), which
// the text holds percent-encoded; deleted is told in local time.
std::string trashInfoText(const std::string& place, std::time_t deleted);

} // namespace quarvel::settings
