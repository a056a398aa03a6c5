/*
 * Checks FoldName, which maps a name to a form in which two names are equal exactly when they
 * count as one directory entry. The parameterised cases compare folded pairs, including letters
 * outside ASCII and bytes that are not UTF-8, while KeepsWhatHasNoCase checks the folded text
 * itself.
 */
#include "engine/applying/NameFold_p.h"

#include <gtest/gtest.h>

#include <string>

namespace talvik {
namespace {

struct FoldCase {
    std::string Left;
    std::string Right;
    bool Same;
};

class NameFolding : public testing::TestWithParam<FoldCase> { };

TEST_P(NameFolding, TellsWhetherTwoNamesAreOneEntry)
{
    const FoldCase& names = GetParam();
    // Only equality of the folded forms is tested, so a case passes when equal pairs fold
    // identically and distinct ones stay apart.
    EXPECT_EQ(FoldName(names.Left) == FoldName(names.Right), names.Same)
        << names.Left << " / " << names.Right;
}

INSTANTIATE_TEST_SUITE_P(Names, NameFolding,
    testing::Values(FoldCase { "readme.TXT", "README.txt", true },
        FoldCase { "a.txt", "b.txt", false }, FoldCase { "Ab", "aB", true },
        FoldCase { "ÉTÉ.txt", "été.txt", true }, // Latin-1 letters
        FoldCase { "ΣΟΦΙΑ", "σοφια", true }, // Greek
        FoldCase { "Straße", "STRASSE", true }, // full folding
        FoldCase { "e\xcc\x81t\xc3\xa9", "\xc3\xa9t\xc3\xa9", true }, // decomposed é
        FoldCase { "报告", "报告", true }, FoldCase { "报告", "报表", false },
        FoldCase { "\xff\xfeX", "\xff\xfex", true }, // not UTF-8: ASCII letters fold
        FoldCase { "\xff\xfeX", "\xfe\xfeX", false }));

TEST(NameFold, KeepsWhatHasNoCase)
{
    EXPECT_EQ(FoldName("报告 2024-05 (1).docx"), "报告 2024-05 (1).docx");
    EXPECT_EQ(FoldName("IMG_0001.JPG"), "img_0001.jpg");
    EXPECT_EQ(FoldName(""), "");
    // The explicit length keeps the embedded NUL, so folding must run over all three bytes rather
    // than stop at it.
    EXPECT_EQ(FoldName(std::string("a\0B", 3)), std::string("a\0b", 3));
}

} // namespace
} // namespace talvik
