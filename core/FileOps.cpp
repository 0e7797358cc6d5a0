/*
 * Gives the rest of the program positioned file access, fixed 64-byte records and whole-file reads
 * on top of a platform device. A single open() turns a path into a BinaryFile, through the
 * platform's opener or one put in its place. BinaryFile alone keeps the position and hands
 * explicit offsets to the device, moving on only by what really was read or written, so a failed
 * write or copy can be continued. RecordFile turns record numbers into offsets and seeks before
 * each access.
 */
#include "core/FileOps.h"

#include "core/platform/Platform.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quarvel::core {

namespace {

// One block, for a copy that only moves the bytes.
class PlainBlock final : public CopyBlocks
{
public:
    // Sized for the copy at hand: 5000 bytes left take a 5000-byte block, 1 GiB takes one of
    // kCopyBlock.
    explicit PlainBlock(std::int64_t count)
        : m_block(static_cast<std::size_t>(std::min<std::int64_t>(count, kCopyBlock)))
    {}
    // Lends the same memory from its start each time, so what an earlier take returned is
    // overwritten by the next read.
    std::span<std::byte> take(std::size_t wanted) override
    {
        return std::span(m_block).first(std::min(wanted, m_block.size()));
    }
    void reached(std::span<const std::byte> /*bytes*/) override {}

private:
    std::vector<std::byte> m_block;
};

// Marked as the read side, so a caller can tell a short source from a target that could not be
// written.
Error endedEarly(const std::string& path)
{
    return Error{ErrorKind::Other, path, "the file ended before all of its bytes were read",
                 FailedSide::Read};
}

Error alreadyClosed(const std::string& path)
{
    return Error{ErrorKind::Other, path, "the file is closed already"};
}

class PlatformFileOpener final : public FileOpener
{
public:
    Result<std::unique_ptr<FileDevice>> open(const std::string& path, OpenMode mode) override
    {
        return platform::openFile(path, mode);
    }
};

// Consulted at each open, so a change affects later opens only; files already open keep their
// device.
FileOpener* g_opener = nullptr; // the platform's when null

Result<BinaryFile> open(const std::string& path, OpenMode mode)
{
    auto device = (g_opener != nullptr ? *g_opener : platformFileOpener()).open(path, mode);
    if (!device)
        return device.error();
    return BinaryFile(std::move(device.value()), path);
}

} // namespace

FileOpener& platformFileOpener()
{
    static PlatformFileOpener opener;
    return opener;
}

// Remembers the opener it displaces, so scopes can nest, provided they end in the reverse order of
// their creation.
ScopedFileOpener::ScopedFileOpener(FileOpener& opener)
    : m_previous(std::exchange(g_opener, &opener))
{}

ScopedFileOpener::~ScopedFileOpener()
{
    g_opener = m_previous;
}

Result<BinaryFile> BinaryFile::openForReading(const std::string& path)
{
    return open(path, OpenMode::Read);
}

Result<BinaryFile> BinaryFile::openItself(const std::string& path)
{
    return open(path, OpenMode::ReadItself);
}

Result<BinaryFile> BinaryFile::openForUpdate(const std::string& path)
{
    return open(path, OpenMode::Update);
}

Result<BinaryFile> BinaryFile::createNew(const std::string& path)
{
    return open(path, OpenMode::CreateNew);
}

BinaryFile::BinaryFile(std::unique_ptr<FileDevice> device, std::string path)
    : m_device(std::move(device)), m_path(std::move(path))
{}

// The position moves only after a successful read, so a failed one can be repeated at the same
// place.
Result<std::size_t> BinaryFile::read(std::span<std::byte> buffer)
{
    if (!m_device)
        return alreadyClosed(m_path);
    auto got = m_device->readAt(m_position, buffer);
    if (got)
        m_position += static_cast<std::int64_t>(got.value());
    return got;
}

// Leaves m_position untouched, which lets another thread use it beside the owner's read.
Result<std::size_t> BinaryFile::readAt(std::int64_t offset, std::span<std::byte> buffer) const
{
    if (!m_device)
        return alreadyClosed(m_path);
    return m_device->readAt(offset, buffer);
}

Status BinaryFile::write(std::span<const std::byte> data)
{
    if (!m_device)
        return alreadyClosed(m_path);
    // Relies on writeAt storing at least one byte or failing; a device that returned 0 would keep
    // this loop going forever. If 100 bytes are given and the device takes 60 and then fails, the
    // position has moved by 60 and the caller still owes 40.
    while (!data.empty()) {
        auto put = m_device->writeAt(m_position, data);
        if (!put)
            return put.error();
        m_position += static_cast<std::int64_t>(put.value());
        data = data.subspan(put.value());
    }
    return {};
}

