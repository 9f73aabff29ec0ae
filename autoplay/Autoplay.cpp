// The autoplay: plans a few seconds ahead from what is on screen and plays through touches only.
#include "autoplay/Autoplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "actors/Enemy.h"
#include "actors/EnemyBehaviour.h"
#include "actors/Item.h"
#include "actors/ItemEffect.h"
#include "actors/ItemEffectFactory.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "mapgen/MapConstants.h"
#include "mapgen/MapLevelManager.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/PlanetManager.h"
#include "scenes/GameContinueDialog.h"
#include "scenes/GameSceneLayer.h"
#include "scenes/MainSceneLayer.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/MapLine.h"
#include "world/ModelLayer.h"
#include "world/Player.h"

namespace {

constexpr float kFps = 60.f;
// How far ahead in time the plans are compared, and how finely.
constexpr float kLookAhead = 3.6f;
constexpr float kSampleStep = 1.f / 20.f;
// A plan this many seconds from contact counts as safe.
constexpr float kSafeTime = 3.0f;
// Where a drawn slope starts above the dog, and how much it rises to the neighbour (the steep one
// jumps a monster that sits on a segment end).
constexpr float kLeads[] = {22.f, 40.f, 75.f, 120.f, 170.f};
constexpr float kRises[] = {45.f, 110.f};
// A second line later on a plan's path: this far apart along a climb, not sooner than this.
constexpr float kSecondStep = 35.f;
constexpr float kSecondEarliest = 0.3f;
constexpr size_t kSecondTries = 4;  // staying and the three first lines that stay safe longest
constexpr long kPlanEvery = 3;      // frames between looks
constexpr const char* kTimerKey = "autoplay";
// AutoplayOptions::startEffect: the capsule button is pressed this often while it shows.
constexpr long kStartEffectPressEvery = 60;
// Frames a revive video may take before the autoplay answers the offer otherwise.
constexpr long kVideoPatience = 180;
// Frames the result may keep "Play again" from taking the tap (an overlay, its fade) before the
// autoplay gives up.
constexpr long kPlayAgainPatience = 600;
constexpr long kDrawCooldown = 15;  // frames after a drag before the next one
constexpr int kDragMoves = 6;
constexpr float kPickupRadius = 34.f;
constexpr float kMinReachX = 30.f;
constexpr float kReserveLines = 3.f;
constexpr float kMinReachY = 36.f;
// A walker this slow along a segment stays at its end (monsters without a horizontal speed).
constexpr float kStuckSpeed = 1.f;
constexpr float kForever = 1e6f;
constexpr float kMaxAccel = 200.f;  // points/s², more is a turn, not a pull
constexpr float kNoContact = 1e9f;

struct TimedPoint {
    eng::Vec2 p;
    float t;
};
using Path = std::vector<TimedPoint>;

// A segment of the ladder as walkers take it: in at one end, out at the other.
struct Segment {
    eng::Vec2 a, b;
};

float distance(const eng::Vec2& a, const eng::Vec2& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The point of the segment the walker heads for when it walks it in `dir`.
eng::Vec2 destinationOf(const MapLine* line, Dir dir) {
    if (line->isSlopeLine()) return line->getSlopeDestinationPoint(dir);
    return dir == Dir::Right ? line->getEndPoint() : line->getStartPoint();
}

// The path of a walker on the ladder from `at` (time t0), climbing or going down its vertical line
// at `speedY` and crossing every segment whose end it meets at `speedX`, until `until` seconds.
// One slower than kStuckSpeed stays at the first end it meets.
void walkLadder(const std::vector<Segment>& segments, eng::Vec2 at, bool up, float t0, float speedY,
                float speedX, float until, Path& path) {
    float t = t0;
    path.push_back({at, t});
    for (int legs = 0; legs < 10 && t < until; ++legs) {
        // The first segment end on this line past the walker.
        const Segment* next = nullptr;
        bool atA = false;
        float nextY = up ? kNoContact : -kNoContact;
        for (const Segment& s : segments) {
            for (int end = 0; end < 2; ++end) {
                const eng::Vec2& p = end == 0 ? s.a : s.b;
                if (std::fabs(p.x - at.x) >= 1.f) continue;
                const bool ahead =
                    up ? (p.y > at.y + 0.5f && p.y < nextY) : (p.y < at.y - 0.5f && p.y > nextY);
                if (ahead) {
                    next = &s;
                    atA = end == 0;
                    nextY = p.y;
                }
            }
        }
        const float reach = up ? at.y + speedY * (until - t) : at.y - speedY * (until - t);
        const float stop = !next ? reach : (up ? std::min(nextY, reach) : std::max(nextY, reach));
        t += std::fabs(stop - at.y) / std::max(1.f, speedY);
        at.y = stop;
        path.push_back({at, t});
        if (!next || stop != nextY) break;
        if (speedX < kStuckSpeed) {
            path.push_back({at, kForever});
            break;
        }
        const eng::Vec2 other = atA ? next->b : next->a;
        t += distance(at, other) / speedX;
        at = other;
        path.push_back({at, t});
    }
}

// How a monster moves as a player reads it: ladder walkers follow the lines, fliers go straight.
struct Mover {
    const Enemy* enemy = nullptr;
    bool ladder = false;
    eng::Vec2 at;
    eng::Vec2 vel;    // fliers: the motion seen
    eng::Vec2 accel;  // fliers: how that motion changed since the look before
    bool seenMoving = false;
    float speedY = 0.f, speedX = 0.f;
    bool up = false;
    // On a segment: where it walks to first (at speedX).
    bool onSegment = false;
    eng::Vec2 segmentEnd;
    float hx = 0.f, hy = 0.f;  // how near counts as contact
};

void moverPath(const Mover& m, const std::vector<Segment>& segments, float until, Path& path) {
    path.clear();
    if (!m.ladder) {
        // Straight on, speeding up as it did (meteors and drops fall faster and faster).
        constexpr int kPieces = 6;
        for (int i = 0; i <= kPieces; ++i) {
            const float t = until * float(i) / kPieces;
            path.push_back({m.at + m.vel * t + m.accel * (0.5f * t * t), t});
        }
        return;
    }
    if (m.onSegment) {
        if (m.speedX < kStuckSpeed) {
            path.push_back({m.at, 0.f});
            path.push_back({m.at, kForever});
            return;
        }
        path.push_back({m.at, 0.f});
        walkLadder(segments, m.segmentEnd, m.up, distance(m.at, m.segmentEnd) / m.speedX, m.speedY, m.speedX,
                   until, path);
        return;
    }
    walkLadder(segments, m.at, m.up, 0.f, m.speedY, m.speedX, until, path);
}

// The box round a path's points.
struct Box {
    float minX = kNoContact, minY = kNoContact, maxX = -kNoContact, maxY = -kNoContact;
    bool near(const Box& o, float hx, float hy) const {
        return minX - hx < o.maxX && o.minX < maxX + hx && minY - hy < o.maxY && o.minY < maxY + hy;
    }
};

Box boxOf(const Path& path) {
    Box box;
    for (const TimedPoint& p : path) {
        box.minX = std::min(box.minX, p.p.x);
        box.maxX = std::max(box.maxX, p.p.x);
        box.minY = std::min(box.minY, p.p.y);
        box.maxY = std::max(box.maxY, p.p.y);
    }
    return box;
}

// Where a walker following a path is, asked at times that only go forward (the last point after
// the end).
class PathCursor {
public:
    explicit PathCursor(const Path& path) : mPath(path) {}
    eng::Vec2 at(float t) {
        if (mPath.empty()) return eng::Vec2::ZERO;
        while (mNext < mPath.size() && mPath[mNext].t < t) ++mNext;
        if (mNext == 0) return mPath.front().p;
        if (mNext >= mPath.size()) return mPath.back().p;
        const TimedPoint& a = mPath[mNext - 1];
        const TimedPoint& b = mPath[mNext];
        const float span = b.t - a.t;
        const float f = span > 1e-5f ? (t - a.t) / span : 1.f;
        return a.p + (b.p - a.p) * f;
    }

private:
    const Path& mPath;
    size_t mNext = 0;
};

// Seconds until the walker on `dog` first touches the monster on `enemy` (kNoContact: not before until).
float firstContact(const Path& dog, const Path& enemy, float hx, float hy, float until) {
    PathCursor d(dog), e(enemy);
    for (float t = 0.f; t <= until; t += kSampleStep) {
        const eng::Vec2 dp = d.at(t);
        const eng::Vec2 ep = e.at(t);
        if (std::fabs(dp.x - ep.x) < hx && std::fabs(dp.y - ep.y) < hy) return t;
    }
    return kNoContact;
}

// A plan: its walk, and the slopes it adds to the ladder (monsters walk them too).
struct Candidate {
    Autoplay::Plan plan;
    Path path;
    std::vector<Segment> slopes;
    float effective = 0.f;  // its danger, or that of its best second line
};

// A star, potion or capsule ahead, and what it is worth.
struct Pickup {
    eng::Vec2 at;
    float worth;
};

}  // namespace

// What a look works with, kept from look to look so that looking allocates nothing once the
// containers have grown.
struct Autoplay::Scratch {
    std::vector<Segment> ladder, segments, slopes;
    std::vector<Candidate> candidates;
    size_t used = 0;  // candidates of this look
    std::vector<Mover> movers;
    std::vector<Path> flights;
    std::vector<Pickup> pickups;
    std::vector<eng::Vec2> samples;
    std::vector<Candidate*> tried;
    Path walk, second, first;

