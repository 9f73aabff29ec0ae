// The dogs: the dog catalogue ("json/dog.json"), each dog's unlock state, the newly unlocked dogs the
// player has not looked at yet, the selected dog, and when to suggest a locked dog. Unlock states, the
// new dog list and the last suggestion live in the key-value store.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Ref.h"
#include "progression/DogData.h"

class DogManager {
public:
    static constexpr const char* kCatalogueFile = "json/dog.json";
    static constexpr const char* kKeyUnlockDog = "zigwalk.unlockDog";
    static constexpr const char* kKeyNewDog = "zigwalk.newDog";
    static constexpr const char* kKeyLastSuggest = "zigwalk.lastSuggest";
    // Where stored lines that could not be read are kept aside before a save replaces them.
    static constexpr const char* kUnreadableSuffix = ".unreadable";

    enum UnlockStatus { DogLocked = 0, DogReadyToUnlock = 1, DogUnlocked = 2 };
    enum DogSearchType { SearchAll = 0, SearchLocked = 1, SearchUnlocked = 2 };

    static DogManager* instance();
    // Tests start over with a fresh manager.
    static void destroyInstance();

    // Catalogue, unlock states, new dogs, last suggestion, then the saved selection (not stored again).
    void setup();
    void loadData();
    // Catalogue from JSON text; false (catalogue untouched) when it is not a JSON array.
    bool loadDataFromText(const std::string& text);
    static DogData* generateSingleDogFromJSON(const rapidjson::Value& value);
    void addDogData(DogData* dog);
    DogData* getDogData(int dogID) const;
    std::string getDogName(int dogID) const;
    int getTotalDogCount() const { return static_cast<int>(mDogs.size()); }
    // Catalogue dog IDs, ascending.
    std::vector<int> getDogIDList() const;

    void selectDog(int dogID, bool save);
    int getSelectedDogID() const { return mSelectedDogID; }
    DogData* getSelectedDogData() const { return getDogData(mSelectedDogID); }
    int getSelectedDogAnimeID() const;

    // A dog without a stored state is locked (the lookup creates its entry).
    UnlockStatus getUnlockStatus(int dogID);
    bool isLocked(int dogID);
    bool isDogMatchSearchType(int dogID, DogSearchType type);
    void unlock(int dogID);
    // Buys a locked dog for its price in stars: the unlock and the payment are stored in one
    // transaction, so a crash between them neither gives the dog away nor takes the stars for
    // nothing. False, with nothing paid or unlocked, when the dog is unknown or owned, the balance
    // is too small, or the store refused the writes.
    bool buyWithStars(int dogID);
    void setReadyToUnlock(int dogID);
    void unlockAllDog();
    void resetAllDog();
    int getTotalUnlockedDog();
    void getUnlockProgress(int dogID, int& current, int& target);
    std::string getUnlockMessage(DogData* dog);
    std::string getUnlockInfo(const std::string& text, int value, int planetID, int dogID) const;
    static void parseUnlockCond(const std::string& key, int& planetID, int& dogID);
    // Unlocks every locked dog whose record conditions all hold; returns those dogs.
    std::vector<int> getNewUnlockedDogs();

    bool hasNewDog() const { return !mNewDogList.empty(); }
    bool isNewDog(int dogID) const;
    void removeNewDog(int dogID);
    const std::vector<int>& getNewDogList() const { return mNewDogList; }

    // Matching dog IDs, planet by planet in the planet list's order, each team in its order.
    std::vector<int> getDogListOrderByTeam(DogSearchType type);
    int getSuggestedDogID();
    bool shouldShowSuggestion();
    // First once the record counts 10 runs, then every 8 runs after the last suggestion.
    bool shouldShowSuggestion(int playCount);
    void updateSuggestRecord(int playCount);
    void resetSuggestRecord() { updateSuggestRecord(-1); }
    void loadSuggestRecord();
    int getLastSuggest() const { return mLastSuggest; }

    void loadUnlockData();
    void saveUnlockData();
    void loadNewDogList();
    void saveNewDogList();

    // The stored forms: "dogID=%d unlockStatus=%d\n" per dog in ascending ID, "dogID=%d\n" per new
    // dog. The readers skip lines they cannot read (and statuses outside the enumeration) and say
    // whether every non-empty line was readable.
    static std::string encodeUnlockData(const std::map<int, UnlockStatus>& statuses);
    static void encodeUnlockData(const std::map<int, UnlockStatus>& statuses, std::string& text);
    static bool decodeUnlockData(const std::string& text, std::map<int, UnlockStatus>& out);
    static std::string encodeNewDogList(const std::vector<int>& dogs);
    static bool decodeNewDogList(const std::string& text, std::vector<int>& out);

    std::string infoDogData() const;

private:
    DogManager();
    ~DogManager();
    DogManager(const DogManager&) = delete;
    DogManager& operator=(const DogManager&) = delete;

    std::map<int, eng::RefPtr<DogData>> mDogs;
    int mSelectedDogID = 1;
    int mLastSuggest = -1;
    std::map<int, UnlockStatus> mUnlockStatus;
    std::vector<int> mNewDogList;
};
