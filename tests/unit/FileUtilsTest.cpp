// FileUtils: search path order, rejected names, whole-file reads, writable path resolution and
// atomic writes, each against a fresh temporary directory.
#include "engine/io/FileUtils.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

std::string makeTempDir() {
    char pattern[] = "/tmp/zw-fileutils-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    return dir ? std::string(dir) + "/" : std::string();
}

void removeTree(const std::string& path) {
    std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path.c_str());
}

void writeFile(const std::string& path, const std::string& text) {
    size_t slash = path.rfind('/');
    eng::FileUtils::createDirectories(path.substr(0, slash));
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mTemp = makeTempDir();
        ASSERT_FALSE(mTemp.empty());
        mRoot = mTemp + "assets/";
        eng::FileUtils::createDirectories(mRoot);
        auto& fu = eng::FileUtils::instance();
        fu.setAssetsRoot(mRoot);
        fu.setSearchPaths({""});
        fu.setWritablePath("");
        eng::setLogSink([this](eng::LogLevel, const std::string& line) { mLog.push_back(line); });
    }
    void TearDown() override {
        eng::setLogSink({});
        removeTree(mTemp);
    }
    bool logged(const std::string& part) const {
        for (const auto& line : mLog)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    std::string mTemp;
    std::string mRoot;
    std::vector<std::string> mLog;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderAndFirstHitWins) {
    auto& fu = eng::FileUtils::instance();
    writeFile(mRoot + "top.txt", "root");
    writeFile(mRoot + "res/top.txt", "res");
    writeFile(mRoot + "res/both.txt", "res");
    writeFile(mRoot + "fonts/both.txt", "fonts");
    writeFile(mRoot + "fonts/only.txt", "fonts");
    writeFile(mRoot + "fonts/sub/deep.txt", "deep");
    writeFile(mRoot + "json/x.json", "{}");
    fu.addSearchPath("res");
    fu.addSearchPath("fonts/");
    EXPECT_EQ(fu.getSearchPaths(), (std::vector<std::string>{"", "res/", "fonts/"}));

    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"top.txt", mRoot + "top.txt"},          // the default (root) comes before appended paths
        {"both.txt", mRoot + "res/both.txt"},    // appended in order: res before fonts
        {"only.txt", mRoot + "fonts/only.txt"},  // falls through to the last path
        {"sub/deep.txt", mRoot + "fonts/sub/deep.txt"},
        {"json/x.json", mRoot + "json/x.json"},               // relative names resolve through the root too
        {"res/../fonts/only.txt", mRoot + "fonts/only.txt"},  // moving inside the root is fine
        {"./top.txt", mRoot + "top.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fu.fullPathForFilename(c.name), c.expected) << c.name;
        EXPECT_TRUE(fu.isFileExist(c.name)) << c.name;
    }
    EXPECT_EQ(fu.getStringFromFile("both.txt"), "res");

    // Reordering the list changes the winner (the resolution cache must not keep the old answer).
    fu.setSearchPaths({"fonts", "res"});
    EXPECT_EQ(fu.getStringFromFile("both.txt"), "fonts");
    EXPECT_EQ(fu.getStringFromFile("top.txt"), "res");
    EXPECT_FALSE(fu.isFileExist("json/x.json"));  // "" is no longer in the list
}

TEST_F(FileUtilsTest, AbsoluteSearchPathsAndNames) {
    auto& fu = eng::FileUtils::instance();
    std::string outside = mTemp + "extra/";
    writeFile(outside + "e.txt", "extra");
    writeFile(mTemp + "secret.txt", "secret");
    fu.addSearchPath(outside);
    EXPECT_EQ(fu.fullPathForFilename("e.txt"), outside + "e.txt");
    // An absolute name that exists is returned as it stands, whatever the search paths.
    EXPECT_EQ(fu.fullPathForFilename(mTemp + "secret.txt"), mTemp + "secret.txt");
    EXPECT_EQ(fu.fullPathForFilename(mTemp + "nope.txt"), "");
    // A name that climbs out of an outside search path is as rejected as one leaving the root.
    EXPECT_EQ(fu.fullPathForFilename("../secret.txt"), "");
}

TEST_F(FileUtilsTest, NamesThatLeaveTheAssetsRootAreRejected) {
    auto& fu = eng::FileUtils::instance();
    writeFile(mTemp + "secret.txt", "secret");
    writeFile(mRoot + "res/a.txt", "a");
    fu.addSearchPath("res");
    // Each of these reaches the file outside the root from at least one search path.
    for (const char* name :
         {"../secret.txt", "res/../../secret.txt", "../../secret.txt", "a/../../secret.txt"}) {
        EXPECT_EQ(fu.fullPathForFilename(name), "") << name;
        EXPECT_FALSE(fu.isFileExist(name)) << name;
        EXPECT_EQ(fu.getStringFromFile(name), "") << name;
    }
    // Climbing out from every search path is reported as a rejection.
    mLog.clear();
    EXPECT_EQ(fu.fullPathForFilename("../../secret.txt"), "");
    EXPECT_TRUE(logged("rejected"));
    // From the "res" search path, "../res/a.txt" stays inside the root and is allowed.
    EXPECT_EQ(fu.fullPathForFilename("../res/a.txt"), mRoot + "res/a.txt");
}

