/*
 * Folds a directory tree into one 64-bit FNV-1a value. The tree is walked recursively, the
 * relative paths are sorted, and each path and its file's bytes then feed one running hash. The
 * result is kept per root for the life of the process, so later changes on disk do not alter it.
 */
#include "replay/ContentHash.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "engine/io/FileUtils.h"

namespace replay {

namespace {

constexpr uint64_t kOffset = 0xcbf29ce484222325ULL;
constexpr uint64_t kPrime = 0x100000001b3ULL;

bool leftOut(const std::string& relative) {
    // The prefix must open the path: "sound/a.ogg" is left out, "maps/sound/a.ogg" is hashed.
    for (const char* dir : {"sound/", "fonts/", "background/"})
        if (relative.rfind(dir, 0) == 0) return true;
    return false;
}

void listFiles(const std::string& root, const std::string& relative, std::vector<std::string>& out) {
    DIR* dir = ::opendir((root + "/" + relative).c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = relative.empty() ? name : relative + "/" + name;
        struct stat st {};
        if (::stat((root + "/" + path).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            listFiles(root, path, out);
        } else if (S_ISREG(st.st_mode) && !leftOut(path)) {
            out.push_back(path);
        }
    }
    ::closedir(dir);
}

// Takes the running value and returns the new one, so a file read in pieces hashes as if read
// whole.
uint64_t hashBytes(uint64_t h, const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= kPrime;
    }
    return h;
}

}  // namespace

uint64_t hashOfBytes(const uint8_t* bytes, size_t size) {
    return hashBytes(kOffset, bytes, size);
}

uint64_t contentHash(const std::string& assetsRoot) {
    static std::map<std::string, uint64_t> cache;
    if (auto it = cache.find(assetsRoot); it != cache.end()) return it->second;
    std::vector<std::string> files;
    listFiles(assetsRoot, "", files);
    // Returns before the cache is written, so a root that gave nothing is walked again on the next
    // call.
    if (files.empty()) return 0;
    // readdir promises no order; unsorted, equal trees could hash differently.
    std::sort(files.begin(), files.end());
    uint64_t h = kOffset;
    std::vector<unsigned char> buffer(1 << 16);
    for (const std::string& path : files) {
        // The extra byte is the terminating zero, which keeps path and content apart: "a" holding
        // "bc" differs from "ab" holding "c".
        h = hashBytes(h, reinterpret_cast<const unsigned char*>(path.c_str()), path.size() + 1);
        FILE* file = std::fopen((assetsRoot + "/" + path).c_str(), "rb");
        if (!file) continue;
        size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
            h = hashBytes(h, buffer.data(), n);
        std::fclose(file);
    }
    cache[assetsRoot] = h;
    return h;
}

uint64_t currentContentHash() {
    return contentHash(eng::FileUtils::instance().getAssetsRoot());
}

std::string contentHashText(uint64_t hash) {
    char text[24];
    // Leading zeros are kept, so 255 gives "00000000000000ff".
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace replay
