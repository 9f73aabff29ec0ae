// The desktop's pictures folder without HOME: a private folder of this user's in the temporary
// directory, and nothing written where another user could have planted a link or an open folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/desktop/DesktopBridge.h"
#include "tests/support/LogCapture.h"

namespace {

// Sets or unsets a variable for the life of the object.
class ScopedEnv {
public:
    // The old value is copied into mOld before the change, because setenv or unsetenv may
    // invalidate the pointer getenv returned. A null value unsets the variable for the scope.
    ScopedEnv(const char* name, const char* value) : mName(name) {
        if (const char* old = std::getenv(name)) mOld = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (mOld)
            ::setenv(mName.c_str(), mOld->c_str(), 1);
        else
            ::unsetenv(mName.c_str());
    }

private:
    std::string mName;
    // Empty when the variable was not set before, which differs from set to an empty string: the
    // destructor then unsets it instead of restoring a value.
    std::optional<std::string> mOld;
};

struct PlantedCase {
    // Also becomes the last part of the generated test's name, so it must be unique and hold only
    // letters and digits.
    const char* name;
    // What another user left at the folder's place (tmp: the temporary directory, with a slash).
    std::function<void(const std::string& folder, const std::string& tmp)> plant;
    // True expects the folder's path back, with mode 0700; false expects an empty path and a log
    // line giving the reason.
    bool usable;
};

const PlantedCase kCases[] = {
    {"Nothing", [](const std::string&, const std::string&) {}, true},
    {"OurPrivateFolder", [](const std::string& folder, const std::string&) { ::mkdir(folder.c_str(), 0700); },
     true},
    {"ALinkToAnotherFolder",
     [](const std::string& folder, const std::string& tmp) {
         // The target is ours and set to 0700, so the link itself is the only thing left to
         // refuse.
         std::filesystem::create_directory(tmp + "elsewhere");
         ::chmod((tmp + "elsewhere").c_str(), 0700);
         std::filesystem::create_directory_symlink(tmp + "elsewhere", folder);
     },
     false},
    {"AFolderOpenToOthers",
     [](const std::string& folder, const std::string&) {
         ::mkdir(folder.c_str(), 0700);
         ::chmod(folder.c_str(), 0777);
     },
     false},
    {"AFile", [](const std::string& folder, const std::string&) { std::ofstream(folder) << "x"; }, false},
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages instead of
// the struct's raw bytes.
void PrintTo(const PlantedCase& c, std::ostream* out) {
    *out << c.name;
}

class PicturesFolderTest : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PicturesFolderTest, WithoutHomeOnlyAPrivateFolderOfOursIsUsed) {
    // A writable array, since mkdtemp replaces the six X's in place.
    char pattern[] = "/tmp/zw-pictures-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string tmp = std::string(pattern) + "/";
    const std::string folder = tmp + "Zigwalk-" + std::to_string(::geteuid());
    GetParam().plant(folder, tmp);
    zwtest::LogCapture log(false);
    std::string dir;
    {
        // The inner block puts the variables back before the checks run. TMPDIR ends with a slash
        // here and has none in the owner test below, so both forms are covered.
        ScopedEnv home("HOME", nullptr), config("XDG_CONFIG_HOME", nullptr), temp("TMPDIR", tmp.c_str());
        dir = eng::DesktopBridge::picturesDirectory();
    }
    if (GetParam().usable) {
        EXPECT_EQ(dir, folder);
        // lstat does not follow links, so a link to a directory would fail the S_ISDIR check. In
        // the Nothing case this also shows that the call created the folder.
        struct stat st {};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    } else {
        EXPECT_EQ(dir, "");
        EXPECT_TRUE(log.contains("is not a private folder of this user")) << log.text();
    }
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}

INSTANTIATE_TEST_SUITE_P(Planted, PicturesFolderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PlantedCase>& info) { return info.param.name; });

// A folder of someone else's at the place (possible to stage as root only).
TEST(PicturesFolderOwnerTest, AFolderOwnedByAnotherUserIsNotUsed) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    char pattern[] = "/tmp/zw-pictures-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // Past the skip the effective user id is 0, hence the fixed suffix.
    const std::string folder = std::string(pattern) + "/Zigwalk-0";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // The mode stays 0700, so only the owner differs from a usable folder.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    std::string dir;
    {
        ScopedEnv home("HOME", nullptr), config("XDG_CONFIG_HOME", nullptr), temp("TMPDIR", pattern);
        dir = eng::DesktopBridge::picturesDirectory();
    }
    EXPECT_EQ(dir, "");
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}

}  // namespace
