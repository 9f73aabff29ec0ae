// The game world's layer of everything that lives on the map: the dog, the enemies and the items.
// It updates them every running frame, removes the finished ones, resolves what the dog touches and
// answers the queries of the item effects (enemies in view, stars in view, nearest enemies). It
// scrolls with the camera, so its children are placed in map coordinates.
#pragma once

#include <set>
#include <string>

#include "engine/core/Ref.h"
#include "engine/nodes/LayerColor.h"
#include "world/MovableModel.h"
#include "world/Player.h"

// Items (actors/Item.h) derive from GameModel; the layer holds them as GameModels and reaches their
// item interface (use, shouldBeCleanUp) once that class exists. Enemies (actors/Enemy.h) are
// MovableModels.
class ModelLayer : public eng::LayerColor {
public:
    static constexpr int kItemZOrder = 99;
    static constexpr int kEnemyZOrder = 100;
    static constexpr int kPlayerZOrder = 101;
    static constexpr float kPlayerStartY = 100.f;

    static ModelLayer* create();
    // Transparent, of the design resolution; creates, adds and places the dog.
    bool init() override;

    virtual Player* getPlayer() const { return mPlayer.get(); }
    // Retains the new dog, releases the old one.
    virtual void setPlayer(Player* player);

    // Start of every run: no items, no models, a new dog at its start.
    void reset();
    // The camera height: the layer moves to -y.
    void setOffsetY(float y);

    void addPlayer(Player* player);
    void addEnemy(MovableModel* enemy);
    void addEnemyList(const eng::RefVector<MovableModel*>& enemies);
    void addModel(MovableModel* model);
    void addModel(MovableModel* model, int zOrder);
    void removeModel(MovableModel* model);
    void addItem(GameModel* item);
    void addItemList(const eng::RefVector<GameModel*>& items);
    void removeItem(GameModel* item);
    void removeAllItems();
    // Removes the items already used.
    void removeUsedItem();
    // Removes all items and all enemies, keeping the dog.
    void clearData();

    // The dog reset and placed at (x of vertical line 1, 100).
    void setupInitialPlayerPos();
    // The dog placed at its start with a full energy bar.
    void resetPlayer();
    // An enemy at (x of vertical line lineIndex, 600).
    void setEnemyPosition(MovableModel* enemy, int lineIndex);

    // Every model, then every item, then the cleanup of inactive enemies and spent items.
    void update(float dt) override;
    // Items the dog touches are used.
    void handleItemCollision();
    // The first model (in insertion order) touching the dog; null while the dog revives.
    MovableModel* getPlayerCollision();
    void pauseAllModel();
    void resumeAllModel();
    void applyEffectStatusToAllEnemy(EffectStatus status);
    void removeEffectStatusFromAllEnemy();
    // Enemies whose y lies between the world's bottom and top map y (inclusive).
    eng::RefVector<MovableModel*> getVisualEnemyList();
    // Stars whose bounding box is visible.
    eng::RefVector<GameModel*> getVisibleStarList();
    // Active enemies not excluded, not too far below the dog and within maxDistance; those above
    // the dog first, then the nearer; at most maxCount.
    eng::RefVector<MovableModel*> getNearestEnemy(float maxDistance, int maxCount,
                                                  const std::set<int>& excludedIDs);

    const eng::RefVector<MovableModel*>& getModels() const { return mModels; }
    const eng::RefVector<GameModel*>& getItems() const { return mItems; }
    // "Current Items:\n", "Count: %ld\n" and one line per item.
    std::string infoItems() const;

    ModelLayer() = default;

protected:
    ~ModelLayer() override = default;

    eng::RefPtr<Player> mPlayer;
    eng::RefVector<MovableModel*> mModels;  // the dog and every enemy, in insertion order
    eng::RefVector<GameModel*> mItems;
};
