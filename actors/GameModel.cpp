// Game models: look and timeline from a scene file, actions, effects, status icon, collision box.
#include "actors/GameModel.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/scenefile/Timeline.h"
#include "util/StringHelper.h"

using eng::Vec2;

namespace {
// These names are looked up in the loaded scene file, so they must match its node names. A missing
// node is tolerated, and setup falls back on other sizes and positions.
constexpr const char* kMainSpriteName = "charSprite";
constexpr const char* kHitboxName = "hitbox";
constexpr const char* kStatusNodeName = "statusNode";
constexpr float kStatusIconScale = 0.4f;
}  // namespace

// The result is both the name played on the timeline and the name an end callback is registered
// under, so it has to match the scene file's animations.
std::string GameModel::getAnimationName(Action action) {
    switch (action) {
        case Action::Walk:
            return "walk";
        case Action::Climb:
            return "climb";
        case Action::Idle:
            return "idle";
        case Action::Die:
            return "die";
        case Action::Consume:
            return "consume";
        case Action::Invisible:
            return "invisible";
        default:
            return "unknown";
    }
}

bool GameModel::isLoopAction(Action action) {
    // Every other action loops, Die included, so only these two play through once.
    return action != Action::Consume && action != Action::Invisible;
}

GameModel::GameModel() = default;
GameModel::~GameModel() = default;

GameModel* GameModel::create() {
    return eng::createNode<GameModel>();
}

bool GameModel::init() {
    return true;
}

eng::Timeline* GameModel::getTimeLine() const {
    return mTimeLine.get();
}
void GameModel::setTimeLine(eng::Timeline* timeline) {
    mTimeLine = timeline;
}
eng::Node* GameModel::getVisualEffectNode() const {
    return mVisualEffectNode.get();
}
void GameModel::setVisualEffectNode(eng::Node* node) {
    mVisualEffectNode = node;
}

void GameModel::clearLook() {
    // A look parked earlier is dropped as well, so setup never leaves an old one that
    // restoreAsLoaded could bring back.
    mParkedRoot = nullptr;
    mParkedTimeline = nullptr;
    if (mRootNode) {
        removeChild(mRootNode.get());
        mRootNode = nullptr;
    }
    mTimeLine = nullptr;
    // The sprite and the hitbox are plain pointers into the tree under the root, so they must be
    // reset whenever the root is let go.
    mMainSprite = nullptr;
    mHitbox = nullptr;
}

void GameModel::parkLook() {
    // Off the model as clearLook leaves it (a model out of the scene answers the same either way),
    // but kept.
    if (!mRootNode) return;
    // The parked references are taken before the root is detached and reset, since they keep the
    // look alive afterwards. The return above also means that a second call leaves an already
    // parked look alone.
    mParkedRoot = mRootNode;
    mParkedTimeline = mTimeLine;
    mParkedMainSprite = mMainSprite;
    mParkedHitbox = mHitbox;
    removeChild(mRootNode.get());
    mRootNode = nullptr;
    mTimeLine = nullptr;
    mMainSprite = nullptr;
    mHitbox = nullptr;
}

