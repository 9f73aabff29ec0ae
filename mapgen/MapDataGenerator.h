// Turns one parsed map (MapLevelData) into the live content of one stretch of the course: the
// horizontal lines for the GameMap, the enemies and the collectables, all placed at the stretch's
// height. The game world makes a fresh generator for every stretch (init, setLastCapsulePos,
// setCapsuleType, generateByMapID), takes the three lists and discards it. Capsules are spaced:
// at most one per stretch and none closer than kCapsuleSpacing to the previous one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class Enemy;
class GameMap;
class GameModel;
class LevelEnemyData;
class LevelLineData;
class MapLine;
class MovableModel;
class Player;

class MapDataGenerator {
public:
    static constexpr int kCapsuleSpacing = 900;
    // Item types of the map files.
    static constexpr int kItemStar = 200;
    static constexpr int kItemPotion = 201;
    static constexpr int kItemCapsule = 202;

    MapDataGenerator();
    MapDataGenerator(const MapDataGenerator&) = delete;
    MapDataGenerator& operator=(const MapDataGenerator&) = delete;
    // Releases the player and the map and empties the lists (the objects live on where the game
    // world took them).
    virtual ~MapDataGenerator();

    // setGameMap, setPlayer and the stretch [startHeight, startHeight + 600); the lists and the
    // map ID of an earlier stretch are emptied (a generator can be used for stretch after stretch).
    virtual void init(GameMap* map, Player* player, int startHeight);
    // Empties the lists and lets go of the player and the map, as the destructor does, but keeps
    // the lists' room for the next stretch.
    void release();
    virtual int getLastCapsulePos() const { return mLastCapsulePos; }
    virtual void setLastCapsulePos(int height) { mLastCapsulePos = height; }
    virtual Player* getPlayer() const { return mPlayer.get(); }
    virtual void setPlayer(Player* player);
    virtual GameMap* getGameMap() const { return mMap.get(); }
    virtual void setGameMap(GameMap* map);

    // The effect (ItemEffect::Type as an integer) and value a capsule placed here gives.
    void setCapsuleType(int type, float value) {
        mCapsuleType = type;
        mCapsuleValue = value;
    }
    int getCapsuleType() const { return mCapsuleType; }
    float getCapsuleValue() const { return mCapsuleValue; }

    // Builds once, and throws away, every model a stretch can place (each enemy of the catalogue,
    // stars, potions, every kind of capsule), so that their scene files are parsed and their sprite
    // sheets and pictures loaded before the first stretch needs them: a stretch then only builds
    // node trees from what is in memory. Models whose file is missing are skipped without a word
    // (the stretch that places one reports it), and keeps spares for the first stretches
    // (kSpareEnemiesPerModel enemies of each monster model, kSpareStars stars, kSparePotions potions,
    // a capsule of each kind). Returns how many models were built.
    static int preloadModels();
    // Enemies of each model made and kept by preloadModels (more are made when a run needs them).
    static constexpr int kSpareEnemiesPerModel = 2;
    // Stars and potions made and kept by preloadModels: about as many as a run has on the map and
    // fading at once.
    static constexpr size_t kSpareStars = 48;
    static constexpr size_t kSparePotions = 8;

    // Lines, then items and capsules, then enemies. A map the cache lacks is logged and generates
    // nothing (getMapID keeps its old value).
    void generateByMapID(int mapID);

    const eng::RefVector<MapLine*>& getHoriLine() const { return mHoriLines; }
    const eng::RefVector<MovableModel*>& getEnemy() const { return mEnemies; }
    const eng::RefVector<GameModel*>& getItemList() const { return mItems; }
    int getMapID() const { return mMapID; }
    int getRangeStart() const { return mRangeStart; }
    int getRangeEnd() const { return mRangeEnd; }

    // The first line of the stretch whose start has exactly position's y and whose ends lie
    // strictly left and right of position's x; null otherwise.
    MapLine* getEnemyStandingLine(const eng::Vec2& position) const;

protected:
    // One function per kind of content, in generation order.
    void generateMapLinesFromLevel(int mapID);
    void generateItemsFromLevel(int mapID);
    void generateCapsules(int mapID);
    void generateEnemiesFromLevel(int mapID);
    void addEnemyWithLevelData(const LevelEnemyData* record, int xOffset);

    int mLastCapsulePos = 0;
    int mMapID = 0;
    int mRangeStart = 0;
    int mRangeEnd = 0;
    int mCapsuleType = 0;
    float mCapsuleValue = 0.f;
    eng::RefVector<MapLine*> mHoriLines;
    eng::RefVector<MovableModel*> mEnemies;
    eng::RefVector<GameModel*> mItems;
    // Scratch lists of one stretch (kept for their room).
    eng::RefVector<LevelLineData*> mLineRecords;
    std::vector<eng::Vec2> mCapsulePlaces;
    eng::RefPtr<Player> mPlayer;
    eng::RefPtr<GameMap> mMap;
};
