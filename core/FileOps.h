#pragma once

#include "core/Error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The file operations that the chunk-set format and the runs are written
// against. Each platform (core/platform/) supplies the open files and the
// name-level calls underneath. A path is the platform's own spelling: on
// POSIX the file system's bytes, passed through unchanged (UTF-8 on a UTF-8
// locale, but any bytes other than NUL are a name); on Windows UTF-8 text,
// which the win32 folder widens to UTF-16. Every failure is returned
// as an Error that names the file.
namespace quarvel::core {

// An open file as the platform gives it. Offsets are explicit, so that the
// position lives in BinaryFile alone.
class FileDevice
{
public:
    virtual ~FileDevice() = default;

    // Reads until buffer is full or the file ends; returns the bytes read.
    // Two threads may read one file at once.
    virtual Result<std::size_t> readAt(std::int64_t offset, std::span<std::byte> buffer) = 0;
    // Writes some of data (at least one byte) or fails.
    virtual Result<std::size_t> writeAt(std::int64_t offset, std::span<const std::byte> data) = 0;
    // Moves up to count bytes from source inside the system. 0 means that
    // this pair cannot be copied that way (or the source ended): the caller
    // copies through a buffer, which tells the two apart.
    virtual Result<std::int64_t> copyFrom(FileDevice& source, std::int64_t sourceOffset,
                                          std::int64_t offset, std::int64_t count) = 0;
    virtual Result<std::int64_t> length() = 0;
    // The length the open saw, where it had to look anyway; else the length now.
    virtual Result<std::int64_t> lengthAtOpen() { return length(); }
    // Puts what was written on the disk; a failure is a write failure.
    virtual Status sync() = 0;
    // Starts putting what was written on the disk without waiting, so that
    // the disk works while the next bytes are copied and the final sync is
    // short. A system without such a call does nothing here.
    virtual void startWriteback() {}
    virtual Status close() = 0;
};

enum class OpenMode
{
    // An existing regular file, opened without waiting: a FIFO, a device or
    // a folder is refused before anything is read.
    Read,
    // As Read, but a final symbolic link is refused rather than followed:
    // a file that must lie in its folder itself.
    ReadItself,
    // Read and write, created (mode 0666 less umask) when missing, never
    // truncated; a final symbolic link is refused rather than followed.
    Update,
    // A new file for this run alone: fails when the name exists, links
    // included.
    CreateNew
};

// Where BinaryFile gets its open files: the platform, or a test's stand-in.
class FileOpener
{
public:
    virtual ~FileOpener() = default;
    virtual Result<std::unique_ptr<FileDevice>> open(const std::string& path, OpenMode mode) = 0;
};

// The platform's opener, which is used unless a ScopedFileOpener says otherwise.
FileOpener& platformFileOpener();

// Puts opener in the platform's place for as long as it lives; for tests
// that inject faults where files are written.
class ScopedFileOpener
{
public:
    explicit ScopedFileOpener(FileOpener& opener);
    ~ScopedFileOpener();
    ScopedFileOpener(const ScopedFileOpener&) = delete;
    ScopedFileOpener& operator=(const ScopedFileOpener&) = delete;

private:
    FileOpener* m_previous;
};

// How much a run writes before it starts the writeback of a file: smaller
// pieces go to the disk together with the final sync, in larger writes, and
// each start walks the whole file's cached pages.
inline constexpr std::int64_t kEarlyWritebackBytes = 8 << 20;

// The blocks of a buffered copy: where the bytes are read into, and who
// sees them once they reached the target (a digest on another thread).
class CopyBlocks
{
public:
    virtual ~CopyBlocks() = default;
    // A block to read the next bytes into, of at most wanted bytes and at
    // least one. Taken again before anything reached the target, it may be
    // the same block.
    virtual std::span<std::byte> take(std::size_t wanted) = 0;
    // The first bytes of the block last taken are in the target; the block
    // is the lender's again.
    virtual void reached(std::span<const std::byte> bytes) = 0;
};

// The size of a copy's block, as coreutils takes it: larger blocks fall out
// of the processor's cache between read and write and cost several times
// the system time (measured: 1 MiB blocks copy a 1 GiB file 5x slower than
// 128 KiB ones). Memory never grows with the chunk size.
inline constexpr std::size_t kCopyBlock = 128 * 1024;

// A file opened for binary access. Reads and writes happen at the file's own
// current position, which starts at the first byte; opening never truncates.
class BinaryFile
{
public:
    static Result<BinaryFile> openForReading(const std::string& path); // OpenMode::Read
    static Result<BinaryFile> openItself(const std::string& path);     // OpenMode::ReadItself
    static Result<BinaryFile> openForUpdate(const std::string& path);  // OpenMode::Update
    static Result<BinaryFile> createNew(const std::string& path);      // OpenMode::CreateNew
    BinaryFile(std::unique_ptr<FileDevice> device, std::string path);

