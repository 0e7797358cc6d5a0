#pragma once

// How to reach Quarvel's maker, as the about box shows it. Kept here, and
// only here, so that a rebranded build changes one file.
namespace quarvel::ui {

inline constexpr char kHomepageAddress[] = "https://www.quarvel.example.com/";
inline constexpr char kSupportAddress[] = "support@quarvel.example.com";

} // namespace quarvel::ui
