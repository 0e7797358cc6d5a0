#pragma once

#include "tests/cli/QuarvelProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quarvel::test {

// A chunk set of Movie.avi (25,000 bytes at 10,000, three chunks) in work,
// made by quarvel.
class MovieSetFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(m_dir.file("from"));
        writePatternFile(m_source, 25000);
        const auto sliced = runQuarvel({"slice", m_source, "--size", "10000", "--dir", m_work});
        ASSERT_EQ(sliced.exitStatus, 0) << sliced.err;
    }

    // text with every "@" standing for the working directory.
    std::string atWork(std::string text) const
    {
        for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at))
            text.replace(at, 1, m_work);
        return text;
    }

    const TempDir m_dir;
    const std::string m_source = m_dir.file("from/Movie.avi");
    const std::string m_work = m_dir.file("work");
};

} // namespace quarvel::test