void GameModel::setup(const std::string& csbName, Action action) {
    // The old look goes first, so a scene file that cannot be loaded leaves the model with none.
    clearLook();

    eng::Node* root = eng::SceneLoader::createNode(csbName);
    if (!root) {
        ENG_LOGE("GameModel. cannot create the node: %s", csbName.c_str());
        return;
    }
    root->setPosition(0.f, 0.f);
    mRootNode = root;
    mMainSprite = root->getChildByName(kMainSpriteName);
    mHitbox = root->getChildByName(kHitboxName);
    // The hitbox may sit directly under the root or inside the main sprite; getBoundingBox handles
    // both places.
    if (!mHitbox && mMainSprite) mHitbox = mMainSprite->getChildByName(kHitboxName);
    if (mHitbox) mHitbox->setVisible(false);

    // Must follow the assignment of mRootNode and mHitbox, because the marking compares nodes with
    // both.
    markPoseOnlyDrawn(root);

    eng::Node* sized = mMainSprite ? mMainSprite : root->getChildByName(kHitboxName);
    if (sized) {
        const eng::Size& s = sized->getContentSize();
        setContentSize({s.width * getScaleX(), s.height * getScaleX()});
    } else {
        setContentSize({kDefaultBoxSize, kDefaultBoxSize});
    }

    if (eng::Node* statusNode = root->getChildByName(kStatusNodeName)) {
        mStatusPos = statusNode->getPosition();
    } else if (mMainSprite) {
        const eng::Size& s = mMainSprite->getContentSize();
        // Without a status node the icon goes up and to the left: a sprite of 80 by 120 at height
        // 10 gives (-20, 70). With neither node the earlier position stays.
        mStatusPos = {-s.width * 0.25f, mMainSprite->getPositionY() + s.height * 0.5f};
    }
    addChild(root);

    eng::Timeline* timeline = eng::SceneLoader::createTimeline(csbName);
    if (!timeline) {
        // The look stays visible but unanimated. Without a timeline restoreAsLoaded refuses, so
        // the values recorded further down are not needed.
        ENG_LOGE("GameModel. cannot create the timeLine: %s", csbName.c_str());
        return;
    }
    mTimeLine = timeline;
    root->runAction(timeline);
    // Read before anything scales the speed, as setTimeSpeedByPercent and restoreAsLoaded both
    // start from this value.
    mDefaultTimeSpeed = timeline->getTimeSpeed();
    timeline->setFrameEventCallFunc([this](eng::TimelineEventFrame* frame) { onFrameEvent(frame); });
    setAction(action);

    // From here on the state just reached is recorded, and restoreAsLoaded later returns the model
    // to it. Scale set before setup is therefore kept, while later changes are undone.
    mLoadedAction = action;
    mLoadedScaleX = getScaleX();
    mLoadedScaleY = getScaleY();
    mLoadedRootOpacity = root->getOpacity();
    // recordLoadedLook only adds to these counters as it recurses, so they must start at zero for
    // each setup.
    mLoadedNodeCount = 0;
    mLoadedParticleCount = 0;
    recordLoadedLook(root);
}

void GameModel::recordLoadedLook(eng::Node* node) {
    ++mLoadedNodeCount;
    if (auto* particle = dynamic_cast<eng::ParticleSystem*>(node)) {
        if (mLoadedParticleCount < kMaxLoadedParticles) {
            mLoadedParticles[mLoadedParticleCount] = particle;
            mLoadedParticleActive[mLoadedParticleCount] = particle->isActive();
        }
        // Counts on even when the array is full. A total above kMaxLoadedParticles tells
        // restoreAsLoaded that some systems were not recorded and makes it refuse.
        ++mLoadedParticleCount;
    }
    for (eng::Node* child : node->getChildren()) recordLoadedLook(child);
}

namespace {
// Counts the node itself too, as recordLoadedLook does: a root with three leaf children gives 4.
// The two must count alike or no look would pass as unchanged.
size_t countNodes(const eng::Node* node) {
    size_t n = 1;
    for (const eng::Node* child : node->getChildren()) n += countNodes(child);
    return n;
}
}  // namespace

bool GameModel::restoreAsLoaded() {
    // All the tests come before the first change, so a false result leaves the model as it was and
    // the caller can try another.
    if (getParent() || isRunning()) return false;
    // Nothing attached since setup: nothing on the model but its look (or nothing, once it left a
    // scene), as many nodes in the look as loaded (a particle that removed itself, an effect on
    // the main sprite), no named animations.
    const eng::Node* look = mRootNode ? mRootNode.get() : mParkedRoot.get();
    if (!look || !(mRootNode ? mTimeLine : mParkedTimeline)) return false;
    if (getChildrenCount() != (mRootNode ? 1u : 0u) || (mRootNode && getChildren().at(0) != look))
        return false;
    if (mLoadedParticleCount > kMaxLoadedParticles || countNodes(look) != mLoadedNodeCount) return false;
    if (!mCsbNodes.empty() || !mCsbTimelines.empty() || mVisualEffectNode || mStatusIcon) return false;
    // Never in a scene: its look comes off first as if it had been.
    if (mRootNode) parkLook();

    stopAllActions();
    setPosition(0.f, 0.f);
    setRotation(0.f);
    setScaleX(mLoadedScaleX);
    setScaleY(mLoadedScaleY);
    setVisible(true);
    // The base version is called on purpose: the root gets its own recorded opacity below, which
    // need not be 255.
    eng::Node::setOpacity(255);
    setColor(eng::Color3B::WHITE);

    // Moving empties the parked references, so the look is held in one place again. The sprite and
    // hitbox pointers stay valid because the tree is the same one.
    mRootNode = std::move(mParkedRoot);
    mTimeLine = std::move(mParkedTimeline);
    mMainSprite = mParkedMainSprite;
    mHitbox = mParkedHitbox;
    mRootNode->setPosition(0.f, 0.f);
    mRootNode->setOpacity(mLoadedRootOpacity);
    addChild(mRootNode.get());
    for (int i = 0; i < mLoadedParticleCount; ++i) {
        // Playing afresh, or stopped with no particles left if it waited for an event (as loaded).
        if (mLoadedParticleActive[i])
            mLoadedParticles[i]->resetSystem();
        else
            mLoadedParticles[i]->stopAndClear();
    }
    // Clears whatever still runs on the root, so that the timeline started below is its only
    // action.
    mRootNode->stopAllActions();
    // The look is the one it was (as many nodes, nothing attached): its tracks' nodes are too.
    mTimeLine->setKeepTrackTargets(true);
    mRootNode->runAction(mTimeLine.get());
    // Undoes any factor left by setTimeSpeedByPercent in the enemy's last use.
    mTimeLine->setTimeSpeed(mDefaultTimeSpeed);
    setAction(mLoadedAction);
    return true;
}

