// The visual base of every character and collectable (the dog, enemies, items, dog previews): a node
// that loads its look and animation timeline from a scene file, plays the named animation of each
// action, restarts particles on "playParticle" frame events, carries one status icon and one visual
// effect, can attach further named scene-file animations, and answers the collision box.
//
// Scene files are expected to name the children "charSprite" (the main picture), "hitbox" (the
// collision rectangle, hidden once found) and "statusNode" (where the status icon sits), and to
// hold the animations "walk", "climb", "idle", "die", "consume" and "invisible".
#pragma once

#include <functional>
#include <map>
#include <string>

#include "app/GameRes.h"
#include "engine/nodes/Node.h"

namespace eng {
class ParticleSystem;
class Timeline;
class TimelineEventFrame;
}  // namespace eng

class Enemy;
class Item;

class GameModel : public eng::Node {
public:
    enum class Action : int {
        Walk = 0,       // "walk", loops
        Climb = 1,      // "climb", loops
        Idle = 2,       // "idle", loops
        Die = 3,        // "die", loops
        Consume = 4,    // "consume", once
        Invisible = 5,  // "invisible", once
    };

    // "unknown" for values outside the table.
    static std::string getAnimationName(Action action);
    // Consume and Invisible play once; everything else loops.
    static bool isLoopAction(Action action);

    // Collision rectangle of a model without a "hitbox" child, in model coordinates.
    static constexpr float kDefaultBoxX = -40.f;
    static constexpr float kDefaultBoxY = 0.f;
    static constexpr float kDefaultBoxSize = 80.f;

    // An empty model (no scene loaded).
    static GameModel* create();
    bool init() override;

    // The model as an enemy or an item, null for other kinds: the model layer asks every model
    // this in every step, which a dynamic_cast made a tenth of a replay's verification.
    virtual Enemy* asEnemy() { return nullptr; }
    virtual Item* asItem() { return nullptr; }

    virtual eng::Timeline* getTimeLine() const;
    virtual void setTimeLine(eng::Timeline* timeline);
    // Loads the look from a scene file (replacing the previous one) and starts the action.
    virtual void setup(const std::string& csbName, Action action);
    // Runs callback each time the action's animation reaches its end.
    virtual void setAnimationEndCallFunc(Action action, std::function<void()> callback);
    virtual eng::Node* getVisualEffectNode() const;
    virtual void setVisualEffectNode(eng::Node* node);
    // Frame events of the model's timeline; "playParticle" restarts the target particle system.
    virtual void onFrameEvent(eng::TimelineEventFrame* frame);

    void cleanup() override;
    // The hitbox (or the default rectangle) scaled by |scale Y| and moved to the model's position.
    eng::Rect getBoundingBox() const override;
    // The model and its loaded root node.
    void setOpacity(uint8_t opacity) override;
    // Pauses or resumes the node (actions, scheduled updates) and its timeline.
    void pause();
    void resume();

    // Plays the action's animation with the loop flag of the action table.
    void setAction(Action action);
    // Timeline speed := factor x the speed it had when loaded (1 restores it).
    void setTimeSpeedByPercent(float factor);
    // Mirrors the model: scale X := scale Y facing right, -scale Y facing left.
    void setFace(bool faceRight);
    virtual float getDefaultScale() const { return 0.52f; }
    // (0, half the content height): where effects sit.
    eng::Vec2 getCenterPoint() const;

    // A status icon from a sprite frame (scale 0.4) at the status position; replaces the old one.
    void setStatusIconByName(const std::string& frameName);
    void removeStatusIcon();

    // A particle of the resource table at the centre point plus offset; a looping one becomes the
    // visual effect.
    void addParticleEffect(GameRes::Particle particle, const eng::Vec2& offset = eng::Vec2::ZERO);
    // A sprite-frame picture as the visual effect, on the model or centred on the main sprite.
    void addSpriteEffectByName(const std::string& frameName, bool onMainSprite, float scale);
    // Removes the current visual effect and makes node the new one (nullptr: none).
    void changeVisualEffect(eng::Node* node);
    void removeVisualEffect();

