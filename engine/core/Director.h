// The director owns the frame loop, the scene stack and the engine's per-process services
// (scheduler, action manager, event dispatcher, renderer, main-thread queue).
//
// One frame (drawFrame), in this order:
//   1. the platform pumps its events (touches, back key, focus) into the event dispatcher;
//   2. the dispatcher delivers them to listeners;
//   3. work posted to the main thread runs;
//   4. the scheduler runs scheduled updates and timers, then the action manager steps actions;
//   5. a pending scene change takes effect, and the running scene is visited and drawn;
//   6. the autorelease pool is drained.
// Steps 1-2 are the platform's: it calls the dispatcher before calling drawFrame, through the
// event pump hook (setEventPump).
//
// The platforms' loops call advance() with the wall time a frame took: the simulation (step 4)
// then runs in fixed steps of kSimulationStep, as many as the time owes (none in an early frame,
// several in a late one, at most kMaxStepsPerFrame), and the frame draws the latest step. A run's
// outcome so depends on its inputs and the number of the step they came in, never on frame times.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class View;

enum class ResolutionPolicy {
    // The design width always fills the frame width; the visible height follows the aspect ratio.
    FixedWidth,
};

class Director {
public:
    static Director& instance();
    static bool hasInstance();
    // Tears everything down (scenes, scheduled work, actions); for clean process exit.
    static void destroyInstance();

    Scheduler* getScheduler() const { return mScheduler.get(); }
    ActionManager* getActionManager() const { return mActionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return mEventDispatcher.get(); }

    // --- scene stack; changes take effect in the next frame's step 5
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    void popToRootScene();
    // Asks the platform loop to quit after this frame; the scene stack is cleared.
    void end();
    bool isEnding() const { return mEnding; }
    Scene* getRunningScene() const { return mRunningScene.get(); }
    size_t getSceneStackSize() const { return mSceneStack.size(); }

    // --- view: frame size in pixels, design resolution in points
    // The director owns the installed view (a previous one is deleted); its frame size becomes
    // the director's frame size. nullptr removes the view.
    void setView(View* view);
    View* getView() const { return mView.get(); }
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return mFrameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The adapted design size once a policy is applied (height rounded up).
    const Size& getDesignResolutionSize() const { return mDesignSize; }
    Size getVisibleSize() const { return mDesignSize; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    Size getWinSize() const { return mDesignSize; }
    // Pixels per design point.
    float getScaleFactor() const { return mScale; }
    void setViewChangedCallback(std::function<void()> cb) { mViewChanged = std::move(cb); }
    // More listeners of design-resolution changes (screens refit their scene files); called after
    // the single callback above, in the order added. The id removes the listener again; a listener
    // may remove itself (or another) while being called.
    int addViewChangedListener(std::function<void()> cb);
    void removeViewChangedListener(int id);

    // --- frame loop
    void setAnimationInterval(double seconds) { mAnimationInterval = seconds; }
    double getAnimationInterval() const { return mAnimationInterval; }
    // Background: the platform loop stops producing frames until startAnimation().
    void stopAnimation() { mAnimating = false; }
    void startAnimation();
    bool isAnimating() const { return mAnimating; }
    // True once after startAnimation(): the next frame must pass dt = 0.
    bool consumeResumeFlag();
    void setDisplayStats(bool on) { mDisplayStats = on; }
    bool isDisplayStats() const { return mDisplayStats; }

    // Off: frames run their steps without visiting the scene (a verifier replaying runs as fast as
    // it can; nothing of the simulation depends on drawing).
    void setDrawing(bool on) { mDrawing = on; }
    bool isDrawing() const { return mDrawing; }
    void setRenderer(Renderer* renderer) { mRenderer = renderer; }  // not owned
    Renderer* getRenderer() const { return mRenderer; }
    void setEventPump(std::function<void()> pump) { mEventPump = std::move(pump); }

    // One simulation step: 1/60 s of game time, on every platform.
    static constexpr float kSimulationStep = 1.f / 60.f;
    // A frame that owes more steps than this (a stall, a debugger) drops the rest of the time.
    static constexpr int kMaxStepsPerFrame = 4;
    // Runs one frame with the given elapsed time (seconds) as one step of exactly that time.
    void drawFrame(float dt);
    // Runs one frame of the platform's loop: the wall time elapsed is added to what is owed and
    // the simulation advances in fixed steps; then the frame is drawn. Returns the steps run.
    int advance(double elapsed);
    uint64_t getTotalFrames() const { return mTotalFrames; }
    float getDeltaTime() const { return mDeltaTime; }
    // Simulation steps run so far (drawFrame's one step each included) and the game time they
    // add up to, in seconds: the clock of everything a run's outcome depends on.
    uint64_t getTotalSteps() const { return mTotalSteps; }
    double getGameTime() const { return mGameTime; }

    // Thread-safe: the function runs on the main thread in step 3 of a coming frame.
    void performInMainThread(std::function<void()> fn);

private:
    Director();
    ~Director();
    void applyPendingScene();
    void runMainThreadTasks();
    void simulate(float dt);
    void render();

    std::unique_ptr<Scheduler> mScheduler;
    std::unique_ptr<ActionManager> mActionManager;
    std::unique_ptr<EventDispatcher> mEventDispatcher;
    std::unique_ptr<View> mView;
    Renderer* mRenderer = nullptr;
    std::function<void()> mEventPump;
    std::function<void()> mViewChanged;
    std::vector<std::pair<int, std::function<void()>>> mViewListeners;
    int mNextViewListenerId = 1;

    std::vector<RefPtr<Scene>> mSceneStack;
    RefPtr<Scene> mRunningScene;
    RefPtr<Scene> mNextScene;
    bool mSceneChangePending = false;
    bool mEnding = false;

    Size mFrameSize{320.f, 480.f};
    Size mRequestedDesign{320.f, 480.f};
    Size mDesignSize{320.f, 480.f};
    float mScale = 1.f;
    bool mPolicySet = false;

    double mAnimationInterval = 1.0 / 60.0;
    bool mAnimating = true;
    bool mResumed = false;
    bool mDisplayStats = false;
    bool mDrawing = true;
    uint64_t mTotalFrames = 0;
    float mDeltaTime = 0.f;
    uint64_t mTotalSteps = 0;
    double mGameTime = 0.0;
    double mOwedTime = 0.0;  // wall time not yet simulated (advance)

    std::mutex mTaskMutex;
    std::vector<std::function<void()>> mTasks;
    // The tasks being run; swapped with mTasks each frame so both keep their capacity.
    std::vector<std::function<void()>> mRunningTasks;
};

}  // namespace eng
