/*
 * Checks two steps of renaming. SplitFileName cuts an entry's name into old name and extension,
 * and each split must rebuild the original name. ComposeNewName fills a template's {翻} with the
 * translation and {原} with the old name.
 */
#include "engine/applying/NameTemplate_p.h"
#include "engine/store/NameSplit_p.h"

#include <gtest/gtest.h>

#include <string>

namespace talvik {
namespace {

struct SplitCase {
    std::string Name;
    std::string OldName;
    std::string Extension;
};

class NameSplitting : public testing::TestWithParam<SplitCase> { };

TEST_P(NameSplitting, CutsAtTheLastDotAndGivesTheNameBack)
{
    const SplitName split = SplitFileName(GetParam().Name);
    EXPECT_EQ(split.OldName, GetParam().OldName);
    EXPECT_EQ(split.Extension, GetParam().Extension);
    // The renaming rebuilds the entry's name from the two parts.
    EXPECT_EQ(split.Extension.empty() ? split.OldName : split.OldName + "." + split.Extension,
        GetParam().Name);
}

// A leading dot is also the last dot: ".profile" gives an empty old name and the extension
// "profile", and since that extension is non-empty the rebuild adds the dot back.
INSTANTIATE_TEST_SUITE_P(Names, NameSplitting,
    testing::Values(SplitCase { "report.docx", "report", "docx" },
        SplitCase { "README", "README", "" }, SplitCase { ".profile", "", "profile" },
        SplitCase { "archive.tar.gz", "archive.tar", "gz" },
        SplitCase { "a.txt.txt", "a.txt", "txt" },
        // A final "." starts no extension: the name stays whole.
        SplitCase { "trailing.", "trailing.", "" }, SplitCase { "x..", "x..", "" },
        SplitCase { "a.b.", "a.b.", "" }, SplitCase { ".", ".", "" },
        SplitCase { "报告.文档", "报告", "文档" },
        SplitCase { std::string("\xb1\xa8.\xff", 4), "\xb1\xa8", "\xff" },
        SplitCase { "line\nbreak.txt", "line\nbreak", "txt" }));

// Translated fills {翻} and Old fills {原}. Expected is the composed name.
struct TemplateCase {
    std::string Template;
    std::string Translated;
    std::string Old;
    std::string Expected;
};

class NameComposing : public testing::TestWithParam<TemplateCase> { };

TEST_P(NameComposing, FillsThePlaceholders)
{
    const TemplateCase& c = GetParam();
    EXPECT_EQ(ComposeNewName(c.Template, c.Translated, c.Old), c.Expected);
}

// An empty template acts like "{翻}", so with no translation the name is empty. A brace left open
// or holding a space stays literal, and every placeholder is replaced each time it appears:
// "{翻}{翻}-{原}" with t and o gives "tt-o".
INSTANTIATE_TEST_SUITE_P(Templates, NameComposing,
    testing::Values(TemplateCase { "{翻}_{原}", "报告", "report", "报告_report" },
        TemplateCase { "{翻}_{原}", "", "report", "_report" },
        TemplateCase { "fixed", "报告", "report", "fixed" },
        TemplateCase { "", "报告", "report", "报告" }, TemplateCase { "", "", "report", "" },
        TemplateCase { "x", "报告", "report", "x" }, TemplateCase { "{翻", "t", "o", "{翻" },
        // A translation that holds "{原}" gets the old name in its place.
        TemplateCase { "{翻}", "a{原}b", "old", "aoldb" },
        // The old name is put in once, not scanned again.
        TemplateCase { "{原}{原}", "t", "{原}", "{原}{原}" },
        TemplateCase { "{翻}{翻}-{原}", "t", "o", "tt-o" },
        TemplateCase { "{翻}", "{翻}", "o", "{翻}" },
        TemplateCase { "{ 翻}{原 }", "t", "o", "{ 翻}{原 }" },
        TemplateCase { "{翻}", " 带空格 ", "o", " 带空格 " },
        TemplateCase { "{翻}", "", "old", "" }));

} // namespace
} // namespace talvik