TEST_F(FileUtilsTest, MissingFilesAreEmptyWithALogLine) {
    auto& fu = eng::FileUtils::instance();
    EXPECT_EQ(fu.fullPathForFilename("missing.png"), "");
    EXPECT_TRUE(logged("missing.png"));
    mLog.clear();
    EXPECT_TRUE(fu.getStringFromFile("missing.png").empty());
    EXPECT_TRUE(fu.getDataFromFile("missing.png").empty());
    EXPECT_TRUE(logged("missing.png"));
    EXPECT_EQ(fu.fullPathForFilename(""), "");
    // A directory is not a file.
    eng::FileUtils::createDirectories(mRoot + "dir");
    EXPECT_FALSE(fu.isFileExist("dir"));

    // A file found once and then deleted is not reported from the cache.
    writeFile(mRoot + "gone.txt", "x");
    EXPECT_TRUE(fu.isFileExist("gone.txt"));
    std::remove((mRoot + "gone.txt").c_str());
    EXPECT_FALSE(fu.isFileExist("gone.txt"));
    EXPECT_EQ(fu.getStringFromFile("gone.txt"), "");
}

// Lexical normalisation, which every lookup runs on each candidate (into a kept string: the
// output may hold a longer earlier path, or be the input itself).
TEST(FileUtilsNormalize, ComponentsAndClimbs) {
    struct Case {
        const char* path;
        bool ok;
        const char* expected;
    } cases[] = {
        {"a/b/c", true, "a/b/c"},
        {"/a/b/c", true, "/a/b/c"},
        {"a//b/./c/", true, "a/b/c"},
        {"a/b/../c", true, "a/c"},
        {"/a/../b", true, "/b"},
        {"/a/..", true, "/"},
        {"a/..", true, ""},
        {"a/b/../../c/d/..", true, "c"},
        {"./.", true, ""},
        {"/", true, "/"},
        {"", true, ""},
        {"..", false, ""},
        {"a/../..", false, ""},
        {"/../a", false, ""},
    };
    std::string out = "/a/long/earlier/path/that/is/longer/than/any/case";
    for (const Case& c : cases) {
        EXPECT_EQ(eng::FileUtils::normalizePath(c.path, out), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(out, c.expected) << c.path;
        }
        std::string same = c.path;
        EXPECT_EQ(eng::FileUtils::normalizePath(same, same), c.ok) << c.path << " in place";
        if (c.ok) {
            EXPECT_EQ(same, c.expected) << c.path << " in place";
        }
    }
}

// A name that is not found is looked up afresh every time: a file that appears later is found,
// and fullPathOf gives the same answers as fullPathForFilename.
TEST_F(FileUtilsTest, AMissIsNotRememberedAndTheCachedPathMatches) {
    auto& fu = eng::FileUtils::instance();
    fu.addSearchPath("res");
    EXPECT_FALSE(fu.isFileExist("later.txt"));
    EXPECT_EQ(fu.fullPathOf("later.txt"), "");
    writeFile(mRoot + "res/later.txt", "x");
    EXPECT_TRUE(fu.isFileExist("later.txt"));
    EXPECT_EQ(fu.fullPathOf("later.txt"), mRoot + "res/later.txt");
    EXPECT_EQ(fu.fullPathOf("later.txt"), fu.fullPathForFilename("later.txt"));
    // A search path added afterwards that holds the name first wins from then on.
    writeFile(mRoot + "later.txt", "root");
    fu.setSearchPaths({"", "res"});
    EXPECT_EQ(fu.fullPathOf("later.txt"), mRoot + "later.txt");
}

