#pragma once

#include "core/KitChoice.h"
#include "ftp/UploadSettings.h"
#include "mail/MailProfile.h"
#include "settings/ContactDetails.h"

#include <QString>

#include <cstdint>

// The one table of setting keys: each key's stored spelling, its group, how
// its text is read and the default a reader gets while it is absent. Readers
// and writers name these constants, never the spelling, so that a misspelt
// key does not compile. A key read with another default in one place (the
// options dialog shows "notstored" where the upload reads "") has a second
// entry made with withDefault, here beside the first.
namespace quarvel::settings {

enum class SettingGroup
{
    Settings,
    Mail
};

// How a stored text is read; each kind names the type of its default.
namespace kind {
struct Text // as stored
{
    using Default = const char*;
};
struct ComputedText // as stored; the default is known only at run time
{
    using Default = QString (*)();
};
struct BoundedText // as stored, refused beyond kBoundedTextLimit characters
{
    using Default = const char*;
};
struct Secret // kept in the vault's protected form
{
    using Default = const char*;
};
struct Boolean // "True" / "False"
{
    using Default = bool;
};
struct CheckState // a check box: "0" clear, "1" ticked, "2" grey
{
    using Default = int;
};
struct Colour // a colour number, see ui/appearance/ColourNumber.h
{
    using Default = std::int32_t;
};
struct FtpSecurity // "tls", "tls-if-offered" or "none"
{
    using Default = ftp::FtpSecurity;
};
struct MailSecurity // "starttls", "tls" or "none"
{
    using Default = mail::MailSecurity;
};
struct KitChoice // "both", "windows" or "linux"
{
    using Default = core::KitChoice;
};
struct Port // 1 to 65535; the default 0 stands for the security's usual port
{
    using Default = int;
};
struct RecoveryPercent // one of kRecoveryPercents
{
    using Default = int;
};
} // namespace kind

template <typename Kind> struct SettingKey
{
    SettingGroup group;
    const char* name;
    typename Kind::Default fallback;

    constexpr SettingKey withDefault(typename Kind::Default other) const
    {
        return {group, name, other};
    }
};

// A host name or URL never comes near this; a longer value is damage.
inline constexpr qsizetype kBoundedTextLimit = 2048;

inline constexpr std::int32_t kBlackColour = 0;
// 0x8000000F, stored as the text -2147483633: the desktop's button face.
inline constexpr std::int32_t kButtonFaceColour = static_cast<std::int32_t>(0x8000000Fu);

QString defaultWorkingDirectory(); // "slice" in the home folder
QString defaultSliceSize();        // 10,000 with the locale's separator

namespace key {
using enum SettingGroup;

// The main window and the working-directory chooser.
inline constexpr SettingKey<kind::Text> kLastSlicedFile{Settings, "Last Sliced File", ""};
inline constexpr SettingKey<kind::ComputedText> kWorkingDirectory{Settings, "Working Directory",
                                                                  &defaultWorkingDirectory};
inline constexpr auto kWorkingDirectoryInChooser =
    SettingKey<kind::Text>{Settings, kWorkingDirectory.name, ""};
inline constexpr SettingKey<kind::ComputedText> kSliceSize{Settings, "Slice Size",
                                                           &defaultSliceSize};
// The last files and working directories, newest first, one key an entry
// (a name may hold any character but NUL, so no separator could join them).
// Older versions never read these keys.
inline constexpr SettingKey<kind::Text> kRecentFiles[] = {
    SettingKey<kind::Text>{Settings, "RecentFile1", ""},
    SettingKey<kind::Text>{Settings, "RecentFile2", ""},
    SettingKey<kind::Text>{Settings, "RecentFile3", ""},
    SettingKey<kind::Text>{Settings, "RecentFile4", ""},
    SettingKey<kind::Text>{Settings, "RecentFile5", ""},
    SettingKey<kind::Text>{Settings, "RecentFile6", ""},
    SettingKey<kind::Text>{Settings, "RecentFile7", ""},
    SettingKey<kind::Text>{Settings, "RecentFile8", ""},
    SettingKey<kind::Text>{Settings, "RecentFile9", ""},
    SettingKey<kind::Text>{Settings, "RecentFile10", ""}};
inline constexpr SettingKey<kind::Text> kRecentFolders[] = {
    SettingKey<kind::Text>{Settings, "RecentFolder1", ""},
    SettingKey<kind::Text>{Settings, "RecentFolder2", ""},
    SettingKey<kind::Text>{Settings, "RecentFolder3", ""},
    SettingKey<kind::Text>{Settings, "RecentFolder4", ""},
    SettingKey<kind::Text>{Settings, "RecentFolder5", ""},
    SettingKey<kind::Text>{Settings, "RecentFolder6", ""},
    SettingKey<kind::Text>{Settings, "RecentFolder7", ""},
    SettingKey<kind::Text>{Settings, "RecentFolder8", ""},
    SettingKey<kind::Text>{Settings, "RecentFolder9", ""},
    SettingKey<kind::Text>{Settings, "RecentFolder10", ""}};
inline constexpr SettingKey<kind::Text> kSkinsPath{Settings, "SkinsPath", ""};

// Appearance.
inline constexpr SettingKey<kind::Boolean> kStretchSkin{Settings, "StretchSkin", false};
inline constexpr SettingKey<kind::Text> kSkin{Settings, "Skin", ""};
inline constexpr SettingKey<kind::Colour> kFontColour{Settings, "FontColour", kBlackColour};
inline constexpr SettingKey<kind::Colour> kButtonColour{Settings, "ButtonColour",
                                                        kButtonFaceColour};

// Mailing the set.
inline constexpr SettingKey<kind::CheckState> kSliceToEmail{Settings, "SliceToEmail", 0};
inline constexpr SettingKey<kind::CheckState> kEmailImmediately{Settings, "EmailImmediately", 0};
// The options dialog shows the box ticked while the key is absent.
inline constexpr auto kEmailImmediatelyInOptions = kEmailImmediately.withDefault(1);
inline constexpr SettingKey<kind::Text> kEmailAddress{Settings, "EmailAddress", ""};
inline constexpr SettingKey<kind::Text> kAdditionalMessage{Settings, "AdditionalMessage", ""};
inline constexpr SettingKey<kind::Boolean> kShowAllEmails{Settings, "ShowAllEmails", true};
inline constexpr SettingKey<kind::Boolean> kShowFirstAndLastEmails{Settings, "ShowFirst&LastEmails",
                                                                   false};
// The rebuild programs a slice run copies beside the set and mails.
inline constexpr SettingKey<kind::KitChoice> kKitPrograms{Settings, "KitPrograms",
                                                          core::KitChoice::Both};

// Recovery chunks a slice run writes, in percent of the chunks; 0 for none.
inline constexpr int kRecoveryPercents[] = {0, 5, 10, 20};
inline constexpr SettingKey<kind::RecoveryPercent> kRecoveryPercent{Settings, "RecoveryPercent", 0};

// Uploading the set.
inline constexpr SettingKey<kind::BoundedText> kFtpHost{Settings, "FTPhost", ""};
inline constexpr auto kFtpHostInOptions = kFtpHost.withDefault("notstored");
inline constexpr auto kFtpHostInConfirmation = kFtpHost.withDefault("'unknown'");
inline constexpr SettingKey<kind::Text> kFtpUserId{Settings, "FTPuserID", ""};
inline constexpr auto kFtpUserIdForUpload = kFtpUserId.withDefault("anonymous");
inline constexpr SettingKey<kind::Secret> kFtpPassword{Settings, "FTPpassword", ""};
inline constexpr auto kFtpPasswordInOptions = kFtpPassword.withDefault("notstored");
inline constexpr auto kFtpPasswordForUpload = kFtpPassword.withDefault(kAnonymousFtpPassword);
inline constexpr SettingKey<kind::Text> kFtpRemoteDirectory{Settings, "FTPremotedirectory", ""};
inline constexpr SettingKey<kind::CheckState> kFtpAnonymous{Settings, "FTPanonymous", 0};
inline constexpr SettingKey<kind::CheckState> kFtpSavePassword{Settings, "FTPsavepassword", 0};
inline constexpr SettingKey<kind::CheckState> kSliceToFtp{Settings, "SliceToFTP", 0};
inline constexpr SettingKey<kind::CheckState> kHtmlLinks{Settings, "HTMLlinks", 0};
inline constexpr SettingKey<kind::FtpSecurity> kFtpSecurity{Settings, "FTPsecurity",
                                                            ftp::FtpSecurity::Tls};
inline constexpr SettingKey<kind::Text> kFtpHostKey{Settings, "FTPhostkey", ""};
inline constexpr SettingKey<kind::Text> kFtpCaFile{Settings, "FTPcafile", ""};

// The mail profile.
inline constexpr SettingKey<kind::Text> kMailServer{Mail, "Server", ""};
inline constexpr SettingKey<kind::Port> kMailPort{Mail, "Port", 0};
inline constexpr SettingKey<kind::MailSecurity> kMailSecurity{Mail, "Security",
                                                              mail::MailSecurity::StartTls};
inline constexpr SettingKey<kind::Text> kMailUser{Mail, "User", ""};
inline constexpr SettingKey<kind::Text> kMailFrom{Mail, "From", ""};
inline constexpr SettingKey<kind::Secret> kMailPassword{Mail, "Password", ""};
inline constexpr SettingKey<kind::Text> kMailCaFile{Mail, "CaFile", ""};

// Every protected value: a new vault key forgets them all.
inline constexpr SettingKey<kind::Secret> kSecrets[] = {kFtpPassword, kMailPassword};

} // namespace key
} // namespace quarvel::settings