    Candidate& next() {
        if (used == candidates.size()) candidates.emplace_back();
        Candidate& c = candidates[used++];
        c.plan = Plan{};
        c.path.clear();
        c.slopes.clear();
        c.effective = 0.f;
        return c;
    }
};

namespace {

// The autoplays alive, by token: a posted touch delivery names its autoplay by a plain number, so
// that the task is stored in place (a lambda holding a RefPtr is not trivially copyable, and
// std::function puts it on the heap at every post), and does nothing once that autoplay is gone.
std::unordered_map<unsigned, Autoplay*>& liveAutoplays() {
    static std::unordered_map<unsigned, Autoplay*> live;
    return live;
}
unsigned gNextAutoplayToken = 0;

}  // namespace

Autoplay::Autoplay(const AutoplayOptions& options)
    : mOptions(options),
      mScratch(std::make_unique<Scratch>()),
      mTutorial([this](const eng::Vec2& at) { tap(at); },
                [this](const eng::Vec2& from, const eng::Vec2& to) { drag(from, to); }) {
    mToken = ++gNextAutoplayToken;
    liveAutoplays()[mToken] = this;
}

Autoplay::~Autoplay() {
    liveAutoplays().erase(mToken);
    stop();
}

std::string AutoplayRunSummary::toJson() const {
    char text[384];
    std::snprintf(text, sizeof text,
                  "{\"seed\":%lu,\"planet\":%d,\"dog\":%d,\"distance\":%d,\"stars\":%d,\"kills\":%d,"
                  "\"lines\":%d,\"potions\":%d,\"capsules\":%d,\"revives\":%d,\"frames\":%ld,\"endMap\":%d}",
                  seed, planet, dog, distance, stars, kills, lines, potions, capsules, revives, frames,
                  endMap);
    return text;
}

AutoplayOptions AutoplayOptions::endlessPlay() {
    AutoplayOptions options;
    options.endless = true;
    options.revive = true;
    options.pauseAt = 300;
    options.out = nullptr;
    return options;
}

Autoplay* Autoplay::create(const AutoplayOptions& options) {
    auto* autoplay = new Autoplay(options);
    if (!autoplay->start()) {
        autoplay->release();
        return nullptr;
    }
    autoplay->autorelease();
    return autoplay;
}

bool Autoplay::start() {
    eng::Scheduler* scheduler = eng::Director::instance().getScheduler();
    if (!scheduler) return false;
    mRunSeed = mOptions.seed;
    seedRun();
    // A timer, not an update: it plays after the game's updates of the frame, and benchmarks that time
    // those leave its thinking out.
    scheduler->schedule(
        [this](float) {
            const auto start = std::chrono::steady_clock::now();
            step();
            mLastStepSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        },
        this, 0.f, eng::Scheduler::kRepeatForever, 0.f, false, kTimerKey);
    mScheduled = true;
    return true;
}

void Autoplay::stop() {
    if (!mScheduled) return;
    mScheduled = false;
    // Its step is a timer (see start), not an update: a released autoplay must not be called again.
    if (eng::Scheduler* scheduler = eng::Director::instance().getScheduler())
        scheduler->unscheduleAllForTarget(this);
}

void Autoplay::seedRun() {
    // The run's own generator takes the seed (and the replay records it).
    eng::setNextRunSeed(static_cast<uint32_t>(mRunSeed));
    eng::seedRandom48(static_cast<long>(mRunSeed));
    eng::seedRandomEngine(static_cast<uint32_t>(mRunSeed));
}

GameSceneLayer* Autoplay::findGameScreen() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* screen = dynamic_cast<GameSceneLayer*>(child)) return screen;
    return nullptr;
}

