#include "services/AdHandler.h"

#include <cstdio>

#include "engine/core/Log.h"

std::string AdHandler::getAdName(int kind) {
    return mKindTable[kind];
}

std::vector<std::string> AdHandler::getAdNameList() const {
    std::vector<std::string> names;
    names.reserve(mKindTable.size());
    for (const auto& entry : mKindTable) names.push_back(entry.second);
    return names;
}

bool AdHandler::isAdReady(const std::string& name) {
    return mReadyTable[name];
}

bool AdHandler::isAdReady(int kind) {
    std::string name = getAdName(kind);
    return !name.empty() && isAdReady(name);
}

void AdHandler::setAdReady(const std::string& name, bool flag) {
    ENG_LOGD("setReady=%s flag=%d", name.c_str(), flag ? 1 : 0);
    mReadyTable[name] = flag;
}

std::string AdHandler::infoAdList() {
    std::string text;
    for (const auto& entry : mKindTable) {
        char line[256];
        std::snprintf(line, sizeof line, "%d: %s ready=%d\n", entry.first, entry.second.c_str(),
                      mReadyTable[entry.second] ? 1 : 0);
        text += line;
    }
    return text;
}