    // Named scene-file animations attached to the model (keyed by file name).
    void addCsbAnimeByName(const std::string& csbName, bool onMainSprite, float scale,
                           const eng::Vec2& offset = eng::Vec2::ZERO);
    void playCsbAnime(const std::string& csbName, const std::string& animationName, bool loop,
                      bool removeOnEnd, std::function<void()> callback = nullptr);
    void setCsbAnimeVisible(const std::string& csbName, bool visible);
    void removeCsbAnimeByName(const std::string& csbName);
    eng::Node* getCsbAnimeNode(const std::string& csbName) const;
    eng::Timeline* getCsbAnimeTimeline(const std::string& csbName) const;

    // "Position=(...)BoundingBox=(...)".
    std::string info() const;

    // A model that keeps its look when it leaves the scene (cleanup takes it off as usual, stops
    // its timeline, but keeps both), so that a pool can hand it out again (restoreAsLoaded).
    void setKeepLookOnCleanup(bool keep) { mKeepLookOnCleanup = keep; }
    // A model that left the scene made again as setup() left it: placed at the origin, scaled as
    // then, shown, opaque, its look's opacity and particles as loaded, its timeline running the action
    // setup() started from its first frame at the speed it was loaded with. False, and nothing
    // changed, while it is in a scene or where anything was attached to it or its look since setup.
    virtual bool restoreAsLoaded();

    eng::Node* getRootNode() const { return mRootNode.get(); }
    eng::Node* getMainSprite() const { return mMainSprite; }
    eng::Node* getHitbox() const { return mHitbox; }
    eng::Node* getStatusIcon() const { return mStatusIcon; }
    const eng::Vec2& getStatusPos() const { return mStatusPos; }
    float getDefaultTimeSpeed() const { return mDefaultTimeSpeed; }

    GameModel();

protected:
    ~GameModel() override;
    // Where effects go: the model at its centre point, or the main sprite at its centre.
    eng::Node* getParentNodeForEffect(bool onMainSprite, eng::Vec2& position) const;
    void clearLook();
    // Marks the nodes of the loaded look below node that the collision box does not depend on
    // (setPoseOnlyDrawn).
    void markPoseOnlyDrawn(eng::Node* node);

    eng::RefPtr<eng::Timeline> mTimeLine;
    eng::RefPtr<eng::Node> mRootNode;
    eng::Node* mMainSprite = nullptr;  // a child of mRootNode
    eng::Node* mHitbox = nullptr;      // a child of mRootNode or of mMainSprite
    eng::Node* mStatusIcon = nullptr;  // a child of the model
    eng::Vec2 mStatusPos;
    float mDefaultTimeSpeed = 1.f;
    std::map<std::string, eng::RefPtr<eng::Timeline>> mCsbTimelines;
    std::map<std::string, eng::RefPtr<eng::Node>> mCsbNodes;
    eng::RefPtr<eng::Node> mVisualEffectNode;

    // What restoreAsLoaded puts back: the action setup() started, the look's node count and root
    // opacity, and whether each particle system of the look was playing (a look with more than
    // kMaxLoadedParticles of them cannot be restored).
    static constexpr int kMaxLoadedParticles = 4;
    bool mKeepLookOnCleanup = false;
    Action mLoadedAction = Action::Idle;
    float mLoadedScaleX = 1.f, mLoadedScaleY = 1.f;
    size_t mLoadedNodeCount = 0;
    uint8_t mLoadedRootOpacity = 255;
    int mLoadedParticleCount = 0;
    eng::ParticleSystem* mLoadedParticles[kMaxLoadedParticles] = {};
    bool mLoadedParticleActive[kMaxLoadedParticles] = {};
    void recordLoadedLook(eng::Node* node);
    // The look a model keeping it was given at setup, while it is out of the scene.
    eng::RefPtr<eng::Node> mParkedRoot;
    eng::RefPtr<eng::Timeline> mParkedTimeline;
    eng::Node* mParkedMainSprite = nullptr;
    eng::Node* mParkedHitbox = nullptr;
    void parkLook();
};