void Autoplay::step() {
    GameWorld* world = GameWorld::instance();
    ++mTotalFrames;
    mHost = findGameScreen();
    if (answerOverlays(world)) return;
    if (!mHost) {
        startFromMainScreen();
        return;
    }
    mPlayTappedAt = -1;
    if (!mRunStarted) onRunStarted();
    // A first run is the tutorial: played step by step before anything else (its frames are the
    // run's).
    if (mTutorial.step(world)) {
        ++mRunFrames;
        return;
    }
    if (pauseOnce(world)) return;
    if (mHost->getGameOverDialog()) {
        if (!mReported)
            finishRun();
        else if (mAwaitingPlayAgain)
            playAgain();
        return;
    }
    // The game time asked for is up: the run in progress is reported as it stands.
    if (!mOptions.endless && mOptions.minutes > 0.0 &&
        double(mTotalFrames) >= mOptions.minutes * 60.0 * kFps && !mReported) {
        finishRun();
        return;
    }
    if (world->getState() == GameWorld::State::Running || world->getState() == GameWorld::State::GameOver)
        ++mRunFrames;
    // Which map each stretch came from, to tell on which one the run ended.
    const int generated = MapLevelManager::instance()->getGeneratedDistance();
    if (generated != mLastGenerated) {
        mLastGenerated = generated;
        mStretches.push_back({static_cast<float>(generated - kMapHeight), world->getMapID()});
    }
    if (mHost->getContinueDialog()) {
        answerContinueOffer();
        return;
    }
    // The screen shows the same offer again at the next run's end: that one is answered afresh.
    mOfferSeen = nullptr;
    if (world->getState() == GameWorld::State::GameOver && world->isPlayerRecordWritten() &&
        mTotalFrames % kPlanEvery == 0) {
        closeAnnouncements();
        return;
    }
    if (!world->isGameRunning()) return;
    if (mOptions.startEffect > 0 && mRunFrames % kStartEffectPressEvery == 0 &&
        mHost->getCapsuleEffectType() > 0)
        tapNode(mHost->getCapsuleButton());
    if (mCooldown > 0) --mCooldown;
    const bool givenUp = mOptions.giveUpAfter > 0.0 && double(mRunFrames) >= mOptions.giveUpAfter * kFps;
    if (mCooldown == 0 && mRunFrames % kPlanEvery == 0 && !givenUp) play();
}

void Autoplay::startFromMainScreen() {
    // A player starts from the main screen's play button once it shows at full strength (the planet
    // pages have settled); a planet still closed to this player has none to press, so then the game
    // screen is opened as the main screen would.
    if (mPlayTappedAt < 0) mPlayTappedAt = mTotalFrames;
    const long waited = mTotalFrames - mPlayTappedAt;
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    eng::Node* play = scene ? scene->findDescendantByName("playButton") : nullptr;
    if (play && play->getOpacity() == 255 && tapWidget("playButton")) return;
    if (waited < kMainScreenPatience) return;
    ENG_LOGW("Autoplay: the main screen started no run; opening the game screen");
    mPlayTappedAt = mTotalFrames;
    eng::Director::instance().pushScene(GameSceneLayer::createScene());
}

