#pragma once

#include <gtest/gtest.h>

#include <string>

namespace quarvel::test {

// Names each case of a table after its label field, so that a failure says
// which row broke.
struct CaseLabel
{
    template <typename Case> std::string operator()(const testing::TestParamInfo<Case>& row) const
    {
        return row.param.label;
    }
};

} // namespace quarvel::test
