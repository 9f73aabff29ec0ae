// TextureCache: a picture that fails to decode is remembered, so that it is not decoded (and a huge
// surface allocated) again on every use, until the file or the search paths change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/io/FileUtils.h"
#include "engine/render/Texture.h"

namespace {

// Decodes a picture whose bytes start with "ok", fails on anything else; counts its attempts.
class CountingBackend : public eng::TextureBackend {
public:
    explicit CountingBackend(int& decodes) : mDecodes(decodes) {}
    bool createFromEncoded(const std::vector<uint8_t>& bytes, const std::string&, int& width, int& height,
                           uint32_t& handle) override {
        ++mDecodes;
        if (bytes.size() < 2 || bytes[0] != 'o' || bytes[1] != 'k') return false;
        width = height = 4;
        handle = 1;
        return true;
    }
    bool createFromPixels(const uint8_t*, int, int, uint32_t& handle) override {
        handle = 1;
        return true;
    }

private:
    int& mDecodes;
};

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

TEST(TextureCacheTest, AFailedDecodeIsRememberedUntilTheFileOrTheSearchPathsChange) {
    char pattern[] = "/tmp/zw-texture-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = std::string(pattern) + "/";
    eng::FileUtils& files = eng::FileUtils::instance();
    const std::vector<std::string> before = files.getSearchPaths();
    files.setSearchPaths({dir});
    int decodes = 0;
    eng::TextureCache& cache = eng::TextureCache::instance();
    cache.setBackend(std::make_unique<CountingBackend>(decodes));

    writeFile(dir + "huge.png", "claims 16384x16384");
    for (int use = 0; use < 5; ++use) EXPECT_EQ(cache.addImage("huge.png"), nullptr);
    EXPECT_EQ(decodes, 1) << "decoded again on every use";

    // Another file under the same name is tried again.
    writeFile(dir + "huge.png", "claims 16384x16384 and more");
    EXPECT_EQ(cache.addImage("huge.png"), nullptr);
    EXPECT_EQ(decodes, 2);
    EXPECT_EQ(cache.addImage("huge.png"), nullptr);
    EXPECT_EQ(decodes, 2);

    // Search paths that change may make the name another file: tried again.
    files.setSearchPaths({dir, dir + "more/"});
    EXPECT_EQ(cache.addImage("huge.png"), nullptr);
    EXPECT_EQ(decodes, 3);

    // Once the file is fixed it loads.
    writeFile(dir + "huge.png", "ok, a small picture");
    eng::Texture* fixed = cache.addImage("huge.png");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(decodes, 4);
    EXPECT_EQ(cache.addImage("huge.png"), fixed);
    EXPECT_EQ(decodes, 4);

    cache.setBackend(nullptr);
    files.setSearchPaths(before);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace

// A name once loaded skips the path lookup, but only under the search paths it was found with:
// search paths that put another file first under that name give that file's texture.
TEST(TextureCacheTest, ANameLoadedBeforeFollowsTheSearchPaths) {
    char pattern[] = "/tmp/zw-texture-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = std::string(pattern) + "/";
    std::filesystem::create_directories(dir + "hd/");
    eng::FileUtils& files = eng::FileUtils::instance();
    const std::vector<std::string> before = files.getSearchPaths();
    int decodes = 0;
    eng::TextureCache& cache = eng::TextureCache::instance();
    cache.setBackend(std::make_unique<CountingBackend>(decodes));
    writeFile(dir + "star.png", "ok, the plain star");
    writeFile(dir + "hd/star.png", "ok, the sharper star");

    files.setSearchPaths({dir});
    eng::Texture* plain = cache.addImage("star.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(cache.addImage("star.png"), plain);
    EXPECT_EQ(decodes, 1);

    files.setSearchPaths({dir + "hd/", dir});
    eng::Texture* sharper = cache.addImage("star.png");
    ASSERT_NE(sharper, nullptr);
    EXPECT_NE(sharper, plain);
    EXPECT_EQ(sharper->getPath(), dir + "hd/star.png");
    EXPECT_EQ(cache.addImage("star.png"), sharper);

    // Back to the first paths: the plain star's texture is still loaded and is found again.
    files.setSearchPaths({dir});
    EXPECT_EQ(cache.addImage("star.png"), plain);
    EXPECT_EQ(decodes, 2);

    cache.setBackend(nullptr);
    files.setSearchPaths(before);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
