// File access for the engine and the game: assets are read by bare name through an ordered list of
// search paths under the assets root; per-player files live in the writable (user data) directory
// and are written atomically so that quitting mid-write never leaves a half-written file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class FileUtils {
public:
    // Process-wide instance; everything is used from the main thread.
    static FileUtils& instance();

    // The directory the search paths are relative to. A trailing slash is added when missing.
    void setAssetsRoot(const std::string& dir);
    const std::string& getAssetsRoot() const { return mAssetsRoot; }

    // Search paths are tried in order. The default list is {""}: the assets root itself. A relative
    // entry is resolved against the assets root at lookup time; an absolute entry is used as is.
    // Entries are kept with a trailing slash (except the empty one).
    void addSearchPath(const std::string& path);
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return mSearchPaths; }

    // Resolves an asset name to a full path of an existing regular file: an absolute name that
    // exists is returned unchanged; otherwise the first search path that holds the name wins.
    // A relative name whose ".." components would leave the assets root (or, for an absolute
    // search path outside the root, that search path) is rejected. Returns "" and logs when the
    // file is not found or the name is rejected.
    std::string fullPathForFilename(const std::string& name);
    // The same without a copy: the cached full path ("" when not found), valid until the search
    // paths or the assets root change.
    const std::string& fullPathOf(const std::string& name);
    bool isFileExist(const std::string& name);

    // Whole-file reads by asset name or absolute path; empty (with a log line) on failure.
    std::string getStringFromFile(const std::string& name);
    std::vector<uint8_t> getDataFromFile(const std::string& name);

    // Forgets every cached name resolution (done automatically when the search paths change).
    void purgeCachedEntries() {
        mFullPathCache.clear();
        ++mResolutionGeneration;
    }
    // Changes whenever names may resolve differently (search paths, assets root, a purge): caches of
    // resolved names elsewhere compare it and start over.
    unsigned getResolutionGeneration() const { return mResolutionGeneration; }

    // The user data directory, always with a trailing slash, created with its parents on first use.
    // Resolution order: setWritablePath() (the executable's --data-dir), $ZIGWALK_DATA_DIR,
    // $XDG_DATA_HOME/zigwalk/, $HOME/.local/share/zigwalk/.
    std::string getWritablePath();
    // An empty dir removes the override.
    void setWritablePath(const std::string& dir);

    // Atomic replacement of a file: the bytes go to a temporary file in the same directory, which
    // is synced and renamed over path (the directory is synced too). A relative path is taken
    // relative to the writable path and may not leave it. Returns false (and logs) on failure, in
    // which case the previous content of path is untouched.
    bool writeStringToFile(const std::string& text, const std::string& path);
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& path);
    // Told the full path of every file the two calls above replaced (after the rename): a
    // platform whose files live in memory until it stores them (the web page) keeps them then.
    void setFileWrittenListener(std::function<void(const std::string& path)> listener) {
        mFileWritten = std::move(listener);
    }

    // mkdir -p; true when the directory exists afterwards.
    static bool createDirectories(const std::string& dir);
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
    // Lexical normalisation: removes "." and empty components and resolves ".." against the
    // preceding component. Returns false when a ".." would climb above the start of the path.
    static bool normalizePath(const std::string& path, std::string& out);

private:
    FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    std::string resolveFullPath(const std::string& name, bool logMiss);
    // The full path of an asset name: the cache's entry, `name` itself when absolute, or nullptr.
    const std::string* lookUp(const std::string& name, bool logMiss);
    // The search paths as normalised directories, made again when the paths or the root change.
    void refreshSearchDirs();
    std::string resolveSearchDir(const std::string& searchPath) const;
    bool writeBytesToFile(const char* bytes, size_t size, const std::string& path);

    std::string mAssetsRoot;
    std::vector<std::string> mSearchPaths;
    std::unordered_map<std::string, std::string> mFullPathCache;
    struct SearchDir {
        std::string dir;          // normalised, resolved against the assets root
        bool usable = false;      // it normalises (no ".." above its start)
        bool withinRoot = false;  // names resolved in it may use the whole assets root
    };
    std::vector<SearchDir> mSearchDirs;
    std::string mNormalRoot;
    unsigned mSearchDirsGeneration = 0;
    bool mSearchDirsKnown = false;
    std::string mJoined, mCandidate;  // a lookup's candidate path, kept for its storage
    unsigned mResolutionGeneration = 0;
    std::string mWritableOverride;
    std::string mCreatedWritablePath;  // the last writable path known to exist
    std::function<void(const std::string&)> mFileWritten;
};

}  // namespace eng
