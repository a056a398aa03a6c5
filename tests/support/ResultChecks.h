#pragma once

#include "platform/Result.h"

#include <gtest/gtest.h>

namespace talvik::test {

// Passes when the result holds a value; otherwise fails with the result's own text of why not.
template <typename T> testing::AssertionResult Holds(const Result<T>& result)
{
    if (result)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << result.Error();
}

} // namespace talvik::test

// Checks that a talvik::Result holds a value, printing its error text when it does not.
#define ASSERT_RESULT(result) ASSERT_TRUE(::talvik::test::Holds(result))
#define EXPECT_RESULT(result) EXPECT_TRUE(::talvik::test::Holds(result))
