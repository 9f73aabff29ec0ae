/*
 * Shows a modal card asking for a rating and turns the answer into a stored flag, a listener call
 * and, for a rating, a visit to the store page. An unforced request must pass the checks in
 * showPrompt before the card opens. Each button ends in a press method that ignores the call
 * unless the card is open, closes it, and only then records and reports the answer.
 */
#include "platform/desktop/DesktopRatingPrompt.h"

#include <rapidjson/document.h>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/services/Services.h"
#include "platform/desktop/DesktopOverlay.h"

namespace eng {

DesktopRatingPrompt::DesktopRatingPrompt() = default;

// A missing file, a parse error or a value that is not a string leaves mStoreUrl empty. The prompt
// still opens then, and the next showPrompt reads the file again.
void DesktopRatingPrompt::loadStorePage() {
    std::string text = FileUtils::instance().getStringFromFile("json/services.json");
    rapidjson::Document doc;
    if (!text.empty()) doc.Parse(text.c_str(), text.size());
    if (!text.empty() && !doc.HasParseError() && doc.IsObject()) {
        auto it = doc.FindMember("storePageURL");
        if (it != doc.MemberEnd() && it->value.IsString()) mStoreUrl = it->value.GetString();
    }
    if (mStoreUrl.empty()) ENG_LOGW("DesktopRatingPrompt: no \"storePageURL\" in json/services.json");
}

DesktopRatingPrompt::~DesktopRatingPrompt() {
    // The card's callbacks hold a raw pointer to this object, so an open card must not outlive it.
    if (mOverlay) mOverlay->close();
}

void DesktopRatingPrompt::showPrompt(bool force) {
    if (isOpen()) return;
    // Read when first needed: the assets are not set up yet when the platform installs this.
    if (mStoreUrl.empty()) loadStorePage();
    // With kMinEvents at 1, mEvents 0 stops here and a single addUserEvent lets the prompt
    // through. Forcing skips these checks but not the isOpen test above.
    if (!force) {
        KeyValueStore* store = KeyValueStore::shared();
        if ((store && store->getIntegerForKey(kKeyDone, 0) != 0) || mShownThisRun || mEvents < kMinEvents)
            return;
    }
    DesktopOverlay* overlay = DesktopOverlay::open(kOverlayName, Size(270.f, 266.f));
    // A card that failed to open does not use up the one showing per run, because the flag is set
    // after this check.
    if (!overlay) return;
    mOverlay = overlay;
    mShownThisRun = true;
    overlay->addText("rateTitleText", "Enjoying Zigwalk?", 24.f, Vec2(135.f, 232.f), Color3B(255, 214, 102));
    overlay->addText("rateMessageText", "A rating helps other players\nfind the game.", 15.f,
                     Vec2(135.f, 180.f), Color3B::WHITE, 250.f);
    // Three buttons of 45 points, the lowest clear of the card's bottom border.
    overlay->addButton(
        "rateNowButton", "Rate now", "guiImage/btn_wide_green.png", Vec2(135.f, 134.f),
        [this] { pressRate(); }, 0.8f, 20.f);
    overlay->addButton(
        "rateLaterButton", "Later", "guiImage/btn_wide_blue.png", Vec2(135.f, 88.f), [this] { pressLater(); },
        0.8f, 20.f);
    overlay->addButton(
        "rateDeclineButton", "No, thanks", "guiImage/btn_wide_grey.png", Vec2(135.f, 42.f),
        [this] { pressDecline(); }, 0.8f, 20.f);
    // Back counts as "Later": nothing is stored, so a later run may ask again.
    overlay->onBack = [this] { pressLater(); };
    overlay->onGone = [this] { mOverlay = nullptr; };
    if (mListener) mListener->onPromptDisplayed();
}

bool DesktopRatingPrompt::isOpen() const {
    return mOverlay && !mOverlay->isClosed();
}

// Dropping the reference makes isOpen false before a listener runs, so a second press does
// nothing.
void DesktopRatingPrompt::close() {
    if (mOverlay) mOverlay->close();
    mOverlay = nullptr;
}

void DesktopRatingPrompt::pressRate() {
    if (!isOpen()) return;
    close();
    if (KeyValueStore* store = KeyValueStore::shared()) store->setIntegerForKey(kKeyDone, 1);
    Services::instance().openURL(mStoreUrl);
    if (mListener) mListener->onPromptRated();
}

void DesktopRatingPrompt::pressLater() {
    if (!isOpen()) return;
    close();
    if (mListener) mListener->onPromptRemindLater();
}

void DesktopRatingPrompt::pressDecline() {
    if (!isOpen()) return;
    close();
    // showPrompt tests only for a non-zero value, so 2 blocks it just as 1 does.
    if (KeyValueStore* store = KeyValueStore::shared()) store->setIntegerForKey(kKeyDone, 2);
    if (mListener) mListener->onPromptDeclined();
}

}  // namespace eng