TEST_F(FileUtilsTest, WholeFileReadsKeepEveryByte) {
    std::string binary("a\0b\r\n\xff", 6);
    binary += std::string(100000, 'z');
    writeFile(mRoot + "blob.bin", binary);
    writeFile(mRoot + "empty.txt", "");
    auto& fu = eng::FileUtils::instance();
    EXPECT_EQ(fu.getStringFromFile("blob.bin"), binary);
    auto data = fu.getDataFromFile("blob.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), binary);
    EXPECT_TRUE(fu.isFileExist("empty.txt"));
    EXPECT_EQ(fu.getStringFromFile("empty.txt"), "");
}

TEST_F(FileUtilsTest, WritablePathResolutionOrder) {
    auto& fu = eng::FileUtils::instance();
    const std::string flag = mTemp + "flag", env = mTemp + "env", xdg = mTemp + "xdg", home = mTemp + "home";
    struct Case {
        const char* what;
        bool useFlag, useEnv, useXdg;
        std::string expected;
    } cases[] = {
        {"flag wins", true, true, true, flag + "/"},
        {"then ZIGWALK_DATA_DIR", false, true, true, env + "/"},
        {"then XDG_DATA_HOME", false, false, true, xdg + "/zigwalk/"},
        {"then HOME", false, false, false, home + "/.local/share/zigwalk/"},
    };
    for (const auto& c : cases) {
        fu.setWritablePath(c.useFlag ? flag : "");
        if (c.useEnv)
            ::setenv("ZIGWALK_DATA_DIR", env.c_str(), 1);
        else
            ::unsetenv("ZIGWALK_DATA_DIR");
        if (c.useXdg)
            ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", home.c_str(), 1);
        std::string path = fu.getWritablePath();
        EXPECT_EQ(path, c.expected) << c.what;
        struct stat st;
        EXPECT_TRUE(::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << c.what << ": not created";
    }
    // A relative XDG_DATA_HOME is not valid and is skipped; an empty variable counts as unset.
    ::setenv("ZIGWALK_DATA_DIR", "", 1);
    ::setenv("XDG_DATA_HOME", "relative/dir", 1);
    EXPECT_EQ(fu.getWritablePath(), home + "/.local/share/zigwalk/");
}

TEST_F(FileUtilsTest, AtomicWriteReplacesAndLeavesNoTemporaries) {
    auto& fu = eng::FileUtils::instance();
    const std::string data = mTemp + "data/";
    fu.setWritablePath(data);
    ASSERT_EQ(fu.getWritablePath(), data);
    // The platform hears the full path of every file replaced, and of nothing else.
    std::vector<std::string> heard;
    fu.setFileWrittenListener([&heard](const std::string& path) { heard.push_back(path); });

    EXPECT_TRUE(fu.writeStringToFile("first", data + "save.txt"));
    EXPECT_TRUE(fu.writeStringToFile("second", data + "save.txt"));
    EXPECT_EQ(readFile(data + "save.txt"), "second");
    // A relative path lands in the writable directory, sub-folders are created.
    EXPECT_TRUE(fu.writeStringToFile("shot", "shots/score.png"));
    EXPECT_EQ(readFile(data + "shots/score.png"), "shot");
    auto names = listDir(data);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"save.txt", "shots"}));

    // Relative paths may not climb out of the data directory.
    EXPECT_FALSE(fu.writeStringToFile("x", "../escaped.txt"));
    EXPECT_FALSE(fu.writeStringToFile("x", ""));
    EXPECT_FALSE(fu.writeStringToFile("x", "."));
    struct stat st;
    EXPECT_NE(::stat((mTemp + "escaped.txt").c_str(), &st), 0);

    // A failing rename (the target is a directory) reports false and cleans up its temporary.
    eng::FileUtils::createDirectories(data + "adir");
    EXPECT_FALSE(fu.writeStringToFile("x", data + "adir"));
    for (const auto& name : listDir(data)) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    EXPECT_EQ(heard,
              (std::vector<std::string>{data + "save.txt", data + "save.txt", data + "shots/score.png"}));
    fu.setFileWrittenListener({});
}

// A writer killed at a random moment leaves either the old or the new content, never a mix or a
// truncated file.
TEST_F(FileUtilsTest, WriterKilledMidWriteLeavesAWholeFile) {
    const std::string target = mTemp + "whole.txt";
    const size_t size = 4 << 20;
    const std::string a(size, 'A'), b(size, 'B');
    ASSERT_TRUE(eng::FileUtils::instance().writeStringToFile(a, target));
    for (int round = 0; round < 5; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) eng::FileUtils::instance().writeStringToFile(i % 2 ? a : b, target);
        }
        ::usleep(20000 + 15000 * round);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::string content = readFile(target);
        ASSERT_EQ(content.size(), size) << "round " << round;
        EXPECT_TRUE(content == a || content == b) << "round " << round << ": mixed content";
    }
}

}  // namespace

// The executable takes --assets as given on the command line; what it resolves is fed back in
// (a texture's path, a sheet's picture), so a relative root must not be applied twice.
TEST_F(FileUtilsTest, RelativeAssetsRootResolvesToAbsolutePaths) {
    auto& fu = eng::FileUtils::instance();
    writeFile(mRoot + "res/pic.txt", "x");
    char* cwd = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(mTemp.c_str()), 0);
    fu.setAssetsRoot("assets");
    fu.addSearchPath("res");
    const std::string full = fu.fullPathForFilename("pic.txt");
    EXPECT_EQ(full.front(), '/');
    EXPECT_EQ(fu.fullPathForFilename(full), full);
    EXPECT_EQ(fu.getStringFromFile(full), "x");
    ASSERT_EQ(::chdir(cwd), 0);
    std::free(cwd);
}
