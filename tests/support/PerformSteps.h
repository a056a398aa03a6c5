#pragma once

#include "engine/applying/RenameOrder_p.h"
#include "platform/FolderOpening.h"
#include "platform/NoReplaceRename.h"

#include <gtest/gtest.h>

#include <vector>

namespace talvik::test {

// Does ordered rename steps one by one as an apply does, never replacing anything, a step and the
// one exchanged with it in one exchange of their names; every step must work.
inline void PerformSteps(const std::vector<RenameStep>& steps)
{
    for (std::size_t at = 0; at < steps.size(); ++at) {
        const RenameStep& step = steps[at];
        FileDescriptor folder;
        ASSERT_FALSE(OpenFolder(step.Folder, FinalLink::Follow, folder)) << step.Folder;
        const bool exchange = at + 1 < steps.size() && steps[at + 1].ExchangedWithPrevious;
        const std::error_code error = exchange
            ? ExchangeNamesAt(folder.Get(), step.From, step.To)
            : RenameNoReplaceAt(folder.Get(), step.From, step.To);
        EXPECT_FALSE(error) << step.From << (exchange ? " <> " : " -> ") << step.To << ": "
                            << error.message();
        at += exchange ? 1 : 0;
    }
}

} // namespace talvik::test
