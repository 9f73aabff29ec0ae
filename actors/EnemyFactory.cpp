// Enemy catalogue reading and enemy creation.
#include "actors/EnemyFactory.h"

#include <algorithm>

#include <rapidjson/document.h>

#include "actors/KeptModels.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "util/ContentLimits.h"
#include "util/JSONHelper.h"
#include "util/StringHelper.h"

using kelvane::JSONHelper;
using kelvane::StringHelper;

namespace {

// One catalogue entry; null when a required key is missing or of the wrong kind.
EnemyData* readEntry(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        ENG_LOGE("EnemyFactory: an enemy entry is not an object");
        return nullptr;
    }
    int id = 0;
    int res = 0;
    const rapidjson::Value* idValue = JSONHelper::findMember(value, "id");
    const rapidjson::Value* resValue = JSONHelper::findMember(value, "res");
    const rapidjson::Value* behaviourValue = JSONHelper::findMember(value, "behaviour");
    const rapidjson::Value* activeValue = JSONHelper::findMember(value, "active");
    // The null tests come before the dereferences and rely on short-circuit evaluation. Any one
    // failure skips the entry, while loadDataFromString goes on with the next.
    if (!idValue || !JSONHelper::toInt(*idValue, id) || !resValue || !JSONHelper::toInt(*resValue, res) ||
        !behaviourValue || !behaviourValue->IsString() || !activeValue || !activeValue->IsString()) {
        ENG_LOGE("EnemyFactory: an enemy entry lacks id, res, behaviour or active; skipped");
        return nullptr;
    }

    EnemyData* data = EnemyData::create();
    data->setType(id);
    data->setRes(res);
    data->setBehaviour(static_cast<int>(EnemyBehaviour::getBehaviourType(behaviourValue->GetString())));
    EnemyBehaviour::parseActiveCondition(data, activeValue->GetString());
    data->setHideAtStart(JSONHelper::getBool(value, "hideAtStart", false));
    const std::string alert = JSONHelper::getString(value, "alertType", "");
    // The match is exact: a missing key, an empty text or "Screen" with a capital all end as
    // NoAlert.
    data->setAlertType(alert == "screen"  ? AlertType::ScreenAlert
                       : alert == "model" ? AlertType::ModelAlert
                                          : AlertType::NoAlert);
    // Speeds no run survives are brought into range, with one log line per enemy.
    int clamped = 0;
    // Captures the counter by reference, so both lists and the two accelerations below add to one
    // total. Two x speeds and accelY out of range are reported as 3 in a single warning.
    auto speedArray = [&](const char* name) {
        std::vector<float> speeds;
        JSONHelper::getJsonFloatArray(value, name, speeds);
        for (float& s : speeds) s = content::clampCounted(s, content::kEnemySpeed, clamped);
        return speeds;
    };
    data->setSpeedXArray(speedArray("speedX"));
    data->setSpeedYArray(speedArray("speedY"));
    data->setAccelerX(
        content::clampCounted(JSONHelper::getFloat(value, "accelX", 0.f), content::kEnemySpeed, clamped));
    data->setAccelerY(
        content::clampCounted(JSONHelper::getFloat(value, "accelY", 0.f), content::kEnemySpeed, clamped));
    if (clamped > 0)
        ENG_LOGW("EnemyFactory: enemy %d: %d speeds outside %g..%g clamped", id, clamped,
                 content::kEnemySpeed.low, content::kEnemySpeed.high);
    // Without the key no property is stored, and getMapProperty then answers with its shared empty
    // map.
    if (JSONHelper::findMember(value, "dropSetting")) {
        EnemyData::PropertyMap drop;
        JSONHelper::getJsonStrMap(value, "dropSetting", drop);
        data->setMapProperty("dropSetting", drop);
        ENG_LOGD("debug: key=%s map=%s type=%d", "dropSetting", StringHelper::mapToString(drop, ",").c_str(),
                 data->getType());
    }
    return data;
}

}  // namespace

EnemyFactory* EnemyFactory::instance() {
    // Built on the first call and never deleted here, so the catalogue and the kept enemies are
    // not torn down by static destruction at exit.
    static EnemyFactory* factory = new EnemyFactory();
    return factory;
}

void EnemyFactory::loadData() {
    const std::string text = eng::FileUtils::instance().getStringFromFile(kCatalogueFile);
    if (!loadDataFromString(text)) return;
    ENG_LOGI("%s", infoEnemyData().c_str());
}

