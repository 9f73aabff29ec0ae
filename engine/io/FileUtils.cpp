#include "engine/io/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace eng {
namespace {

std::string withTrailingSlash(const std::string& dir) {
    if (dir.empty() || dir.back() == '/') return dir;
    return dir + "/";
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when path (normalised) is base itself or lies below it. An empty base is the current
// directory, which holds every relative path that does not climb out of it.
bool isWithin(const std::string& path, const std::string& base) {
    if (base.empty()) return !FileUtils::isAbsolutePath(path);
    if (base == "/") return FileUtils::isAbsolutePath(path);
    if (path.size() < base.size() || path.compare(0, base.size(), base) != 0) return false;
    return path.size() == base.size() || path[base.size()] == '/';
}

std::string envValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool readWholeFile(const std::string& path, std::string& out) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    out.clear();
    char buffer[16384];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) out.append(buffer, n);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

FileUtils::FileUtils() : mSearchPaths{""} {}

bool FileUtils::normalizePath(const std::string& path, std::string& out) {
    if (&path == &out) {
        const std::string copy = path;
        return normalizePath(copy, out);
    }
    // Written straight into `out`, whose storage is kept: lookups normalise every candidate.
    const bool absolute = isAbsolutePath(path);
    out.assign(absolute ? "/" : "");
    const size_t floor = out.size();  // where the first component starts
    size_t parts = 0;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const size_t length = end - start;
        if (length == 2 && path[start] == '.' && path[start + 1] == '.') {
            if (parts == 0) return false;
            --parts;
            out.resize(parts == 0 ? floor : out.rfind('/'));
        } else if (length > 0 && !(length == 1 && path[start] == '.')) {
            if (parts > 0) out += '/';
            out.append(path, start, length);
            ++parts;
        }
        start = end + 1;
    }
    return true;
}

bool FileUtils::createDirectories(const std::string& dir) {
    if (dir.empty()) return true;
    if (isDirectory(dir)) return true;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        partial = dir.substr(0, pos);
        if (partial.empty() || partial == "/") continue;
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            ENG_LOGE("FileUtils::createDirectories: cannot create %s: %s", partial.c_str(),
                     std::strerror(errno));
            return false;
        }
    }
    return isDirectory(dir);
}

void FileUtils::setAssetsRoot(const std::string& dir) {
    // Resolved names are handed back to us (a texture path, a sheet's picture): keep them absolute
    // so that a relative root given on the command line is not applied twice.
    std::string root = dir;
    if (!root.empty() && root[0] != '/') {
        if (char* real = ::realpath(root.c_str(), nullptr)) {
            root = real;
            std::free(real);
        }
    }
    mAssetsRoot = withTrailingSlash(root);
    purgeCachedEntries();
}

void FileUtils::addSearchPath(const std::string& path) {
    mSearchPaths.push_back(withTrailingSlash(path));
    purgeCachedEntries();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    mSearchPaths.clear();
    for (const auto& path : paths) mSearchPaths.push_back(withTrailingSlash(path));
    purgeCachedEntries();
}

std::string FileUtils::resolveSearchDir(const std::string& searchPath) const {
    if (isAbsolutePath(searchPath)) return searchPath;
    return mAssetsRoot + searchPath;
}

std::string FileUtils::fullPathForFilename(const std::string& name) {
    return resolveFullPath(name, true);
}

const std::string& FileUtils::fullPathOf(const std::string& name) {
    static const std::string kNone;
    const std::string* found = lookUp(name, true);
    return found ? *found : kNone;
}

std::string FileUtils::resolveFullPath(const std::string& name, bool logMiss) {
    const std::string* found = lookUp(name, logMiss);
    return found ? *found : std::string();
}

void FileUtils::refreshSearchDirs() {
    if (mSearchDirsGeneration == mResolutionGeneration && mSearchDirsKnown) return;
    normalizePath(mAssetsRoot, mNormalRoot);
    mSearchDirs.resize(mSearchPaths.size());
    for (size_t i = 0; i < mSearchPaths.size(); ++i) {
        SearchDir& d = mSearchDirs[i];
        d.usable = normalizePath(resolveSearchDir(mSearchPaths[i]), d.dir);
        // Names may move between folders of the assets root but never leave it; a search path
        // that lies outside the root confines names to itself.
        d.withinRoot = d.usable && isWithin(d.dir, mNormalRoot);
    }
    mSearchDirsGeneration = mResolutionGeneration;
    mSearchDirsKnown = true;
}

