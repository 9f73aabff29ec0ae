/*
 * Holds the dog catalogue and the player's progress with it in one object created on first use.
 * setup() loads the catalogue and the stored states first and restores the selection last, because
 * judging a selected dog needs both. Changes are made in memory and then written out whole as
 * text, so without a key-value store a session still runs and merely keeps nothing. Purchases,
 * record-based unlocks, searches and suggestions all rest on the same map of unlock states.
 */
#include "progression/DogManager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "progression/GameManager.h"
#include "progression/PlanetManager.h"
#include "progression/PlayerRecord.h"
#include "progression/SuitManager.h"
#include "progression/UserGameData.h"
#include "util/JSONHelper.h"
#include "util/StringHelper.h"

using kelvane::JSONHelper;

namespace {

DogManager* gInstance = nullptr;

// The whole text is kept, not just the bad lines, because the next save writes only what was
// decoded. A later unreadable text for the same key takes the place of this copy.
void keepUnreadable(const char* key, const std::string& text) {
    ENG_LOGE("DogManager: stored %s has unreadable lines; kept as %s%s", key, key,
             DogManager::kUnreadableSuffix);
    if (eng::KeyValueStore* store = eng::KeyValueStore::shared()) {
        store->setStringForKey(std::string(key) + DogManager::kUnreadableSuffix, text);
        store->reportKeptAside();
    }
}

}  // namespace

DogManager* DogManager::instance() {
    if (!gInstance) gInstance = new DogManager();
    return gInstance;
}

// Pointers from earlier instance() calls dangle after this. The next call builds an empty manager,
// which needs setup() again.
void DogManager::destroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

DogManager::DogManager() = default;

DogManager::~DogManager() = default;

void DogManager::setup() {
    loadData();
    loadUnlockData();
    loadNewDogList();
    loadSuggestRecord();
    // An ID missing from the catalogue leaves mSelectedDogID alone, which is 1 in a fresh manager,
    // so the check below then judges dog 1 and not the stored one.
    selectDog(GameManager::instance()->getUserData()->getSelectedDog(), false);
    // A stored dog that is unknown or locked gives way to the first dog for this session; nothing
    // is written until the player chooses one.
    DogData* selected = getDogData(mSelectedDogID);
    // A dog in state DogReadyToUnlock is not locked in this sense and stays selected.
    if ((!selected || isLocked(mSelectedDogID)) && !mDogs.empty()) {
        // Map keys ascend, so this is the smallest ID: with dogs 2, 5 and 9 it is 2.
        const int first = mDogs.begin()->first;
        ENG_LOGW("DogManager: the selected dog %d is %s; dog %d is shown", mSelectedDogID,
                 selected ? "locked" : "unknown", first);
        selectDog(first, false);
    }
}

void DogManager::loadData() {
    const std::string text = eng::FileUtils::instance().getStringFromFile(kCatalogueFile);
    // An empty text is a parse error too, so it ends here with mDogs as it was.
    if (!loadDataFromText(text)) return;
    ENG_LOGI("%s", infoDogData().c_str());
}

bool DogManager::loadDataFromText(const std::string& text) {
    rapidjson::Document document;
    // The iterative parser keeps its stack on the heap, so deeply nested text cannot exhaust the
    // call stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError() || !document.IsArray()) return false;
    // Entries are merged into mDogs, which is not cleared: a second load replaces dogs with the
    // same ID and keeps the others.
    for (const auto& element : document.GetArray()) {
        if (!element.IsObject()) {
            ENG_LOGE("DogManager: a dog entry is not an object");
            continue;
        }
        addDogData(generateSingleDogFromJSON(element));
    }
    return true;
}

