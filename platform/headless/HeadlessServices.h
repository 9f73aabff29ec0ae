// Scriptable stand-ins for every platform service (engine/services/Services.h), for tests and
// `zigwalk --headless`. HeadlessPlatform::install() puts them into every empty service slot, so a
// zwtest::HeadlessGame has them by default; a test reaches them through HeadlessServices:
//
//   zwtest::HeadlessGame::Options o; o.launch = false;          // script before the launch ...
//   zwtest::HeadlessGame game(o);
//   eng::HeadlessServices::zoneVideo()->setFill(false);         // ... e.g. no AdColony video
//   game.launch();
//   eng::HeadlessServices::store()->setPurchaseOutcome(eng::HeadlessStore::Outcome::Cancel);
//
// Every answer is delivered on the main thread, `delay` frames after the request (0: the next
// frame), or never (Outcome::NoAnswer, Ending::NeverEnds). Defaults: everything works at once: the
// store sells what "json/store.json" lists and purchases succeed, both video providers have fill
// and play a video in 30 frames to the end, the player is signed in, the rating prompt is shown
// and answered with nothing, HTTP has no network (every request fails), URLs are recorded, the
// device has a mouse (no touch screen) and records vibrations and the screen-on requests.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/Services.h"

namespace eng {

class HeadlessStore;
class HeadlessZoneVideo;
class HeadlessCachedVideo;
class HeadlessGameServices;
class HeadlessRatingPrompt;
class HeadlessBridge;
class HeadlessHttp;
class HeadlessDevice;

class HeadlessServices {
public:
    // Fills every empty slot of Services with its headless backend (idempotent).
    static void installMissing();
    // The installed headless backend, or nullptr when the slot holds another one.
    static HeadlessStore* store();
    static HeadlessZoneVideo* zoneVideo();
    static HeadlessCachedVideo* cachedVideo();
    static HeadlessGameServices* gameServices();
    static HeadlessRatingPrompt* ratingPrompt();
    static HeadlessBridge* bridge();
    static HeadlessHttp* http();
    static HeadlessDevice* device();
    // Every URL handed to the headless URL opener, in order.
    static std::vector<std::string>& openedUrls();
};

// Runs fn on the main thread `frames` frames from now (0: the next frame), unless `alive` expired.
void runAfterFrames(int frames, std::weak_ptr<int> alive, std::function<void()> fn);

class HeadlessStore : public PurchaseService {
public:
    enum class Outcome { Success, Cancel, Failure, NoAnswer };

    HeadlessStore();
    void setListener(PurchaseListener* listener) override;
    void init() override;
    void refreshProducts() override;
    void purchase(const std::string& productName) override;
    void consume(const std::string& orderId) override;

    // --- script
    void setProducts(std::vector<StoreProduct> products) { mProducts = std::move(products); }
    void setInitOk(bool ok) { mInitOk = ok; }
    // Product requests fail (with this message) or never answer.
    void setProductRequestFails(bool fails, const std::string& message = "store unreachable");
    void setProductRequestNoAnswer(bool never) { mProductsNever = never; }
    void setPurchaseOutcome(Outcome outcome, const std::string& failureMessage = "Payment declined");
    void setDelay(int frames) { mDelay = frames; }
    // A purchase completed earlier and not consumed: delivered after init() (or at once when the
    // service is already initialised and has a listener).
    std::string addOwnedPurchase(const std::string& productName);

    // --- what happened
    const std::vector<std::string>& purchaseRequests() const { return mPurchaseRequests; }
    const std::vector<std::string>& consumedOrders() const { return mConsumed; }
    // Completed purchases not consumed yet (order id -> product name).
    const std::map<std::string, std::string>& ownedPurchases() const { return mOwned; }
    int productRequests() const { return mProductRequests; }

private:
    const StoreProduct* find(const std::string& name) const;
    void deliverOwned();

