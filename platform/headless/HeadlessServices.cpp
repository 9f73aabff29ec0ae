/*
 * Answers the game's service requests from scripted state instead of a real platform.
 * installMissing() puts the backends into the empty slots of Services, and the accessors cast them
 * back so that a test can script them. Answers to a listener or HTTP callback are queued with
 * runAfterFrames(), so they arrive after the request has returned; the bridge answers directly in
 * its call. The queued closures hold a raw this pointer and rely on the backend's mAlive token,
 * which drops them once the backend is destroyed.
 */
#include "platform/headless/HeadlessServices.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "platform/headless/StoreFile.h"

namespace eng {

namespace {
// One list shared by the URL opener and openedUrls(). It lasts as long as the process, so a caller
// that needs it empty clears it through the returned reference.
std::vector<std::string>& urls() {
    static std::vector<std::string> opened;
    return opened;
}
}  // namespace

// Counts down by queuing itself again: frames = 2 takes three passes through the main-thread queue
// (2, 1, 0), and fn runs in the third. Zero or a negative count runs fn in the first pass. The
// token is checked in each pass, so an owner destroyed midway stops the chain.
void runAfterFrames(int frames, std::weak_ptr<int> alive, std::function<void()> fn) {
    Director::instance().performInMainThread([frames, alive, fn = std::move(fn)]() mutable {
        if (alive.expired()) return;
        if (frames <= 0) {
            fn();
            return;
        }
        runAfterFrames(frames - 1, alive, std::move(fn));
    });
}

// --- registry

void HeadlessServices::installMissing() {
    Services& s = Services::instance();
    if (!s.purchase()) s.setPurchase(std::make_unique<HeadlessStore>());
    if (!s.zoneVideo()) s.setZoneVideo(std::make_unique<HeadlessZoneVideo>());
    if (!s.cachedVideo()) s.setCachedVideo(std::make_unique<HeadlessCachedVideo>());
    if (!s.gameServices()) s.setGameServices(std::make_unique<HeadlessGameServices>());
    if (!s.ratingPrompt()) s.setRatingPrompt(std::make_unique<HeadlessRatingPrompt>());
    if (!s.bridge()) s.setBridge(std::make_unique<HeadlessBridge>());
    if (!s.http()) s.setHttp(std::make_unique<HeadlessHttp>());
    if (!s.device()) s.setDevice(std::make_unique<HeadlessDevice>());
    if (!s.hasUrlOpener())
        s.setUrlOpener([](const std::string& url) {
            urls().push_back(url);
            return true;
        });
}

// An empty slot gives nullptr too, since dynamic_cast passes a null pointer through. The accessors
// below work the same way.
HeadlessStore* HeadlessServices::store() {
    return dynamic_cast<HeadlessStore*>(Services::instance().purchase());
}
HeadlessZoneVideo* HeadlessServices::zoneVideo() {
    return dynamic_cast<HeadlessZoneVideo*>(Services::instance().zoneVideo());
}
HeadlessCachedVideo* HeadlessServices::cachedVideo() {
    return dynamic_cast<HeadlessCachedVideo*>(Services::instance().cachedVideo());
}
HeadlessGameServices* HeadlessServices::gameServices() {
    return dynamic_cast<HeadlessGameServices*>(Services::instance().gameServices());
}
HeadlessRatingPrompt* HeadlessServices::ratingPrompt() {
    return dynamic_cast<HeadlessRatingPrompt*>(Services::instance().ratingPrompt());
}
HeadlessBridge* HeadlessServices::bridge() {
    return dynamic_cast<HeadlessBridge*>(Services::instance().bridge());
}
HeadlessHttp* HeadlessServices::http() {
    return dynamic_cast<HeadlessHttp*>(Services::instance().http());
}
HeadlessDevice* HeadlessServices::device() {
    return dynamic_cast<HeadlessDevice*>(Services::instance().device());
}
std::vector<std::string>& HeadlessServices::openedUrls() {
    return urls();
}

// --- store

HeadlessStore::HeadlessStore() = default;

// A listener set after a successful init() still gets the owned purchases. Before the init()
// answer arrives nothing is queued here, because that answer calls deliverOwned() itself.
void HeadlessStore::setListener(PurchaseListener* listener) {
    mListener = listener;
    if (mListener && mInitialised) deliverOwned();
}

void HeadlessStore::init() {
    if (mProducts.empty()) mProducts = loadStoreFile();
    runAfterFrames(mDelay, mAlive, [this] {
        // mInitOk is read when the answer is due, so setInitOk() still counts after init() was
        // called. The owned purchases are queued after onInitialized(), so the listener can
        // prepare for them there.
        mInitialised = mInitOk;
        if (mListener) mListener->onInitialized(mInitOk);
        if (mInitOk) deliverOwned();
    });
}

// Queues each unconsumed order again on every call, so the listener can get one order several
// times until it is consumed. mOwned is sorted by id as text, so "headless-order-10" is queued
// before "headless-order-2".
void HeadlessStore::deliverOwned() {
    for (const auto& entry : mOwned) {
        // Copies, because consume() may erase the map entry before the closure runs.
        std::string order = entry.first;
        std::string name = entry.second;
        runAfterFrames(0, mAlive, [this, order, name] {
            // Consumed (or delivered and consumed) in between: nothing to deliver.
            if (!mListener || !mOwned.count(order)) return;
            StoreProduct product;
            if (const StoreProduct* known = find(name)) product = *known;
            product.name = name;
            mListener->onSuccess(product, order);
        });
    }
}

const StoreProduct* HeadlessStore::find(const std::string& name) const {
    for (const StoreProduct& p : mProducts)
        if (p.name == name) return &p;
    return nullptr;
}

void HeadlessStore::setProductRequestFails(bool fails, const std::string& message) {
    mProductsFail = fails;
    mProductsFailMessage = message;
}

void HeadlessStore::setPurchaseOutcome(Outcome outcome, const std::string& failureMessage) {
    mOutcome = outcome;
    mFailureMessage = failureMessage;
}

void HeadlessStore::refreshProducts() {
    ++mProductRequests;
    if (mProductsNever) return;
    // The no-answer flag is tested at the request, but the failure flag and the product list are
    // read when the answer is due, so a script change in between alters the answer.
    runAfterFrames(mDelay, mAlive, [this] {
        if (!mListener) return;
        if (mProductsFail)
            mListener->onProductRequestFailure(mProductsFailMessage);
        else
            mListener->onProductRequestSuccess(mProducts);
    });
}

std::string HeadlessStore::addOwnedPurchase(const std::string& productName) {
    std::string order = "headless-order-" + std::to_string(mNextOrder++);
    mOwned[order] = productName;
    if (mListener && mInitialised) deliverOwned();
    return order;
}

void HeadlessStore::purchase(const std::string& productName) {
    mPurchaseRequests.push_back(productName);
    if (mOutcome == Outcome::NoAnswer) return;
    // The outcome is fixed at the request, so setPurchaseOutcome() does not change a purchase
    // already waiting. The failure message, however, is read when the answer is due.
    Outcome outcome = mOutcome;
    runAfterFrames(mDelay, mAlive, [this, productName, outcome] {
        StoreProduct product;
        const StoreProduct* known = find(productName);
        if (known) product = *known;
        product.name = productName;
        // Without a listener the purchase ends here: no order id is used up and nothing enters
        // mOwned.
        if (!mListener) return;
        if (!known) {
            mListener->onFailure(product, "unknown product");
            return;
        }
        switch (outcome) {
            case Outcome::Success: {
                std::string order = "headless-order-" + std::to_string(mNextOrder++);
                // Stored before onSuccess() so that the listener can consume the order inside the
                // callback; stored afterwards, the order would stay owned.
                mOwned[order] = productName;
                mListener->onSuccess(product, order);
                break;
            }
            case Outcome::Cancel:
                mListener->onCanceled(product);
                break;
            case Outcome::Failure:
                mListener->onFailure(product, mFailureMessage);
                break;
            case Outcome::NoAnswer:
                break;
        }
    });
}

// An unknown id is recorded too but erases nothing. Erasing a known one also makes a delivery
// already queued by deliverOwned() skip it.
void HeadlessStore::consume(const std::string& orderId) {
    mConsumed.push_back(orderId);
    mOwned.erase(orderId);
}

// --- zone videos (AdColony's kind)

void HeadlessZoneVideo::registerPlacement(const std::string& name) {
    // emplace leaves an existing entry alone, so registering a name again does not reset its
    // availability.
    mAvailable.emplace(name, false);
    load(name);
}

void HeadlessZoneVideo::load(const std::string& name) {
    if (!mFill) {
        runAfterFrames(mLoadDelay, mAlive, [this, name] {
            if (mListener) mListener->onVideoAvailability({name, "headless-zone-" + name}, false);
        });
        return;
    }
    runAfterFrames(mLoadDelay, mAlive, [this, name] {
        mAvailable[name] = true;
        if (mListener) mListener->onVideoAvailability({name, "headless-zone-" + name}, true);
    });
}

bool HeadlessZoneVideo::isAvailable(const std::string& name) const {
    auto it = mAvailable.find(name);
    return it != mAvailable.end() && it->second;
}

void HeadlessZoneVideo::setAvailable(const std::string& name, bool available) {
    runAfterFrames(0, mAlive, [this, name, available] {
        mAvailable[name] = available;
        if (mListener) mListener->onVideoAvailability({name, "headless-zone-" + name}, available);
    });
}

void HeadlessZoneVideo::show(const std::string& name) {
    mShown.push_back(name);
    if (!isAvailable(name) || isPlaying()) return;
    // Set at once, not when the start is reported, so a second show() in the same frame is
    // refused. The placement then stays unavailable until a load or setAvailable() turns it on
    // again.
    mPlaying = name;
    mAvailable[name] = false;
    ZoneVideoInfo info{name, "headless-zone-" + name};
    runAfterFrames(0, mAlive, [this, info] {
        if (mListener) mListener->onVideoStarted(info);
    });
    if (mEnding == VideoEnding::NeverEnds) return;
    bool completed = mEnding == VideoEnding::Completed;
    // The default of 30 makes 31 passes through the queue, while the start report above takes one,
    // so the start is reported well before the end.
    runAfterFrames(mPlayFrames, mAlive, [this, completed] { finishPlaying(completed); });
}

void HeadlessZoneVideo::finishPlaying(bool completed) {
    if (mPlaying.empty()) return;
    ZoneVideoInfo info{mPlaying, "headless-zone-" + mPlaying};
    // Cleared before the callbacks so that the listener already sees isPlaying() as false. info
    // keeps the name for the reports and the reload. A video closed early also gets
    // onVideoReward(), with completed false.
    mPlaying.clear();
    if (mListener) {
        mListener->onVideoReward(info, "revive", 1, completed);
        mListener->onVideoFinished(info);
    }
    load(info.name);
}

// --- cached videos (AdMob's kind)

void HeadlessCachedVideo::load(const std::string& name) {
    mLoads.push_back(name);
    bool fill = mFill;
    runAfterFrames(mLoadDelay, mAlive, [this, name, fill] {
        // fill was taken at the request, so setFill() does not change a load already waiting. A
        // failed load leaves an earlier loaded video available.
        if (fill) mLoaded[name] = true;
        if (!mListener) return;
        if (fill)
            mListener->onVideoLoaded(name);
        else
            mListener->onVideoLoadFailed(name, "no fill");
    });
}

bool HeadlessCachedVideo::isAvailable(const std::string& name) const {
    auto it = mLoaded.find(name);
    return it != mLoaded.end() && it->second;
}

void HeadlessCachedVideo::show(const std::string& name) {
    mShown.push_back(name);
    if (!isAvailable(name) || isPlaying()) return;
    mPlaying = name;
    mLoaded[name] = false;
    runAfterFrames(0, mAlive, [this, name] {
        if (mListener) mListener->onVideoWillPresent(name);
    });
    if (mEnding == VideoEnding::NeverEnds) return;
    runAfterFrames(mPlayFrames, mAlive, [this] { finishPlaying(); });
}

void HeadlessCachedVideo::finishPlaying() {
    if (mPlaying.empty()) return;
    std::string name = mPlaying;
    mPlaying.clear();
    if (mListener) {
        mListener->onVideoWillDismiss(name);
        mListener->onVideoDidDismiss(name);
    }
    // This reload goes through the public load(), so it also appears in loads(), next to the
    // requests the game makes itself.
    load(name);
}

// --- game services

void HeadlessGameServices::setSignInOutcome(bool succeeds, int delay, bool never) {
    mSignInSucceeds = succeeds;
    mSignInDelay = delay;
    mSignInNever = never;
}

void HeadlessGameServices::signIn() {
    ++mSignInRequests;
    if (mSignInNever) return;
    bool succeeds = mSignInSucceeds;
    // mSignedIn keeps its old value until the answer is due; a failure then clears it even if the
    // player was signed in before. The listener gets 1 for success and -1 for failure.
    runAfterFrames(mSignInDelay, mAlive, [this, succeeds] {
        mSignedIn = succeeds;
        if (mListener) mListener->onConnectionStatusChanged(succeeds ? 1 : -1);
    });
}

void HeadlessGameServices::submitScore(const std::string& leaderboard, long score) {
    mSubmissions.emplace_back(leaderboard, score);
    // operator[] starts a new leaderboard at 0: the scores 50, 30, 80 give a best of 50, 50, 80,
    // and a negative first score leaves it at 0.
    long& best = mBest[leaderboard];
    if (score > best) best = score;
    runAfterFrames(0, mAlive, [this, leaderboard, score] {
        if (mListener) mListener->onScoreSubmitted(leaderboard, score, true);
    });
}

long HeadlessGameServices::best(const std::string& leaderboard) const {
    auto it = mBest.find(leaderboard);
    return it == mBest.end() ? 0 : it->second;
}

// --- rating prompt

void HeadlessRatingPrompt::showPrompt(bool force) {
    mPrompts.push_back(force);
    Answer answer = mAnswer;
    runAfterFrames(0, mAlive, [this, answer] {
        // The display and the answer are reported in the same frame. mListener is tested again for
        // the answer because onPromptDisplayed() may have changed it.
        if (mListener) mListener->onPromptDisplayed();
        switch (answer) {
            case Answer::Rate:
                Services::instance().openURL(mStoreUrl);
                if (mListener) mListener->onPromptRated();
                break;
            case Answer::Decline:
                if (mListener) mListener->onPromptDeclined();
                break;
            case Answer::Later:
                if (mListener) mListener->onPromptRemindLater();
                break;
            case Answer::None:
                break;
        }
    });
}

// --- native bridge

bool HeadlessBridge::callStatic(const std::string& className, const std::string& methodName,
                                const std::string& signature, const std::string& argument,
                                std::string& result) {
    mCalls.push_back(className + "." + methodName + signature);
    // Emptied first, so that an unmatched call returns false with an empty result and not the
    // caller's old text.
    result.clear();
    if (className == "com.kelvane.Zigwalk.util.DeviceHelper" && methodName == "getExternalPath" &&
        signature == "()Ljava/lang/String;") {
        // The parts are joined without a separator, so the writable path has to end in one for
        // "pictures" to be a directory inside it.
        result = mStoragePath.empty() ? FileUtils::instance().getWritablePath() + "pictures" : mStoragePath;
        return true;
    }
    if (className == "com.kelvane.Zigwalk.util.ShareHelper" && methodName == "shareScoreImage" &&
        signature == "()V") {
        ++mShares;
        return true;
    }
    return false;
}

// --- HTTP

void HeadlessHttp::setResponse(const std::string& url, long status, const std::string& body, int delay) {
    Script script;
    // Tells that an answer arrived, whatever its status: a scripted 404 is delivered with
    // succeeded true.
    script.response.succeeded = true;
    script.response.statusCode = status;
    script.response.body = body;
    script.delay = delay;
    mScripts[url] = script;
}

void HeadlessHttp::setFailure(const std::string& url, const std::string& error, int delay) {
    Script script;
    script.response.error = error;
    script.delay = delay;
    mScripts[url] = script;
}

void HeadlessHttp::setNoAnswer(const std::string& url) {
    Script script;
    script.never = true;
    mScripts[url] = script;
}

void HeadlessHttp::send(const HttpRequest& request, Callback callback) {
    mRequests.push_back(request);
    Script script;
    auto it = mScripts.find(request.url);
    if (it != mScripts.end()) {
        script = it->second;
    } else {
        script.response.error = "no network";
    }
    if (script.never) return;
    HttpResponse response = script.response;
    response.tag = request.tag;
    if (!isWebUrl(request.url)) {
        response = HttpResponse{};
        response.error = "not an http or https URL";
    } else if (response.body.size() > request.maxBodyBytes) {
        response = HttpResponse{};
        response.error = "answer too large";
    }
    runAfterFrames(script.delay, mAlive, [callback, response] { callback(response); });
}

}  // namespace eng