DogData* DogManager::generateSingleDogFromJSON(const rapidjson::Value& value) {
    DogData* dog = DogData::create();
    dog->setDogID(JSONHelper::getInt(value, "dogID", -1));
    dog->setName(JSONHelper::getString(value, "name", ""));
    dog->setInfo(JSONHelper::getString(value, "info", "todo: dog info"));
    dog->setUnlockInfo(JSONHelper::getString(value, "unlockInfo", "todo: unlock info"));
    dog->setIcon(JSONHelper::getInt(value, "icon", -1));
    dog->setAnimeID(JSONHelper::getInt(value, "animeID", -1));
    dog->setSuit(JSONHelper::getInt(value, "suit", 0));
    dog->setPrice(JSONHelper::getInt(value, "price", 0));
    std::map<int, int> masteries;
    JSONHelper::getJsonIntMap(value, "mastery", masteries);
    dog->setMasteryList(masteries);
    // If this map stays empty, getNewUnlockedDogs() counts the dog as earned at its next call, and
    // getUnlockProgress() reports 1 of 1.
    std::map<std::string, int> conditions;
    JSONHelper::getJsonStrIntMap(value, "unlock", conditions);
    dog->setUnlockCondList(conditions);
    return dog;
}

void DogManager::addDogData(DogData* dog) {
    if (!dog) {
        ENG_LOGE("DogManager: dogData is null");
        return;
    }
    // A repeated ID replaces the earlier dog and drops the map's reference to it, so raw pointers
    // from getDogData() should not be held across a load.
    mDogs[dog->getDogID()] = dog;
}

DogData* DogManager::getDogData(int dogID) const {
    auto it = mDogs.find(dogID);
    return it == mDogs.end() ? nullptr : it->second.get();
}

std::string DogManager::getDogName(int dogID) const {
    // ID 0 stands for no dog, as in parseUnlockCond() and getSuggestedDogID().
    DogData* dog = dogID == 0 ? nullptr : getDogData(dogID);
    return dog ? dog->getName() : std::string();
}

std::vector<int> DogManager::getDogIDList() const {
    std::vector<int> ids;
    for (const auto& entry : mDogs) ids.push_back(entry.first);
    return ids;
}

std::string DogManager::infoDogData() const {
    char line[64];
    // The width of size_t differs between platforms; the cast makes the argument match %ld.
    std::snprintf(line, sizeof(line), "Dog Count: %ld\n", static_cast<long>(mDogs.size()));
    std::string text = line;
    for (const auto& entry : mDogs)
        text += std::to_string(entry.first) + ": " + entry.second->toString() + "\n";
    return text;
}

// Accepts a known dog whatever its lock state, so callers check that themselves, as setup() does.
// An unknown ID leaves the selection, the user data and the suit unchanged.
void DogManager::selectDog(int dogID, bool save) {
    DogData* dog = getDogData(dogID);
    if (!dog) {
        ENG_LOGE("DogManager.selectDog: dogData is null. dogID=%d", dogID);
        return;
    }
    mSelectedDogID = dogID;
    if (save) GameManager::instance()->getUserData()->setSelectedDog(dogID);
    // The suit follows the selection even when save is false, since a selection restored at start
    // must dress the dog as well.
    GameManager::instance()->getSuitManager()->setDogSuitAndLevel(dog->getSuitID(), dog->getSuitLevel());
}

int DogManager::getSelectedDogAnimeID() const {
    DogData* dog = getSelectedDogData();
    if (!dog) {
        ENG_LOGE("DogManager.selectDog: dogData is null. dogID=%d", mSelectedDogID);
        return 1;
    }
    return dog->getAnimeID();
}

DogManager::UnlockStatus DogManager::getUnlockStatus(int dogID) {
    // emplace() inserts DogLocked only when the dog has no entry and otherwise yields the existing
    // one. A mere question therefore adds an entry: after asking about an unseen dog 7, the next
    // save contains "dogID=7 unlockStatus=0".
    return mUnlockStatus.emplace(dogID, DogLocked).first->second;
}

bool DogManager::isLocked(int dogID) {
    // DogReadyToUnlock gives false here, so such a dog matches SearchUnlocked, is refused by
    // buyWithStars() and is passed over by getNewUnlockedDogs(), while getTotalUnlockedDog() does
    // not count it.
    return getUnlockStatus(dogID) == DogLocked;
}

bool DogManager::isDogMatchSearchType(int dogID, DogSearchType type) {
    switch (type) {
        case SearchLocked:
            return isLocked(dogID);
        case SearchUnlocked:
            return !isLocked(dogID);
        case SearchAll:
        default:
            return true;
    }
}

