// The autoplay: plans a few seconds ahead from what is on screen and plays through touches only.
#include "scenes/Autoplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "actors/Enemy.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "mapgen/MapConstants.h"
#include "mapgen/MapLevelManager.h"
#include "progression/DogManager.h"
#include "progression/PlanetManager.h"
#include "scenes/QuickRunScene.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"
#include "world/MapLine.h"
#include "world/ModelLayer.h"
#include "world/Player.h"

#if __has_include("actors/Item.h")
#include "actors/Item.h"
#define ZW_AUTOPLAY_ITEMS 1
#endif

namespace {

// Turns frame counts into seconds and back: for the pause, the time limit and the enemies' speeds.
constexpr float kFps = 60.f;
// How far ahead in time the plans are compared, and how finely.
constexpr float kLookAhead = 3.0f;
// Three frames at 60 a second, so a full look ahead takes about 60 samples for each enemy and
// plan.
constexpr float kSampleStep = 1.f / 20.f;
// A plan this many seconds from contact counts as safe.
constexpr float kSafeTime = 2.4f;
// Where a drawn slope starts above the dog, and how much it rises to the neighbour.
constexpr float kLeads[] = {22.f, 40.f, 75.f, 120.f, 170.f};
constexpr float kRise = 45.f;
constexpr long kPlanEvery = 3;      // frames between looks
constexpr long kDrawCooldown = 15;  // frames after a drag before the next one
constexpr int kDragMoves = 6;
constexpr float kPickupRadius = 34.f;
// Least distances, sideways and (kMinReachY) upward, at which two models count as touching, before
// play() adds its margins.
constexpr float kMinReachX = 30.f;
// Counted in lines the dog's energy can pay for, not in energy.
constexpr float kReserveLines = 2.f;
constexpr float kMinReachY = 36.f;

// A corner of a predicted path; t is in seconds from the present look and does not decrease along
// a path.
struct TimedPoint {
    eng::Vec2 p;
    float t;
};

// Where a walker following `path` is at time t (the last point after the end).
eng::Vec2 positionAt(const std::vector<TimedPoint>& path, float t) {
    if (path.empty()) return eng::Vec2::ZERO;
    for (size_t i = 1; i < path.size(); ++i) {
        if (t <= path[i].t) {
            const float span = path[i].t - path[i - 1].t;
            // Between corners the position is interpolated: with corners at 1 s and 2 s, t = 1.5
            // gives the midpoint. Two corners at nearly the same time take the later one, which
            // avoids dividing by zero.
            const float f = span > 1e-5f ? (t - path[i - 1].t) / span : 1.f;
            return path[i - 1].p + (path[i].p - path[i - 1].p) * f;
        }
    }
    return path.back().p;
}

float distance(const eng::Vec2& a, const eng::Vec2& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The point of the segment the walker heads for when it walks it in `dir`.
eng::Vec2 destinationOf(const MapLine* line, Dir dir) {
    if (line->isSlopeLine()) return line->getSlopeDestinationPoint(dir);
    return dir == Dir::Right ? line->getEndPoint() : line->getStartPoint();
}

// The path the walker takes from `at` climbing (time t0), over `budget` points.
void extendWalk(const GameMap* map, eng::Vec2 at, float t0, float speedY, float speedX, float budget,
                std::vector<TimedPoint>& path) {
    // Alternates a climb along the vertical line with a crossing to the far end of the first
    // segment met. At speedY 100 a climb of 50 points adds 0.5 s. Only climbs use up the budget;
    // crossings cost time alone, so the eight legs also bound the loop.
    float t = t0;
    path.push_back({at, t});
    for (int legs = 0; legs < 8 && budget > 0.f; ++legs) {
        // The first segment end on this line above the walker.
        const MapLine* next = nullptr;
        bool atStart = false;
        float nextY = 1e9f;
        for (const MapLine* line : map->getHoriLines()) {
            const eng::Vec2& s = line->getStartPoint();
            const eng::Vec2& e = line->getEndPoint();
            // Both ends of a segment are tried, as it can be entered from either side. The half
            // point of height keeps the end the walker has just arrived at from being picked
            // again.
            if (std::fabs(s.x - at.x) < 1.f && s.y > at.y + 0.5f && s.y < nextY) {
                next = line;
                atStart = true;
                nextY = s.y;
            }
            if (std::fabs(e.x - at.x) < 1.f && e.y > at.y + 0.5f && e.y < nextY) {
                next = line;
                atStart = false;
                nextY = e.y;
            }
        }
        // With no segment above, nextY is still 1e9, so the climb simply runs to the end of the
        // budget.
        const float top = std::min(nextY, at.y + budget);
        t += (top - at.y) / speedY;
        budget -= top - at.y;
        at.y = top;
        path.push_back({at, t});
        // The budget ended below the segment, so its crossing is not part of the path.
        if (!next || nextY > top) break;
        const eng::Vec2 other = atStart ? next->getEndPoint() : next->getStartPoint();
        t += distance(at, other) / speedX;
        at = other;
        path.push_back({at, t});
    }
}

}  // namespace

// Working lists of play(), kept between looks so that their storage is reused.
struct Autoplay::Scratch {
    std::vector<TimedPoint> stay;
    std::vector<Plan> plans;
    std::vector<std::vector<TimedPoint>> paths;  // paths[i] goes with plans[i]; only plans.size() in use
    std::vector<const Enemy*> enemies;

