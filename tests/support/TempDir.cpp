/*
 * Gives tests a scratch directory and small helpers that fill and read files. TempDir owns the
 * directory for its lifetime, and the file helpers take plain paths, so a file made under
 * TempDir::file() goes with it.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>

namespace quarvel::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer ending in a null
    // character.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary directory");
    m_path = buffer.data();
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void writePatternFile(const std::string& path, long long length, unsigned seed)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> block(64 * 1024);
    // The state runs on across the 64 KiB blocks, so they differ, and the same seed gives the same
    // file again.
    unsigned state = seed * 2654435761u + 1;
    for (long long written = 0; written < length;) {
        const auto count = static_cast<std::size_t>(
            std::min<long long>(static_cast<long long>(block.size()), length - written));
        for (std::size_t i = 0; i < count; ++i) {
            state = state * 1103515245u + 12345u;
            // Takes bits 16 to 23, because the low bits of such a generator repeat after short
            // periods.
            block[i] = static_cast<char>(state >> 16);
        }
        out.write(block.data(), static_cast<std::streamsize>(count));
        written += static_cast<long long>(count);
    }
}

std::vector<std::string> unboundedFiles(const TempDir& folder)
{
    // Opening a FIFO for reading blocks until a writer comes, so a careless reader would hang
    // here.
    const std::string fifo = folder.file("fifo");
    if (mkfifo(fifo.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the FIFO " + fifo);
    const std::string large = folder.file("large");
    std::ofstream(large).close();
    // Growing the empty file sets its length to 2 MiB without writing data.
    std::filesystem::resize_file(large, 2 << 20);
    return {fifo, "/dev/zero", large};
}

void writeTextFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace quarvel::test
