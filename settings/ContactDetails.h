#pragma once

// How to reach Quarvel's maker, as the about box shows it, and the password
// an anonymous FTP login gives (by custom an e-mail address). Kept here, and
// only here, so that a rebranded build changes one file.
namespace quarvel::settings {

inline constexpr char kHomepageAddress[] = "https://www.quarvel.example.com/";
inline constexpr char kSupportAddress[] = "support@quarvel.example.com";
inline constexpr char kAnonymousFtpUser[] = "anonymous";
inline constexpr char kAnonymousFtpPassword[] = "guest@quarvel.example.com";

} // namespace quarvel::settings