Status BinaryFile::copyFrom(BinaryFile& source, std::int64_t& count)
{
    if (!m_device || !source.m_device)
        return alreadyClosed(m_device ? source.m_path : m_path);
    while (count > 0) {
        auto moved = m_device->copyFrom(*source.m_device, source.m_position, m_position, count);
        // The system could not copy this pair, the source ended, or the copy
        // failed without saying on which side: the buffered copy tells a real
        // end of file from the rest and names the file that failed.
        if (!moved && moved.error().side != FailedSide::Unknown)
            return moved.error();
        if (!moved || moved.value() == 0) {
            // Continues from the positions and count the loop has reached. If 200 KiB of 300 KiB
            // were moved inside the system, the block is 100 KiB and the buffered copy finishes
            // the rest.
            PlainBlock block(count);
            return copyThroughBuffer(source, count, block);
        }
        source.m_position += moved.value();
        m_position += moved.value();
        count -= moved.value();
    }
    return {};
}

// Never tries the device's own copy, because the bytes have to pass through memory for blocks to
// see them.
Status BinaryFile::copyFrom(BinaryFile& source, std::int64_t& count, CopyBlocks& blocks)
{
    if (!m_device || !source.m_device)
        return alreadyClosed(m_device ? source.m_path : m_path);
    return copyThroughBuffer(source, count, blocks);
}

Status BinaryFile::copyThroughBuffer(BinaryFile& source, std::int64_t& count, CopyBlocks& blocks)
{
    while (count > 0) {
        const std::span<std::byte> block = blocks.take(static_cast<std::size_t>(
            std::min<std::int64_t>(count, static_cast<std::int64_t>(kCopyBlock))));
        // Reads with readAt rather than read, so the source's position stays put until it is known
        // how much reached the target.
        auto got = source.m_device->readAt(source.m_position, block);
        if (!got)
            return got.error();
        if (got.value() == 0)
            return endedEarly(source.m_path);
        const std::int64_t before = m_position;
        const Status written = write(block.first(got.value()));
        // Only what reached this file counts, so that a retry reads the rest again.
        const std::int64_t reached = m_position - before;
        // Runs before the write's failure is returned, so a partial write is accounted for. With
        // 131072 bytes read and 4096 written before the disk filled, blocks sees 4096, the source
        // moves by 4096 and count drops by 4096. The span is empty when nothing was written, so an
        // implementation must accept that.
        blocks.reached(block.first(static_cast<std::size_t>(reached)));
        source.m_position += reached;
        count -= reached;
        if (!written)
            return written;
    }
    return {};
}

Result<std::int64_t> BinaryFile::currentLength() const
{
    if (!m_device)
        return alreadyClosed(m_path);
    return m_device->length();
}

// May differ from currentLength() once the file has grown or shrunk, if the device kept the length
// it saw when opening.
Result<std::int64_t> BinaryFile::lengthAtOpen() const
{
    if (!m_device)
        return alreadyClosed(m_path);
    return m_device->lengthAtOpen();
}

Status BinaryFile::sync()
{
    if (!m_device)
        return alreadyClosed(m_path);
    return m_device->sync();
}

void BinaryFile::startWriteback()
{
    if (m_device)
        m_device->startWriteback();
}

// The device is dropped even when closing fails, so the failure is reported once; a second close
// succeeds and other operations report a closed file.
Status BinaryFile::close()
{
    if (!m_device)
        return {};
    const Status closed = m_device->close();
    m_device.reset();
    return closed;
}

namespace {

// Widened before multiplying, since record 33554433 already starts at 2^31. Record 1 starts at 0
// and record 3 at 128.
std::int64_t recordOffset(int record)
{
    return static_cast<std::int64_t>(record - 1) * RecordFile::kRecordLength;
}

// Record 0 would give offset -64. There is no upper bound here: reading past the end fails in
// readBytes, and writing there extends the file.
Status checkRecordNumber(int record, const std::string& path)
{
    if (record < 1)
        return Error::invalid(path, "record " + std::to_string(record) + " does not exist");
    return {};
}

} // namespace

Result<RecordFile> RecordFile::openForReading(const std::string& path)
{
    auto file = BinaryFile::openForReading(path);
    if (!file)
        return file.error();
    return RecordFile(std::move(file.value()));
}

Result<RecordFile> RecordFile::openForUpdate(const std::string& path)
{
    auto file = BinaryFile::openForUpdate(path);
    if (!file)
        return file.error();
    return RecordFile(std::move(file.value()));
}

Status RecordFile::writeString(int record, std::string_view bytes)
{
    if (bytes.size() > kMaxStringLength)
        return Error::invalid(m_file.path(), "a text of " + std::to_string(bytes.size()) +
                                                 " bytes does not fit a record of " +
                                                 std::to_string(kRecordLength) + " bytes");
    // "abc" becomes 3, 0, 'a', 'b', 'c'; writeBytes then adds 59 zero bytes. The longest text, 62
    // bytes, fills the array exactly.
    std::array<std::byte, kRecordLength> value{};
    value[0] = static_cast<std::byte>(bytes.size() & 0xFF);
    value[1] = static_cast<std::byte>(bytes.size() >> 8);
    std::transform(bytes.begin(), bytes.end(), value.begin() + 2,
                   [](char c) { return static_cast<std::byte>(c); });
    return writeBytes(record, std::span(value).first(bytes.size() + 2));
}

