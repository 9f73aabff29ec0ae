// Map data generator: the lines and enemies of one stretch from a parsed map; items and capsules
// come in their own step between the two (stars, potions, then at most one capsule).
#include "mapgen/MapDataGenerator.h"

#include <set>
#include <string>
#include <vector>

#include "actors/Capsule.h"
#include "actors/Enemy.h"
#include "actors/EnemyFactory.h"
#include "actors/EnergyPotion.h"
#include "actors/ItemEffect.h"
#include "actors/ItemPool.h"
#include "actors/Star.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scenefile/SceneLoader.h"
#include "mapgen/MapConstants.h"
#include "mapgen/MapLevelDataCache.h"
#include "util/RandomHelper.h"
#include "world/GameMap.h"
#include "world/MapLine.h"
#include "world/Player.h"

namespace {
// Empties a list but keeps its room (RefVector::clear gives it back): the generator's lists fill
// again at every stretch. Releasing these never touches the list (the objects are held elsewhere
// or are records of the map cache).
template <class T>
void emptyKeepingRoom(eng::RefVector<T>& list) {
    std::vector<T>& objects = list.raw();
    // pushBack took a reference for each entry, and clearing the raw vector does not give it back.
    // Each entry is therefore released by hand first; without this loop every stretch would leak
    // its objects.
    for (T object : objects) object->release();
    objects.clear();
}
}  // namespace

MapDataGenerator::MapDataGenerator() = default;

MapDataGenerator::~MapDataGenerator() {
    release();
}

// Leaves the capsule type, its value and mLastCapsulePos as they are, so the spacing between
// capsules still holds when the same generator goes on to another stretch.
void MapDataGenerator::release() {
    mPlayer = nullptr;
    mMap = nullptr;
    emptyKeepingRoom(mHoriLines);
    emptyKeepingRoom(mEnemies);
    emptyKeepingRoom(mItems);
    emptyKeepingRoom(mLineRecords);
    mCapsulePlaces.clear();
}

// Must run before each generateByMapID on a reused generator: the line step empties its own list,
// but items and enemies are only appended, so here is where the previous stretch's are dropped. A
// startHeight of 1200 gives the range 1200 to 1800.
void MapDataGenerator::init(GameMap* map, Player* player, int startHeight) {
    // A new stretch, as from a new generator.
    mMapID = 0;
    emptyKeepingRoom(mHoriLines);
    emptyKeepingRoom(mEnemies);
    emptyKeepingRoom(mItems);
    setGameMap(map);
    setPlayer(player);
    mRangeStart = startHeight;
    mRangeEnd = startHeight + kMapHeight;
}

void MapDataGenerator::setPlayer(Player* player) {
    mPlayer = player;
}

void MapDataGenerator::setGameMap(GameMap* map) {
    mMap = map;
}

int MapDataGenerator::preloadModels() {
    // A set, because several enemy resources may name the same model; each is then built and
    // counted once.
    std::set<std::string> models{Star::kModel, EnergyPotion::kModel};
    const std::vector<int> capsuleTypes{int(ItemEffect::Type::Invulnerable), int(ItemEffect::Type::TimeStop),
                                        int(ItemEffect::Type::Slow), int(ItemEffect::Type::Missile)};
    for (int type : capsuleTypes) models.insert(Capsule::getModelName(type));
    for (int res : EnemyFactory::instance()->getResources()) models.insert(Enemy::modelNameForResource(res));
    int built = 0;
    eng::FileUtils& files = eng::FileUtils::instance();
    for (const std::string& model : models) {
        // Tested before building, so that a missing file is passed over here instead of reaching
        // the scene loader.
        if (model.empty() || files.fullPathForFilename(model).empty()) continue;
        // Both are auto-released: gone at the end of the frame, their files and pictures kept.
        if (eng::SceneLoader::createNode(model) && eng::SceneLoader::createTimeline(model)) ++built;
    }
    // Spare monsters of every model, stars, potions and capsules, so that the first stretches of
    // the session find them made.
    EnemyFactory::instance()->keepSpareEnemies(kSpareEnemiesPerModel);
    ItemPool::instance().keepSpares(kSpareStars, kSparePotions, capsuleTypes);
    return built;
}