bool EnemyFactory::loadDataFromString(const std::string& text) {
    // Kept enemies' behaviours point at the entries they were made from.
    clearKeptEnemies();
    mData.clear();
    rapidjson::Document document;
    // The iterative flag makes RapidJSON keep its parsing state on its own stack, so deeply nested
    // input does not use up the call stack. An empty text is a parse error too.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject()) {
        ENG_LOGE("EnemyFactory::loadData: %s does not parse; no enemies in the catalogue", kCatalogueFile);
        return false;
    }
    // Member names are ignored; the "id" inside each value is the key. A later entry with the same
    // id replaces the earlier one, and the result is true even if some entries were skipped.
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) {
        if (EnemyData* data = readEntry(it->value)) addEnemyData(data);
    }
    return true;
}

// The caller gets a borrowed pointer: the catalogue's reference is dropped by clearData, a reload
// or a replacing addEnemyData, so hold a RefPtr to keep the entry longer.
EnemyData* EnemyFactory::getEnemyDataByType(int monsterID) const {
    auto it = mData.find(monsterID);
    return it == mData.end() ? nullptr : it->second.get();
}

std::vector<int> EnemyFactory::getResources() const {
    std::vector<int> resources;
    for (const auto& entry : mData) resources.push_back(entry.second->getRes());
    // The map has no fixed order, and std::unique only drops equal neighbours, so sorting must
    // come first: 3, 1, 3 becomes 1, 3, 3 and then 1, 3.
    std::sort(resources.begin(), resources.end());
    resources.erase(std::unique(resources.begin(), resources.end()), resources.end());
    return resources;
}

void EnemyFactory::addEnemyData(EnemyData* data) {
    if (data) mData[data->getType()] = data;
}

EnemyBehaviour* EnemyFactory::createBehaviourByType(EnemyBehaviour::BehaviourType type) {
    switch (type) {
        case EnemyBehaviour::BehaviourType::FreeMove:
            return FreeMoveBehaviour::create();
        case EnemyBehaviour::BehaviourType::DropStuff:
            return DropStuffBehaviour::create();
        case EnemyBehaviour::BehaviourType::AutoHide:
            return AutoHideBehaviour::create();
        // Entries store the kind as a plain integer, so a value outside the listed kinds also ends
        // here and gets the normal behaviour.
        default:
            return NormalBehaviour::create();
    }
}

EnemyBehaviour* EnemyFactory::createBehaviourByMonsterID(int monsterID) {
    EnemyData* data = getEnemyDataByType(monsterID);
    if (!data) {
        ENG_LOGE("createBehaviourByMonsterID: missing data. id=%d", monsterID);
        return nullptr;
    }
    EnemyBehaviour* behaviour =
        createBehaviourByType(static_cast<EnemyBehaviour::BehaviourType>(data->getBehaviour()));
    // Only the data is attached. Unlike createEnemy, this does not call setEnemy, so the caller
    // has to connect the behaviour to its enemy.
    behaviour->setData(data);
    return behaviour;
}

Enemy* EnemyFactory::takeKeptEnemy(int resource) {
    // The resource must already be clamped to kMaxResID, as createEnemy does, because enemies are
    // made with the clamped number.
    return takeRestoredSpare(mKept, mNextKept,
                             [resource](Enemy* enemy) { return enemy->getResID() == resource; });
}

