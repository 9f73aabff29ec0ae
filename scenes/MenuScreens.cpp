/*
 * Splits a request such as "dogs:3" into a name and a number and opens the matching screen or
 * dialog. open() tries the dog selection and the planet page first, then openOptionScreen() for
 * names that take no number, then the star shop, and last the dialogs. Full screens are pushed,
 * while dialogs are laid over the scene that was running when open() began. OpenScreenApp launches
 * the game as usual and passes its one request to open() from a delayed callback; a false result
 * there ends the program and stays readable through failed().
 */
#include "scenes/MenuScreens.h"

#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Node.h"
#include "scenes/BuyNewDogLayer.h"
#include "scenes/CoinShopSceneLayer.h"
#include "scenes/CreditSceneLayer.h"
#include "scenes/DogInfoLayer.h"
#include "scenes/DogSelectionSceneLayer.h"
#include "scenes/DogSuggestionLayer.h"
#include "scenes/GameSceneLayer.h"
#include "scenes/GmSceneLayer.h"
#include "scenes/MainSceneLayer.h"
#include "scenes/QuickRunScene.h"
#include "scenes/SettingSceneLayer.h"
#include "scenes/UnlockDogLayer.h"
#include "scenes/UnlockPlanetLayer.h"

namespace MenuScreens {

namespace {

// The settings, credits and developer screens (the developer ones open whatever the saved mode).
bool openOptionScreen(const std::string& name) {
    eng::Director& director = eng::Director::instance();
    if (name == "game") {
        // A run as the play button starts it (the tutorial when it is due).
        QuickRunScene::loadCourse();
        director.pushScene(GameSceneLayer::createScene());
    } else if (name.rfind("game-", 0) == 0) {
        // substr(5) drops the "game-" prefix, so "game-pause" passes on "pause". The callee's
        // answer is returned as it is and decides whether the request counts as opened.
        return GameSceneLayer::pushWithDialog(name.substr(5));
    } else if (name == "settings" || name == "settings-tutorial") {
        SettingSceneLayer* settings = SettingSceneLayer::create();
        if (!settings) return false;
        settings->pushAsScreen();
        if (name == "settings-tutorial") settings->showTutorialNotice();
    } else if (name == "credits" || name == "credits-secret") {
        CreditSceneLayer* credits = CreditSceneLayer::create();
        if (!credits) return false;
        credits->pushAsScreen();
        if (name == "credits-secret") credits->showSecretPanel();
    } else if (name == "gm" || name == "gm-maps" || name == "gm-dogs") {
        GmSceneLayer* gm = GmSceneLayer::create();
        if (!gm) return false;
        gm->pushAsScreen();
        if (name == "gm-maps") gm->showDebugMapView();
        if (name == "gm-dogs") gm->showDogSelectDialog();
    } else {
        return false;
    }
    return true;
}

}  // namespace

// The list is kept by hand next to the branches of open() and openOptionScreen(): a new branch
// needs its entry here too. Square brackets mark a number that may be left out.
const char* names() {
    return "planet:P dogs[:P] shop[:N] shop-dialog dog-info:D buy-dog:D unlock-dog:D suggestion:D "
           "unlock-planet:P "
           "settings settings-tutorial credits credits-secret gm gm-maps gm-dogs game game-pause "
           "game-countdown game-continue game-over";
}

bool open(const std::string& request) {
    // Without a colon, find() gives npos and substr(0, npos) keeps the whole request, with id 0.
    // "dogs:3" gives "dogs" and 3; atoi() turns text that is no number into 0, so "dogs:x" acts
    // like plain "dogs".
    const size_t colon = request.find(':');
    const std::string name = request.substr(0, colon);
    const int id = colon == std::string::npos ? 0 : std::atoi(request.c_str() + colon + 1);
    // Taken before a branch can push a screen. It may be null, which is tested only ahead of the
    // dialogs.
    eng::Node* over = eng::Director::instance().getRunningScene();
    if (name == "dogs") {
        if (id > 0) {
            DogSelectionSceneLayer::pushAtPlanet(id);
        } else if (auto* dogs = DogSelectionSceneLayer::create()) {
            dogs->pushAsScreen();
        }
        return true;
    }
    if (name == "planet") {
        // The main screen paged to that planet (its page as a player sees it, open or closed).
        eng::Node* scene = eng::Director::instance().getRunningScene();
        if (!scene) return false;
        // Only direct children of the running scene are searched, so the request fails while some
        // other screen is on top.
        for (eng::Node* child : scene->getChildren()) {
            if (auto* main = dynamic_cast<MainSceneLayer*>(child)) {
                main->scrollToPlanet(id);
                return true;
            }
        }
        return false;
    }
    // False here also covers a settings, credits or gm layer that could not be created; the name
    // then matches no branch below and open() returns false.
    if (openOptionScreen(name)) return true;
    if (name == "shop") {
        // shop:N as when a price is N stars short.
        if (id > 0) {
            CoinShopSceneLayer::pushForMissingStars(id);
        } else {
            eng::Director::instance().pushScene(CoinShopSceneLayer::createScene());
        }
        return true;
    }
    // Every name from here on is a dialog that needs a scene to lie over.
    if (!over) return false;
    if (name == "shop-dialog") {
        if (auto* shop = CoinShopSceneLayer::create()) shop->showAsDialog(over);
    } else if (name == "dog-info") {
        if (auto* info = DogInfoLayer::create()) {
            info->setDog(id);
            info->showAsDialog(over);
        }
    } else if (name == "buy-dog") {
        if (auto* layer = BuyNewDogLayer::create()) {
            layer->setDog(id);
            layer->showAsDialog(over);
        }
    } else if (name == "unlock-dog") {
        if (auto* layer = UnlockDogLayer::create()) {
            // Braces make a list holding the one id: dog 3 gives {3}, where parentheses would give
            // three zeros.
            layer->setDogQueue(std::vector<int>{id});
            layer->showAsDialog(over);
        }
    } else if (name == "suggestion") {
        if (auto* layer = DogSuggestionLayer::create()) {
            layer->setDog(id);
            layer->showAsDialog(over);
        }
    } else if (name == "unlock-planet") {
        if (auto* layer = UnlockPlanetLayer::create()) {
            layer->setPlanetList({id});
            layer->setParentLayer(over);
            layer->showAsDialog(over);
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace MenuScreens

bool OpenScreenApp::applicationDidFinishLaunching() {
    if (!AppDelegate::applicationDidFinishLaunching()) return false;
    // The callback runs after this method has returned, so the launch completes first. It captures
    // this, so the app object must still exist when the delay is over.
    eng::Director::instance().getScheduler()->scheduleOnce(
        [this](float) {
            // mFailed is set before end(), so whoever started the app can tell a bad request from
            // a normal exit.
            if (!MenuScreens::open(mRequest)) {
                ENG_LOGE("OpenScreenApp: no screen named %s (%s)", mRequest.c_str(), MenuScreens::names());
                mFailed = true;
                eng::Director::instance().end();
            }
        },
        this, 0.05f, false, "openScreen");
    return true;
}
