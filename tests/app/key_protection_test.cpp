/*
 * Tests how a service key is protected for storage and how the per-user cipher key file behind it
 * is made, read and guarded. ProtectKey seals a plain key with the key held in the folder's
 * cfg.key and returns ProtectedKeyMark followed by Base64. UnprotectKey reverses this and yields
 * an empty value for any damaged text, for a wrong key file, or for an unusable key file. The
 * tests check folder and file modes, the mode being tightened again, key files that are short or
 * belong to another user, concurrent first use through ObtainCipherKey, and the Base64 codec
 * itself.
 */
#include "app/Base64.h"
#include "app/CipherKeyFile.h"
#include "app/KeyProtection.h"
#include "support/ResultChecks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <latch>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace talvik {
namespace {

using test::TempFolder;

// A distinctive value, so searching error texts for it proves the key never leaks into a message.
const std::string ServiceKey = "s3cretServiceKey_1234";

// Keeps only the permission bits, including setuid, setgid and sticky. A failed stat is recorded
// and then gives 0, since status starts zeroed.
mode_t ModeOf(const std::string& path)
{
    struct stat status { };
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// On failure the result is recorded as a test failure and an empty string is returned, so callers
// can keep going.
std::string Protected(const std::string& plain, const std::string& folder)
{
    const Result<std::string> stored = ProtectKey(plain, folder);
    EXPECT_RESULT(stored);
    return stored ? stored.Value() : std::string();
}

TEST(KeyProtection, RoundTripThroughMarkedPrintableText)
{
    TempFolder temp;
    const std::string folder = temp / "config/talvik";
    for (const std::string& plain :
        { ServiceKey, std::string("中文密钥"), std::string(5000, 'k') }) {
        // The key folder does not exist yet, so the first call must create the folder and its key
        // file.
        const std::string stored = Protected(plain, folder);
        EXPECT_TRUE(stored.starts_with(ProtectedKeyMark)) << stored;
        // The plain key must not appear in the stored text.
        EXPECT_EQ(stored.find(plain), std::string::npos);
        // Every character must be visible ASCII, with no blanks or control bytes, so the value
        // fits on one configuration line.
        for (const char c : stored)
            EXPECT_TRUE(c > ' ' && c < 0x7F) << "not printable: " << int(c);
        EXPECT_EQ(UnprotectKey(stored, folder), plain);
    }
}

TEST(KeyProtection, SameKeyTwiceGivesDifferentTexts)
{
    TempFolder temp;
    const std::string first = Protected(ServiceKey, temp.Path());
    const std::string second = Protected(ServiceKey, temp.Path());
    // Two protections of one key must differ, yet each must still unprotect to the same key.
    EXPECT_NE(first, second);
    EXPECT_EQ(UnprotectKey(second, temp.Path()), ServiceKey);
}

TEST(KeyProtection, KeyFileOnlyForTheUser)
{
    TempFolder temp;
    const std::string folder = temp / "home/.config/talvik";
    Protected(ServiceKey, folder);
    // Both the key folder and the intermediate folders created on the way get 0700, and the key
    // file gets 0600.
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(temp / "home/.config"), 0700u);
    EXPECT_EQ(ModeOf(CipherKeyPath(folder)), 0600u);
    // The key file holds exactly CipherKeySize bytes.
    EXPECT_EQ(std::filesystem::file_size(CipherKeyPath(folder)), CipherKeySize);
    // Nothing but the key file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                  std::filesystem::directory_iterator()),
        1);
}

