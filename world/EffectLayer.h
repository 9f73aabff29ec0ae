// The game world's layer of short-lived visual feedback: particle bursts and the double-star badge
// in map space (scroll layer), the energy deduction number, the capsule pickup flight, the slow
// burst, the not-enough-energy alert and the blinking enemy caution signs in screen space (screen
// layer). Caution signs are kept by ID so they can be erased, paused and resumed with the run.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/GameRes.h"
#include "engine/actions/Action.h"
#include "engine/core/Ref.h"
#include "engine/nodes/LayerColor.h"

class EnergyEffectNode;
namespace eng {
class Sprite;
}

// The caution signs shown, by ID (a small list in ID order: a few signs at a time, and showing one
// allocates nothing once the run has shown as many at once).
class CautionMap {
public:
    using Entry = std::pair<int, eng::RefPtr<eng::Node>>;
    size_t count(int id) const { return find(id) ? 1u : 0u; }
    // The sign of that ID; std::out_of_range when there is none.
    const eng::RefPtr<eng::Node>& at(int id) const;
    size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }
    std::vector<Entry>::const_iterator begin() const { return mEntries.begin(); }
    std::vector<Entry>::const_iterator end() const { return mEntries.end(); }

    // false (and nothing changed) when the ID is already there.
    bool emplace(int id, eng::Node* sign);
    // The sign of that ID, taken out; null when there is none.
    eng::RefPtr<eng::Node> take(int id);
    void clear() { mEntries.clear(); }

private:
    const Entry* find(int id) const;
    std::vector<Entry> mEntries;
};

class EffectLayer : public eng::LayerColor {
public:
    static constexpr float kEnergyEffectX = 220.f;
    static constexpr float kEnergyEffectY = 45.f;

    static EffectLayer* create();
    bool init() override;

    // The camera height: the scroll layer moves to -y.
    void setOffsetY(float y);
    float getOffsetY() const { return mOffsetY; }
    // (p.x, p.y - camera).
    eng::Vec2 toScreenPosition(const eng::Vec2& mapPosition) const;
    void addNodeToScrollLayer(eng::Node* node);
    void addNodeToScreenLayer(eng::Node* node);
    eng::Node* getScrollLayer() const { return mScrollLayer; }
    eng::Node* getScreenLayer() const { return mScreenLayer; }

    // Start of every run: offset 0, no cautions, both layers empty.
    void reset();

    // A particle burst in map space.
    void showEffect(GameRes::Particle particle, const eng::Vec2& mapPosition);
    // "ui_doublestar.png" in map space, fading out over 1 s.
    void showDoubleStarEffect(const eng::Vec2& mapPosition);
    // "%d" of the amount at screen (220, 45), fading out over 1 s.
    void showDeduceEnergyEffect(int amount);
    // The capsule picture flies to the capsule button (or pops for passive effects), then callback.
    void showCollectCapsuleEffect(int effectType, const eng::Vec2& mapPosition,
                                  std::function<void()> callback);
    void showScreenParticle(const std::string& file, const eng::Vec2& screenPosition);
    // "particle_slowapply.plist" at (centre x, 50).
    void showSlowEffect();
    // "Not enough energy!\nCollect some more!", 1 s then a 0.5 s fade.
    void showNotEnoughEnergyAlert();

    // A caution sign at x, at the top or the bottom of the screen, blinking 3 times over 1 s, then
    // callback. An ID already present keeps its first sign. `holder` (when given) is kept alive
    // until the callback has run or the sign is erased, so the callback may point at it.
    void showEnemyAlert(float x, bool atTop, int id, std::function<void()> callback,
                        eng::Ref* holder = nullptr);
    void eraseCautionById(int id);
    void eraseAllCaution();
    void pauseAllCaution();
    void resumeAllCaution();
    const CautionMap& getCautionMap() const { return mCautionMap; }

    EffectLayer();

protected:
    ~EffectLayer() override;

    eng::Node* mScrollLayer = nullptr;  // child: map coordinates
    eng::Node* mScreenLayer = nullptr;  // child, above the scroll layer: screen coordinates
    float mOffsetY = 0.f;
    // The signs are children of mScreenLayer; held here too so an entry never dangles.
    CautionMap mCautionMap;
    // Every sign made, with its blink and what its end calls: one off the screen is shown again
    // (a sign with its actions took a dozen allocations).
    struct CautionSign {
        eng::RefPtr<eng::Sprite> sign;
        eng::RefPtr<eng::Action> blink;  // the blink, then onCautionEnded
        std::function<void()> done;
        eng::RefPtr<eng::Ref> holder;
    };
    std::vector<CautionSign> mCautionSigns;
    void onCautionEnded(size_t index);
    // Lets go of what a sign leaving the screen before its end would have called.
    void forgetCautionEnd(const eng::Node* sign);
    // Energy numbers whose fade has ended are shown again: each drawn line shows one, and
    // building one from its scene file takes dozens of allocations.
    std::vector<eng::RefPtr<EnergyEffectNode>> mEnergyNumbers;
    std::vector<eng::RefPtr<eng::Action>> mEnergyFades;  // mEnergyNumbers[i]'s fade and removal
};