void Autoplay::onRunStarted() {
    mRunStarted = true;
    if (mOptions.startEffect <= 0) return;
    Player* dog = GameWorld::instance()->getPlayer();
    ItemEffect* effect = ItemEffectFactory::createTypicalEffect(mOptions.startEffect);
    if (dog && effect) dog->attachItemEffect(effect);
}

void Autoplay::answerContinueOffer() {
    GameContinueDialog* offer = mHost->getContinueDialog();
    // The offer's buttons take clicks once it runs.
    if (!offer || !offer->isRunning() || !offer->isInputEnabled()) return;
    if (offer != mOfferSeen) {
        mOfferSeen = offer;
        mVideoTappedAt = -1;
    }
    if (mOptions.revive) {
        // A video first (free), then stars; a video that does not revive soon is given up on.
        if (mVideoTappedAt < 0 && tapWidget("useAdButton")) {
            mVideoTappedAt = mTotalFrames;
            return;
        }
        if (mVideoTappedAt >= 0 && mTotalFrames - mVideoTappedAt < kVideoPatience) return;
        if (offer->haveEnoughCoin() && tapWidget("useStarButton")) return;
    }
    tapWidget("noButton");
}

bool Autoplay::answerOverlays(GameWorld* world) {
    // What a player meets over the game that is no part of the run, answered as a player would.
    // The rating prompt: later.
    if (tapWidget("rateLaterButton")) return true;
    // A rewarded video: watched to its end, then closed (closing it early forfeits the reward).
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (auto* countdown = dynamic_cast<eng::ui::Text*>(
            scene ? scene->findDescendantByName("videoCountdownText") : nullptr)) {
        if (countdown->isRunning() && countdown->getString().rfind("Reward in", 0) != 0)
            tapWidget("videoCloseButton");
        return true;
    }
    // The update notice over the main screen: closed (a forced one has no close button).
    if (!mHost && scene && scene->findDescendantByName("updateButton") && tapWidget("closeButton"))
        return true;
    // A pause the autoplay did not ask for (the window lost focus, the game was sent away): resume,
    // once the dialog is there; its own pause resumes at mResumeAt.
    if (mHost && mHost->getPauseDialog() && world->getState() == GameWorld::State::Pause &&
        mResumeAt < mTotalFrames && tapWidget("resumeButton"))
        return true;
    return false;
}

void Autoplay::closeAnnouncements() {
    // Dogs this run unlocked, or a dog offered for stars: read, then on to the result.
    if (tapWidget("okBtn")) return;
    tapWidget("closeButton");
}

bool Autoplay::pauseOnce(GameWorld* world) {
    // The pause button, as a player taps it: once the run is under way, and a second later the
    // pause dialog's resume button (the countdown follows).
    const bool pauseNow = mOptions.pauseAt >= 0 && mResumeAt < 0 && mTotalFrames >= mOptions.pauseAt &&
                          world->getState() == GameWorld::State::Running;
    const bool resumeNow = mTotalFrames == mResumeAt && world->getState() == GameWorld::State::Pause;
    if (!pauseNow && !resumeNow) return false;
    if (pauseNow) {
        mResumeAt = mTotalFrames + static_cast<long>(kFps);
        tapNode(mHost->getPauseButton());
    } else {
        tapWidget("resumeButton");
    }
    return true;
}

void Autoplay::finishRun() {
    mReported = true;
    GameWorld* world = GameWorld::instance();
    AutoplayRunSummary s;
    s.seed = mRunSeed;
    s.planet = PlanetManager::instance()->getSelectedPlanet();
    s.dog = DogManager::instance()->getSelectedDogID();
    s.distance = world->getPlayerDistance();
    s.stars = world->getPlayerCollectedCoins();
    s.kills = world->getKillCount();
    s.lines = world->getLineNumberDrawn();
    s.potions = world->getEnergyPotionUsed();
    s.revives = world->getReviveCount();
    if (Player* dog = world->getPlayer()) s.capsules = dog->getNumberOfCapsuleUsed();
    s.frames = mRunFrames;
    // The stretch under the place the dog was last hurt (or is, when the time ran out).
    const bool over = mHost && mHost->getGameOverDialog();
    Player* dog = world->getPlayer();
    const float deathY = !dog ? 0.f : over ? dog->getDeathPosition().y : dog->getPositionY();
    for (const Stretch& stretch : mStretches)
        if (stretch.startY <= deathY) s.endMap = stretch.mapID;
    if (std::getenv("ZW_AUTOPLAY_DEBUG")) {
        // What hurt the dog: the nearest monster to the spot.
        const eng::Vec2 death = world->getPlayer() ? world->getPlayer()->getDeathPosition() : eng::Vec2::ZERO;
        const Enemy* nearest = nullptr;
        for (MovableModel* model : world->getModelLayer()->getModels()) {
            const Enemy* enemy = dynamic_cast<const Enemy*>(model);
            if (enemy &&
                (!nearest || distance(enemy->getPosition(), death) < distance(nearest->getPosition(), death)))
                nearest = enemy;
        }
        std::fprintf(stderr, "AP end map=%d at=(%.0f,%.0f) energy=%.1f nearest=%d at (%.0f,%.0f) dir=%d\n",
                     s.endMap, death.x, death.y,
                     world->getPlayer() ? world->getPlayer()->getPlayerEnergy() : 0.f,
                     nearest ? nearest->getResID() : -1, nearest ? nearest->getPositionX() : 0.f,
                     nearest ? nearest->getPositionY() : 0.f, nearest ? int(nearest->getDir()) : -1);
    }
    mSummaries.push_back(s);
    if (mOptions.out) {
        std::fprintf(mOptions.out, "%s\n", s.toJson().c_str());
        std::fflush(mOptions.out);
    }
    const bool timeLeft = mOptions.minutes > 0.0 && double(mTotalFrames) < mOptions.minutes * 60.0 * kFps;
    const bool another =
        mOptions.runs > 0 ? mSummaries.size() < size_t(mOptions.runs) && (mOptions.minutes <= 0.0 || timeLeft)
                          : timeLeft;
    if (over && (mOptions.endless || another)) {
        startRun();
    } else {
        eng::Director::instance().end();
    }
}

