// Names parameterised test cases after the `name` member of their row.
#pragma once

#include <gtest/gtest.h>

#include <string>

template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case> &row) {
    return row.param.name;
}
