// The small panel of an item effect, from "ItemEffectLayer.csb": a timer (an icon and a text such as
// "6.0 sec") or a counter (up to five slots showing the effect's icon, one per use left). The game
// world shows it near the top-left corner while the effect is attached.
//
// The scene file holds "TimerPanel" (children "icon" and "text") and "CounterPanel" (whose
// children, in child order, are the counter slots).
#pragma once

#include <string>
#include <vector>

#include "engine/nodes/LayerColor.h"

class ItemEffectUILayer : public eng::Layer {
public:
    enum class Type : int {
        Timer = 0,
        Counter = 1,
    };
    static constexpr const char* kSceneFile = "ItemEffectLayer.csb";
    static constexpr int kMaxCounterSlots = 5;

    // nullptr (and a log line) when the scene file cannot be loaded. A panel made before that
    // nobody holds any more (its effect ended) is handed out again instead of building one: shown,
    // at the origin, neither panel configured until configAs* says which.
    static ItemEffectUILayer* create();
    // Lets go of the panels kept for reuse (with the game world they were made for).
    static void clearSpares();
    bool init() override;

    // Timer panel: icon picture, value text from format ("## sec": one decimal).
    void configAsTimer(const std::string& iconName, const std::string& format, float value);
    // Counter panel: the first min(count, 5) slots show the icon.
    void configAsCounter(const std::string& iconName, int count);
    // Timer: the text of value. Counter: slot i is shown exactly when value > i (at most 5).
    void setValue(float value);
    // Timer only: the text shows `text` as it stands.
    void setMessage(const std::string& text);

    Type getType() const { return mType; }
    int getCounterMax() const { return mCounterMax; }
    int getCounterValue() const { return mCounterValue; }
    eng::Node* getRootNode() const { return mRoot; }
    eng::Node* getTimerPanel() const { return mTimerPanel; }
    eng::Node* getCounterPanel() const { return mCounterPanel; }
    eng::Node* getTimerIcon() const { return mTimerIcon; }
    eng::Node* getTimerText() const { return mTimerText; }
    const std::vector<eng::Node*>& getCounterSlots() const { return mSlots; }
    // The text the timer panel shows now (empty without one).
    std::string getTimerString() const;

    ItemEffectUILayer() = default;

protected:
    ~ItemEffectUILayer() override = default;

    eng::Node* mRoot = nullptr;  // children of the layer and of mRoot
    eng::Node* mTimerPanel = nullptr;
    eng::Node* mTimerIcon = nullptr;
    eng::Node* mTimerText = nullptr;
    eng::Node* mCounterPanel = nullptr;
    std::vector<eng::Node*> mSlots;
    Type mType = Type::Timer;
    int mCounterMax = 0;
    int mCounterValue = 0;
    std::string mFormat;
};