TEST(KeyProtection, OpenFolderIsClosedToOthers)
{
    TempFolder temp;
    const std::string folder = temp.MakeFolder("talvik");
    // An existing folder that is open to others is tightened to 0700 when the key is protected
    // there.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    Protected(ServiceKey, folder);
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST(KeyProtection, KeyFolderReachedThroughALinkIsUsed)
{
    TempFolder temp;
    const std::string real = temp.MakeFolder("dotfiles/talvik");
    ASSERT_EQ(chmod(real.c_str(), 0755), 0);
    // The key folder is a link to a real folder: the link must stay a link, and the real folder
    // and its key file get the modes.
    const std::string folder = temp.MakeLink("config/talvik", real);
    const std::string stored = Protected(ServiceKey, folder);
    EXPECT_EQ(UnprotectKey(stored, folder), ServiceKey);
    EXPECT_TRUE(std::filesystem::is_symlink(folder));
    EXPECT_EQ(ModeOf(real), 0700u);
    EXPECT_EQ(ModeOf(real + "/cfg.key"), 0600u);
}

TEST(KeyProtection, ValueInTheClearIsUsedAsItIs)
{
    TempFolder temp;
    // Text without the mark is taken as a plain key and returned unchanged, and the same holds for
    // an empty value.
    EXPECT_EQ(UnprotectKey(ServiceKey, temp.Path()), ServiceKey);
    EXPECT_EQ(UnprotectKey("", temp.Path()), "");
    // Reading never makes a key file.
    EXPECT_FALSE(std::filesystem::exists(CipherKeyPath(temp.Path())));
}

struct DamageCase {
    std::string Name;
    std::string (*Damage)(const std::string& stored);
};

void PrintTo(const DamageCase& value, std::ostream* out)
{
    *out << value.Name;
}

class DamagedValueTest : public ::testing::TestWithParam<DamageCase> { };

TEST_P(DamagedValueTest, LoadsAsEmpty)
{
    TempFolder temp;
    const std::string stored = Protected(ServiceKey, temp.Path());
    // Each damage must give an empty key, never an error or a wrong key.
    EXPECT_EQ(UnprotectKey(GetParam().Damage(stored), temp.Path()), "");
}

std::string Body(const std::string& stored)
{
    // Strips the mark, leaving only the Base64 body.
    return stored.substr(std::strlen(ProtectedKeyMark));
}

std::string Sealed(const std::string& stored)
{
    // Decodes the body into the raw sealed bytes; an empty string is returned if decoding fails.
    const std::optional<std::string> bytes = DecodeBase64(Body(stored));
    EXPECT_TRUE(bytes);
    return bytes.value_or(std::string());
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedValueTest,
    ::testing::Values(
        DamageCase { "MarkOnly", [](const std::string&) { return std::string(ProtectedKeyMark); } },
        DamageCase { "LastCharacterDropped",
            [](const std::string& s) { return s.substr(0, s.size() - 1); } },
        DamageCase {
            "NotBase64", [](const std::string& s) { return s.substr(0, s.size() - 4) + "!!!!"; } },
        DamageCase { "BlankInside",
            [](const std::string& s) {
                // Removes the character at size-8 and puts a blank in its place, keeping the
                // length; for a 60-character text, characters 0 to 51 are kept, then a blank, then
                // 53 to 59.
                return s.substr(0, s.size() - 8) + " " + s.substr(s.size() - 7);
            } },
        DamageCase { "CipherByteFlipped",
            [](const std::string& s) {
                std::string sealed = Sealed(s);
                // Flips the lowest bit of byte 14 of the sealed bytes, then encodes again, so only
                // authentication can catch the change.
                sealed[14] = static_cast<char>(sealed[14] ^ 1);
                return ProtectedKeyMark + EncodeBase64(sealed);
            } },
        DamageCase { "TagByteFlipped",
            [](const std::string& s) {
                std::string sealed = Sealed(s);
                // Flips the top bit of the last sealed byte.
                sealed.back() = static_cast<char>(sealed.back() ^ 0x80);
                return ProtectedKeyMark + EncodeBase64(sealed);
            } },
        DamageCase { "NonceChanged",
            [](const std::string& s) {
                std::string sealed = Sealed(s);
                // Changes byte 0 of the sealed bytes.
                sealed[0] = static_cast<char>(sealed[0] ^ 0x10);
                return ProtectedKeyMark + EncodeBase64(sealed);
            } },
        DamageCase { "TooShortForTag",
            [](const std::string& s) {
                // Keeps only 20 sealed bytes, too few for a complete value.
                return ProtectedKeyMark + EncodeBase64(Sealed(s).substr(0, 20));
            } }),
    [](const ::testing::TestParamInfo<DamageCase>& paramInfo) { return paramInfo.param.Name; });

TEST(KeyProtection, AnotherUsersValueLoadsAsEmpty)
{
    TempFolder temp;
    const std::string stored = Protected(ServiceKey, temp / "alice");
    // Bob's folder gets its own, different key file.
    Protected("other", temp / "bob");
    // A value sealed with Alice's key fails under Bob's key, and also in a folder with no key
    // file, where nothing is created.
    EXPECT_EQ(UnprotectKey(stored, temp / "bob"), "");
    EXPECT_EQ(UnprotectKey(stored, temp / "nobody"), "");
    EXPECT_EQ(UnprotectKey(stored, temp / "alice"), ServiceKey);
}

TEST(KeyProtection, DamagedKeyFileIsNeitherUsedNorReplaced)
{
    TempFolder temp;
    const std::string stored = Protected(ServiceKey, temp.Path());
    const std::string keyPath = CipherKeyPath(temp.Path());
    // Truncating the key file to 31 bytes makes it the wrong size.
    const std::string shortKey = temp.ReadFile("cfg.key").substr(0, 31);
    temp.MakeFile("cfg.key", shortKey);
    EXPECT_EQ(UnprotectKey(stored, temp.Path()), "");
    const Result<std::string> again = ProtectKey(ServiceKey, temp.Path());
    // A new protection must fail, naming the key path, and must not overwrite the damaged file.
    EXPECT_FALSE(again);
    EXPECT_NE(again.Error().find(keyPath), std::string::npos) << again.Error();
    EXPECT_EQ(temp.ReadFile("cfg.key"), shortKey);
}

// A user id no account of the test machine is expected to have.
constexpr uid_t OtherUser = 4242;

TEST(KeyProtection, KeyFileOfAnotherUserIsNeitherUsedNorReplaced)
{
    // Only root can hand a file to another owner, so the test is skipped otherwise.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving the key file to another user needs root";
    TempFolder temp;
    const std::string stored = Protected(ServiceKey, temp.Path());
    const std::string keyPath = CipherKeyPath(temp.Path());
    const std::string keyBytes = temp.ReadFile("cfg.key");
    // Open to others as well: a file that is not ours is not ours to change either.
    ASSERT_EQ(chmod(keyPath.c_str(), 0644), 0);
    ASSERT_EQ(chown(keyPath.c_str(), OtherUser, OtherUser), 0);

    EXPECT_EQ(UnprotectKey(stored, temp.Path()), "");
    // ReadCipherKey itself refuses the file, not only the unprotect path.
    EXPECT_FALSE(ReadCipherKey(temp.Path()));
    const Result<std::string> again = ProtectKey(ServiceKey, temp.Path());
    EXPECT_FALSE(again);
    const std::string& error = again.Error();
    EXPECT_NE(error.find(keyPath), std::string::npos) << error;
    EXPECT_NE(error.find("其他用户"), std::string::npos) << error;
    // The error names the key path and carries the expected phrase, but never the key being
    // protected.
    EXPECT_EQ(error.find(ServiceKey), std::string::npos) << error;

    struct stat status { };
    ASSERT_EQ(stat(keyPath.c_str(), &status), 0);
    // The foreign file keeps its owner, its loose mode and its bytes.
    EXPECT_EQ(status.st_uid, OtherUser);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    EXPECT_EQ(temp.ReadFile("cfg.key"), keyBytes);
}

class OpenKeyFileTest : public ::testing::TestWithParam<mode_t> { };

// Every mode in the list has bits beyond 0600, either group or other bits or, in 0744, the owner's
// execute bit.
TEST_P(OpenKeyFileTest, IsClosedToOthersAgainAndUsed)
{
    TempFolder temp;
    const std::string stored = Protected(ServiceKey, temp.Path());
    const std::string keyPath = CipherKeyPath(temp.Path());
    const std::string keyBytes = temp.ReadFile("cfg.key");

    // Reading for a load and obtaining for a save both close it again.
    ASSERT_EQ(chmod(keyPath.c_str(), GetParam()), 0);
    // A load still uses the loose key file and then tightens it to 0600.
    EXPECT_EQ(UnprotectKey(stored, temp.Path()), ServiceKey);
    EXPECT_EQ(ModeOf(keyPath), 0600u);

    ASSERT_EQ(chmod(keyPath.c_str(), GetParam()), 0);
    // A new protection also tightens the file again, keeping the same key bytes rather than making
    // a new key.
    const std::string again = Protected(ServiceKey, temp.Path());
    EXPECT_EQ(ModeOf(keyPath), 0600u);
    EXPECT_EQ(UnprotectKey(again, temp.Path()), ServiceKey);
    EXPECT_EQ(temp.ReadFile("cfg.key"), keyBytes);
}

INSTANTIATE_TEST_SUITE_P(Modes, OpenKeyFileTest,
    ::testing::Values(0644, 0640, 0604, 0660, 0666, 0606, 0620, 0602, 0744),
    [](const ::testing::TestParamInfo<mode_t>& paramInfo) {
        char name[16];
        // Names each case by its octal mode, e.g. 0644 gives "Mode0644".
        std::snprintf(name, sizeof name, "Mode%04o", static_cast<unsigned>(paramInfo.param));
        return std::string(name);
    });

TEST(KeyProtection, UnusableFolderFailsWithoutShowingTheKey)
{
    TempFolder temp;
    temp.MakeFile("file");
    // A path under a regular file, an empty path, a relative path and a folder under /proc/self
    // must all fail with a non-empty error that never contains the key.
    for (const std::string& folder : { temp / "file/talvik", std::string(),
             std::string("relative/talvik"), std::string("/proc/self/talvik") }) {
        const Result<std::string> stored = ProtectKey(ServiceKey, folder);
        EXPECT_FALSE(stored) << folder;
        EXPECT_FALSE(stored.Error().empty());
        EXPECT_EQ(stored.Error().find(ServiceKey), std::string::npos) << stored.Error();
    }
}

TEST(CipherKeyFile, CallersStartingTogetherShareOneKey)
{
    TempFolder temp;
    const std::string folder = temp / "talvik";
    constexpr std::size_t Count = 8;
    std::vector<std::string> keys(Count);
    // Not vector<bool>: its packed bits would be shared between the threads.
    std::vector<int> ok(Count, 0);
    // The latch holds all eight threads until each has arrived, so their first calls to
    // ObtainCipherKey overlap.
    std::latch start(static_cast<std::ptrdiff_t>(Count));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < Count; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            const Result<std::string> key = ObtainCipherKey(folder);
            // A failed call stores its error text in keys, so a mismatch message shows why it
            // failed.
            ok[i] = key.Ok();
            keys[i] = key ? key.Value() : key.Error();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < Count; ++i) {
        EXPECT_TRUE(ok[i]) << i;
        // All callers must get the one key, so only one key file may have been created.
        EXPECT_EQ(keys[i], keys[0]) << i;
    }
    EXPECT_EQ(keys[0].size(), CipherKeySize);
    // The key on disk must be the one every caller received.
    const Result<std::optional<std::string>> reread = ReadCipherKey(folder);
    ASSERT_RESULT(reread);
    EXPECT_EQ(reread.Value(), keys[0]);
}

struct Base64Case {
    std::string Bytes;
    std::string Text;
};

TEST(Base64, EncodesAndDecodesPadding)
{
    // Standard padding: one byte gives two "=", two bytes give one "=", and three bytes give none;
    // zero and 0xFF bytes round-trip too.
    for (const Base64Case& c :
        { Base64Case { "", "" }, Base64Case { "f", "Zg==" }, Base64Case { "fo", "Zm8=" },
            Base64Case { "foo", "Zm9v" }, Base64Case { std::string("\0\xFF\x10", 3), "AP8Q" } }) {
        EXPECT_EQ(EncodeBase64(c.Bytes), c.Text);
        EXPECT_EQ(DecodeBase64(c.Text), c.Bytes) << c.Text;
    }
    // Rejected: a length that is not a multiple of four, characters outside the alphabet, a blank,
    // too much padding, padding inside the text, two padded blocks joined, and padding alone.
    for (const char* bad : { "Zg=", "Zm9v!", "Zm 9", "Z===", "****", "Zg==Zg==", "Z=g=", "====" })
        EXPECT_EQ(DecodeBase64(bad), std::nullopt) << bad;
}

} // namespace
} // namespace talvik
