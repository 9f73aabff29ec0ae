#include "engine/core/Director.h"

#include <cmath>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/View.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Node.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
Director* gDirector = nullptr;
}

Director& Director::instance() {
    if (!gDirector) gDirector = new Director();
    return *gDirector;
}

bool Director::hasInstance() {
    return gDirector != nullptr;
}

void Director::destroyInstance() {
    if (!gDirector) return;
    Director* d = gDirector;
    if (d->mRunningScene) {
        d->mRunningScene->onExit();
        d->mRunningScene->cleanup();
    }
    for (auto& s : d->mSceneStack) s->cleanup();
    d->mSceneStack.clear();
    d->mRunningScene.reset();
    d->mNextScene.reset();
    d->mActionManager->removeAllActions();
    d->mScheduler->unscheduleAll();
    AutoreleasePool::instance().clear();
    // Node destructors that run while the director goes away must not recreate it.
    delete d;
    gDirector = nullptr;
    AutoreleasePool::instance().clear();
}

Director::Director()
    : mScheduler(std::make_unique<Scheduler>()),
      mActionManager(std::make_unique<ActionManager>()),
      mEventDispatcher(std::make_unique<EventDispatcher>()) {}

Director::~Director() = default;

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (!mSceneStack.empty()) {
        logLine(LogLevel::Warning, "Director::runWithScene: a scene is already running; replacing it");
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (mSceneStack.empty()) {
        pushScene(scene);
        return;
    }
    Scene* top = mSceneStack.back().get();
    if (top != mRunningScene.get()) top->cleanup();
    mSceneStack.back() = scene;
    mNextScene = scene;
    mSceneChangePending = true;
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    mSceneStack.emplace_back(scene);
    mNextScene = scene;
    mSceneChangePending = true;
}

void Director::popScene() {
    if (mSceneStack.empty()) return;
    RefPtr<Scene> popped = mSceneStack.back();
    mSceneStack.pop_back();
    if (popped.get() != mRunningScene.get()) popped->cleanup();
    if (mSceneStack.empty()) {
        end();
        return;
    }
    mNextScene = mSceneStack.back();
    mSceneChangePending = true;
}

void Director::popToRootScene() {
    while (mSceneStack.size() > 1) {
        RefPtr<Scene> popped = mSceneStack.back();
        mSceneStack.pop_back();
        if (popped.get() != mRunningScene.get()) popped->cleanup();
    }
    if (!mSceneStack.empty()) {
        mNextScene = mSceneStack.back();
        mSceneChangePending = true;
    }
}

void Director::end() {
    mEnding = true;
    mNextScene.reset();
    mSceneChangePending = true;
}

void Director::applyPendingScene() {
    if (!mSceneChangePending) return;
    mSceneChangePending = false;
    RefPtr<Scene> next = mNextScene;
    mNextScene.reset();
    if (next.get() == mRunningScene.get()) return;
    RefPtr<Scene> old = mRunningScene;
    mRunningScene = next;
    if (old) {
        old->onExit();
        bool stillStacked = false;
        for (auto& s : mSceneStack) stillStacked = stillStacked || s.get() == old.get();
        if (!stillStacked) old->cleanup();
    }
    if (next) next->onEnter();
}

void Director::setView(View* view) {
    if (view == mView.get()) return;
    mView.reset(view);
    if (mView) setFrameSize(mView->getFrameSize());
}

