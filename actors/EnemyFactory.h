// The enemy catalogue and the factory of enemies: loads "json/enemy.json" once at start-up and
// turns a monster ID into a ready Enemy with its behaviour. It also numbers the enemies of a run
// and can stamp a default effect status (time stop) onto every enemy it creates.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "actors/Enemy.h"
#include "actors/EnemyBehaviour.h"
#include "actors/EnemyData.h"
#include "engine/core/Ref.h"
#include "world/MovableModel.h"

class EnemyFactory {
public:
    static constexpr const char* kCatalogueFile = "json/enemy.json";

    static EnemyFactory* instance();

    // Releases every entry and reads the catalogue file; a document that does not parse leaves
    // the catalogue empty.
    void loadData();
    // The same from a document's text; false (catalogue empty) when it does not parse or is not
    // an object.
    bool loadDataFromString(const std::string& text);
    EnemyData* getEnemyDataByType(int monsterID) const;
    // Stores the entry under its type (replacing an older one).
    void addEnemyData(EnemyData* data);
    size_t getEnemyDataCount() const { return mData.size(); }
    // The model resources the catalogue's enemies use (each once, in order).
    std::vector<int> getResources() const;
    void clearData() {
        clearKeptEnemies();
        mData.clear();
    }

    // Never null: an unknown ID gives an enemy with resource 1 and no behaviour. Enemies are
    // kept once made: one of the same model resource that nobody else holds any more and that is
    // in no scene (gone from the model layer) is handed out again, restored (Enemy::restoreAsLoaded)
    // and given its new behaviour as a new one would be. Restoring draws nothing random and the
    // catalogue's draws come in the same order, so seeded runs play the same either way.
    Enemy* createEnemy(int monsterID);
    // At most this many enemies are kept; beyond it new ones are made and let go as before.
    static constexpr size_t kMaxKeptEnemies = 128;
    size_t getKeptEnemyCount() const { return mKept.size(); }
    // Lets go of every kept enemy (what others still hold stays alive with them).
    void clearKeptEnemies();
    // Makes and keeps spare enemies of every model the catalogue uses, up to `perModel` of each
    // (with the model alert built where an entry of that model shows one, and a behaviour of the
    // kind its entry has), so that the first stretches do not build them. Draws nothing random.
    // Returns how many were made.
    int keepSpareEnemies(int perModel);
    EnemyBehaviour* createBehaviourByMonsterID(int monsterID);
    static EnemyBehaviour* createBehaviourByType(EnemyBehaviour::BehaviourType type);

    int nextObjectID() { return mNextObjectID++; }
    void resetObjectID() { mNextObjectID = 1; }
    void setDefaultEffectStatus(EffectStatus status) { mDefaultEffectStatus = status; }
    EffectStatus getDefaultEffectStatus() const { return mDefaultEffectStatus; }
    void resetDefaultEffectStatus() { mDefaultEffectStatus = EffectStatus::None; }
    // Start of a run: numbering from 1, no default status.
    void reset();

    std::string infoEnemyData() const;

private:
    EnemyFactory() = default;
    EnemyFactory(const EnemyFactory&) = delete;
    EnemyFactory& operator=(const EnemyFactory&) = delete;

    // A kept enemy of that (clamped) model resource ready to be handed out, or null.
    Enemy* takeKeptEnemy(int resource);

    std::unordered_map<int, eng::RefPtr<EnemyData>> mData;
    std::vector<eng::RefPtr<Enemy>> mKept;
    size_t mNextKept = 0;  // where the search for a spare goes on
    EffectStatus mDefaultEffectStatus = EffectStatus::None;
    int mNextObjectID = 1;
};
