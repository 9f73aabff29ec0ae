// The movement and timing rules of an enemy, one small object per enemy configured by its
// catalogue entry: when it wakes up (activation condition), when it is gone (below or above the
// play area) and what it does on creation, on coming into view, on activation and each frame.
// Subclasses: NormalBehaviour, FreeMoveBehaviour, AutoHideBehaviour, DropStuffBehaviour.
#pragma once

#include <string>

#include "actors/EnemyData.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class Enemy;

class EnemyBehaviour : public eng::Ref {
public:
    enum class BehaviourType : int { Normal = 0, FreeMove = 1, DropStuff = 3, AutoHide = 4 };
    enum class ActiveCondition : int {
        TopY = 0,
        BottomY = 1,
        Player = 2,
        PlayerY = 3,
        PlayerX = 4,
        Always = 5
    };
    enum class InfoType : int { TopY = 0, BottomY = 1, Player = 2, PlayerY = 3, PlayerX = 4 };

    // Below the camera by more than this, or above the top of the screen by more than
    // kInActiveAboveTop, an enemy is gone.
    static constexpr float kInActiveBelowCamera = 200.f;
    static constexpr float kInActiveAboveTop = 700.f;

    ~EnemyBehaviour() override = default;

    // Which of the four kinds this is (an unknown catalogue type makes a Normal one).
    BehaviourType getKind() const { return mKind; }
    // The kind createBehaviourByType makes for a catalogue type.
    static BehaviourType kindOf(BehaviourType type);
    // Back to what a new one of its kind holds (no enemy, no entry, speeds 0, the kind's own
    // defaults), so that an enemy handed out again can keep its behaviour object.
    virtual void restoreDefaults();

    virtual Enemy* getEnemy() const { return mEnemy; }
    virtual void setEnemy(Enemy* enemy) { mEnemy = enemy; }
    virtual eng::Vec2 getSpeed() const { return mSpeed; }
    virtual void setSpeed(const eng::Vec2& speed) { mSpeed = speed; }
    virtual eng::Vec2 getAcceler() const { return mAcceler; }
    virtual void setAcceler(const eng::Vec2& acceler) { mAcceler = acceler; }
    virtual void onCreate() = 0;
    virtual void onVisible() = 0;
    virtual void onActive() = 0;
    virtual void onUpdate(float dt) = 0;
    virtual void onInActive() {}
    virtual bool shouldActive();
    // Below the camera by more than 200 or above the top of the screen by more than 700.
    virtual bool shouldInActive();
    virtual float getSpeedX() const { return mSpeed.x; }
    virtual float getSpeedY() const { return mSpeed.y; }
    virtual std::string toString() const { return "BaseEnemyBehaviour"; }

    // Keeps the entry (not retained: the catalogue holds it) and takes its acceleration and one
    // drawn speed pair.
    void setData(EnemyData* data);
    EnemyData* getData() const { return mData; }
    // The entry's model resource number; 1 without an entry.
    int getRes() const;
    AlertType getAlertType() const;
    // The enemy's position; (0, 0) without an enemy.
    eng::Vec2 getPosition() const;
    // The world's measure for the type; 0 for anything else.
    float getInfo(InfoType type) const;
    bool isActiveConditionMatch() const;
    // The deactivation bounds of shouldInActive for a position.
    static bool isOutOfPlayArea(const eng::Vec2& position);
    // Below the camera by more than kInActiveBelowCamera: the camera only moves up, so for good.
    static bool isLeftBehind(const eng::Vec2& position);

    // Catalogue readers: "freeMove", "dropStuff", "autoHide", anything else Normal; and the
    // activation text "keyword[:distance]" into the entry.
    static BehaviourType getBehaviourType(const std::string& text);
    static void parseActiveCondition(EnemyData* data, const std::string& text);

protected:
    explicit EnemyBehaviour(BehaviourType kind) : mKind(kind) {}

    BehaviourType mKind;
    Enemy* mEnemy = nullptr;  // not retained: the enemy owns its behaviour
    eng::Vec2 mSpeed;
    eng::Vec2 mAcceler;
    EnemyData* mData = nullptr;  // not retained
};

// Walks the lines; unseen until activation when its entry hides it at start.
class NormalBehaviour : public EnemyBehaviour {
public:
    static NormalBehaviour* create();
    void onCreate() override;
    void onVisible() override;
    void onActive() override {}
    void onUpdate(float dt) override;
    std::string toString() const override { return "NormalEnemyBehaviour"; }

protected:
    explicit NormalBehaviour(BehaviourType kind = BehaviourType::Normal) : EnemyBehaviour(kind) {}
};

// Flies straight, ignoring the lines.
class FreeMoveBehaviour : public EnemyBehaviour {
public:
    static FreeMoveBehaviour* create();
    void onCreate() override;
    void onVisible() override;
    void onActive() override {}
    void onUpdate(float dt) override;
    std::string toString() const override { return "FreeMoveBehaviour"; }

protected:
    FreeMoveBehaviour() : EnemyBehaviour(BehaviourType::FreeMove) {}
};

// A line walker that turns invisible when it activates.
class AutoHideBehaviour : public NormalBehaviour {
public:
    static AutoHideBehaviour* create();
    void onCreate() override;
    void onVisible() override {}
    void onActive() override;
    std::string toString() const override { return "AutoHideBehaviour"; }

protected:
    AutoHideBehaviour() : NormalBehaviour(BehaviourType::AutoHide) {}
};

// Flies by its final speed and, once near the top of the screen, drops monster 7 a number of
// times at an interval ("dropSetting": start, item, count, interval).
class DropStuffBehaviour : public EnemyBehaviour {
public:
    static constexpr int kDroppedMonsterID = 7;

    static DropStuffBehaviour* create();
    void onCreate() override;
    void onVisible() override {}
    void onActive() override {}
    void onUpdate(float dt) override;
    std::string toString() const override;
    void restoreDefaults() override;

    // Reads "dropSetting" from the entry (missing keys read as 0); keeps the defaults without one.
    void updateProperty();
    // One drop step of the frame (after the move).
    void updateDrop(float dt);

    int getStartDropPosY() const { return mStartDropPosY; }
    int getDropCount() const { return mDropCount; }
    float getDropInterval() const { return mDropInterval; }
    const std::string& getDropItem() const { return mDropItem; }
    bool isFinished() const { return mFinished; }

protected:
    DropStuffBehaviour() : EnemyBehaviour(BehaviourType::DropStuff) {}

    static constexpr int kDefaultStartDropPosY = 200;
    static constexpr int kDefaultDropCount = 1;
    static constexpr float kDefaultDropInterval = 2.f;
    int mStartDropPosY = kDefaultStartDropPosY;
    int mDropCount = kDefaultDropCount;
    float mDropInterval = kDefaultDropInterval;
    float mCountdown = -1.f;
    std::string mDropItem;
    bool mFinished = false;
};