const std::string* FileUtils::lookUp(const std::string& name, bool logMiss) {
    if (name.empty()) {
        if (logMiss) ENG_LOGW("FileUtils::fullPathForFilename: empty file name");
        return nullptr;
    }
    if (isAbsolutePath(name)) {
        if (isRegularFile(name)) return &name;
        if (logMiss) ENG_LOGW("FileUtils::fullPathForFilename: file not found: %s", name.c_str());
        return nullptr;
    }

    auto cached = mFullPathCache.find(name);
    if (cached != mFullPathCache.end()) {
        // One stat keeps the cache honest when a file is removed after it was found.
        if (isRegularFile(cached->second)) return &cached->second;
        mFullPathCache.erase(cached);
    }

    // Candidates are built in kept strings: a name that is not a file (a sprite frame asked for
    // as a picture first) is looked up again every time, and costs no allocation then.
    refreshSearchDirs();
    bool anyAllowed = false;
    for (const SearchDir& d : mSearchDirs) {
        if (!d.usable) continue;
        const std::string& base = d.withinRoot ? mNormalRoot : d.dir;
        mJoined.assign(d.dir);
        if (!mJoined.empty() && mJoined.back() != '/') mJoined += '/';
        mJoined += name;
        if (!normalizePath(mJoined, mCandidate) || !isWithin(mCandidate, base)) continue;
        anyAllowed = true;
        if (isRegularFile(mCandidate)) return &(mFullPathCache[name] = mCandidate);
    }
    if (!anyAllowed) {
        // Always logged: a name that tries to leave the assets root is a fault, not a miss.
        ENG_LOGE("FileUtils::fullPathForFilename: rejected name outside the assets root: %s", name.c_str());
    } else if (logMiss) {
        ENG_LOGW("FileUtils::fullPathForFilename: file not found: %s", name.c_str());
    }
    return nullptr;
}

// A miss is an answer here, not something to log.
bool FileUtils::isFileExist(const std::string& name) {
    return lookUp(name, false) != nullptr;
}

std::string FileUtils::getStringFromFile(const std::string& name) {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return "";
    std::string text;
    if (!readWholeFile(path, text)) {
        ENG_LOGE("FileUtils::getStringFromFile: cannot read %s: %s", path.c_str(), std::strerror(errno));
        return "";
    }
    return text;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) {
    std::string text = getStringFromFile(name);
    return std::vector<uint8_t>(text.begin(), text.end());
}

void FileUtils::setWritablePath(const std::string& dir) {
    mWritableOverride = withTrailingSlash(dir);
}

std::string FileUtils::getWritablePath() {
    std::string dir = mWritableOverride;
    if (dir.empty()) dir = withTrailingSlash(envValue("ZIGWALK_DATA_DIR"));
    if (dir.empty()) {
        // The XDG base directory rules ignore a relative XDG_DATA_HOME.
        std::string xdg = envValue("XDG_DATA_HOME");
        if (isAbsolutePath(xdg)) dir = withTrailingSlash(xdg) + "zigwalk/";
    }
    if (dir.empty()) {
        std::string home = envValue("HOME");
        if (home.empty()) {
            ENG_LOGE(
                "FileUtils::getWritablePath: neither HOME nor XDG_DATA_HOME is set; using ./zigwalk-data/");
            dir = "zigwalk-data/";
        } else {
            dir = withTrailingSlash(home) + ".local/share/zigwalk/";
        }
    }
    if (dir != mCreatedWritablePath) {
        if (createDirectories(dir)) {
            mCreatedWritablePath = dir;
        } else {
            ENG_LOGE("FileUtils::getWritablePath: cannot create the data directory %s", dir.c_str());
        }
    }
    return dir;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) {
    return writeBytesToFile(text.data(), text.size(), path);
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& path) {
    return writeBytesToFile(reinterpret_cast<const char*>(data.data()), data.size(), path);
}

bool FileUtils::writeBytesToFile(const char* bytes, size_t size, const std::string& path) {
    if (path.empty() || path.back() == '/') {
        ENG_LOGE("FileUtils::writeStringToFile: not a file path: \"%s\"", path.c_str());
        return false;
    }
    std::string target = path;
    if (!isAbsolutePath(path)) {
        std::string relative;
        if (!normalizePath(path, relative) || relative.empty()) {
            ENG_LOGE("FileUtils::writeStringToFile: rejected path outside the data directory: %s",
                     path.c_str());
            return false;
        }
        target = getWritablePath() + relative;
    }
    const size_t slash = target.rfind('/');
    const std::string dir = target.substr(0, slash + 1);
    if (!dir.empty() && !createDirectories(dir)) return false;

    std::string temp = target + ".tmp-XXXXXX";
    std::vector<char> tempName(temp.begin(), temp.end());
    tempName.push_back('\0');
    int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        ENG_LOGE("FileUtils::writeStringToFile: cannot create a temporary file for %s: %s", target.c_str(),
                 std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; give it the mode an ordinary new file would get.
    ::fchmod(fd, 0644);
    bool ok = writeAll(fd, bytes, size) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(tempName.data(), target.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(tempName.data());
        ENG_LOGE("FileUtils::writeStringToFile: cannot write %s: %s", target.c_str(),
                 std::strerror(savedErrno));
        return false;
    }
    // The rename itself only survives a power loss once the directory entry is on disk.
    syncDirectory(dir);
    if (mFileWritten) mFileWritten(target);
    return true;
}

}  // namespace eng