    BinaryFile(BinaryFile&& other) noexcept = default;
    BinaryFile& operator=(BinaryFile&& other) noexcept = default;
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    ~BinaryFile() = default; // closes quietly; call close() to learn of a failure

    // Reads up to buffer.size() bytes; fewer only at the end of the file.
    Result<std::size_t> read(std::span<std::byte> buffer);
    // The same at offset, the position left alone: for a second reader of
    // the file on another thread.
    Result<std::size_t> readAt(std::int64_t offset, std::span<std::byte> buffer) const;
    // Writes all of data at the current position (short writes are retried).
    // On failure the position has advanced by what was written, so a retry
    // of the rest continues exactly where the write stopped.
    Status write(std::span<const std::byte> data);
    // Moves count bytes from source's position to this file's position, in
    // large blocks (kernel-side where the system allows it). count is
    // decreased by what was copied, also on failure, so that calling again
    // after a full disk repeats only the write that failed. A source that
    // ends early is an error.
    Status copyFrom(BinaryFile& source, std::int64_t& count);
    // The same through blocks that `blocks` lends, handing it back every
    // byte that reached this file exactly once, in order, also across
    // retries: a digest of what is copied without reading it twice.
    Status copyFrom(BinaryFile& source, std::int64_t& count, CopyBlocks& blocks);

    Result<std::int64_t> currentLength() const;
    // The length when opened, without asking the system again where the
    // open learnt it: for the many small files of a set.
    Result<std::int64_t> lengthAtOpen() const;
    std::int64_t position() const { return m_position; }
    // Where the next read or write happens; beyond the end is allowed.
    void seek(std::int64_t position) { m_position = position; }
    const std::string& path() const { return m_path; }
    Status sync();
    void startWriteback();
    Status close();

private:
    Status copyThroughBuffer(BinaryFile& source, std::int64_t& count, CopyBlocks& blocks);

    std::unique_ptr<FileDevice> m_device; // empty once closed
    std::string m_path;
    std::int64_t m_position = 0;
};

// A file of fixed 64-byte records, counted from 1. Every write fills its
// whole record, the value followed by zero bytes.
class RecordFile
{
public:
    static constexpr int kRecordLength = 64;
    // Longest string value: the record less its 16-bit length prefix.
    static constexpr std::size_t kMaxStringLength = kRecordLength - 2;

    static Result<RecordFile> openForReading(const std::string& path);
    static Result<RecordFile> openForUpdate(const std::string& path);

    // A string of at most kMaxStringLength bytes, after its 16-bit
    // little-endian length. A longer one is refused and nothing is written.
    Status writeString(int record, std::string_view bytes);
    Status writeInt32(int record, std::int32_t value);
    // Invalid when the file ends before the value or the stored length does
    // not fit the record.
    Result<std::string> readString(int record);
    Result<std::int32_t> readInt32(int record);
    // Bytes that start at record and may run over several, the last record
    // filled with zero bytes.
    Status writeBytes(int record, std::span<const std::byte> bytes);
    // Exactly bytes.size() bytes from the start of record; Invalid when the
    // file ends first.
    Status readBytes(int record, std::span<std::byte> bytes);
    Result<std::int64_t> length() const { return m_file.currentLength(); }
    const std::string& path() const { return m_file.path(); }
    Status close();

private:
    explicit RecordFile(BinaryFile file) : m_file(std::move(file)) {}

