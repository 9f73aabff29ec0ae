/*
 * Turns each log call into a screen name, or into a category, action, label and value, and hands
 * it to the current service. logEvent, logPayment, logGameContinue and logDieMap all end in
 * logGAEvent, where events reach the service; logScreen sends on its own. With a null service
 * reports are silently dropped, so callers need no check. The dog's name is read at the moment of
 * logging, so it is that of the dog selected then.
 */
#include "services/Analytics.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "progression/DogData.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "services/AnalyticsFileService.h"
#include "world/GameWorld.h"

namespace {

Analytics* gInstance = nullptr;

// Indexed by the Screen value, so an entry may move only together with its enumerator. The same
// holds for the category and action tables below.
const char* const kScreenNames[] = {
    "app_launch", "main_screen", "game",   "game_over", "revive_video", "suit",    "mastery",
    "dog_select", "dog_info",    "credit", "coin_shop", "appstore",     "setting", "gm",
};
// Category 7 has no text of its own (nullptr) and takes the fallback.
const char* const kCategoryNames[] = {
    "in_game",       "end_game", "game_map",        "main",     "collect_star", "upgrade_suit",
    "game_continue", nullptr,    "upgrade_mastery", "tutorial", "payment",      "testing",
};
const char* const kActionNames[] = {
    "on_enter",       "tap_1st_line",    "tap_2nd_line",   "collect_energy", "collect_capsule",
    "use_capsule",    "play_again",      "revive",         "back_main",      "share",
    "start_game",     "click_coin_shop", "click_mastery",  "click_suit",     "play_game",
    "from_appstore",  "ad_reward",       "suit_upgrade",   "suit_use",       "tutorial_start",
    "tutorial_step1", "tutorial_step2",  "tutorial_step3", "tutorial_step4", "tutorial_step5",
    "tutorial_end",
};

// N is deduced from the table, so the bounds check follows its length. The fallback is a printf
// format taking one int: category 7 is null in its table and gives "category_7", and a screen
// value of 14 is past the last entry and gives "screen_14".
template <size_t N>
std::string nameOf(const char* const (&names)[N], int value, const char* fallback) {
    if (value >= 0 && static_cast<size_t>(value) < N && names[value]) return names[value];
    char text[48];
    std::snprintf(text, sizeof(text), fallback, value);
    return text;
}

}  // namespace

Analytics* Analytics::instance() {
    if (!gInstance) gInstance = new Analytics();
    return gInstance;
}

void Analytics::destroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

Analytics::Analytics() : mService(new AnalyticsFileService()) {}

Analytics::~Analytics() = default;

void Analytics::setService(std::unique_ptr<AnalyticsService> service) {
    // Destroys the previous service. setup has to be called after this for the new one to be
    // started and given its dimensions.
    mService = std::move(service);
}

void Analytics::setup() {
    if (!mService) return;
    mService->start();
    mService->setCustomDimension(1, "");
    mService->setCustomDimension(2, GameManager::instance()->isDebugMode() ? "true" : "false");
}

std::string Analytics::getScreenName(Screen screen) {
    return nameOf(kScreenNames, static_cast<int>(screen), "screen_%d");
}

std::string Analytics::getCategoryName(Category category) {
    return nameOf(kCategoryNames, static_cast<int>(category), "category_%d");
}

std::string Analytics::getActionName(Action action) {
    return nameOf(kActionNames, static_cast<int>(action), "action_%d");
}

std::string Analytics::getCategoryLabel(Category category, const std::string& label) const {
    switch (category) {
        case Category::InGame:
        case Category::EndGame:
        case Category::GameMap:
        case Category::Main:
        case Category::UpgradeSuit:
            return getCurrentDogName();
        default:
            return label;
    }
}

void Analytics::logScreen(Screen screen) {
    if (mService) mService->sendScreen(getScreenName(screen));
}

void Analytics::logEvent(Category category, Action action, const std::string& label, int value) {
    logGAEvent(getCategoryName(category), getActionName(action), getCategoryLabel(category, label),
               getCategoryValue(category, value));
}

void Analytics::logGAEvent(const std::string& category, const std::string& action, const std::string& label,
                           int value) {
    if (mService) mService->sendEvent(category, action, label, value);
}

void Analytics::logPayment(const std::string& productName, double income) {
    // Truncated toward zero; incomes beyond the int range are clamped rather than overflowing.
    double whole = std::trunc(income);
    // Only NaN differs from itself. It would pass both clamps below, and casting it to int is
    // undefined, so it becomes 0. For other values, 12.9 is sent as 12, -12.9 as -12 and 3e9 as
    // 2147483647.
    if (!(whole == whole)) whole = 0.0;
    if (whole > 2147483647.0) whole = 2147483647.0;
    if (whole < -2147483648.0) whole = -2147483648.0;
    logGAEvent(getCategoryName(Category::Payment), productName, "hkd", static_cast<int>(whole));
}

void Analytics::logGameContinue(const std::string& text, int value) {
    // Goes past logEvent, whose label rule would keep the caller's label for this category instead
    // of using the dog's name.
    logGAEvent(getCategoryName(Category::GameContinue), text, getCurrentDogName(), value);
}

void Analytics::logDieMap(int mapID, int distance) {
    ENG_LOGD("debug: logDieMap: mapID=%d", mapID);
    char action[32];
    // Zero-padded to five places: map 42 gives "map_00042". A longer number is not cut, and the
    // buffer has room for any 32-bit int.
    std::snprintf(action, sizeof(action), "map_%05d", mapID);
    logGAEvent(getCategoryName(Category::GameMap), action, getCurrentDogName(), distance);
}

std::string Analytics::getCurrentDogName() const {
    DogData* dog = DogManager::instance()->getSelectedDogData();
    return dog ? dog->getName() : "Unknown";
}

int Analytics::getCurrentDistance() const {
    return GameWorld::instance()->getPlayerDistance();
}