    PurchaseListener* mListener = nullptr;
    std::vector<StoreProduct> mProducts;
    bool mInitOk = true;
    bool mInitialised = false;
    bool mProductsFail = false;
    bool mProductsNever = false;
    std::string mProductsFailMessage;
    Outcome mOutcome = Outcome::Success;
    std::string mFailureMessage = "Payment declined";
    int mDelay = 0;
    int mNextOrder = 1;
    std::vector<std::string> mPurchaseRequests;
    std::vector<std::string> mConsumed;
    std::map<std::string, std::string> mOwned;
    int mProductRequests = 0;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

// What a scripted video does once shown.
enum class VideoEnding { Completed, ClosedEarly, NeverEnds };

class HeadlessZoneVideo : public ZoneVideoService {
public:
    void setListener(ZoneVideoListener* listener) override { mListener = listener; }
    void start() override { mStarted = true; }
    void registerPlacement(const std::string& name) override;
    void show(const std::string& name) override;

    // --- script
    // No fill: placements never become available.
    void setFill(bool fill) { mFill = fill; }
    void setLoadDelay(int frames) { mLoadDelay = frames; }
    void setEnding(VideoEnding ending) { mEnding = ending; }
    void setPlayFrames(int frames) { mPlayFrames = frames; }
    // Pushes an availability change of a placement (next frame).
    void setAvailable(const std::string& name, bool available);
    // Ends the video being played now (for NeverEnds scripts that end it by hand).
    void finishPlaying(bool completed);

    // --- what happened
    const std::vector<std::string>& shown() const { return mShown; }
    bool isPlaying() const { return !mPlaying.empty(); }
    bool isAvailable(const std::string& name) const;

private:
    void load(const std::string& name);
    ZoneVideoListener* mListener = nullptr;
    bool mStarted = false;
    bool mFill = true;
    int mLoadDelay = 0;
    VideoEnding mEnding = VideoEnding::Completed;
    int mPlayFrames = 30;
    std::map<std::string, bool> mAvailable;
    std::vector<std::string> mShown;
    std::string mPlaying;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

class HeadlessCachedVideo : public CachedVideoService {
public:
    void setListener(CachedVideoListener* listener) override { mListener = listener; }
    void start() override { mStarted = true; }
    void load(const std::string& name) override;
    bool isAvailable(const std::string& name) const override;
    void show(const std::string& name) override;

    // --- script
    void setFill(bool fill) { mFill = fill; }
    void setLoadDelay(int frames) { mLoadDelay = frames; }
    void setEnding(VideoEnding ending) { mEnding = ending; }
    void setPlayFrames(int frames) { mPlayFrames = frames; }
    void finishPlaying();

    // --- what happened
    const std::vector<std::string>& shown() const { return mShown; }
    const std::vector<std::string>& loads() const { return mLoads; }
    bool isPlaying() const { return !mPlaying.empty(); }

private:
    CachedVideoListener* mListener = nullptr;
    bool mStarted = false;
    bool mFill = true;
    int mLoadDelay = 0;
    VideoEnding mEnding = VideoEnding::Completed;
    int mPlayFrames = 30;
    std::map<std::string, bool> mLoaded;
    std::vector<std::string> mShown;
    std::vector<std::string> mLoads;
    std::string mPlaying;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

class HeadlessGameServices : public GameServices {
public:
    void setListener(GameServicesListener* listener) override { mListener = listener; }
    void start() override { mStarted = true; }
    bool isSignedIn() const override { return mSignedIn; }
    void signIn() override;
    void submitScore(const std::string& leaderboard, long score) override;
    void showLeaderboard(const std::string& leaderboard) override { mShows.push_back(leaderboard); }

    // --- script
    void setSignedIn(bool signedIn) { mSignedIn = signedIn; }
    // What signIn() leads to: success or failure after `delay` frames, or no answer.
    void setSignInOutcome(bool succeeds, int delay = 0, bool never = false);