void GameModel::markPoseOnlyDrawn(eng::Node* node) {
    // The collision box is read through the hitbox, the nodes holding it up to the root, and the
    // root; every other node of the look is only ever drawn. Recursive: a look is a few levels deep,
    // and a model built in a steady frame allocates nothing for this.
    bool holdsHitbox = node == mRootNode.get();
    // Climbs from the hitbox towards the root. With root, charSprite and hitbox in one chain, all
    // three are left unmarked, while a sibling of charSprite is marked.
    for (const eng::Node* n = mHitbox; n && !holdsHitbox; n = n->getParent()) holdsHitbox = n == node;
    node->setPoseOnlyDrawn(!holdsHitbox);
    for (eng::Node* child : node->getChildren()) markPoseOnlyDrawn(child);
}

void GameModel::setAction(Action action) {
    if (!mRootNode) {
        ENG_LOGD("Debug: setAction: mRootNode is null");
        return;
    }
    if (!mTimeLine) {
        ENG_LOGD("Debug: setAction: mTimeLine is null");
        return;
    }
    const std::string name = getAnimationName(action);
    if (name.empty()) {
        ENG_LOGD("Debug: setAction: animeName is null");
        return;
    }
    mTimeLine->play(name, isLoopAction(action));
}

void GameModel::setAnimationEndCallFunc(Action action, std::function<void()> callback) {
    // Without a timeline the callback is dropped and not called later, so set up the look before
    // relying on it.
    if (!mTimeLine) return;
    mTimeLine->setAnimationEndCallFunc(getAnimationName(action), std::move(callback));
}

void GameModel::setTimeSpeedByPercent(float factor) {
    // Relative to the loaded speed and not the current one: calling with 0.5 twice gives half
    // speed, not a quarter.
    if (mTimeLine) mTimeLine->setTimeSpeed(factor * mDefaultTimeSpeed);
}

void GameModel::onFrameEvent(eng::TimelineEventFrame* frame) {
    ENG_LOGD("GameModel::onFrameEvent: called");
    if (!frame) {
        ENG_LOGD("GameModel::onFrameEvent: fame is null");
        return;
    }
    if (frame->getEvent().empty()) {
        ENG_LOGD("GameModel::onFrameEvent: event is null");
        return;
    }
    ENG_LOGD("GameModel::onFrameEvent: event %s found.", frame->getEvent().c_str());
    // The only event handled here. It restarts the particle system on the frame's own node, which
    // is how a system loaded inactive gets started; other node types are ignored.
    if (frame->getEvent() == "playParticle") {
        if (auto* particle = dynamic_cast<eng::ParticleSystem*>(frame->getNode())) {
            ENG_LOGD("playParticle event is trigger");
            particle->resetSystem();
        }
    }
}

void GameModel::cleanup() {
    // The look is taken off before the base cleanup, so that pass no longer finds it among the
    // children. Until it is restored, setAction and setTimeSpeedByPercent have no effect.
    if (mKeepLookOnCleanup)
        parkLook();
    else
        clearLook();
    eng::Node::cleanup();
}