    // An empty path for the next plan, reusing an earlier look's storage.
    std::vector<TimedPoint>& nextPath() {
        // The path goes to the index its plan will get, so it must be requested before that plan
        // is pushed. Growing the list can move its elements: a reference from an earlier call must
        // not be used after this one.
        if (paths.size() <= plans.size()) paths.resize(plans.size() + 1);
        std::vector<TimedPoint>& path = paths[plans.size()];
        path.clear();
        return path;
    }
};

Autoplay::Autoplay(QuickRunScene* host, const AutoplayOptions& options)
    : mHost(host), mOptions(options), mScratch(std::make_unique<Scratch>()) {}

Autoplay::~Autoplay() = default;

std::string AutoplayRunSummary::toJson() const {
    char text[384];
    std::snprintf(text, sizeof text,
                  "{\"seed\":%lu,\"planet\":%d,\"dog\":%d,\"distance\":%d,\"stars\":%d,\"kills\":%d,"
                  "\"lines\":%d,\"potions\":%d,\"capsules\":%d,\"revives\":%d,\"frames\":%ld,\"endMap\":%d}",
                  seed, planet, dog, distance, stars, kills, lines, potions, capsules, revives, frames,
                  endMap);
    return text;
}

AutoplayOptions AutoplayOptions::forDevelopmentScreen() {
    AutoplayOptions options;
    options.endless = true;
    options.revive = true;  // the development screen's revives are free
    // Counted in total frames: five seconds after the start at 60 frames a second.
    options.pauseAt = 300;
    // Without an output file finishRun still stores its summaries but prints no JSON.
    options.out = nullptr;
    return options;
}

Autoplay* Autoplay::create(QuickRunScene* host, const AutoplayOptions& options) {
    return eng::createNode<Autoplay>(host, options);
}

bool Autoplay::init() {
    if (!eng::Node::init() || !mHost) return false;
    // The first run uses the seed as given; startRun counts up from it.
    mRunSeed = mOptions.seed;
    seedRun();
    schedule(
        [this](float) {
            // Only the autoplay's own work is timed, taps and whatever they trigger included, not
            // the rest of the frame.
            const auto start = std::chrono::steady_clock::now();
            step();
            mLastStepSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        },
        "autoplay");
    return true;
}

void Autoplay::seedRun() {
    // Both generators start from the run's seed. Were one left out, its draws would carry on from
    // the previous run and the same seed would no longer give the same sequence.
    eng::seedRandom48(static_cast<long>(mRunSeed));
    eng::seedRandomEngine(static_cast<uint32_t>(mRunSeed));
}

void Autoplay::step() {
    GameWorld* world = GameWorld::instance();
    ++mTotalFrames;
    // A frame spent on the pause button ends here, before mRunFrames is counted.
    if (pauseOnce(world)) return;
    if (mHost->isRunOver()) {
        // The flag lets an ended run be reported once; the frames after that do nothing until a
        // new run clears it.
        if (!mReported) finishRun();
        return;
    }
    // Frames in other states, such as Pause, are left out, so neither the summary's length nor the
    // speeds measured from sightings include them.
    if (world->getState() == GameWorld::State::Running || world->getState() == GameWorld::State::GameOver)
        ++mRunFrames;
    // Which map each stretch came from, to tell on which one the run ended.
    const int generated = MapLevelManager::instance()->getGeneratedDistance();
    if (generated != mLastGenerated) {
        // A changed distance means a new stretch was added on top. It starts one map height below
        // the new total, and the list grows in the order the stretches appear.
        mLastGenerated = generated;
        mStretches.push_back({static_cast<float>(generated - kMapHeight), world->getMapID()});
    }
    if (mHost->isContinueOfferShown()) {
        // The offer's left half revives (with stars), its right half gives up.
        eng::Label* offer = mHost->getMessageLabel();
        const eng::Rect box = offer->getBoundingBox();
        // Taps the middle of the chosen half: for an offer from x 100 to 300 that is 150 to revive
        // and 250 to give up.
        const float x =
            mOptions.revive ? box.getMinX() + box.size.width * 0.25f : box.getMinX() + box.size.width * 0.75f;
        tap({x, box.getMidY()});
        return;
    }
    if (!world->isGameRunning()) return;
    if (mCooldown > 0) --mCooldown;
    // Both conditions must hold, so after a cooldown the next look waits for a frame count
    // divisible by three.
    if (mCooldown == 0 && mRunFrames % kPlanEvery == 0) play();
}

bool Autoplay::pauseOnce(GameWorld* world) {
    // The pause button, as a player taps it: once the run is under way, and a second later to
    // resume (the countdown follows).
    const bool pauseNow = mOptions.pauseAt >= 0 && mResumeAt < 0 && mTotalFrames >= mOptions.pauseAt &&
                          world->getState() == GameWorld::State::Running;
    // Setting mResumeAt also rules out another pause, as pauseNow needs it negative. A pause made
    // at total frame 300 is resumed at frame 360.
    const bool resumeNow = mTotalFrames == mResumeAt && world->getState() == GameWorld::State::Pause;
    if (!pauseNow && !resumeNow) return false;
    if (pauseNow) mResumeAt = mTotalFrames + static_cast<long>(kFps);
    const eng::Rect box = mHost->getPauseButton()->getBoundingBox();
    tap({box.getMidX(), box.getMidY()});
    return true;
}

void Autoplay::finishRun() {
    // Set before startRun, which clears it for the next run. Set afterwards, it would keep the
    // next run's end from being reported.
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
    // The stretch under the place the dog was last hurt.
    const float deathY = world->getPlayer() ? world->getPlayer()->getDeathPosition().y : 0.f;
    // Stretches are stored in order, so the last one starting at or below the spot wins. With
    // starts at 0, 1000 and 2000, a spot at 1500 gives the second map. If none matches, endMap
    // keeps its default.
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
    // The time limit is checked only here, so a run under way is played to its end. It counts
    // frames, not real time: 2 minutes are 7200 frames. With neither option set, the program ends
    // after one run.
    if (mOptions.endless ||
        (mOptions.minutes > 0.0 && double(mTotalFrames) < mOptions.minutes * 60.0 * kFps)) {
        startRun();
    } else {
        eng::Director::instance().end();
    }
}

void Autoplay::startRun() {
    ++mRunSeed;
    // The seed must be set before the tap below, because the tap starts the run at once.
    seedRun();
    mRunFrames = 0;
    // Sightings hold frame numbers of the old run, which mean nothing once mRunFrames starts again
    // at 0.
    mLastSeen.clear();
    mStretches.clear();
    mLastGenerated = -1;
    mCooldown = 0;
    mReported = false;
    // The run-over text starts the next run when tapped.
    eng::Label* message = mHost->getMessageLabel();
    const eng::Rect box = message->getBoundingBox();
    tap({box.getMidX(), box.getMidY()});
    // The touch is handled within tap(), so the result can be read right away. mReported is
    // already cleared, so without this stop the next frame would report the same ended run again
    // and try another seed.
    if (mHost->isRunOver()) {
        ENG_LOGE("Autoplay: the run-over text did not start a new run; stopping");
        eng::Director::instance().end();
    }
}

// One look: predicts the walk as it stands, adds a plan for each slope that could be drawn now,
// rates them all by time to contact and by pickups, then draws the chosen slope, taps the capsule
// or does nothing.
void Autoplay::play() {
    GameWorld* world = GameWorld::instance();
    Player* dog = world->getPlayer();
    GameMap* map = world->getMap();
    if (!dog || !map) return;

    const eng::Vec2 speed = dog->getFinalSpeed();
    // At least 1, as both speeds are divisors in the path times and a dog at rest would otherwise
    // divide by zero.
    const float speedY = std::max(1.f, std::fabs(speed.y));
    const float speedX = std::max(1.f, std::fabs(speed.x));
    const eng::Vec2 at = dog->getPosition();
    // The next heading, when there is one, counts over the present one.
    const Dir dir = dog->getNextDir() != Dir::None ? dog->getNextDir() : dog->getDir();
    const float budget = kHorizon;

    // The walk with no new line.
    std::vector<TimedPoint>& stay = mScratch->stay;
    stay.clear();
    if ((dir == Dir::Left || dir == Dir::Right) && dog->getHoriLine()) {
        // On a segment the dog first finishes the crossing and climbs from there: 60 points left
        // at speed 120 put the start of the climb at 0.5 s.
        const eng::Vec2 dest = destinationOf(dog->getHoriLine(), dir);
        stay.push_back({at, 0.f});
        extendWalk(map, dest, distance(at, dest) / speedX, speedY, speedX, budget, stay);
    } else {
        extendWalk(map, at, 0.f, speedY, speedX, budget, stay);
    }

    std::vector<Plan>& plans = mScratch->plans;
    const std::vector<std::vector<TimedPoint>>& paths = mScratch->paths;
    plans.clear();
    // Plan 0 is the walk without a new line; the choice below starts from it and the capsule check
    // relies on its place. The path is filled before the plan is pushed, as nextPath() requires.
    mScratch->nextPath() = stay;
    plans.push_back(Plan{});

    const bool climbing = dir == Dir::Up;
    const bool canDraw = dog->getPlayerEnergy() >= dog->getConsumeRate() && world->canPlayerDrawALine();
    // In world height, kept 20 points below the visible top so that the whole drag stays on the
    // screen.
    const float screenTop = world->getCameraY() + eng::Director::instance().getVisibleSize().height - 20.f;
    if (climbing && canDraw) {
        const std::vector<int>& lines = map->getVertLines();
        // Stays -1 when the dog is not within a point of a vertical line, and then no slope is
        // planned.
        int lineIndex = -1;
        for (size_t i = 0; i < lines.size(); ++i)
            if (std::fabs(float(lines[i]) - at.x) < 1.f) lineIndex = static_cast<int>(i);
        // The dog turns at the first segment end above it: a new line must start below that.
        float nextEnd = 1e9f;
        // stay[1] is the top of the first climb: the first segment end above or, with none within
        // the budget, the height where the budget ran out.
        if (stay.size() >= 2 && stay[1].p.x == at.x) nextEnd = stay[1].p.y;
        for (float lead : kLeads) {
            const float fromY = at.y + lead;
            // The slope must start more than 4 points below the next turn and end on the screen.
            // With the dog at 100, a lead of 40 starts at 140 and ends at 185; a turn at 143 rules
            // it out.
            if (lineIndex < 0 || fromY + 4.f >= nextEnd || fromY + kRise > screenTop) continue;
            // The neighbour on either side is tried, where there is one, so five leads give at
            // most ten slopes besides plan 0.
            for (int side : {-1, 1}) {
                const int to = lineIndex + side;
                if (to < 0 || to >= static_cast<int>(lines.size())) continue;
                Plan plan;
                plan.draw = true;
                plan.from = {at.x, fromY};
                plan.to = {float(lines[to]), fromY + kRise};
                std::vector<TimedPoint>& path = mScratch->nextPath();
                path.push_back({at, 0.f});
                // The slope is not in the map yet, so the climb to it and its crossing are timed
                // here, and extendWalk goes on from its far end. A lead of 75 at speed 150 is
                // reached after 0.5 s.
                const float tFrom = lead / speedY;
                path.push_back({plan.from, tFrom});
                extendWalk(map, plan.to, tFrom + distance(plan.from, plan.to) / speedX, speedY, speedX,
                           budget, path);
                plans.push_back(plan);
            }
        }
    }

    // Danger: the first predicted contact with an enemy; reward: pickups passed.
    const eng::Rect dogBox = dog->getBoundingBox();
    std::vector<const Enemy*>& enemies = mScratch->enemies;
    enemies.clear();
    for (MovableModel* model : world->getModelLayer()->getModels()) {
        const Enemy* enemy = dynamic_cast<const Enemy*>(model);
        if (enemy && enemy->isCollidable()) enemies.push_back(enemy);
    }
    // How many lines the energy pays for. When lines cost nothing, 9 stands for plenty: it is
    // above each threshold used below.
    const float energyLines =
        dog->getConsumeRate() > 0.f ? dog->getPlayerEnergy() / dog->getConsumeRate() : 9.f;
    for (size_t i = 0; i < plans.size(); ++i) {
        Plan& plan = plans[i];
        const std::vector<TimedPoint>& path = paths[i];
        // Stands for no contact within the look ahead.
        plan.danger = 1e9f;
        for (const Enemy* enemy : enemies) {
            const eng::Rect box = enemy->getBoundingBox();
            // A model without pictures has an empty box: a dog's and a monster's size at least.
            const float hx = std::max(kMinReachX, (box.size.width + dogBox.size.width) * 0.5f) + 4.f;
            // Two boxes touch when their centres are closer than half their summed sizes; the
            // margin makes a near miss count as well. Heights of 40 and 60 give 50, plus 6 makes
            // 56, while an empty box with a small dog gives 36 plus 6.
            const float hy = std::max(kMinReachY, (box.size.height + dogBox.size.height) * 0.5f) + 6.f;
            // Its motion as seen over the last looks; its heading when first seen.
            eng::Vec2 vel;
            const int id = enemy->getObjectID();
            auto seen = std::find_if(mLastSeen.begin(), mLastSeen.end(),
                                     [id](const std::pair<int, Sighting>& s) { return s.first == id; });
            // Six points moved in three frames make 120 points a second. The frame test also keeps
            // the divisor above zero. mLastSeen is rewritten only after the plans are rated, so
            // they are all judged by the same speeds.
            if (seen != mLastSeen.end() && seen->second.frame < mRunFrames) {
                vel = (enemy->getPosition() - seen->second.at) *
                      (kFps / float(mRunFrames - seen->second.frame));
            } else {
                // Without an earlier sighting the speed's size is taken and its sign comes from
                // the heading.
                const eng::Vec2 v = enemy->getFinalSpeed();
                if (enemy->getDir() == Dir::Down) vel = {0.f, -std::fabs(v.y)};
                if (enemy->getDir() == Dir::Up) vel = {0.f, std::fabs(v.y)};
                if (enemy->getDir() == Dir::Left) vel = {-std::fabs(v.x), 0.f};
                if (enemy->getDir() == Dir::Right) vel = {std::fabs(v.x), 0.f};
            }
            const eng::Vec2 start = enemy->getPosition();
            // The enemy is assumed to keep its course. Stopping at the danger found so far means
            // that a later enemy can only bring the contact nearer.
            for (float t = 0.f; t <= kLookAhead && t < plan.danger; t += kSampleStep) {
                const eng::Vec2 d = positionAt(path, t);
                const eng::Vec2 e = start + vel * t;
                if (std::fabs(d.x - e.x) < hx && std::fabs(d.y - e.y) < hy) {
                    plan.danger = t;
                    break;
                }
            }
        }
        plan.reward = 0.f;
        for (GameModel* item : world->getModelLayer()->getItems()) {
            if (!item->isVisible()) continue;
            float worth = 1.f;
#ifdef ZW_AUTOPLAY_ITEMS
            // Only unused items count. A star is worth 1, another item 1.5, or 3 while the energy
            // pays for fewer than two lines. Without the item class, each visible model in the
            // list counts as 1.
            const Item* it = dynamic_cast<const Item*>(item);
            if (!it || it->isUsed()) continue;
            if (it->getType() != Item::Type::Star) worth = energyLines < 2.f ? 3.f : 1.5f;
#endif
            const eng::Vec2 p = item->getPosition();
            for (float t = 0.f; t <= kLookAhead; t += kSampleStep) {
                const eng::Vec2 d = positionAt(path, t);
                if (t > 0.f && d.y > p.y + kPickupRadius) break;  // passed it
                if (distance(d, p) < kPickupRadius) {
                    // Leaving the loop here counts an item once for a plan, however many samples
                    // pass near it.
                    plan.reward += worth;
                    break;
                }
            }
        }
    }

    // Rebuilt from the present enemies, so those that are gone or no longer collidable drop out.
    mLastSeen.clear();
    for (const Enemy* enemy : enemies) {
        // One entry per ID, the last sighting winning, as in a map.
        const int id = enemy->getObjectID();
        auto seen = std::find_if(mLastSeen.begin(), mLastSeen.end(),
                                 [id](const std::pair<int, Sighting>& s) { return s.first == id; });
        if (seen == mLastSeen.end()) seen = mLastSeen.insert(mLastSeen.end(), {id, Sighting{}});
        seen->second = {enemy->getPosition(), mRunFrames};
    }
    // ZW_AUTOPLAY_DEBUG=1 traces every look on stderr, for tuning the planner.
    if (std::getenv("ZW_AUTOPLAY_DEBUG")) {
        std::fprintf(stderr,
                     "AP f=%ld dog=(%.0f,%.0f) dir=%d e=%.1f/%.1f enemies=%zu canDraw=%d plans:", mRunFrames,
                     at.x, at.y, int(dir), dog->getPlayerEnergy(), dog->getConsumeRate(), enemies.size(),
                     int(canDraw));
        for (const Plan& p : plans)
            std::fprintf(stderr, " [%d %.0f,%.0f d=%.2f r=%.1f]", p.draw, p.to.x, p.to.y, p.danger, p.reward);
        for (const Enemy* e : enemies)
            std::fprintf(stderr, " E(%.0f,%.0f dir=%d v=%.0f,%.0f)", e->getPositionX(), e->getPositionY(),
                         int(e->getDir()), e->getFinalSpeed().x, e->getFinalSpeed().y);
        std::fprintf(stderr, "\n");
    }
    // Safety first; then pickups, a line costing about one pickup when energy runs low.
    const Plan& stayPlan = plans[0];
    // Each plan is compared with the best so far, not with plan 0, and the margins of 0.25 keep
    // the choice from changing over small differences.
    const Plan* choice = &stayPlan;
    for (const Plan& plan : plans) {
        const bool safer = plan.danger > choice->danger + 0.25f;
        // Times beyond kSafeTime are treated as equal, so contact after 2.5 s rates the same as
        // none at all.
        const bool asSafe = std::min(plan.danger, kSafeTime) >= std::min(choice->danger, kSafeTime);
        const float cost = energyLines < 3.f ? 1.0f : 0.5f;
        // With energy for five lines a slope costs 0.5: one that passes a single star nets 0.5 and
        // beats an empty walk at 0, as it clears the margin of 0.25.
        const bool richer =
            plan.reward - (plan.draw ? cost : 0.f) > choice->reward - (choice->draw ? cost : 0.f) + 0.25f;
        // Lines for pickups only while two stay in reserve for dodging.
        const bool affordable = !plan.draw || energyLines >= kReserveLines + 1.f;
        // While the current choice meets an enemy within kSafeTime, only a later contact replaces
        // it, and neither pickups nor the reserve matter: from 1.0 s, 1.2 is not enough but 1.3
        // is. Once the choice is beyond that time, a plan must be as safe, richer and affordable.
        if (choice->danger < kSafeTime ? safer : (asSafe && richer && affordable)) choice = &plan;
    }
    if (choice->draw) {
        const float camera = world->getCameraY();
        // Plans are in world heights, touches in screen heights: with the camera at 700, a point
        // at 900 is touched at 200.
        drag({choice->from.x, choice->from.y - camera}, {choice->to.x, choice->to.y - camera});
        mCooldown = kDrawCooldown;
        return;
    }
    // No way round it: the capsule, when the screen offers one.
    if (stayPlan.danger < 0.8f) {
        eng::Label* capsule = mHost->getCapsuleButton();
        if (capsule && capsule->isVisible()) {
            const eng::Rect box = capsule->getBoundingBox();
            tap({box.getMidX(), box.getMidY()});
            mCooldown = kDrawCooldown;
        }
    }
}

void Autoplay::tap(const eng::Vec2& at) {
    eng::EventDispatcher* dispatcher = eng::Director::instance().getEventDispatcher();
    // Both events are sent within the call, so their handlers have run by the time it returns;
    // startRun depends on that.
    dispatcher->handleTouchBegan(kTouchId, at);
    dispatcher->handleTouchEnded(kTouchId, at);
}

void Autoplay::drag(const eng::Vec2& from, const eng::Vec2& to) {
    eng::EventDispatcher* dispatcher = eng::Director::instance().getEventDispatcher();
    dispatcher->handleTouchBegan(kTouchId, from);
    for (int i = 1; i <= kDragMoves; ++i) {
        // Evenly spaced moves, the last with t = 1, so the drag has reached its end before the
        // touch is lifted. From x 0 to 60 they fall at 10, 20 and so on up to 60.
        const float t = static_cast<float>(i) / kDragMoves;
        dispatcher->handleTouchMoved(kTouchId, from + (to - from) * t);
    }
    dispatcher->handleTouchEnded(kTouchId, to);
}

bool AutoplayApp::applicationDidFinishLaunching() {
    if (!AppDelegate::applicationDidFinishLaunching()) return false;
    // What the player would pick on the planet and dog screens before the run.
    if (mOptions.planet > 0) PlanetManager::instance()->selectPlanet(mOptions.planet);
    // A planet or dog of zero or less leaves the game's own selection as it is.
    if (mOptions.dog > 0) DogManager::instance()->selectDog(mOptions.dog, false);
    QuickRunScene::loadCourse();
    QuickRunScene* scene = QuickRunScene::create(false);
    if (!scene) {
        ENG_LOGE("AutoplayApp: cannot create the run screen");
        return false;
    }
    mAutoplay = scene->startAutoplay(mOptions);
    // Without an autoplay the launch fails before the scene is shown.
    if (!mAutoplay) return false;
    eng::Director::instance().replaceScene(scene);
    return true;
}