void Autoplay::playAgain() {
    // The result's "Play again", as soon as it takes the tap: a dialog over the result (or its own
    // fade) may keep it a while; the overlays are answered first (answerOverlays).
    seedRun();
    if (tapWidget("retryButton") && !(mHost && mHost->getGameOverDialog())) {
        mAwaitingPlayAgain = false;
        onRunStarted();
        return;
    }
    if (mTotalFrames - mPlayAgainSince < kPlayAgainPatience) return;
    ENG_LOGE("Autoplay: play again did not start a new run in %ld frames; stopping", kPlayAgainPatience);
    std::fprintf(stderr, "zigwalk --autoplay: the result's Play again never took the tap; stopping\n");
    eng::Director::instance().end();
}

void Autoplay::startRun() {
    ++mRunSeed;
    seedRun();
    mRunFrames = 0;
    mLastSeen.clear();
    mStretches.clear();
    mLastGenerated = -1;
    mCooldown = 0;
    mReported = false;
    mRunStarted = false;
    // The game-over dialog's play again starts the next run on the same screen.
    mAwaitingPlayAgain = true;
    mPlayAgainSince = mTotalFrames;
    playAgain();
}

void Autoplay::play() {
    GameWorld* world = GameWorld::instance();
    Player* dog = world->getPlayer();
    GameMap* map = world->getMap();
    if (!dog || !map) return;

    const eng::Vec2 speed = dog->getFinalSpeed();
    const float speedY = std::max(1.f, std::fabs(speed.y));
    const float speedX = std::max(1.f, std::fabs(speed.x));
    const eng::Vec2 at = dog->getPosition();
    const Dir dir = dog->getNextDir() != Dir::None ? dog->getNextDir() : dog->getDir();
    const float until = kLookAhead;

    Scratch& scratch = *mScratch;
    std::vector<Segment>& ladder = scratch.ladder;
    ladder.clear();
    for (const MapLine* line : map->getHoriLines())
        ladder.push_back({line->getStartPoint(), line->getEndPoint()});

    std::vector<Candidate>& candidates = scratch.candidates;
    scratch.used = 0;
    {
        Candidate& stay = scratch.next();
        if ((dir == Dir::Left || dir == Dir::Right) && dog->getHoriLine()) {
            const eng::Vec2 dest = destinationOf(dog->getHoriLine(), dir);
            stay.path.push_back({at, 0.f});
            walkLadder(ladder, dest, true, distance(at, dest) / speedX, speedY, speedX, until, stay.path);
        } else {
            walkLadder(ladder, at, true, 0.f, speedY, speedX, until, stay.path);
        }
    }

    const std::vector<int>& lines = map->getVertLines();
    auto lineIndexOf = [&lines](float x) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (std::fabs(float(lines[i]) - x) < 1.f) return static_cast<int>(i);
        return -1;
    };
    // A walk that leaves `prefix` at `t` from `from` by a slope to `to`.
    auto withSlope = [&](const Path& prefix, float t, const eng::Vec2& from, const eng::Vec2& to,
                         Path& path) {
        path.clear();
        for (const TimedPoint& p : prefix)
            if (p.t < t) path.push_back(p);
        path.push_back({from, t});
        walkLadder(ladder, to, true, t + distance(from, to) / speedX, speedY, speedX, until, path);
    };

    const bool climbing = dir == Dir::Up;
    const bool canDraw = dog->getPlayerEnergy() >= dog->getConsumeRate() && world->canPlayerDrawALine();
    const float screenTop = world->getCameraY() + eng::Director::instance().getVisibleSize().height - 20.f;
    if (climbing && canDraw) {
        const int lineIndex = lineIndexOf(at.x);
        // The dog turns at the first segment end above it: a new line must start below that.
        const Path& stay = scratch.candidates[0].path;
        const float nextEnd = stay.size() >= 2 && stay[1].p.x == at.x ? stay[1].p.y : kNoContact;
        for (float lead : kLeads) {
            const float fromY = at.y + lead;
            if (lineIndex < 0 || fromY + 4.f >= nextEnd) continue;
            for (int side : {-1, 1}) {
                const int to = lineIndex + side;
                if (to < 0 || to >= static_cast<int>(lines.size())) continue;
                for (float rise : kRises) {
                    if (fromY + rise > screenTop) continue;
                    Candidate& c = scratch.next();
                    c.plan.draw = true;
                    c.plan.from = {at.x, fromY};
                    c.plan.to = {float(lines[to]), fromY + rise};
                    withSlope(candidates[0].path, lead / speedY, c.plan.from, c.plan.to, c.path);
                    c.slopes.push_back({c.plan.from, c.plan.to});
                }
            }
        }
    }

    // The monsters as a player reads them: where they are, how they moved since the last look,
    // whether they walk the ladder, the segment they walk.
    const eng::Rect dogBox = dog->getBoundingBox();
    std::vector<Mover>& movers = scratch.movers;
    movers.clear();
    for (MovableModel* model : world->getModelLayer()->getModels()) {
        const Enemy* enemy = dynamic_cast<const Enemy*>(model);
        if (!enemy || !enemy->isCollidable()) continue;
        Mover m;
        m.enemy = enemy;
        m.at = enemy->getPosition();
        const eng::Rect box = enemy->getBoundingBox();
        // A model without pictures has an empty box: a dog's and a monster's size at least.
        m.hx = std::max(kMinReachX, (box.size.width + dogBox.size.width) * 0.5f) + 4.f;
        m.hy = std::max(kMinReachY, (box.size.height + dogBox.size.height) * 0.5f) + 6.f;
        const eng::Vec2 v = enemy->getFinalSpeed();
        const Dir heading = enemy->getNextDir() != Dir::None ? enemy->getNextDir() : enemy->getDir();
        const Sighting* seen = nullptr;
        for (const Sighting& sighting : mLastSeen)
            if (sighting.id == enemy->getObjectID()) seen = &sighting;
        if (seen && seen->frame < mRunFrames) {
            const float dt = float(mRunFrames - seen->frame) / kFps;
            m.vel = (m.at - seen->at) * (1.f / dt);
            m.seenMoving = true;
            if (seen->moving) {
                m.accel = (m.vel - seen->vel) * (1.f / dt);
                // Only a steady pull counts: turns and stops are not accelerations to go on with.
                if (std::fabs(m.accel.x) > kMaxAccel || std::fabs(m.accel.y) > kMaxAccel)
                    m.accel = eng::Vec2::ZERO;
            }
        } else {
            if (heading == Dir::Down) m.vel = {0.f, -std::fabs(v.y)};
            if (heading == Dir::Up) m.vel = {0.f, std::fabs(v.y)};
            if (heading == Dir::Left) m.vel = {-std::fabs(v.x), 0.f};
            if (heading == Dir::Right) m.vel = {std::fabs(v.x), 0.f};
        }
        m.ladder = dynamic_cast<const NormalBehaviour*>(enemy->getBehaviour()) != nullptr;
        if (m.ladder) {
            m.speedX = std::fabs(v.x);
            // The faster of what it showed and its pace: one that just set off is still speeding up.
            m.speedY = std::max(std::fabs(m.vel.y), std::fabs(v.y));
            m.up = enemy->getDefaultDir() == Dir::Up;
            if ((heading == Dir::Left || heading == Dir::Right) && enemy->getHoriLine()) {
                m.onSegment = true;
                m.segmentEnd = destinationOf(enemy->getHoriLine(), heading);
            } else if (lineIndexOf(m.at.x) < 0) {
                // Standing on a segment before it sets off: it will walk to one end.
                m.ladder = false;
                for (const Segment& s : ladder) {
                    const float lo = std::min(s.a.x, s.b.x), hi = std::max(s.a.x, s.b.x);
                    if (m.at.x <= lo || m.at.x >= hi || std::fabs(s.a.y - m.at.y) > 2.f) continue;
                    m.ladder = true;
                    m.onSegment = true;
                    const bool right = v.x > 0.f || (v.x == 0.f && heading == Dir::Right);
                    m.segmentEnd = (s.a.x > s.b.x) == right ? s.a : s.b;
                }
                if (!m.ladder) m.vel = {0.f, -std::fabs(v.y)};
            }
        }
        movers.push_back(m);
    }
    // Fliers go their way whatever the dog draws: their walks are made once.
    std::vector<Path>& flights = scratch.flights;
    if (flights.size() < movers.size()) flights.resize(movers.size());
    for (size_t i = 0; i < movers.size(); ++i)
        if (!movers[i].ladder) moverPath(movers[i], ladder, until, flights[i]);
    std::vector<Segment>& segments = scratch.segments;
    Path& walk = scratch.walk;
    auto dangerOf = [&](const Path& path, const std::vector<Segment>& slopes) {
        segments = ladder;
        segments.insert(segments.end(), slopes.begin(), slopes.end());
        const Box reach = boxOf(path);
        float danger = kNoContact;
        for (size_t i = 0; i < movers.size(); ++i) {
            const Mover& m = movers[i];
            if (m.ladder) moverPath(m, segments, until, walk);
            const Path& other = m.ladder ? walk : flights[i];
            // Paths whose boxes stay apart cannot meet.
            if (!reach.near(boxOf(other), m.hx, m.hy)) continue;
            danger = std::min(danger, firstContact(path, other, m.hx, m.hy, std::min(until, danger)));
        }
        return danger;
    };

    const float energyLines =
        dog->getConsumeRate() > 0.f ? dog->getPlayerEnergy() / dog->getConsumeRate() : 9.f;
    // The pickups the dog can reach within the look.
    std::vector<Pickup>& pickups = scratch.pickups;
    pickups.clear();
    const float reachTop = at.y + speedY * kLookAhead + kPickupRadius;
    for (GameModel* model : world->getModelLayer()->getItems()) {
        const Item* item = dynamic_cast<const Item*>(model);
        if (!item || !item->isVisible() || item->isUsed()) continue;
        const eng::Vec2 p = item->getPosition();
        if (p.y < at.y - kPickupRadius || p.y > reachTop) continue;
        pickups.push_back({p, item->getType() == Item::Type::Star ? 1.f : (energyLines < 2.f ? 3.f : 1.5f)});
    }
    std::vector<eng::Vec2>& samples = scratch.samples;
    float bestDanger = 0.f;
    for (size_t i = 0; i < scratch.used; ++i) {
        Candidate& c = candidates[i];
        Plan& plan = c.plan;
        plan.danger = dangerOf(c.path, c.slopes);
        c.effective = plan.danger;
        bestDanger = std::max(bestDanger, plan.danger);
        plan.reward = 0.f;
        samples.clear();
        PathCursor cursor(c.path);
        for (float t = 0.f; t <= kLookAhead; t += kSampleStep) samples.push_back(cursor.at(t));
        for (const Pickup& pickup : pickups) {
            for (size_t k = 0; k < samples.size(); ++k) {
                const eng::Vec2& d = samples[k];
                if (k > 0 && d.y > pickup.at.y + kPickupRadius) break;  // passed it
                const float dx = d.x - pickup.at.x, dy = d.y - pickup.at.y;
                if (dx * dx + dy * dy < kPickupRadius * kPickupRadius) {
                    plan.reward += pickup.worth;
                    break;
                }
            }
        }
    }

    // No single line is safe: a second one later along each plan's climb may be (a dead end
    // seen early enough takes two lines).
    const float cost = std::max(1.f, dog->getConsumeRate());
    if (bestDanger < kSafeTime) {
        // Staying, and the plans that keep the dog safe longest (the others rarely turn out best).
        std::vector<Candidate*>& tried = scratch.tried;
        tried.clear();
        for (size_t i = 0; i < scratch.used; ++i) tried.push_back(&candidates[i]);
        // Most dangerous first after staying, ties in their order: a stable insertion sort, as
        // std::stable_sort would order them but without its temporary buffer (a few dozen plans).
        for (size_t i = 2; i < tried.size(); ++i) {
            Candidate* moving = tried[i];
            size_t j = i;
            for (; j > 1 && moving->plan.danger > tried[j - 1]->plan.danger; --j) tried[j] = tried[j - 1];
            tried[j] = moving;
        }
        tried.resize(std::min(tried.size(), kSecondTries));
        for (Candidate* tryPlan : tried) {
            Candidate& c = *tryPlan;
            const float linesLeft = energyLines - (c.plan.draw ? 1.f : 0.f);
            const float earliest = std::max(
                kSecondEarliest, (c.plan.draw ? float(kDrawCooldown) / kFps : 0.f) + kLeads[0] / speedY);
            Path& first = scratch.first;
            first = c.path;
            for (size_t k = 0; k + 1 < first.size(); ++k) {
                const TimedPoint& low = first[k];
                const TimedPoint& high = first[k + 1];
                const int lineIndex = lineIndexOf(low.p.x);
                if (high.p.x != low.p.x || high.p.y <= low.p.y || lineIndex < 0) continue;
                const float climbSpeed = (high.p.y - low.p.y) / std::max(1e-3f, high.t - low.t);
                for (float y = low.p.y + kSecondStep * 0.5f; y + 4.f < high.p.y; y += kSecondStep) {
                    const float t = low.t + (y - low.p.y) / climbSpeed;
                    if (t < earliest || t >= c.plan.danger) continue;
                    if (t > kLookAhead - 0.5f) break;
                    if (linesLeft + dog->getRegenerateRate() * t / cost < 1.f) continue;
                    for (int side : {-1, 1}) {
                        const int to = lineIndex + side;
                        if (to < 0 || to >= static_cast<int>(lines.size())) continue;
                        for (float rise : kRises) {
                            const eng::Vec2 from{low.p.x, y};
                            const eng::Vec2 end{float(lines[to]), y + rise};
                            std::vector<Segment>& slopes = scratch.slopes;
                            slopes = c.slopes;
                            slopes.push_back({from, end});
                            withSlope(first, t, from, end, scratch.second);
                            c.effective = std::max(c.effective, dangerOf(scratch.second, slopes));
                        }
                    }
                }
            }
        }
    }

    mLastSeen.clear();
    for (const Mover& m : movers)
        mLastSeen.push_back({m.enemy->getObjectID(), m.at, m.vel, m.seenMoving, mRunFrames});
    // Safety first; then pickups, a line costing about one pickup when energy runs low.
    const Candidate* choice = &candidates[0];
    for (size_t i = 0; i < scratch.used; ++i) {
        const Candidate& c = candidates[i];
        const bool safer = c.effective > choice->effective + 0.25f;
        const bool asSafe = std::min(c.effective, kSafeTime) >= std::min(choice->effective, kSafeTime);
        const float lineCost = energyLines < 3.f ? 1.0f : 0.5f;
        const bool richer = c.plan.reward - (c.plan.draw ? lineCost : 0.f) >
                            choice->plan.reward - (choice->plan.draw ? lineCost : 0.f) + 0.25f;
        // Lines for pickups only while two stay in reserve for dodging.
        const bool affordable = !c.plan.draw || energyLines >= kReserveLines + 1.f;
        if (choice->effective < kSafeTime ? safer : (asSafe && richer && affordable)) choice = &c;
    }
    // ZW_AUTOPLAY_DEBUG=1 traces every look on stderr, for tuning the planner.
    static const bool trace = std::getenv("ZW_AUTOPLAY_DEBUG") != nullptr;
    if (trace) {
        std::fprintf(
            stderr, "AP f=%ld dog=(%.0f,%.0f) dir=%d e=%.1f/%.1f enemies=%zu canDraw=%d plans:", mRunFrames,
            at.x, at.y, int(dir), dog->getPlayerEnergy(), dog->getConsumeRate(), movers.size(), int(canDraw));
        for (size_t i = 0; i < scratch.used; ++i)
            std::fprintf(stderr, " [%d %.0f,%.0f d=%.2f/%.2f r=%.1f]", candidates[i].plan.draw,
                         candidates[i].plan.to.x, candidates[i].plan.to.y, candidates[i].plan.danger,
                         candidates[i].effective, candidates[i].plan.reward);
        if (mHost->getCapsuleEffectType() > 0)
            std::fprintf(stderr, " CAP(%d)", mHost->getCapsuleEffectType());
        for (const MapLine* line : map->getHoriLines())
            if (line->isSlopeLine())
                std::fprintf(stderr, " S(%.0f,%.0f-%.0f,%.0f)", line->getStartPoint().x,
                             line->getStartPoint().y, line->getEndPoint().x, line->getEndPoint().y);
        if (choice->plan.draw)
            std::fprintf(stderr, " DRAW(%.0f,%.0f-%.0f,%.0f)", choice->plan.from.x, choice->plan.from.y,
                         choice->plan.to.x, choice->plan.to.y);
        for (const Mover& m : movers)
            std::fprintf(stderr, " E(%.0f,%.0f dir=%d v=%.0f,%.0f %s)", m.at.x, m.at.y,
                         int(m.enemy->getDir()), m.vel.x, m.vel.y,
                         m.ladder ? (m.onSegment ? "seg" : "ladder") : "fly");
        std::fprintf(stderr, "\n");
    }
    useCapsule(choice->effective, !movers.empty());
    if (choice->plan.draw) {
        const float camera = world->getCameraY();
        drag({choice->plan.from.x, choice->plan.from.y - camera},
             {choice->plan.to.x, choice->plan.to.y - camera});
        mCooldown = kDrawCooldown;
    }
}

