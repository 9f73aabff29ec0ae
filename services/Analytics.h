// Usage analytics: turns the game's numeric screen, category and action codes into the names the
// reports use, puts the current dog's name in the label where the reports group by dog, and forwards
// everything to an AnalyticsService (by default the local JSON-lines file).
#pragma once

#include <memory>
#include <string>

#include "services/AnalyticsService.h"

class Analytics {
public:
    enum class Screen {
        AppLaunch = 0,
        MainScreen = 1,
        Game = 2,
        GameOver = 3,
        ReviveVideo = 4,
        Suit = 5,
        Mastery = 6,
        DogSelect = 7,
        DogInfo = 8,
        Credit = 9,
        CoinShop = 10,
        AppStore = 11,
        Setting = 12,
        Gm = 13,
    };
    enum class Category {
        InGame = 0,
        EndGame = 1,
        GameMap = 2,
        Main = 3,
        CollectStar = 4,
        UpgradeSuit = 5,
        GameContinue = 6,
        Unnamed7 = 7,  // has no text of its own: reported as "category_7"
        UpgradeMastery = 8,
        Tutorial = 9,
        Payment = 10,
        Testing = 11,
    };
    enum class Action {
        OnEnter = 0,
        Tap1stLine = 1,
        Tap2ndLine = 2,
        CollectEnergy = 3,
        CollectCapsule = 4,
        UseCapsule = 5,
        PlayAgain = 6,
        Revive = 7,
        BackMain = 8,
        Share = 9,
        StartGame = 10,
        ClickCoinShop = 11,
        ClickMastery = 12,
        ClickSuit = 13,
        PlayGame = 14,
        FromAppstore = 15,
        AdReward = 16,
        SuitUpgrade = 17,
        SuitUse = 18,
        TutorialStart = 19,
        TutorialStep1 = 20,
        TutorialStep2 = 21,
        TutorialStep3 = 22,
        TutorialStep4 = 23,
        TutorialStep5 = 24,
        TutorialEnd = 25,
    };

    static Analytics* instance();
    static void destroyInstance();

    // Replaces the service (a platform service, or a recorder in tests).
    void setService(std::unique_ptr<AnalyticsService> service);
    AnalyticsService* getService() const { return mService.get(); }

    // Starts the service and sets the custom dimensions: 1 empty, 2 "true"/"false" for debug builds.
    void setup();

    void logScreen(Screen screen);
    // The label follows the category's rule (getCategoryLabel); the value is sent as it is.
    void logEvent(Category category, Action action, const std::string& label, int value);
    // The raw report; no label rule.
    void logGAEvent(const std::string& category, const std::string& action, const std::string& label,
                    int value);

    void logPayment(const std::string& productName, double income);
    void logGameContinue(const std::string& text, int value);
    void logDieMap(int mapID, int distance);

    // The selected dog's name, or "Unknown".
    std::string getCurrentDogName() const;
    // The run's distance; the game world reports it once it exists.
    int getCurrentDistance() const;

    static std::string getScreenName(Screen screen);
    static std::string getCategoryName(Category category);
    static std::string getActionName(Action action);
    // The dog's name for in_game, end_game, game_map, main and upgrade_suit; the caller's label otherwise.
    std::string getCategoryLabel(Category category, const std::string& label) const;
    int getCategoryValue(Category category, int value) const { return value; }

private:
    Analytics();
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    std::unique_ptr<AnalyticsService> mService;
};
