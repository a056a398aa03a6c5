#pragma once

#include "engine/applying/RenameOrder.h"
#include "platform/FolderOpening.h"
#include "platform/NoReplaceRename.h"

#include <gtest/gtest.h>

#include <vector>

namespace talvik::test {

// Does ordered rename steps one by one as an apply does, never replacing anything; every step
// must work.
inline void PerformSteps(const std::vector<RenameStep>& steps)
{
    for (const RenameStep& step : steps) {
        FileDescriptor folder;
        ASSERT_FALSE(OpenFolder(step.Folder, FinalLink::Follow, folder)) << step.Folder;
        const std::error_code error = RenameNoReplaceAt(folder.Get(), step.From, step.To);
        EXPECT_FALSE(error) << step.From << " -> " << step.To << ": " << error.message();
    }
}

} // namespace talvik::test