void Autoplay::useCapsule(float danger, bool monstersAround) {
    const int type = mHost->getCapsuleEffectType();
    if (type <= 0) return;
    // What the button shows: the magnet pays at once, missiles once there is something to hit, the
    // others (invulnerable, shield, time stop, slow) when no line gets the dog out of the way.
    const bool magnet = type == static_cast<int>(ItemEffect::Type::GrabStar);
    const bool missiles = type == static_cast<int>(ItemEffect::Type::Missile);
    const bool use = magnet || (missiles ? monstersAround : danger < 1.0f);
    if (use) tapNode(mHost->getCapsuleButton());
}

bool Autoplay::tapWidget(const char* name) {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    eng::Node* node = scene ? scene->findDescendantByName(name) : nullptr;
    if (!node || !node->isVisible() || !node->isRunning()) return false;
    if (auto* widget = dynamic_cast<eng::ui::Widget*>(node); widget && !widget->isEnabled()) return false;
    tapNode(node);
    return true;
}

void Autoplay::tapNode(const eng::Node* node) {
    if (!node) return;
    const eng::Size& size = node->getContentSize();
    tap(node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f}));
}

void Autoplay::tap(const eng::Vec2& at) {
    queueTouch(TouchPhase::Began, at);
    queueTouch(TouchPhase::Ended, at);
}

