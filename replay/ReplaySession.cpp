/*
 * Plays a recorded run again in the real game and reports what came of it. start() checks the
 * replay, sets the game up like the recording, hooks the session into GameWorld as input source
 * and observer and pushes the game scene. From then on it works through callbacks: the setup is
 * compared, inputs are handed over as their steps come, overlong runs are failed and the outcome
 * is kept. These share the cursor mNext and the flags mRunSeen, mEnded, mDone and mFailed, from
 * which result() draws its verdict. stop() takes the hooks out again.
 */
#include "replay/ReplaySession.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/events/EventDispatcher.h"
#include "mapgen/MapConstants.h"
#include "mapgen/MapLevelManager.h"
#include "progression/DogManager.h"
#include "progression/GameManager.h"
#include "progression/PlanetManager.h"
#include "replay/ContentHash.h"
#include "replay/RunTrace.h"
#include "scenes/GameSceneLayer.h"
#include "world/GameTouchLayer.h"
#include "world/GameWorld.h"
#include "world/Player.h"
#include "world/StateLogic.h"
#include "world/TutorialLayer.h"

namespace replay {

ReplaySession::ReplaySession(Replay replay) : mReplay(std::move(replay)) {}

ReplaySession::~ReplaySession() {
    stop();
}

bool ReplaySession::check(const Replay& replay, uint64_t contentHash, std::string& error) {
    if (replay.formatVersion != kReplayFormatVersion) {
        error = "the replay is of another format version";
        return false;
    }
    if (replay.contentHash != contentHash) {
        error = "the replay was made with other game content (content " +
                contentHashText(replay.contentHash) + ", this game has " + contentHashText(contentHash) +
                "; game version " + replay.gameVersion + ")";
        return false;
    }
    // Looking at the last input is enough, because the loop below refuses a step that goes down.
    // Equal steps pass, since several inputs can fall in one step.
    if (!replay.inputs.empty() && replay.inputs.back().step > kMaxRunSteps) {
        error = "the replay's inputs go on past an hour of game time";
        return false;
    }
    for (size_t i = 1; i < replay.inputs.size(); ++i) {
        if (replay.inputs[i].step < replay.inputs[i - 1].step) {
            error = "the replay's inputs are out of order";
            return false;
        }
    }
    return true;
}

// Works once per session. What can be refused is tested before the first change to the game, so a
// false return leaves planet, dog and tutorial as they were.
bool ReplaySession::start(std::string& error) {
    if (mStarted) {
        error = "the replay has already started";
        return false;
    }
    if (!check(mReplay, currentContentHash(), error)) return false;
    const RunSetup& s = mReplay.setup;
    PlanetManager* planets = PlanetManager::instance();
    if (!planets->getPlanetData(s.planet)) {
        error = "the replay's planet " + std::to_string(s.planet) + " is not in this game";
        return false;
    }
    DogManager* dogs = DogManager::instance();
    if (!dogs->getDogData(s.dog)) {
        error = "the replay's dog " + std::to_string(s.dog) + " is not in this game";
        return false;
    }
    // The run as it was set up: planet and course, dog, the tutorial or not, the view, the seed.
    planets->selectPlanet(s.planet);
    MapLevelManager::instance()->setMapCycleForPlanet(s.planet);
    dogs->selectDog(s.dog, false);
    GameManager* manager = GameManager::instance();
    if (s.tutorial) {
        manager->resetTutorial();
    } else {
        manager->turnOffTutorial();
    }
    eng::Director& director = eng::Director::instance();
    // A scale of zero or less counts as 1. The frame height is the recorded view height times the
    // scale: 1000 at 0.5 gives 500.
    const float scale = director.getScaleFactor() > 0.f ? director.getScaleFactor() : 1.f;
    director.setFrameSize({director.getFrameSize().width, float(s.viewHeight) * scale});
    eng::setNextRunSeed(s.seed);

    GameWorld* world = GameWorld::instance();
    mPreviousObserver = world->getRunObserver();
    world->setRunObserver(this);
    world->setRunInputSource(this);
    mInstalled = true;
    mStarted = true;
    director.pushScene(GameSceneLayer::createScene());
    return true;
}

// Repeated calls do nothing. A hook is taken out only if it is still this session's, so one set
// since by other code stays. Planet, dog, tutorial and frame size keep the replay's values.
void ReplaySession::stop() {
    if (!mInstalled) return;
    mInstalled = false;
    GameWorld* world = GameWorld::instance();
    if (world->getRunInputSource() == this) world->setRunInputSource(nullptr);
    if (world->getRunObserver() == this) world->setRunObserver(mPreviousObserver);
}

// Keeps the first error. The scene runs on; deliver just hands out no more inputs.
void ReplaySession::fail(const std::string& error) {
    if (mFailed) return;
    mFailed = true;
    mError = error;
    ENG_LOGW("ReplaySession: %s", error.c_str());
}

void ReplaySession::runStarted(const RunSetup& setup) {
    if (mRunSeen) {
        // The screen started another run (play again): the replay had one.
        if (!mEnded) fail("the replayed run was left for another one");
        mDone = true;
        return;
    }
    mRunSeen = true;
    // start() does not set the suit level or the masteries, so a difference in them shows up here.
    const RunSetup& want = mReplay.setup;
    bool same = setup.seed == want.seed && setup.planet == want.planet && setup.dog == want.dog &&
                setup.suitLevel == want.suitLevel && setup.tutorial == want.tutorial &&
                setup.viewHeight == want.viewHeight;
    for (int i = 0; i < kRunMasteryCount; ++i) same = same && setup.mastery[i] == want.mastery[i];
    if (!same) fail("the run cannot be set up as recorded (its dog's suit or masteries differ in this game)");
}

// Inputs go out in recorded order once their step has come: with steps 10, 10 and 25, step 10
// delivers two and leaves mNext at 2.
void ReplaySession::deliver(uint32_t step, GameWorld& world) {
    if (mFailed || !mRunSeen) return;
    while (mNext < mReplay.inputs.size() && mReplay.inputs[mNext].step <= step) {
        // mNext moves on before apply, so if the input ends the run at once, runEnded already
        // counts it as delivered.
        const RunInput& input = mReplay.inputs[mNext++];
        if (mEnded && input.type != RunInputType::ReviveAfterEnd) {
            fail("the replay has inputs after the end of its run");
            return;
        }
        apply(input, world);
    }
}

eng::Touch* ReplaySession::replayTouch(const RunInput& input, bool began) {
    if (!mTouch) {
        auto* touch = new eng::Touch();
        mTouch = touch;
        touch->release();  // the session's reference is the only one
    }
    mTouch->setTouchInfo(input.value, {input.x, input.y}, began);
    return mTouch.get();
}

// Where the layer or UI is missing the input has no effect, though deliver has already counted it.
void ReplaySession::apply(const RunInput& input, GameWorld& world) {
    if (traceRuns()) traceInput(input);
    GameWorldUI* ui = world.getGameUILayer();
    switch (input.type) {
        case RunInputType::TouchBegan:
        case RunInputType::TouchMoved:
        case RunInputType::TouchEnded:
        case RunInputType::TouchCancelled: {
            GameTouchLayer* layer = world.getGameTouchLayer();
            if (!layer) return;
            const bool began = input.type == RunInputType::TouchBegan;
            eng::Touch* touch = replayTouch(input, began);
            if (began) {
                layer->onTouchBegan(touch, nullptr);
            } else if (input.type == RunInputType::TouchMoved) {
                layer->onTouchMoved(touch, nullptr);
            } else if (input.type == RunInputType::TouchEnded) {
                layer->onTouchEnded(touch, nullptr);
            } else {
                layer->onTouchCancelled(touch, nullptr);
            }
            return;
        }
        case RunInputType::TutorialTouchBegan:
        case RunInputType::TutorialTouchMoved:
        case RunInputType::TutorialTouchEnded:
        case RunInputType::TutorialTouchCancelled: {
            auto* state = dynamic_cast<StateLogicTutorial*>(world.getStateLogic(GameWorld::State::Tutorial));
            TutorialLayer* layer = state ? state->getTutorialLayer() : nullptr;
            if (!layer) return;
            eng::Touch* touch = replayTouch(input, input.type == RunInputType::TutorialTouchBegan);
            if (input.type == RunInputType::TutorialTouchBegan) {
                layer->onTouchBegan(touch, nullptr);
            } else if (input.type == RunInputType::TutorialTouchMoved) {
                layer->onTouchMoved(touch, nullptr);
            } else if (input.type == RunInputType::TutorialTouchEnded) {
                layer->onTouchEnded(touch, nullptr);
            } else {
                layer->onTouchCancelled(touch, nullptr);
            }
            return;
        }
        case RunInputType::Capsule:
            if (world.isGameRunning()) world.activateCapsule();
            return;
        case RunInputType::Pause:
            if (ui) ui->pauseRun();
            return;
        case RunInputType::Resume:
            if (ui) ui->resumeRun();
            return;
        case RunInputType::Continue:
            if (ui) ui->answerContinueOffer(static_cast<GameContinueOption>(input.value));
            return;
        case RunInputType::ReviveAfterEnd:
            // Cleared before the revive, so the inputs behind it are accepted and an end reported
            // during the call is not wiped out.
            mEnded = false;
            if (ui) ui->reviveAfterEnd();
            return;
        case RunInputType::Quit:
            if (ui) ui->quitRun();
            return;
        case RunInputType::ViewHeight: {
            eng::Director& director = eng::Director::instance();
            const float scale = director.getScaleFactor() > 0.f ? director.getScaleFactor() : 1.f;
            director.setFrameSize({director.getFrameSize().width, float(input.value) * scale});
            return;
        }
    }
}

void ReplaySession::runStepped(uint32_t step, GameWorld& world) {
    if (traceRuns()) traceStep(step, world);
    // Which map each stretch came from, to tell on which one the run ended.
    const int generated = MapLevelManager::instance()->getGeneratedDistance();
    // A changed distance means a new stretch, which starts one kMapHeight lower: at 3 x kMapHeight
    // it begins at 2 x kMapHeight. This stands before the finished() test, so it is noted even
    // then.
    if (generated != mLastGenerated) {
        mLastGenerated = generated;
        mStretches.push_back({static_cast<float>(generated - kMapHeight), world.getMapID()});
    }
    if (mEnded && mNext >= mReplay.inputs.size()) mDone = true;
    if (finished()) return;
    // This cap holds even while inputs are waiting; the shorter one applies once they are used up,
    // counted from the last input or from step 0 when there were none.
    if (step >= kMaxRunSteps) {
        fail("the run goes on past an hour of game time");
    } else if (mNext >= mReplay.inputs.size()) {
        const uint32_t last = mReplay.inputs.empty() ? 0 : mReplay.inputs.back().step;
        if (step > last + kMaxStepsAfterLastInput)
            fail("the run goes on for ten minutes after its last input without ending");
    }
}

void ReplaySession::runEnded(const RunOutcome& outcome) {
    mEnded = true;
    mOutcome = outcome;
    GameWorld* world = GameWorld::instance();
    const Player* dog = world->getPlayer();
    const float deathY = !dog ? 0.f : outcome.quit ? dog->getPositionY() : dog->getDeathPosition().y;
    mEndMap = -1;
    // The loop does not stop at the first match, so the last stretch starting at or below deathY
    // wins, given that they were noted going up: with starts 0, 1000 and 2000, a death at 1500
    // gives the second one's map. Below them all it stays -1.
    for (const Stretch& stretch : mStretches)
        if (stretch.startY <= deathY) mEndMap = stretch.mapID;
    // Inputs left over are no failure yet, as the next may be a revive: if the last of five is
    // ReviveAfterEnd, the first end finds mNext at 4 and the session goes on.
    if (mNext >= mReplay.inputs.size()) mDone = true;
}

// The key frames holds the outcome's steps. ok, error and quit are not written, so the caller has
// to look at them itself.
std::string resultJson(const SessionResult& r) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"seed\":%u,\"planet\":%d,\"dog\":%d,\"distance\":%d,\"stars\":%d,\"kills\":%d,"
                  "\"lines\":%d,\"potions\":%d,\"capsules\":%d,\"revives\":%d,\"frames\":%u,\"endMap\":%d}",
                  r.setup.seed, r.setup.planet, r.setup.dog, r.outcome.distance, r.outcome.stars,
                  r.outcome.kills, r.outcome.lines, r.outcome.potions, r.outcome.capsules, r.outcome.revives,
                  r.outcome.steps, r.endMap);
    return text;
}

SessionResult ReplaySession::result() const {
    SessionResult r;
    r.setup = mReplay.setup;
    r.outcome = mOutcome;
    r.endMap = mEndMap;
    // mFailed comes first because runStarted can set both flags. The outcome and map are filled in
    // either way, and ok says that the run played to its end, not that its outcome matches the
    // recorded one.
    if (mFailed) {
        r.error = mError;
    } else if (!mDone) {
        r.error = "the replay has not played to its end";
    } else {
        r.ok = true;
    }
    return r;
}

}  // namespace replay