// Changes exactly two members, mUnlockStatus and mNewDogList, and saves each. buyWithStars()
// restores these two when a purchase fails, so any further state changed here has to be restored
// there as well.
void DogManager::unlock(int dogID) {
    mUnlockStatus[dogID] = DogUnlocked;
    saveUnlockData();
    mNewDogList.push_back(dogID);
    saveNewDogList();
}

bool DogManager::buyWithStars(int dogID) {
    DogData* dog = getDogData(dogID);
    UserGameData* user = GameManager::instance()->getUserData();
    if (!dog || !user || !isLocked(dogID)) return false;
    const int price = dog->getPrice();
    // A balance equal to the price is enough: 50 stars buy a dog for 50 and leave 0.
    if (user->getTotalCoin() < price) return false;
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) {
        // Nothing can be stored at all: the dog is the player's for this session, as the stars are.
        unlock(dogID);
        user->addCoin(-price);
        return true;
    }
    // The transaction covers only the store, so the members that unlock() changes are copied
    // beforehand to be put back by hand.
    const std::map<int, UnlockStatus> statusBefore = mUnlockStatus;
    const std::vector<int> newDogsBefore = mNewDogList;
    // The function's result is true only if the balance and the full unlock text read back from
    // the store match what memory now holds.
    const bool stored = store->runInTransaction([&] {
        unlock(dogID);
        user->addCoin(-price);
        // A write that failed was only logged: both must really be in the transaction.
        return store->getIntegerForKey(UserGameData::kKeyTotalCoin, -1) == user->getTotalCoin() &&
               store->getStringForKey(kKeyUnlockDog, "") == encodeUnlockData(mUnlockStatus);
    });
    if (stored) return true;
    ENG_LOGE("DogManager::buyWithStars: dog %d could not be stored; nothing is paid", dogID);
    mUnlockStatus = statusBefore;
    mNewDogList = newDogsBefore;
    // The balance applies changes to the stored value, which the rollback has put back: adding
    // nothing takes it over again (a difference added here would be paid twice).
    user->addCoin(0);
    return false;
}

// Unlike unlock(), this does not mark the dog as new.
void DogManager::setReadyToUnlock(int dogID) {
    mUnlockStatus[dogID] = DogReadyToUnlock;
    saveUnlockData();
}

void DogManager::unlockAllDog() {
    // Goes by the catalogue and saves once after the loop. No dog is marked as new, so the new-dog
    // list stays as it was.
    for (const auto& entry : mDogs) mUnlockStatus[entry.first] = DogUnlocked;
    saveUnlockData();
}

void DogManager::resetAllDog() {
    mUnlockStatus.clear();
    // A missing entry means locked, so the first dog has to be entered again after the clear.
    mUnlockStatus[1] = DogUnlocked;
    saveUnlockData();
    mNewDogList.clear();
    saveNewDogList();
}

int DogManager::getTotalUnlockedDog() {
    int count = 0;
    // Counting over the catalogue leaves out stored states whose dog is no longer in it.
    for (const auto& entry : mDogs)
        if (getUnlockStatus(entry.first) == DogUnlocked) ++count;
    return count;
}

// Reports the first unmet condition in key order, or the last one when all are met. With targets
// 10 and 5 and records 12 and 3, the first is passed and the result is 3 of 5. An unknown dog
// gives 0 of 100.
void DogManager::getUnlockProgress(int dogID, int& current, int& target) {
    DogData* dog = getDogData(dogID);
    if (!dog) {
        current = 0;
        target = 100;
        return;
    }
    const auto& conditions = dog->getUnlockCondList();
    if (conditions.empty()) {
        current = 1;
        target = 1;
        return;
    }
    PlayerRecord* record = GameManager::instance()->getPlayerRecord();
    for (const auto& condition : conditions) {
        current = record->getRecordData(condition.first);
        target = condition.second;
        if (current < target) return;
    }
}

