#include "ChunkSet.h"

#include "TextEncoding.h"

#include <algorithm>
#include <cctype>

namespace quarvel::core {

std::string chunkName(int number)
{
    return kChunkPrefix + std::to_string(number);
}

std::string encodeRecordName(const std::string& utf8Name)
{
    // Windows-1252 bytes that happen to be valid UTF-8 ("Ã©") would come back
    // as another name; such a name travels as UTF-8 instead.
    const auto single = utf8ToWindows1252(utf8Name);
    if (single && decodeRecordName(*single) == utf8Name)
        return *single;
    return utf8Name;
}

std::string decodeRecordName(const std::string& bytes)
{
    return isValidUtf8(bytes) ? bytes : windows1252ToUtf8(bytes);
}

Status checkBareName(const std::string& name, const std::string& descriptorPath)
{
    const auto refuse = [&descriptorPath](const std::string& why) {
        return Error::invalid(descriptorPath,
                              why + "; a chunk set must name a plain file in its own folder");
    };
    if (name.empty())
        return refuse("the original file name is empty");
    if (name == "." || name == "..")
        return refuse("the original file name \"" + name + "\" names a folder");
    // Control characters never name a file that the slicer wrote, and shown
    // on a terminal they would steer it.
    const auto isControl = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    };
    if (std::any_of(name.begin(), name.end(), isControl))
        return refuse("the original file name holds a control character");
    if (name.find_first_of("/\\") != std::string::npos)
        return refuse("the original file name \"" + name + "\" holds a path separator");
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return refuse("the original file name \"" + name + "\" starts with a drive");
    return {};
}

Result<DescriptorWriter> DescriptorWriter::create(const std::string& path)
{
    auto file = RecordFile::openForUpdate(path);
    if (!file)
        return file.error();
    return DescriptorWriter(std::move(file.value()));
}

Status DescriptorWriter::writeHeader(const std::string& name, std::int32_t length,
                                     std::int32_t sliceSize, std::int32_t lastChunkLength)
{
    const std::string encoded = encodeRecordName(name);
    if (encoded.size() > RecordFile::kMaxStringLength)
        return Error::invalid(name, "the file name takes " + std::to_string(encoded.size()) +
                                        " bytes; the descriptor holds at most " +
                                        std::to_string(RecordFile::kMaxStringLength));
    if (Status status = m_file.writeString(1, encoded); !status)
        return status;
    if (Status status = m_file.writeInt32(2, length); !status)
        return status;
    if (Status status = m_file.writeInt32(4, sliceSize); !status)
        return status;
    return m_file.writeInt32(5, lastChunkLength);
}

Status DescriptorWriter::complete(std::int32_t chunkCount)
{
    if (Status written = m_file.writeInt32(3, chunkCount); !written)
        return written;
    return m_file.close();
}

Result<Descriptor> readDescriptor(const std::string& path)
{
    auto file = RecordFile::openForReading(path);
    if (!file)
        return file.error();
    RecordFile& records = file.value();
    auto name = records.readString(1);
    if (!name)
        return name.error();
    Descriptor descriptor;
    descriptor.name = decodeRecordName(name.value());
    if (Status bare = checkBareName(descriptor.name, path); !bare)
        return bare.error();
    std::int32_t* const fields[] = {&descriptor.length, &descriptor.chunkCount,
                                    &descriptor.sliceSize, &descriptor.lastChunkLength};
    for (int record = 2; record <= 5; ++record) {
        auto value = records.readInt32(record);
        if (!value)
            return value.error();
        *fields[record - 2] = value.value();
    }
    if (descriptor.length < 0)
        return Error::invalid(path, "the original length " + std::to_string(descriptor.length) +
                                        " is negative");
    if (descriptor.chunkCount < 0 || descriptor.chunkCount > kMaxReadableChunks)
        return Error::invalid(path, "the chunk count " + std::to_string(descriptor.chunkCount) +
                                        " lies outside 0 to " + std::to_string(kMaxReadableChunks));
    if (Status closed = records.close(); !closed)
        return closed.error();
    return descriptor;
}

} // namespace quarvel::core