int EnemyFactory::keepSpareEnemies(int perModel) {
    int made = 0;
    for (int res : getResources()) {
        // Several resources above the limit fall onto the same model. The later ones then count
        // the spares made for the first and add none beyond perModel.
        const int resource = std::min(res, Enemy::kMaxResID);
        // The alert and the behaviour kind of the entries showing this model (the first entry's kind,
        // in the catalogue's order of IDs, so that the choice does not depend on the table's order).
        bool alert = false;
        int kindID = -1;
        EnemyBehaviour::BehaviourType kind = EnemyBehaviour::BehaviourType::Normal;
        for (const auto& entry : mData) {
            if (std::min(entry.second->getRes(), Enemy::kMaxResID) != resource) continue;
            // One entry with a model alert is enough for every spare of this model to get it
            // built.
            alert = alert || entry.second->getAlertType() == AlertType::ModelAlert;
            if (kindID < 0 || entry.first < kindID) {
                kindID = entry.first;
                kind = EnemyBehaviour::kindOf(
                    static_cast<EnemyBehaviour::BehaviourType>(entry.second->getBehaviour()));
            }
        }
        // No such model: skipped without a word (the stretch that places one says so).
        if (eng::FileUtils::instance().fullPathForFilename(Enemy::modelNameForResource(resource)).empty())
            continue;
        int have = 0;
        // Counts all kept enemies of the model, including those in use at the moment. With
        // perModel 3 and 2 already kept, one more is made.
        for (const auto& enemy : mKept) have += enemy->getResID() == resource;
        for (; have < perModel && mKept.size() < kMaxKeptEnemies; ++have) {
            eng::RefPtr<Enemy> enemy = Enemy::create();
            enemy->setResource(resource);
            // The look did not load, so this enemy is dropped with its RefPtr and the loop moves
            // on to the next model instead of retrying.
            if (!enemy->getRootNode()) break;
            if (alert) enemy->buildModelAlert();
            // Made as new when handed out (restoreDefaults, then the entry's data).
            enemy->setBehaviour(createBehaviourByType(kind));
            // Reserved once at the cap, which both places that add enemies check, so the vector
            // does not reallocate during play. clear() leaves the capacity in place.
            if (mKept.capacity() == 0) mKept.reserve(kMaxKeptEnemies);
            // Makes cleanup park the look instead of discarding it, which restoreAsLoaded depends
            // on to hand the enemy out again.
            enemy->setKeepLookOnCleanup(true);
            mKept.push_back(std::move(enemy));
            ++made;
        }
    }
    return made;
}

void EnemyFactory::clearKeptEnemies() {
    mKept.clear();
    // The search position belongs to the list just emptied, so it goes back to the start with it.
    mNextKept = 0;
}

Enemy* EnemyFactory::createEnemy(int monsterID) {
    EnemyData* data = getEnemyDataByType(monsterID);
    const int resource = std::min(data ? data->getRes() : 1, Enemy::kMaxResID);
    Enemy* enemy = takeKeptEnemy(resource);
    const bool kept = enemy != nullptr;
    if (!enemy) enemy = Enemy::create();
    // Each call takes a number, for a kept enemy as for a new one and even for an unknown ID, so
    // numbering does not depend on reuse.
    enemy->setObjectID(nextObjectID());

    // The behaviour it had, when of the kind this entry wants and held by nobody else, is made
    // as new; either way the entry's speed is drawn in setData, as for a new one.
    EnemyBehaviour* behaviour = nullptr;
    if (data) {
        const auto type = static_cast<EnemyBehaviour::BehaviourType>(data->getBehaviour());
        EnemyBehaviour* old = enemy->getBehaviour();
        if (old && old->getKind() == EnemyBehaviour::kindOf(type) && old->getReferenceCount() == 1) {
            old->restoreDefaults();
            behaviour = old;
        } else {
            behaviour = createBehaviourByType(type);
        }
        behaviour->setData(data);
        behaviour->setEnemy(enemy);
    } else {
        ENG_LOGE("createBehaviourByMonsterID: missing data. id=%d", monsterID);
    }
    // Also runs with null, so a kept enemy handed out for an unknown ID does not carry on with its
    // previous behaviour.
    enemy->setBehaviour(behaviour);

    if (!kept) {
        enemy->setResource(resource);
        // Only one with its look loaded can be restored later.
        if (enemy->getRootNode() && mKept.size() < kMaxKeptEnemies) {
            if (mKept.capacity() == 0) mKept.reserve(kMaxKeptEnemies);
            enemy->setKeepLookOnCleanup(true);
            mKept.emplace_back(enemy);
        }
    }
    // Runs once the look and the behaviour are both in place, on the kept path as well as the new
    // one.
    enemy->setupAttribute();
    if (mDefaultEffectStatus != EffectStatus::None) enemy->setEffectStatus(mDefaultEffectStatus);
    return enemy;
}

void EnemyFactory::reset() {
    // Only the numbering and the default status start over; the catalogue and the kept enemies
    // stay for the next run.
    resetObjectID();
    resetDefaultEffectStatus();
}

std::string EnemyFactory::infoEnemyData() const {
    std::string text;
    for (const auto& entry : mData) text += entry.second->toString() + "\n";
    return text;
}