std::string DogManager::getUnlockMessage(DogData* dog) {
    if (!dog || dog->getUnlockCondList().empty()) return std::string();
    // Only the condition with the greatest key is described, whatever the order in the catalogue.
    // The emptiness check above keeps rbegin() valid.
    const auto& last = *dog->getUnlockCondList().rbegin();
    int planetID = 0;
    int dogID = 0;
    parseUnlockCond(last.first, planetID, dogID);
    return getUnlockInfo(dog->getUnlockInfo(), last.second, planetID, dogID);
}

std::string DogManager::getUnlockInfo(const std::string& text, int value, int planetID, int dogID) const {
    std::string result = text;
    // The value goes in before the names, so a "#v" inside a planet or dog name is left alone. A
    // "#planet" or "#dog" whose ID is 0 stays in the text as written.
    kelvane::StringHelper::replaceString(result, "#v", std::to_string(value));
    if (planetID > 0)
        kelvane::StringHelper::replaceString(result, "#planet",
                                             PlanetManager::instance()->getPlanetName(planetID));
    if (dogID > 0) kelvane::StringHelper::replaceString(result, "#dog", getDogName(dogID));
    return result;
}

// Only the second piece between underscores counts: "best_dog012" gives dogID 12 and planetID 0.
// The number must follow a piece that starts with the word, so "best_hotdog012" gives 0 for both.
void DogManager::parseUnlockCond(const std::string& key, int& planetID, int& dogID) {
    planetID = 0;
    dogID = 0;
    const std::vector<std::string> pieces = kelvane::StringHelper::split(key, '_');
    if (pieces.size() < 2) return;
    const std::string& piece = pieces[1];
    // At most three digits are read, as the record keys are written with "%03d".
    if (piece.find("dog") != std::string::npos && std::sscanf(piece.c_str(), "dog%03d", &dogID) != 1)
        dogID = 0;
    if (piece.find("planet") != std::string::npos && std::sscanf(piece.c_str(), "planet%03d", &planetID) != 1)
        planetID = 0;
}

std::vector<int> DogManager::getNewUnlockedDogs() {
    PlayerRecord* record = GameManager::instance()->getPlayerRecord();
    ENG_LOGI("DogManager::getNewUnlockedDogs:playerRecord bestDistance:%d,totalStar:%d",
             record->getRecordData(PlayerRecord::KeyBestDistance),
             record->getRecordData(PlayerRecord::KeyStarTotal));
    std::vector<int> unlocked;
    for (const auto& entry : mDogs) {
        const int dogID = entry.first;
        if (!isLocked(dogID)) continue;
        // Stays true for a dog without conditions, which is thus unlocked at once.
        bool allMet = true;
        for (const auto& condition : entry.second->getUnlockCondList()) {
            // Reaching the target is enough: a record of 100 meets a target of 100.
            if (record->getRecordData(condition.first) < condition.second) {
                allMet = false;
                break;
            }
        }
        if (!allMet) continue;
        // unlock() does not touch mDogs, so the loop's iterators stay valid. The dog is no longer
        // locked afterwards, so the next call does not return it again.
        unlock(dogID);
        unlocked.push_back(dogID);
    }
    return unlocked;
}

bool DogManager::isNewDog(int dogID) const {
    return std::find(mNewDogList.begin(), mNewDogList.end(), dogID) != mNewDogList.end();
}

void DogManager::removeNewDog(int dogID) {
    auto it = std::find(mNewDogList.begin(), mNewDogList.end(), dogID);
    // A dog that is not in the list costs no write to the store.
    if (it == mNewDogList.end()) return;
    mNewDogList.erase(it);
    saveNewDogList();
}

std::vector<int> DogManager::getDogListOrderByTeam(DogSearchType type) {
    std::vector<int> result;
    PlanetManager* planets = PlanetManager::instance();
    for (int planetID : planets->getPlanetList()) {
        PlanetData* planet = planets->getPlanetData(planetID);
        if (!planet) continue;
        // The IDs come from the planets' teams, so a catalogue dog in no team is left out here and
        // is never suggested.
        for (int dogID : planet->getDogList())
            if (isDogMatchSearchType(dogID, type)) result.push_back(dogID);
    }
    return result;
}

