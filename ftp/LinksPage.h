#pragma once

#include "core/Error.h"
#include "ftp/UploadTarget.h"

#include <string>
#include <vector>

namespace quarvel::ftp {

// What the links page says besides its links.
struct LinksPageFacts
{
    std::string version;  // "2.0"
    std::string date;     // "dd/mm/yyyy"
    std::string homepage; // the product's homepage, linked in the footer
};

// The page's bytes: Windows-1252 lines ended by CR LF, exactly in the
// historic layout (the odd "#000ff" and the "</BODY>" of every link line
// included), one link per name. Link targets are the upload's URLs, escaped
// part by part; names as text are escaped for HTML, so a plain chunk name
// comes out unchanged and any other still reads as itself.
std::string linksPageText(const UploadTarget& target, const std::string& sourceName,
                          const std::vector<std::string>& names, const LinksPageFacts& facts);

// The name the page gives the sliced file at sourcePath: its bare name, or
// empty when it is gone.
std::string sourceNameOf(const std::string& sourcePath);

// Writes links.htm into workDir for the files of the set it holds (those
// an upload sends, see setFilesIn), naming sourceName as the file they make
// up; the folder's other files get no link. The page is composed under a hidden name in
// scratchFolder (the temporary folder when that one cannot be written),
// copied in, then removed, so the listing never sees it and it survives
// when workDir is scratchFolder.
core::Status writeLinksPage(const UploadTarget& target, const std::string& workDir,
                            const std::string& sourceName, const std::string& scratchFolder,
                            const LinksPageFacts& facts);

// Today's date as the page shows it: "dd/mm/yyyy".
std::string todaysDate();
// This program's major.minor version and today's date, with homepage.
LinksPageFacts currentFacts(std::string homepage);

} // namespace quarvel::ftp