eng::Rect GameModel::getBoundingBox() const {
    eng::Rect local{kDefaultBoxX, kDefaultBoxY, kDefaultBoxSize, kDefaultBoxSize};
    if (mHitbox) {
        // The hitbox in model coordinates: through the main sprite when it sits there.
        eng::Rect box = mHitbox->getBoundingBox();
        // A hitbox inside the main sprite needs one more transform to reach the root's space; the
        // root's own transform then brings it into model coordinates.
        if (mHitbox->getParent() == mMainSprite && mMainSprite) {
            box = mMainSprite->getNodeToParentTransform().apply(box);
        }
        local = mRootNode ? mRootNode->getNodeToParentTransform().apply(box) : box;
    }
    // Uses the size of scaleY because setFace flips the sign of scaleX, so facing does not mirror
    // the box. A local box (-20, 0, 40, 60) at scale 0.5 and position (100, 50) gives (90, 50, 20,
    // 30).
    const float s = std::fabs(getScaleY());
    return {getPositionX() + local.origin.x * s, getPositionY() + local.origin.y * s, local.size.width * s,
            local.size.height * s};
}

void GameModel::setOpacity(uint8_t opacity) {
    eng::Node::setOpacity(opacity);
    // A parked look is not reached, as mRootNode is null then; restoreAsLoaded sets its opacity
    // itself.
    if (mRootNode) mRootNode->setOpacity(opacity);
}

void GameModel::pause() {
    eng::Node::pause();
    if (mTimeLine) mTimeLine->pause();
}

void GameModel::resume() {
    eng::Node::resume();
    if (mTimeLine) mTimeLine->resume();
}

void GameModel::setFace(bool faceRight) {
    const float sy = getScaleY();
    // scaleY gives the size and the sign gives the direction: at scaleY 0.8, facing left sets
    // scaleX to -0.8. A different horizontal scale set earlier is overwritten.
    setScaleX(faceRight ? sy : -sy);
}

Vec2 GameModel::getCenterPoint() const {
    // The model's origin is at the middle of its bottom edge, so a height of 100 gives (0, 50).
    return {0.f, getContentSize().height * 0.5f};
}

void GameModel::setStatusIconByName(const std::string& frameName) {
    eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(frameName);
    if (!icon) {
        ENG_LOGE("addStatusIconByName. sprite is null. frameName=%s", frameName.c_str());
        return;
    }
    if (!mMainSprite) {
        ENG_LOGE("addStatusIconByName. mainSprite is null. frameName=%s model=%s", frameName.c_str(),
                 getName().c_str());
        return;
    }
    // Removed only after the new icon exists and the main sprite is known, so a failed call keeps
    // the old icon.
    removeStatusIcon();
    icon->setScale(kStatusIconScale);
    icon->setAnchorPoint({0.5f, 0.5f});
    icon->setPosition(mStatusPos);
    addChild(icon);
    mStatusIcon = icon;
}

void GameModel::removeStatusIcon() {
    if (!mStatusIcon) return;
    mStatusIcon->removeFromParent();
    mStatusIcon = nullptr;
}

eng::Node* GameModel::getParentNodeForEffect(bool onMainSprite, Vec2& position) const {
    if (onMainSprite && mMainSprite) {
        const eng::Size& s = mMainSprite->getContentSize();
        // The position is in the returned parent's space. A sprite measures from its corner, so 80
        // by 120 gives (40, 60), while the model uses getCenterPoint.
        position = {s.width * 0.5f, s.height * 0.5f};
        return mMainSprite;
    }
    position = getCenterPoint();
    return const_cast<GameModel*>(this);
}

void GameModel::addParticleEffect(GameRes::Particle particle, const Vec2& offset) {
    const std::string name = GameRes::getParticleName(particle);
    if (name.empty()) return;
    eng::ParticleSystem* system = eng::ParticleSystem::create(name);
    if (!system) {
        ENG_LOGE("showEffect: fail to load particle. name=%s", name.c_str());
        return;
    }
    const bool loops = GameRes::isLoopParticle(particle);
    system->setBlendFunc(eng::BlendFunc::ADDITIVE);
    // A one-shot effect removes itself and is not tracked. A looping one is stored as the visual
    // effect, so removeVisualEffect can end it.
    system->setAutoRemoveOnFinish(!loops);
    system->setScale(GameRes::getParticleScale(particle));
    system->setPosition(getCenterPoint() + offset);
    addChild(system);
    if (loops) changeVisualEffect(system);
}