void Director::setFrameSize(const Size& pixels) {
    mFrameSize = pixels;
    if (mPolicySet)
        setDesignResolutionSize(mRequestedDesign.width, mRequestedDesign.height,
                                ResolutionPolicy::FixedWidth);
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    (void)policy;  // one policy so far
    mRequestedDesign = {width, height};
    mPolicySet = true;
    if (width <= 0.f || mFrameSize.width <= 0.f || mFrameSize.height <= 0.f) {
        mDesignSize = {width, height};
        mScale = 1.f;
    } else {
        mScale = mFrameSize.width / width;
        mDesignSize = {width, std::ceil(mFrameSize.height / mScale)};
    }
    if (mRunningScene) mRunningScene->setContentSize(mDesignSize);
    if (mViewChanged) mViewChanged();
    // Ids are called from a snapshot; a removed listener is skipped once gone.
    std::vector<int> ids;
    ids.reserve(mViewListeners.size());
    for (const auto& entry : mViewListeners) ids.push_back(entry.first);
    for (int id : ids) {
        for (const auto& entry : mViewListeners) {
            if (entry.first != id) continue;
            std::function<void()> call = entry.second;  // the list may change during the call
            call();
            break;
        }
    }
}

int Director::addViewChangedListener(std::function<void()> cb) {
    const int id = mNextViewListenerId++;
    mViewListeners.emplace_back(id, std::move(cb));
    return id;
}

void Director::removeViewChangedListener(int id) {
    for (auto it = mViewListeners.begin(); it != mViewListeners.end(); ++it) {
        if (it->first == id) {
            mViewListeners.erase(it);
            return;
        }
    }
}

void Director::startAnimation() {
    if (!mAnimating) mResumed = true;
    mAnimating = true;
}

bool Director::consumeResumeFlag() {
    bool r = mResumed;
    mResumed = false;
    return r;
}

void Director::performInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mTaskMutex);
    mTasks.push_back(std::move(fn));
}

void Director::runMainThreadTasks() {
    // A task that draws a frame itself runs the newer tasks from a list of its own.
    std::vector<std::function<void()>> nested;
    std::vector<std::function<void()>>& tasks = mRunningTasks.empty() ? mRunningTasks : nested;
    {
        std::lock_guard<std::mutex> lock(mTaskMutex);
        if (mTasks.empty()) return;
        tasks.swap(mTasks);
    }
    // Work posted by a task goes into mTasks and runs next frame.
    for (size_t i = 0; i < tasks.size(); ++i) tasks[i]();
    tasks.clear();
}

void Director::simulate(float dt) {
    mScheduler->update(dt);
    mActionManager->update(dt * mScheduler->getTimeScale());
    ++mTotalSteps;
    mGameTime += dt;
    // A scene change takes effect after the step that asked for it, as when every frame is a step.
    applyPendingScene();
}

void Director::render() {
    if (mRunningScene && mDrawing) {
        if (mRenderer) mRenderer->beginFrame(mFrameSize, mDesignSize);
        static Renderer nullRenderer;
        Renderer& r = mRenderer ? *mRenderer : nullRenderer;
        mRunningScene->visit(r, AffineTransform::identity(), 255, Color3B::WHITE);
        if (mRenderer) mRenderer->endFrame();
    }
    ++mTotalFrames;
    AutoreleasePool::instance().clear();
}

void Director::drawFrame(float dt) {
    mDeltaTime = dt;
    if (mEventPump) mEventPump();
    runMainThreadTasks();
    simulate(dt);
    render();
}

int Director::advance(double elapsed) {
    // Within a tenth of a millisecond of a step counts as a step: a display's frames come a little
    // early or late, and a 60 Hz display must give one step per frame, not zero and then two.
    constexpr double kSlack = 1e-4;
    if (elapsed > 0.0) mOwedTime += elapsed;
    int steps = 0;
    while (mOwedTime + kSlack >= kSimulationStep && steps < kMaxStepsPerFrame) {
        mOwedTime -= kSimulationStep;
        ++steps;
    }
    // Time beyond the cap is never simulated: after a stall the game goes on from where it was.
    if (steps == kMaxStepsPerFrame && mOwedTime + kSlack >= kSimulationStep) mOwedTime = 0.0;
    mDeltaTime = float(steps) * kSimulationStep;
    if (mEventPump) mEventPump();
    runMainThreadTasks();
    for (int i = 0; i < steps; ++i) simulate(kSimulationStep);
    if (steps == 0) applyPendingScene();
    render();
    return steps;
}

}  // namespace eng