Status RecordFile::writeInt32(int record, std::int32_t value)
{
    // Goes through unsigned so the shifts are well defined for negative values; -1 is stored as
    // four 0xFF bytes, lowest byte first.
    const auto bits = static_cast<std::uint32_t>(value);
    const std::array<std::byte, 4> bytes{
        static_cast<std::byte>(bits & 0xFF), static_cast<std::byte>((bits >> 8) & 0xFF),
        static_cast<std::byte>((bits >> 16) & 0xFF), static_cast<std::byte>(bits >> 24)};
    return writeBytes(record, bytes);
}

Result<std::string> RecordFile::readString(int record)
{
    std::array<std::byte, 2> prefix{};
    if (Status status = readBytes(record, prefix); !status)
        return status.error();
    const std::size_t length =
        std::to_integer<std::size_t>(prefix[0]) | (std::to_integer<std::size_t>(prefix[1]) << 8);
    // Checked before the text is read, as a larger length would run on into the following records.
    if (length > kMaxStringLength)
        return Error::invalid(m_file.path(), "record " + std::to_string(record) +
                                                 " claims a text of " + std::to_string(length) +
                                                 " bytes, more than a record holds");
    std::string text(length, '\0');
    auto bytes = std::as_writable_bytes(std::span(text));
    // readBytes left the position just behind the two prefix bytes, so this read needs no seek.
    auto got = m_file.read(bytes);
    if (!got)
        return got.error();
    if (got.value() != length)
        return Error::invalid(m_file.path(),
                              "the file ends inside record " + std::to_string(record));
    return text;
}

Result<std::int32_t> RecordFile::readInt32(int record)
{
    std::array<std::byte, 4> bytes{};
    if (Status status = readBytes(record, bytes); !status)
        return status.error();
    std::uint32_t bits = 0;
    // Starts at the highest byte, undoing writeInt32's order: bytes 1, 2, 0, 0 give 2 * 256 + 1 =
    // 513.
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | std::to_integer<std::uint32_t>(bytes[static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(bits);
}

Status RecordFile::close()
{
    return m_file.close();
}

Status RecordFile::writeBytes(int record, std::span<const std::byte> bytes)
{
    if (Status status = checkRecordNumber(record, m_file.path()); !status)
        return status;
    // The outer remainder turns a full 64 into 0, so a value that ends on a record boundary gets
    // no extra record. 5 bytes need 59 zeros; 70 bytes need 58 and take two records.
    const std::size_t padding = (kRecordLength - bytes.size() % kRecordLength) % kRecordLength;
    const std::array<std::byte, kRecordLength> zeros{};
    m_file.seek(recordOffset(record));
    if (Status written = m_file.write(bytes); !written)
        return written;
    // An empty value has a padding of 0 too, but must still clear its record, so it writes 64
    // zeros. The zeros follow the value without a seek, as write left the position at its end.
    return m_file.write(std::span(zeros).first(bytes.empty() ? kRecordLength : padding));
}

Status RecordFile::readBytes(int record, std::span<std::byte> value)
{
    if (Status status = checkRecordNumber(record, m_file.path()); !status)
        return status;
    m_file.seek(recordOffset(record));
    auto got = m_file.read(value);
    if (!got)
        return got.error();
    // A file cut off within the zero padding still reads, since only the value's own bytes are
    // required.
    if (got.value() != value.size())
        return Error::invalid(m_file.path(), "the file ends before record " +
                                                 std::to_string(record) + " is complete");
    return {};
}

Result<std::string> readBoundedFile(const std::string& path, std::int64_t limit)
{
    auto file = BinaryFile::openForReading(path);
    if (!file)
        return file.error();
    const auto length = file.value().lengthAtOpen();
    if (!length)
        return length.error();
    if (length.value() > limit)
        return Error::invalid(path, "larger than " + std::to_string(limit) +
                                        " bytes, too large for what it should hold");
    // One byte more than the limit tells a file that grew since from one
    // that is whole.
    std::string content(static_cast<std::size_t>(length.value()) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        // The buffer still has room here, as a full one returns below; an empty span would read 0
        // bytes and pass for the end of the file.
        auto got = file.value().read(std::as_writable_bytes(std::span(content).subspan(filled)));
        if (!got)
            return got.error();
        if (got.value() == 0)
            break;
        filled += got.value();
        // For a file of 10 bytes the buffer holds 11: filling it proves growth, even if the new
        // size is within limit.
        if (filled == content.size())
            return Error::invalid(path, "the file grew while it was read");
    }
    // Drops the spare byte, and more if the file shrank after it was opened, which is not treated
    // as an error.
    content.resize(filled);
    return content;
}

} // namespace quarvel::core