void Autoplay::drag(const eng::Vec2& from, const eng::Vec2& to) {
    queueTouch(TouchPhase::Began, from);
    for (int i = 1; i <= kDragMoves; ++i) {
        const float t = static_cast<float>(i) / kDragMoves;
        queueTouch(TouchPhase::Moved, from + (to - from) * t);
    }
    queueTouch(TouchPhase::Ended, to);
}

void Autoplay::queueTouch(TouchPhase phase, const eng::Vec2& at) {
    mQueuedTouches.push_back({phase, at});
    if (mDeliveryPosted) return;
    mDeliveryPosted = true;
    const unsigned token = mToken;
    eng::Director::instance().performInMainThread([token] {
        auto it = liveAutoplays().find(token);
        if (it == liveAutoplays().end()) return;
        eng::RefPtr<Autoplay> self(it->second);  // a touch may release it
        self->deliverTouches();
    });
}

void Autoplay::deliverTouches() {
    mDeliveryPosted = false;
    eng::EventDispatcher* dispatcher = eng::Director::instance().getEventDispatcher();
    // A touch may start more autoplay work; what it queues goes with the next frame.
    const size_t n = mQueuedTouches.size();
    for (size_t i = 0; i < n; ++i) {
        const QueuedTouch touch = mQueuedTouches[i];
        switch (touch.phase) {
            case TouchPhase::Began:
                dispatcher->handleTouchBegan(kTouchId, touch.at);
                break;
            case TouchPhase::Moved:
                dispatcher->handleTouchMoved(kTouchId, touch.at);
                break;
            case TouchPhase::Ended:
                dispatcher->handleTouchEnded(kTouchId, touch.at);
                break;
        }
    }
    mQueuedTouches.erase(mQueuedTouches.begin(), mQueuedTouches.begin() + static_cast<long>(n));
}

bool AutoplayApp::applicationDidFinishLaunching() {
    if (!AppDelegate::applicationDidFinishLaunching()) return false;
    // A new player starts with the tutorial; the planet and dog are picked as on the planet and dog
    // screens, and the main screen is built anew to show them.
    if (mOptions.planet > 0 || mOptions.dog > 0) {
        if (mOptions.planet > 0) PlanetManager::instance()->selectPlanet(mOptions.planet);
        if (mOptions.dog > 0) DogManager::instance()->selectDog(mOptions.dog, false);
        eng::Director::instance().replaceScene(MainSceneLayer::createScene());
    }
    mAutoplay = Autoplay::create(mOptions);
    return mAutoplay != nullptr;
}