    // --- what happened
    // The best score per leaderboard (only rises).
    long best(const std::string& leaderboard) const;
    const std::vector<std::pair<std::string, long>>& submissions() const { return mSubmissions; }
    const std::vector<std::string>& leaderboardShows() const { return mShows; }
    int signInRequests() const { return mSignInRequests; }

private:
    GameServicesListener* mListener = nullptr;
    bool mStarted = false;
    bool mSignedIn = true;
    bool mSignInSucceeds = true;
    int mSignInDelay = 0;
    bool mSignInNever = false;
    int mSignInRequests = 0;
    std::map<std::string, long> mBest;
    std::vector<std::pair<std::string, long>> mSubmissions;
    std::vector<std::string> mShows;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

class HeadlessRatingPrompt : public RatingPromptService {
public:
    enum class Answer { None, Rate, Decline, Later };
    void setListener(RatingPromptListener* listener) override { mListener = listener; }
    void start() override { ++mStarts; }
    void showPrompt(bool force) override;
    void addUserEvent() override { ++mEvents; }

    // --- script
    void setAnswer(Answer answer) { mAnswer = answer; }
    // The store page a Rate answer opens.
    void setStorePageURL(const std::string& url) { mStoreUrl = url; }

    // --- what happened: each showPrompt's force flag
    const std::vector<bool>& prompts() const { return mPrompts; }
    int userEvents() const { return mEvents; }
    int starts() const { return mStarts; }

private:
    RatingPromptListener* mListener = nullptr;
    Answer mAnswer = Answer::None;
    std::string mStoreUrl = "https://play.google.com/store/apps/details?id=com.kelvane.Zigwalk";
    std::vector<bool> mPrompts;
    int mEvents = 0;
    int mStarts = 0;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

// The native helpers the game calls: DeviceHelper "getExternalPath" (the writable path +
// "pictures" unless set) and ShareHelper "shareScoreImage" (recorded).
class HeadlessBridge : public NativeBridge {
public:
    bool callStatic(const std::string& className, const std::string& methodName, const std::string& signature,
                    const std::string& argument, std::string& result) override;
    void setStoragePath(const std::string& path) { mStoragePath = path; }
    // "class.method(signature)" of every call, found or not.
    const std::vector<std::string>& calls() const { return mCalls; }
    int shares() const { return mShares; }

private:
    std::string mStoragePath;
    std::vector<std::string> mCalls;
    int mShares = 0;
};

class HeadlessHttp : public HttpClient {
public:
    void send(const HttpRequest& request, Callback callback) override;

    // --- script, per URL (unknown URLs fail with "no network")
    void setResponse(const std::string& url, long status, const std::string& body, int delay = 0);
    void setFailure(const std::string& url, const std::string& error, int delay = 0);
    void setNoAnswer(const std::string& url);

    // --- what happened
    const std::vector<HttpRequest>& requests() const { return mRequests; }

private:
    struct Script {
        HttpResponse response;
        int delay = 0;
        bool never = false;
    };
    std::map<std::string, Script> mScripts;
    std::vector<HttpRequest> mRequests;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

// A device with a mouse (unless scripted otherwise) that records what the game asked of it.
class HeadlessDevice : public DeviceService {
public:
    bool isTouchScreen() const override { return mTouchScreen; }
    void vibrate(int milliseconds) override {
        ++mVibrations;
        mLastVibrationMs = milliseconds;
    }
    void keepScreenOn(bool on) override { mScreenKeptOn = on; }

    // --- script
    void setTouchScreen(bool touch) { mTouchScreen = touch; }

    // --- what happened
    int vibrations() const { return mVibrations; }
    int lastVibrationMs() const { return mLastVibrationMs; }
    bool isScreenKeptOn() const { return mScreenKeptOn; }

private:
    bool mTouchScreen = false;
    int mVibrations = 0;
    int mLastVibrationMs = 0;
    bool mScreenKeptOn = false;
};

}  // namespace eng
