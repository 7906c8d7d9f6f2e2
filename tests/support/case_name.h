// Names the cases of a parameterised test by their `name` field, so that test lists and ctest
// show what each case is rather than its bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace bf::test {

struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

}  // namespace bf::test