// An unknown map returns before any step runs, so the lists stay as init left them. Each step
// looks the map up again by ID and reads mRangeStart, which init has to have set.
void MapDataGenerator::generateByMapID(int mapID) {
    if (!MapLevelDataCache::instance()->getMap(mapID)) {
        ENG_LOGE("generateByLevel: fail to find map %d", mapID);
        return;
    }
    mMapID = mapID;
    // Enemies come last: they look for their footing among this stretch's lines.
    generateMapLinesFromLevel(mapID);
    generateItemsFromLevel(mapID);
    generateEnemiesFromLevel(mapID);
}

void MapDataGenerator::generateMapLinesFromLevel(int mapID) {
    emptyKeepingRoom(mHoriLines);
    if (!mMap) {
        ENG_LOGE("ERROR:MapDataGenerator:generateMapLinesFromLevel: mMap is null");
        return;
    }
    MapLevelData* level = MapLevelDataCache::instance()->getMap(mapID);
    if (!level) return;
    // Shuffles the cached map's own line list and picks from it, so the same map can give
    // different lines each time it is used.
    level->getRandomLineData(mLineRecords);
    const float y0 = static_cast<float>(mRangeStart);
    // A line runs from vertical line xLine to xLine + 1, so the last usable start is the second to
    // last one. With 5 vertical lines (0 to 4) xLine may be 0 to 3; with fewer than two, every
    // record is skipped.
    const int lastStart = mMap->getVertLineCount() - 2;
    for (LevelLineData* record : mLineRecords) {
        if (record->getXLine() < 0 || record->getXLine() > lastStart) {
            // A line must join two neighbouring vertical lines; anything else would be degenerate.
            ENG_LOGW("MapDataGenerator: map %d line %s has no vertical lines to join; skipped", mapID,
                     record->toString().c_str());
            continue;
        }
        // Records count from the bottom of the stretch: y 150 in a stretch starting at 1200
        // becomes 1350.
        const float y = y0 + static_cast<float>(record->getY());
        const float x1 = static_cast<float>(mMap->getVertLineX(record->getXLine()));
        const float x2 = static_cast<float>(mMap->getVertLineX(record->getXLine() + 1));
        MapLine* line = MapLine::create(MapLine::Type::Generated, x1, y, x2, y);
        line->setLineType(record->getType());
        mHoriLines.pushBack(line);
    }
    // The records belong to the cached map; the references taken for this pass are dropped as soon
    // as the lines exist.
    emptyKeepingRoom(mLineRecords);
}

void MapDataGenerator::generateItemsFromLevel(int mapID) {
    if (!mMap) {
        ENG_LOGE("ERROR:MapDataGenerator:generateItem: mMap is null");
        return;
    }
    MapLevelData* level = MapLevelDataCache::instance()->getMap(mapID);
    if (!level) return;
    const float x0 = static_cast<float>(mMap->getVertLineX(0));
    const float y0 = static_cast<float>(mRangeStart);
    for (LevelItemData* record : level->getItemData()) {
        Item* item = nullptr;
        if (record->getType() == kItemStar) {
            item = ItemPool::instance().takeStar();
        } else if (record->getType() == kItemPotion) {
            item = ItemPool::instance().takePotion();
        }
        // Capsule places are drawn from below; unknown types are skipped.
        if (!item) continue;
        item->setPosition(x0 + static_cast<float>(record->getX()), y0 + static_cast<float>(record->getY()));
        mItems.pushBack(item);
    }
    generateCapsules(mapID);
}

