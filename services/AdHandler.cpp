/*
 * Joins two tables, kind to placement name and placement name to ready flag: a question about a
 * kind first finds its name, then that name's flag. The tables are filled separately, so a flag
 * may exist for a name without a kind, and infoAdList leaves it out.
 */
#include "services/AdHandler.h"

#include <cstdio>

#include "engine/core/Log.h"

std::string AdHandler::getAdName(int kind) const {
    // A lookup never enters the kind: the tables list only what was registered.
    auto it = mKindTable.find(kind);
    return it == mKindTable.end() ? std::string() : it->second;
}

std::vector<std::string> AdHandler::getAdNameList() const {
    std::vector<std::string> names;
    names.reserve(mKindTable.size());
    for (const auto& entry : mKindTable) names.push_back(entry.second);
    return names;
}

bool AdHandler::isAdReady(const std::string& name) const {
    auto it = mReadyTable.find(name);
    // A placement that was never flagged counts as not ready.
    return it != mReadyTable.end() && it->second;
}

bool AdHandler::isAdReady(int kind) const {
    std::string name = getAdName(kind);
    return !name.empty() && isAdReady(name);
}

void AdHandler::setAdReady(const std::string& name, bool flag) {
    ENG_LOGD("setReady=%s flag=%d", name.c_str(), flag ? 1 : 0);
    mReadyTable[name] = flag;
}

std::string AdHandler::infoAdList() const {
    std::string text;
    for (const auto& entry : mKindTable) {
        char line[256];
        // A line over 255 characters is cut and loses its newline.
        std::snprintf(line, sizeof line, "%d: %s ready=%d\n", entry.first, entry.second.c_str(),
                      isAdReady(entry.second) ? 1 : 0);
        text += line;
    }
    return text;
}
