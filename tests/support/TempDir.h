#pragma once

#include <string>
#include <vector>

namespace quarvel::test {

// A fresh directory under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Writes a file of length bytes whose content depends on position and seed,
// so that a chunk put back in the wrong place shows.
void writePatternFile(const std::string& path, long long length, unsigned seed = 1);
void writeTextFile(const std::string& path, const std::string& content);
// Names a bounded reader must refuse at once: a FIFO and a sparse 2 MiB
// file made in folder, and /dev/zero.
std::vector<std::string> unboundedFiles(const TempDir& folder);
std::string readWholeFile(const std::string& path);

} // namespace quarvel::test
