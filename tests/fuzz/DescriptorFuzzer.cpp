// libFuzzer target for the descriptor reader: slice.dat comes from outside
// (mail, FTP, a stranger's disk), so any bytes at all must either be refused
// or yield a descriptor that a reader can use safely in its own directory.
#include "core/ChunkSet.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One scratch file for the whole run, rewritten for every input.
class ScratchFile
{
public:
    // In memory (/dev/shm) when the system has it: a disk file's truncation
    // costs a journal write per input and slows the run fifty-fold.
    ScratchFile()
    {
        for (const std::filesystem::path& folder :
             {std::filesystem::path("/dev/shm"), std::filesystem::temp_directory_path()}) {
            std::string pattern = (folder / "quarvel-fuzz-XXXXXX").string();
            std::vector<char> buffer(pattern.begin(), pattern.end());
            buffer.push_back('\0');
            m_fd = ::mkstemp(buffer.data());
            if (m_fd >= 0) {
                m_path = buffer.data();
                return;
            }
        }
        std::abort();
    }
    ~ScratchFile()
    {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Makes the file hold exactly data; aborts when the system refuses.
    void replace(const std::uint8_t* data, std::size_t size)
    {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(m_fd, data + done, size - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                std::abort();
            done += static_cast<std::size_t>(n);
        }
        if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0)
            std::abort();
    }

    const std::string& path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

// What a reader relies on, checked here without core's own helpers.
bool isBareName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return false;
    const bool drivePrefix =
        name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
    return !drivePrefix;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ScratchFile scratch;
    scratch.replace(data, size);
    const auto read = quarvel::core::readDescriptor(scratch.path());
    if (!read)
        return 0;
    const quarvel::core::Descriptor& descriptor = read.value();
    // 62 record bytes, at most three UTF-8 bytes each once decoded.
    if (!isBareName(descriptor.name) || descriptor.name.size() > 3 * 62)
        __builtin_trap();
    if (descriptor.chunkCount < 0 || descriptor.chunkCount > quarvel::core::kMaxReadableChunks)
        __builtin_trap();
    if (descriptor.length < 0)
        __builtin_trap();
    // The extension's digests, when taken, are one per chunk.
    if (descriptor.digests &&
        descriptor.digests->chunks.size() != static_cast<std::size_t>(descriptor.chunkCount))
        __builtin_trap();
    // A recovery block, when taken, describes codes the decoder can run: one
    // digest per recovery chunk, 1 to N groups of at most 255 pieces each,
    // shares that fall by at most one from group to group.
    if (const auto& recovery = descriptor.recovery) {
        const auto& shares = recovery->layout.shares;
        const auto groups = static_cast<std::int64_t>(shares.size());
        std::int64_t total = 0;
        if (groups < 1 || groups > descriptor.chunkCount ||
            recovery->layout.chunkCount != descriptor.chunkCount)
            __builtin_trap();
        for (std::int64_t g = 0; g < groups; ++g) {
            const std::int64_t share = shares[static_cast<std::size_t>(g)];
            const std::int64_t chunks = (descriptor.chunkCount - g + groups - 1) / groups;
            if (share < 0 || chunks + share > 255 ||
                (g > 0 && (share > shares[static_cast<std::size_t>(g - 1)] ||
                           shares[static_cast<std::size_t>(g - 1)] - share > 1)))
                __builtin_trap();
            total += share;
        }
        if (recovery->digests.size() != static_cast<std::size_t>(total) ||
            recovery->length != descriptor.sliceSize)
            __builtin_trap();
    }
    // A set the readers would rebuild has chunk lengths that add up, and the
    // check itself must not overflow on 64-bit values from outside.
    if (quarvel::core::checkRebuildable(descriptor, scratch.path())) {
        std::int64_t total = 0;
        for (std::int64_t i = 1; i <= descriptor.chunkCount; ++i) {
            const std::int64_t chunk = quarvel::core::expectedChunkLength(descriptor, i);
            if (chunk < 0 || __builtin_add_overflow(total, chunk, &total))
                __builtin_trap();
        }
        if (total != descriptor.length)
            __builtin_trap();
    }
    return 0;
}