int DogManager::getSuggestedDogID() {
    const std::vector<int> locked = getDogListOrderByTeam(SearchLocked);
    return locked.empty() ? 0 : locked.front();
}

bool DogManager::shouldShowSuggestion() {
    return shouldShowSuggestion(GameManager::instance()->getPlayerRecord()->getPlayCount());
}

bool DogManager::shouldShowSuggestion(int playCount) {
    // Asked first, so that with no locked dog left the last suggestion is not moved.
    if (getSuggestedDogID() == 0) return false;
    const int lastPos = mLastSuggest >= 0 ? mLastSuggest : 0;
    // With no suggestion yet (-1), 9 runs are too few and 10 are enough. That records 10, so 17
    // runs give a difference of 7 and no suggestion, and 18 give the next one.
    const int gap = mLastSuggest > 0 ? 8 : 10;
    // The subtraction is done in long long so that an extreme count cannot overflow int.
    const bool willSuggest = static_cast<long long>(playCount) - lastPos >= gap;
    ENG_LOGI("playCount=%d lastPos=%d willSuggest=%d", playCount, lastPos, willSuggest ? 1 : 0);
    if (!willSuggest) return false;
    // A true answer is recorded at once, so asking again with the same count gives false.
    updateSuggestRecord(playCount);
    return true;
}

void DogManager::updateSuggestRecord(int playCount) {
    // Set before the store is looked for, so the spacing holds within a session that cannot save.
    mLastSuggest = playCount;
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) {
        ENG_LOGE("DogManager::updateSuggestRecord: userDefault not available");
        return;
    }
    store->setIntegerForKey(kKeyLastSuggest, playCount);
}

void DogManager::loadSuggestRecord() {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) {
        ENG_LOGE("DogManager::loadSuggestRecord: userDefault not available");
        return;
    }
    // The default -1 means no suggestion yet, the same value resetSuggestRecord() writes.
    mLastSuggest = store->getIntegerForKey(kKeyLastSuggest, -1);
}

void DogManager::loadUnlockData() {
    mUnlockStatus.clear();
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) {
        ENG_LOGE("DogManager::loadUnlockData: userDefault not available");
        mUnlockStatus[1] = DogUnlocked;
        return;
    }
    const std::string text = store->getStringForKey(kKeyUnlockDog, "");
    if (text.empty()) {
        // First start: the first dog is there from the beginning; nothing is stored yet.
        mUnlockStatus[1] = DogUnlocked;
        return;
    }
    // The readable lines are already in mUnlockStatus even when this returns false, so one bad
    // line does not cost the player the other dogs.
    if (!decodeUnlockData(text, mUnlockStatus)) keepUnreadable(kKeyUnlockDog, text);
    // Nothing ever locks the first dog; a damaged string must not leave the player without it.
    if (mUnlockStatus.find(1) == mUnlockStatus.end()) mUnlockStatus[1] = DogUnlocked;
}

void DogManager::saveUnlockData() {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) {
        ENG_LOGE("DogManager::saveUnlockData: userDefault not available");
        return;
    }
    // The key and the text in kept strings: a run that unlocks a dog saves without allocating.
    static const std::string key(kKeyUnlockDog);
    // Shared by all calls, so two threads must not save at once. encodeUnlockData() clears it
    // first, and nothing of the previous save remains.
    static std::string text;
    encodeUnlockData(mUnlockStatus, text);
    store->setStringForKey(key, text);
}

void DogManager::loadNewDogList() {
    mNewDogList.clear();
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) {
        ENG_LOGE("DogManager::loadNewDogList: userDefault not available");
        return;
    }
    const std::string text = store->getStringForKey(kKeyNewDog, "");
    // An empty text counts as a readable empty list, so a first start puts nothing aside.
    if (!decodeNewDogList(text, mNewDogList)) keepUnreadable(kKeyNewDog, text);
}

void DogManager::saveNewDogList() {
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    if (!store) {
        ENG_LOGE("DogManager::saveNewDogList: userDefault not available");
        return;
    }
    // The list's order is stored as it is, so after a restart the most recent unlock is still
    // last.
    store->setStringForKey(kKeyNewDog, encodeNewDogList(mNewDogList));
}
