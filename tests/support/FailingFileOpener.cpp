/*
 * Wraps the platform's file opener so that chosen files fail on cue. open() first opens the real
 * file, then hands it back as it is or inside a FailingDevice, depending on the path, the mode and
 * the fault. The device passes calls on to the real file and steps in at the one operation its
 * fault concerns. Devices count the errors they inject in the opener's failures member through a
 * reference, so the opener must outlive them.
 */
#include "tests/support/FailingFileOpener.h"

#include <algorithm>
#include <thread>

namespace quarvel::test {
namespace {

using core::Error;
using core::ErrorKind;
using core::FailedSide;
using core::Result;
using core::Status;

class FailingDevice final : public core::FileDevice
{
public:
    FailingDevice(std::unique_ptr<core::FileDevice> real, std::string path,
                  FailingFileOpener::Fault fault, std::int64_t failAfterBytes, int& failures,
                  std::thread::id maker)
        : m_real(std::move(real)), m_path(std::move(path)), m_fault(fault),
          m_budget(failAfterBytes), m_failures(failures), m_maker(maker)
    {}

    Result<std::size_t> readAt(std::int64_t offset, std::span<std::byte> buffer) override
    {
        if (m_fault == FailingFileOpener::Fault::OtherThreadCannotRead &&
            std::this_thread::get_id() != m_maker)
            return fail(ErrorKind::Other, "Input/output error", FailedSide::Read);
        auto got = m_real->readAt(offset, buffer);
        // Alters the caller's buffer, not the file: a first byte of 0x41 arrives as 0xBE. Reads
        // that start past offset 0 or return nothing are left alone, and the change is not counted
        // as a failure.
        if (got && got.value() > 0 && offset == 0 &&
            m_fault == FailingFileOpener::Fault::SecondReaderSeesAChange &&
            std::this_thread::get_id() != m_opener)
            buffer[0] = ~buffer[0];
        return got;
    }

    Result<std::size_t> writeAt(std::int64_t offset, std::span<const std::byte> data) override
    {
        if (m_fault != FailingFileOpener::Fault::WriteDiskFull)
            return m_real->writeAt(offset, data);
        // The budget belongs to one open file. With 1,500 bytes and writes of 1,000, the first
        // goes in whole, the second puts 500 and reports that short count, and the third fails
        // with DiskFull.
        if (m_budget <= 0)
            return fail(ErrorKind::DiskFull, "No space left on device");
        const auto allowed = static_cast<std::size_t>(
            std::min<std::int64_t>(m_budget, static_cast<std::int64_t>(data.size())));
        auto put = m_real->writeAt(offset, data.first(allowed));
        if (put)
            m_budget -= static_cast<std::int64_t>(put.value());
        return put;
    }

    // Never inside the system: every byte passes writeAt, where the fault is.
    Result<std::int64_t> copyFrom(core::FileDevice&, std::int64_t, std::int64_t,
                                  std::int64_t) override
    {
        return std::int64_t{0};
    }

    Result<std::int64_t> length() override { return m_real->length(); }
    Result<std::int64_t> lengthAtOpen() override { return m_real->lengthAtOpen(); }

    Status sync() override
    {
        if (m_fault == FailingFileOpener::Fault::Sync)
            return fail(ErrorKind::Other, "Input/output error");
        return m_real->sync();
    }

    Status close() override
    {
        // The real file is closed before the fault is reported, so its handle is not left open by
        // an injected failure.
        const Status closed = m_real->close();
        if (m_fault == FailingFileOpener::Fault::Close)
            return fail(ErrorKind::Other, "Input/output error");
        return closed;
    }

private:
    Error fail(ErrorKind kind, const char* reason, FailedSide side = FailedSide::Write)
    {
        ++m_failures;
        return Error{kind, m_path, reason, side};
    }

    std::unique_ptr<core::FileDevice> m_real;
    // The thread that opened this file, as the device is built inside open(). m_maker is instead
    // the thread that built the FailingFileOpener, and the two can differ.
    std::thread::id m_opener = std::this_thread::get_id();
    std::string m_path;
    FailingFileOpener::Fault m_fault;
    std::int64_t m_budget;
    int& m_failures;
    std::thread::id m_maker;
};

} // namespace

Result<std::unique_ptr<core::FileDevice>> FailingFileOpener::open(const std::string& path,
                                                                  core::OpenMode mode)
{
    auto real = core::platformFileOpener().open(path, mode);
    const bool readOnly = mode == core::OpenMode::Read || mode == core::OpenMode::ReadItself;
    // The last condition pairs faults with modes: the two reading faults apply to files opened for
    // reading, the others to the remaining modes. With Sync and a Read open, readOnly is true and
    // the right side false, so the real file is returned. A failed open is passed on unchanged
    // too.
    if (!real || path.find(m_pathPart) == std::string::npos ||
        readOnly !=
            (m_fault == Fault::SecondReaderSeesAChange || m_fault == Fault::OtherThreadCannotRead))
        return real;
    return std::unique_ptr<core::FileDevice>(std::make_unique<FailingDevice>(
        std::move(real.value()), path, m_fault, m_failAfterBytes, failures, m_maker));
}

} // namespace quarvel::test
