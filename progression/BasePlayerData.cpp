/*
 * Moves a player record between memory and the key-value store as one string under its data key.
 * load() and save() hold the steps, while the pure virtual hooks supply the format and the
 * defaults, so both have to be called on a fully constructed subclass object.
 */
#include "progression/BasePlayerData.h"

#include "engine/core/Log.h"
#include "engine/io/KeyValueStore.h"

BasePlayerData::BasePlayerData() = default;

BasePlayerData::BasePlayerData(const std::string& dataKey) : mDataKey(dataKey) {}

BasePlayerData::~BasePlayerData() = default;

bool BasePlayerData::init() {
    return true;
}

std::string BasePlayerData::toString() {
    return "data=" + mDataKey + " ready=" + std::to_string(mReady ? 1 : 0);
}

bool BasePlayerData::load() {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) {
        ENG_LOGE("BasePlayerData.load: userDefault not available. dataKey=%s", mDataKey.c_str());
        return false;
    }
    const std::string text = store->getStringForKey(mDataKey, "");
    if (text.empty()) {
        setDefault();
        save();
    } else {
        parseDataContent(text);
    }
    // Set even when the save() above failed, since its result is not looked at.
    mReady = true;
    return true;
}

bool BasePlayerData::save() {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) {
        ENG_LOGE("BasePlayerData.save: userDefault not available. dataKey=%s", mDataKey.c_str());
        return false;
    }
    // A failed write is logged by the store; the caller learns of it too.
    return store->setStringForKey(mDataKey, generateDataContent());
}
