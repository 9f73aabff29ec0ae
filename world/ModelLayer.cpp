// The model layer: per-frame update and cleanup of the dog, enemies and items, pickups, enemy contact
// and the queries of the item effects.
#include "world/ModelLayer.h"
#include "engine/core/StableMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "actors/Enemy.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "world/GameMap.h"
#include "world/GameWorld.h"

// Items arrive with their own classes; until then no item has an item interface, so the item
// rules below simply find nothing to act on.
#if __has_include("actors/Item.h")
#include "actors/Item.h"
#define ZW_HAVE_ITEM 1
#endif

namespace {

// The few questions the layer asks of an enemy, in one place.
Enemy* asEnemy(MovableModel* model) {
    return model ? model->asEnemy() : nullptr;
}
bool isEnemy(MovableModel* model) {
    return asEnemy(model) != nullptr;
}
bool isInactiveEnemy(MovableModel* model) {
    Enemy* e = asEnemy(model);
    return e && e->isInActive();
}
bool isCollidableEnemy(MovableModel* model) {
    Enemy* e = asEnemy(model);
    return e && e->isCollidable();
}
bool isActiveEnemy(MovableModel* model) {
    Enemy* e = asEnemy(model);
    return e && e->isActive();
}
int enemyObjectID(MovableModel* model) {
    Enemy* e = asEnemy(model);
    return e ? e->getObjectID() : -1;
}
// The type of the enemy's catalogue entry (adapt here should Enemy name its accessor otherwise).
int enemyDataType(MovableModel* model) {
    Enemy* e = asEnemy(model);
    return e ? e->getDataType() : 0;
}

#ifdef ZW_HAVE_ITEM
void useItem(GameModel* item) {
    if (Item* i = item->asItem()) i->use();
}
bool isItemModel(GameModel* item) {
    return item->asItem() != nullptr;
}
bool shouldCleanUpItem(GameModel* item) {
    Item* i = item->asItem();
    return i && i->shouldBeCleanUp();
}
bool isUsedItem(GameModel* item) {
    Item* i = item->asItem();
    return i && i->isUsed();
}
bool isStar(GameModel* item) {
    Item* i = item->asItem();
    return i && i->getType() == Item::Type::Star;
}
#else
void useItem(GameModel*) {}
bool isItemModel(GameModel*) {
    return false;
}
bool shouldCleanUpItem(GameModel*) {
    return false;
}
bool isUsedItem(GameModel*) {
    return false;
}
bool isStar(GameModel*) {
    return false;
}
#endif

// Data type whose enemies may still be chased a little below the dog.
constexpr int kLowChaseDataType = 7;
constexpr float kLowChaseDepth = -100.f;

}  // namespace

ModelLayer* ModelLayer::create() {
    return eng::createNode<ModelLayer>();
}

bool ModelLayer::init() {
    const eng::Size size = eng::Director::instance().getVisibleSize();
    if (!initWithColor(eng::Color4B{0, 0, 0, 0}, size.width, size.height)) return false;
    // Fully transparent itself; the models keep their own opacity and colour.
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    Player* player = Player::create();
    if (!player) {
        ENG_LOGE("ModelLayer::init: cannot create the dog");
        return false;
    }
    addPlayer(player);
    setupInitialPlayerPos();
    return true;
}

void ModelLayer::setPlayer(Player* player) {
    if (mPlayer.get() == player) return;
    mPlayer = player;
}

void ModelLayer::reset() {
    removeAllItems();
    for (MovableModel* model : mModels) removeChild(model, true);
    mModels.clear();
    setPlayer(nullptr);
    Player* player = Player::create();
    if (!player) {
        ENG_LOGE("ModelLayer::reset: cannot create the dog");
        return;
    }
    addPlayer(player);
    setupInitialPlayerPos();
}

void ModelLayer::setOffsetY(float y) {
    setPosition(getPositionX(), -y);
}

void ModelLayer::addPlayer(Player* player) {
    if (!player) return;
    addModel(player, kPlayerZOrder);
    setPlayer(player);
}

void ModelLayer::addEnemy(MovableModel* enemy) {
    if (enemy) addModel(enemy, kEnemyZOrder);
}