    BinaryFile m_file;
};

Result<std::int64_t> fileLength(const std::string& path);
bool isDirectory(const std::string& path);
// An existing ordinary file (symbolic links followed), not a directory.
bool isOrdinaryFile(const std::string& path);

// The ordinary files of a directory, sorted by name: no subdirectories and no
// hidden files (names that start with "."). This is what the pattern "*.*"
// lists: every file, with or without a dot in its name.
Result<std::vector<std::string>> listOrdinaryFiles(const std::string& directory);

// Every name of directory, hidden ones too, sorted by their bytes.
Result<std::vector<std::string>> listNames(const std::string& directory);

// The name under which directory holds name, matched without regard to case:
// the exact name when it exists, else the first case-insensitive match in
// sorted order, else empty.
std::string findNameIgnoringCase(const std::string& directory, const std::string& name);
// directory + "/" + the stored spelling of name (name itself when none).
std::string pathIgnoringCase(const std::string& directory, const std::string& name);
// Joins with exactly one separator, whether or not directory ends with one.
std::string joinPath(const std::string& directory, const std::string& name);

// Tells two names of one file apart from two files.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file path names, links followed.
Result<FileIdentity> identityOf(const std::string& path);

// A file at one moment: any write, truncation, replacement or change of
// mode since shows as a difference.
struct FileState
{
    FileIdentity identity;
    std::int64_t length = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const FileState&) const = default;
};

// The state of the file path names, links followed.
Result<FileState> stateOf(const std::string& path);

// An existing regular file that is no link.
bool isOrdinaryFileItself(const std::string& path);
// A regular file (links followed) that its owner may not write.
bool isReadOnlyFile(const std::string& path);
// The permission bits that travel with a file's bytes (read, write and run
// for owner, group and others), never a set-id or sticky bit.
inline constexpr std::uint32_t kTravellingPermissions = 0777;
// The owner's write bit, kept while a file is being written.
inline constexpr std::uint32_t kOwnerWrite = 0200;
// The permission bits of path (links followed), and setting them.
Result<std::uint32_t> permissionsOf(const std::string& path);
Status setPermissions(const std::string& path, std::uint32_t permissions);
// Opens path for writing a file of the set (made if missing) with
// permissions, the owner keeping write access until it is whole, so that a
// Retry can open it again.
Result<BinaryFile> openSetFileForWriting(const std::string& path, std::uint32_t permissions);
// Gives a file that openSetFileForWriting opened, once whole and closed,
// its final permissions: nothing to do when they include owner write, which
// the opening gave it already (a system call less for each chunk).
Status finishSetFile(const std::string& path, std::uint32_t permissions);

Status createDirectory(const std::string& path); // one level
Status removeFile(const std::string& path);
// Puts from in to's place in one step; to may exist and is replaced.
Status renameFile(const std::string& from, const std::string& to);
// Puts a folder's entries (new, renamed, removed names) on the disk.
Status syncDirectory(const std::string& path);
// What a run puts on the disk while it writes, kept open from before the
// first write: a sync through it reports every write that failed since it
// was opened, where one opened afterwards would miss those the system met
// before. Any thread may sync it.
class SyncTarget
{
public:
    virtual ~SyncTarget() = default;
    virtual Status sync() = 0;
};
// Every file of the file system that holds a folder.
Result<std::unique_ptr<SyncTarget>> openFileSystemOf(const std::string& folder);
// The bytes of one file, which another handle writes.
Result<std::unique_ptr<SyncTarget>> openFileForSync(const std::string& path);
// The absolute path of the process's current folder.
Result<std::string> currentDirectory();
// The absolute path of the folder that holds the running program, links
// resolved.
Result<std::string> programDirectory();
// The absolute path of the user's home folder.
Result<std::string> homeDirectory();
// Replaces target; the permission bits travel too, so a program stays runnable.
Status copyFile(const std::string& source, const std::string& target);
// The whole content of a file that the user named (a certificate, a
// picture, an address book): a regular file of at most limit bytes, opened
// without waiting, so that a FIFO or a device is refused at once instead of
// blocking or filling memory. Invalid, naming the file, when it is anything
// else or larger.
Result<std::string> readBoundedFile(const std::string& path, std::int64_t limit);

} // namespace quarvel::core