void GameModel::addSpriteEffectByName(const std::string& frameName, bool onMainSprite, float scale) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frameName);
    if (!sprite) {
        ENG_LOGE("addSpriteEffectByName. sprite is null. name=%s", frameName.c_str());
        return;
    }
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setScale(scale);
    Vec2 at;
    eng::Node* parent = getParentNodeForEffect(onMainSprite, at);
    sprite->setPosition(at);
    parent->addChild(sprite);
    // Sprite effects and looping particles share one slot, so adding either removes the one before
    // it.
    changeVisualEffect(sprite);
}

void GameModel::changeVisualEffect(eng::Node* node) {
    // Do not pass the node already stored: it would be detached here and then remembered without a
    // parent.
    removeVisualEffect();
    mVisualEffectNode = node;
}

void GameModel::removeVisualEffect() {
    if (!mVisualEffectNode) return;
    mVisualEffectNode->removeFromParent();
    mVisualEffectNode = nullptr;
}

void GameModel::addCsbAnimeByName(const std::string& csbName, bool onMainSprite, float scale,
                                  const Vec2& offset) {
    eng::Node* node = eng::SceneLoader::createNode(csbName);
    if (!node) {
        ENG_LOGE("addCsbEffectByName. cannot create the node: %s", csbName.c_str());
        return;
    }
    removeCsbAnimeByName(csbName);  // a second attachment under the same name replaces the first
    node->setScale(scale);
    Vec2 at;
    eng::Node* parent = getParentNodeForEffect(onMainSprite, at);
    node->setPosition(at + offset);
    parent->addChild(node);
    mCsbNodes[csbName] = node;

    eng::Timeline* timeline = eng::SceneLoader::createTimeline(csbName);
    if (!timeline) {
        // The node stays attached and can be shown, hidden or removed by name, but playCsbAnime
        // finds no timeline for it and returns.
        ENG_LOGE("addCsbAnimeByName:. cannot create the timeLine: %s", csbName.c_str());
        return;
    }
    node->runAction(timeline);
    mCsbTimelines[csbName] = timeline;
}

void GameModel::playCsbAnime(const std::string& csbName, const std::string& animationName, bool loop,
                             bool removeOnEnd, std::function<void()> callback) {
    auto it = mCsbTimelines.find(csbName);
    if (it == mCsbTimelines.end()) {
        ENG_LOGE("playCsbAnime: timeline is nullptr");
        return;
    }
    auto node = mCsbNodes.find(csbName);
    // Brings back a node hidden through setCsbAnimeVisible.
    if (node != mCsbNodes.end()) node->second->setVisible(true);
    eng::Timeline* timeline = it->second.get();
    timeline->play(animationName, loop);
    // A looping animation has no end, so for it both the callback and removeOnEnd are ignored.
    if (!loop && (removeOnEnd || callback)) {
        // The name and the callback are captured by value because they are used after this call
        // returns. The callback runs before the removal, so it can still reach the node by name.
        timeline->setAnimationEndCallFunc(animationName, [this, csbName, removeOnEnd, callback] {
            if (callback) callback();
            if (removeOnEnd) removeCsbAnimeByName(csbName);
        });
    }
}

void GameModel::setCsbAnimeVisible(const std::string& csbName, bool visible) {
    auto it = mCsbNodes.find(csbName);
    if (it != mCsbNodes.end()) it->second->setVisible(visible);
}

void GameModel::removeCsbAnimeByName(const std::string& csbName) {
    auto node = mCsbNodes.find(csbName);
    if (node != mCsbNodes.end()) {
        node->second->removeFromParent();
        mCsbNodes.erase(node);
    }
    // Erased even when no node was found, so the two maps do not drift apart; an unknown name does
    // nothing.
    mCsbTimelines.erase(csbName);
}

eng::Node* GameModel::getCsbAnimeNode(const std::string& csbName) const {
    auto it = mCsbNodes.find(csbName);
    return it == mCsbNodes.end() ? nullptr : it->second.get();
}

eng::Timeline* GameModel::getCsbAnimeTimeline(const std::string& csbName) const {
    auto it = mCsbTimelines.find(csbName);
    return it == mCsbTimelines.end() ? nullptr : it->second.get();
}

std::string GameModel::info() const {
    return "Position=(" + kelvane::StringHelper::pointToStr(getPosition()) + ")" + "BoundingBox=(" +
           kelvane::StringHelper::rectToStr(getBoundingBox()) + ")";
}