// Works in two passes: gather every capsule place far enough from the last capsule, then fill one
// of them at random. Places that are too close never enter the draw, so they cannot use up the
// stretch's only capsule.
void MapDataGenerator::generateCapsules(int mapID) {
    MapLevelData* level = MapLevelDataCache::instance()->getMap(mapID);
    if (!level || !mMap) return;
    const float x0 = static_cast<float>(mMap->getVertLineX(0));
    const float y0 = static_cast<float>(mRangeStart);
    std::vector<eng::Vec2>& places = mCapsulePlaces;
    places.clear();
    for (LevelItemData* record : level->getItemData()) {
        if (record->getType() != kItemCapsule) continue;
        const eng::Vec2 place{x0 + static_cast<float>(record->getX()),
                              y0 + static_cast<float>(record->getY())};
        // A last position of 0 means no capsule so far, and then every place qualifies. After one
        // at 1000, a place at 1850 is dropped (850 apart) and one at 1900 is kept.
        if (mLastCapsulePos > 0 && place.y - static_cast<float>(mLastCapsulePos) < kCapsuleSpacing) {
            ENG_LOGD("CapsulePos Too close");
            continue;
        }
        places.push_back(place);
    }
    if (places.empty()) {
        ENG_LOGD("capsulePosArray is zero");
        return;
    }
    const int pick = kelvane::RandomHelper::randomBetween(0, static_cast<int>(places.size()) - 1);
    Capsule* capsule = ItemPool::instance().takeCapsule(mCapsuleType);
    // Returning here leaves mLastCapsulePos alone, so a capsule that was not made does not hold
    // back the next one.
    if (!capsule) return;
    capsule->setItemEffectValue(mCapsuleValue);
    capsule->setPosition(places[static_cast<size_t>(pick)]);
    mItems.pushBack(capsule);
    ENG_LOGD("capsule created: %s", capsule->toString().c_str());
    // Kept for the next stretch's spacing test; the game world carries it over when it uses a new
    // generator.
    mLastCapsulePos = static_cast<int>(places[static_cast<size_t>(pick)].y);
}

void MapDataGenerator::generateEnemiesFromLevel(int mapID) {
    if (!mMap) {
        ENG_LOGE("ERROR:MapDataGenerator:addEnemy: mMap is null");
        return;
    }
    MapLevelData* level = MapLevelDataCache::instance()->getMap(mapID);
    if (!level) return;
    const int xOffset = mMap->getVertLineX(0);
    for (LevelEnemyData* record : level->getEnemyData()) addEnemyWithLevelData(record, xOffset);
}

// Places the enemy whether or not it finds a line. Line types 2 to 6 are thinned at random, so the
// same record may stand on a line in one run and have none in the next.
void MapDataGenerator::addEnemyWithLevelData(const LevelEnemyData* record, int xOffset) {
    Enemy* enemy = EnemyFactory::instance()->createEnemy(record->getType());
    const eng::Vec2 position{static_cast<float>(xOffset + record->getX()),
                             static_cast<float>(mRangeStart + record->getY())};
    enemy->setPosition(position);
    // Comes before the search for a line, so that for an enemy with footing the direction set
    // below is the one that stays.
    enemy->updateSetDefaultDir();
    if (MapLine* line = getEnemyStandingLine(position)) {
        enemy->setHoriLine(line);
        enemy->setDir(Dir::Right);
    }
    mEnemies.pushBack(enemy);
}

MapLine* MapDataGenerator::getEnemyStandingLine(const eng::Vec2& position) const {
    for (MapLine* line : mHoriLines) {
        const eng::Vec2& start = line->getStartPoint();
        const eng::Vec2& end = line->getEndPoint();
        // Exact comparison of floats works because both heights are sums of the same whole
        // numbers, which a float holds exactly up to 2^24. An enemy right on a vertical line, at
        // the end of a line, gets no footing.
        if (start.y == position.y && start.x < position.x && position.x < end.x) return line;
    }
    return nullptr;
}