void ModelLayer::addEnemyList(const eng::RefVector<MovableModel*>& enemies) {
    for (MovableModel* enemy : enemies) addEnemy(enemy);
}

void ModelLayer::addModel(MovableModel* model) {
    if (!model) return;
    addChild(model);
    mModels.pushBack(model);
}

void ModelLayer::addModel(MovableModel* model, int zOrder) {
    if (!model) return;
    addChild(model, zOrder);
    mModels.pushBack(model);
}

void ModelLayer::removeModel(MovableModel* model) {
    if (!model || !mModels.contains(model)) return;
    eng::RefPtr<MovableModel> keep(model);  // the list may hold the last reference
    removeChild(model, true);
    mModels.eraseObject(model);
    if (mPlayer.get() == model) setPlayer(nullptr);
}

void ModelLayer::addItem(GameModel* item) {
    if (!item) return;
    mItems.pushBack(item);
    addChild(item, kItemZOrder);
}

void ModelLayer::addItemList(const eng::RefVector<GameModel*>& items) {
    for (GameModel* item : items) addItem(item);
}

void ModelLayer::removeItem(GameModel* item) {
    if (!item) return;
    eng::RefPtr<GameModel> keep(item);
    if (item->getParent() == this) removeChild(item, true);
    mItems.eraseObject(item);
}

void ModelLayer::removeAllItems() {
    for (GameModel* item : mItems) {
        if (item->getParent() == this) removeChild(item, true);
    }
    mItems.clear();
}

void ModelLayer::removeUsedItem() {
    for (size_t i = 0; i < mItems.size();) {
        if (isUsedItem(mItems[i])) {
            removeItem(mItems[i]);
        } else {
            ++i;
        }
    }
}

void ModelLayer::clearData() {
    removeAllItems();
    for (size_t i = 0; i < mModels.size();) {
        MovableModel* model = mModels[i];
        if (model != mPlayer.get()) {
            removeChild(model, true);
            mModels.erase(i);
        } else {
            ++i;
        }
    }
}

void ModelLayer::setupInitialPlayerPos() {
    if (!mPlayer) return;
    mPlayer->reset();
    const float x = static_cast<float>(GameMap::kFirstVertLineX + GameMap::kVertLineSpacing);
    mPlayer->setPosition(x, kPlayerStartY);
}

void ModelLayer::resetPlayer() {
    setupInitialPlayerPos();
    if (mPlayer) mPlayer->resetPlayerEnergy();
}

void ModelLayer::setEnemyPosition(MovableModel* enemy, int lineIndex) {
    if (!enemy) return;
    const int count = GameMap::kVertLineCount;
    const int index = std::max(0, std::min(lineIndex, count - 1));
    enemy->setPosition(static_cast<float>(GameMap::kFirstVertLineX + index * GameMap::kVertLineSpacing),
                       600.f);
}

void ModelLayer::update(float dt) {
    // By index: a model added while updating (a dropped enemy) is updated in the same pass.
    for (size_t i = 0; i < mModels.size(); ++i) mModels[i]->update(dt);
    for (size_t i = 0; i < mItems.size(); ++i) mItems[i]->update(dt);

    // Removing while walking by index skips the element after a removed one until the next frame.
    for (size_t i = 0; i < mModels.size(); ++i) {
        MovableModel* model = mModels[i];
        if (isInactiveEnemy(model)) {
            removeChild(model, true);
            mModels.erase(i);
        }
    }
    for (size_t i = 0; i < mItems.size(); ++i) {
        GameModel* item = mItems[i];
        if (shouldCleanUpItem(item)) {
            if (item->getParent() == this) removeChild(item, true);
            mItems.erase(i);
        }
    }
}

void ModelLayer::handleItemCollision() {
    if (!mPlayer) return;
    // By index: using an item may add items (a capsule's effect) or remove them. The dog's box is
    // taken once and again after each item used (an effect may change the dog); the test is the
    // dog's isCollide with the same two boxes.
    eng::Rect dog = mPlayer->getBoundingBox();
    for (size_t i = 0; i < mItems.size(); ++i) {
        GameModel* item = mItems[i];
        // Only items have a use, and a used one (waiting to go) does nothing when used again.
        if (!isItemModel(item) || isUsedItem(item)) continue;
        if (!dog.intersectsRect(item->getBoundingBox())) continue;
        eng::RefPtr<GameModel> keep(item);
        useItem(item);
        if (!mPlayer) return;
        dog = mPlayer->getBoundingBox();
    }
}

