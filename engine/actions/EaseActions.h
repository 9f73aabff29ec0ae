// Easing: curves that reshape an action's progress, as free functions (for timelines) and as
// actions wrapping another timed action.
//
// Every curve maps 0 to 0 and 1 to 1 exactly, so an eased action starts and ends where the plain
// one does and ends on the same step; Back and Elastic overshoot in between (values outside [0, 1]).
#pragma once

#include <string>

#include "engine/actions/Action.h"
#include "engine/core/Ref.h"

namespace eng {

enum class EaseType {
    Linear,
    // Rate curves: In is t^rate, Out is t^(1/rate), InOut is In then Out, each over half.
    In,
    Out,
    InOut,
    SineIn,
    SineOut,
    SineInOut,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    QuartIn,
    QuartOut,
    QuartInOut,
    QuintIn,
    QuintOut,
    QuintInOut,
    ExpoIn,
    ExpoOut,
    ExpoInOut,
    CircIn,
    CircOut,
    CircInOut,
    // Back overshoots by the classic 10% (factor 1.70158).
    BackIn,
    BackOut,
    BackInOut,
    // Elastic takes its period (in progress units, 0.3 when rate <= 0) from `rate`.
    ElasticIn,
    ElasticOut,
    ElasticInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
};

// The curve that plays `type` backwards: SineIn <-> SineOut, InOut curves stay. In <-> Out is the
// conventional pairing (t^r against t^(1/r)), close to but not exactly the mirror image.
EaseType reverseEaseType(EaseType type);

// Names as written in data files: "linear", "in", "out", "inOut", "sineIn", ..., "bounceInOut".
const char* easeTypeName(EaseType type);
// False (and `out` untouched) for an unknown name.
bool easeTypeFromName(const std::string& name, EaseType* out);

// The default `rate` of a curve: 2 for In/Out/InOut, 0.3 (the period) for Elastic, 0 otherwise.
constexpr float defaultEaseRate(EaseType type) {
    switch (type) {
        case EaseType::In:
        case EaseType::Out:
        case EaseType::InOut:
            return 2.f;
        case EaseType::ElasticIn:
        case EaseType::ElasticOut:
        case EaseType::ElasticInOut:
            return 0.3f;
        default:
            return 0.f;
    }
}

// The eased progress for t in [0, 1] (t is clamped). `rate` is used by In/Out/InOut (a rate <= 0
// gives the linear curve) and, as the period, by the Elastic curves; the others ignore it.
float easeValue(EaseType type, float t, float rate);
// The same with the curve's default rate.
inline float easeValue(EaseType type, float t) {
    return easeValue(type, t, defaultEaseRate(type));
}

// Runs a timed action with its progress reshaped by a curve. Lasts as long as the inner action.
class ActionEase : public ActionInterval {
public:
    static ActionEase* create(ActionInterval* action, EaseType type, float rate);
    static ActionEase* create(ActionInterval* action, EaseType type) {
        return create(action, type, defaultEaseRate(type));
    }
    ActionEase* clone() const override;
    // The reversed inner action under the reversed curve (nullptr when the inner has no reverse).
    ActionEase* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    ActionInterval* getInnerAction() const { return mInner.get(); }
    EaseType getEaseType() const { return mType; }
    float getRate() const { return mRate; }

protected:
    ActionEase() = default;
    bool initWithAction(ActionInterval* action, EaseType type, float rate);
    RefPtr<ActionInterval> mInner;
    EaseType mType = EaseType::Linear;
    float mRate = 0.f;
};

// One named class per curve (EaseIn::create(move, 2), EaseBounceOut::create(move)).
template <EaseType kType>
class EaseAction : public ActionEase {
public:
    static EaseAction* create(ActionInterval* action, float rate = defaultEaseRate(kType)) {
        auto* a = new EaseAction();
        if (!a->initWithAction(action, kType, rate)) {
            a->release();
            return nullptr;
        }
        a->autorelease();
        return a;
    }
    EaseAction* clone() const override { return create(mInner->clone(), mRate); }

protected:
    EaseAction() = default;
};

using EaseIn = EaseAction<EaseType::In>;
using EaseOut = EaseAction<EaseType::Out>;
using EaseInOut = EaseAction<EaseType::InOut>;
using EaseSineIn = EaseAction<EaseType::SineIn>;
using EaseSineOut = EaseAction<EaseType::SineOut>;
using EaseSineInOut = EaseAction<EaseType::SineInOut>;
using EaseQuadIn = EaseAction<EaseType::QuadIn>;
using EaseQuadOut = EaseAction<EaseType::QuadOut>;
using EaseQuadInOut = EaseAction<EaseType::QuadInOut>;
using EaseCubicIn = EaseAction<EaseType::CubicIn>;
using EaseCubicOut = EaseAction<EaseType::CubicOut>;
using EaseCubicInOut = EaseAction<EaseType::CubicInOut>;
using EaseBackIn = EaseAction<EaseType::BackIn>;
using EaseBackOut = EaseAction<EaseType::BackOut>;
using EaseBackInOut = EaseAction<EaseType::BackInOut>;
using EaseElasticIn = EaseAction<EaseType::ElasticIn>;
using EaseElasticOut = EaseAction<EaseType::ElasticOut>;
using EaseElasticInOut = EaseAction<EaseType::ElasticInOut>;
using EaseBounceIn = EaseAction<EaseType::BounceIn>;
using EaseBounceOut = EaseAction<EaseType::BounceOut>;
using EaseBounceInOut = EaseAction<EaseType::BounceInOut>;

}  // namespace eng