MovableModel* ModelLayer::getPlayerCollision() {
    if (!mPlayer || mPlayer->isReviving()) return nullptr;
    const eng::Rect dog = mPlayer->getBoundingBox();
    for (MovableModel* model : mModels) {
        if (model == mPlayer.get()) continue;
        if (!isCollidableEnemy(model)) continue;
        if (dog.intersectsRect(model->getBoundingBox())) return model;
    }
    return nullptr;
}

void ModelLayer::pauseAllModel() {
    for (MovableModel* model : mModels) model->pause();
}

void ModelLayer::resumeAllModel() {
    for (MovableModel* model : mModels) model->resume();
}

void ModelLayer::applyEffectStatusToAllEnemy(EffectStatus status) {
    for (MovableModel* model : mModels) {
        if (isEnemy(model)) model->setEffectStatus(status);
    }
}

void ModelLayer::removeEffectStatusFromAllEnemy() {
    for (MovableModel* model : mModels) {
        if (isEnemy(model)) model->removeEffectStatus();
    }
}

eng::RefVector<MovableModel*> ModelLayer::getVisualEnemyList() {
    eng::RefVector<MovableModel*> result;
    if (!mPlayer) return result;
    GameWorld* world = GameWorld::instance();
    const float bottom = world->getBottomMapY();
    const float top = world->getTopMapY();
    for (size_t i = 0; i < mModels.size(); ++i) {
        MovableModel* model = mModels[i];
        if (!isEnemy(model)) {
            ENG_LOGD("debug: i=%d: not enemy", static_cast<int>(i));
            continue;
        }
        const float y = model->getPositionY();
        if (y >= bottom && y <= top) result.pushBack(model);
    }
    return result;
}

eng::RefVector<GameModel*> ModelLayer::getVisibleStarList() {
    eng::RefVector<GameModel*> result;
    GameWorld* world = GameWorld::instance();
    for (GameModel* item : mItems) {
        if (isStar(item) && world->isRectVisible(item->getBoundingBox())) result.pushBack(item);
    }
    return result;
}

eng::RefVector<MovableModel*> ModelLayer::getNearestEnemy(float maxDistance, int maxCount,
                                                          const std::set<int>& excludedIDs) {
    eng::RefVector<MovableModel*> result;
    if (!mPlayer || maxCount <= 0) return result;
    const eng::Vec2 dog = mPlayer->getPosition();

    struct Candidate {
        MovableModel* model;
        bool above;
        float distance;
    };
    std::vector<Candidate> candidates;
    for (MovableModel* model : mModels) {
        if (!isEnemy(model)) continue;
        if (excludedIDs.count(enemyObjectID(model))) continue;
        if (!isActiveEnemy(model)) continue;
        const eng::Vec2 p = model->getPosition();
        if (enemyDataType(model) == kLowChaseDataType) {
            if (p.y - dog.y < kLowChaseDepth) continue;
        } else if (p.y < dog.y) {
            continue;
        }
        const float distance = eng::smath::hypotf(p.x - dog.x, p.y - dog.y);
        if (distance > maxDistance) continue;
        candidates.push_back({model, p.y >= dog.y, distance});
    }
    // stable_sort: equal candidates keep layer order (and GCC 12's -Wnonnull misfires on std::sort here).
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.above != b.above) return a.above;
        return a.distance < b.distance;
    });
    const size_t keep = std::min(candidates.size(), static_cast<size_t>(maxCount));
    for (size_t i = 0; i < keep; ++i) result.pushBack(candidates[i].model);
    return result;
}

std::string ModelLayer::infoItems() const {
    std::string text = "Current Items:\n";
    char line[64];
    std::snprintf(line, sizeof line, "Count: %ld\n", static_cast<long>(mItems.size()));
    text += line;
    for (GameModel* item : mItems) text += item->info() + "\n";
    return text;
}
