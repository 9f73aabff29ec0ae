/*
 * Reshapes an action's linear progress into curved progress. Each frame an ease action receives
 * plain progress in update, passes it through easeValue, which pins both ends and hands the values
 * in between to the curve formulas, and gives the result to the wrapped action. The wrapped action
 * is started and stopped along with the ease but never stepped here, so the ease's own clock is
 * the only one that counts. The same curves serve callers that have no action, and a name table
 * translates between curve types and their text form.
 */
#include "engine/actions/EaseActions.h"

#include <cmath>

#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Sets how far the Back curves overshoot: BackIn is lowest near t = 0.42, at about -0.1.
constexpr double kBack = 1.70158;

double powIn(double t, double p) {
    return std::pow(t, p);
}
// powIn turned around both axes, 1 - powIn(1 - t): with p = 2, t = 0.25 gives 1 - 0.75^2 = 0.4375.
double powOut(double t, double p) {
    return 1.0 - std::pow(1.0 - t, p);
}
// Two half-size curves that meet at 0.5: with p = 2, t = 0.25 gives 0.125 and t = 0.75 gives
// 0.875.
double powInOut(double t, double p) {
    return t < 0.5 ? std::pow(2.0 * t, p) / 2.0 : 1.0 - std::pow(2.0 - 2.0 * t, p) / 2.0;
}

double elasticOut(double t, double period) {
    return std::pow(2.0, -10.0 * t) * std::sin((t - period / 4.0) * 2.0 * kPi / period) + 1.0;
}

// Four parabolas of the same steepness, joined where they reach 1: at t = 1/2.75 the first gives
// 7.5625 / 2.75^2 = 1. The later ones are centred on 1.5, 2.25 and 2.625 (over 2.75) and dip to
// 0.75, 0.9375 and 0.984375.
double bounceOut(double t) {
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1.0 / d) return n * t * t;
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// Expects t strictly between 0 and 1, as easeValue ensures; outside that range some of the pow and
// sqrt calls would give NaN.
double curve(EaseType type, double t, double rate) {
    switch (type) {
        case EaseType::Linear:
            return t;
        case EaseType::In:
            return rate > 0 ? powIn(t, rate) : t;
        case EaseType::Out:
            // A root, not the mirrored power of powOut: at rate 2, t = 0.25 gives 0.5 where
            // QuadOut gives 0.4375. The rate check also keeps 1 / rate from dividing by zero.
            return rate > 0 ? std::pow(t, 1.0 / rate) : t;
        case EaseType::InOut:
            if (rate <= 0) return t;
            return t < 0.5 ? std::pow(2.0 * t, rate) / 2.0 : 1.0 - std::pow(2.0 - 2.0 * t, rate) / 2.0;
        case EaseType::SineIn:
            return 1.0 - std::cos(t * kPi / 2.0);
        case EaseType::SineOut:
            return std::sin(t * kPi / 2.0);
        case EaseType::SineInOut:
            return -(std::cos(kPi * t) - 1.0) / 2.0;
        case EaseType::QuadIn:
            return powIn(t, 2);
        case EaseType::QuadOut:
            return powOut(t, 2);
        case EaseType::QuadInOut:
            return powInOut(t, 2);
        case EaseType::CubicIn:
            return powIn(t, 3);
        case EaseType::CubicOut:
            return powOut(t, 3);
        case EaseType::CubicInOut:
            return powInOut(t, 3);
        case EaseType::QuartIn:
            return powIn(t, 4);
        case EaseType::QuartOut:
            return powOut(t, 4);
        case EaseType::QuartInOut:
            return powInOut(t, 4);
        case EaseType::QuintIn:
            return powIn(t, 5);
        case EaseType::QuintOut:
            return powOut(t, 5);
        case EaseType::QuintInOut:
            return powInOut(t, 5);
        case EaseType::ExpoIn:
            // Tends to 2^-10, not 0, as t nears 0; the exact 0 at the start comes from easeValue.
            return std::pow(2.0, 10.0 * t - 10.0);
        case EaseType::ExpoOut:
            return 1.0 - std::pow(2.0, -10.0 * t);
        case EaseType::ExpoInOut:
            return t < 0.5 ? std::pow(2.0, 20.0 * t - 10.0) / 2.0
                           : (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
        case EaseType::CircIn:
            return 1.0 - std::sqrt(1.0 - t * t);
        case EaseType::CircOut:
            return std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
        case EaseType::CircInOut:
            return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                           : (std::sqrt(1.0 - (2.0 - 2.0 * t) * (2.0 - 2.0 * t)) + 1.0) / 2.0;
        case EaseType::BackIn:
            return (kBack + 1.0) * t * t * t - kBack * t * t;
        case EaseType::BackOut: {
            const double u = t - 1.0;
            return 1.0 + (kBack + 1.0) * u * u * u + kBack * u * u;
        }
        case EaseType::BackInOut: {
            // Each half is drawn at half height, so the factor is raised to about 2.595 to keep
            // the overshoot near 10% of the whole range.
            const double c = kBack * 1.525;
            return t < 0.5
                       ? (4.0 * t * t * ((c + 1.0) * 2.0 * t - c)) / 2.0
                       : ((2.0 * t - 2.0) * (2.0 * t - 2.0) * ((c + 1.0) * (2.0 * t - 2.0) + c) + 2.0) / 2.0;
        }
        case EaseType::ElasticIn:
            return 1.0 - elasticOut(1.0 - t, rate > 0 ? rate : 0.3);
        case EaseType::ElasticOut:
            return elasticOut(t, rate > 0 ? rate : 0.3);
        case EaseType::ElasticInOut: {
            // The period applies to each half's own 0 to 1 progress, so 0.3 spans 0.15 of the
            // whole.
            const double p = rate > 0 ? rate : 0.3;
            return t < 0.5 ? (1.0 - elasticOut(1.0 - 2.0 * t, p)) / 2.0
                           : (1.0 + elasticOut(2.0 * t - 1.0, p)) / 2.0;
        }
        case EaseType::BounceIn:
            return 1.0 - bounceOut(1.0 - t);
        case EaseType::BounceOut:
            return bounceOut(t);
        case EaseType::BounceInOut:
            return t < 0.5 ? (1.0 - bounceOut(1.0 - 2.0 * t)) / 2.0 : (1.0 + bounceOut(2.0 * t - 1.0)) / 2.0;
    }
    // Reached only by a value that is no listed EaseType; it plays as linear.
    return t;
}

struct NamedEase {
    EaseType type;
    const char* name;
};

// Searched in both directions, by type and by name. A curve without a row here would be reported
// as "linear" and could not be found by name.
constexpr NamedEase kNames[] = {
    {EaseType::Linear, "linear"},
    {EaseType::In, "in"},
    {EaseType::Out, "out"},
    {EaseType::InOut, "inOut"},
    {EaseType::SineIn, "sineIn"},
    {EaseType::SineOut, "sineOut"},
    {EaseType::SineInOut, "sineInOut"},
    {EaseType::QuadIn, "quadIn"},
    {EaseType::QuadOut, "quadOut"},
    {EaseType::QuadInOut, "quadInOut"},
    {EaseType::CubicIn, "cubicIn"},
    {EaseType::CubicOut, "cubicOut"},
    {EaseType::CubicInOut, "cubicInOut"},
    {EaseType::QuartIn, "quartIn"},
    {EaseType::QuartOut, "quartOut"},
    {EaseType::QuartInOut, "quartInOut"},
    {EaseType::QuintIn, "quintIn"},
    {EaseType::QuintOut, "quintOut"},
    {EaseType::QuintInOut, "quintInOut"},
    {EaseType::ExpoIn, "expoIn"},
    {EaseType::ExpoOut, "expoOut"},
    {EaseType::ExpoInOut, "expoInOut"},
    {EaseType::CircIn, "circIn"},
    {EaseType::CircOut, "circOut"},
    {EaseType::CircInOut, "circInOut"},
    {EaseType::BackIn, "backIn"},
    {EaseType::BackOut, "backOut"},
    {EaseType::BackInOut, "backInOut"},
    {EaseType::ElasticIn, "elasticIn"},
    {EaseType::ElasticOut, "elasticOut"},
    {EaseType::ElasticInOut, "elasticInOut"},
    {EaseType::BounceIn, "bounceIn"},
    {EaseType::BounceOut, "bounceOut"},
    {EaseType::BounceInOut, "bounceInOut"},
};

}  // namespace

// Only the input is limited to [0, 1]; the result is not clamped, so Back and Elastic can leave
// that range.
float easeValue(EaseType type, float t, float rate) {
    // Exact ends whatever the curve's rounding (and NaN counts as the start).
    if (!(t > 0.f)) return 0.f;
    if (t >= 1.f) return 1.f;
    return static_cast<float>(curve(type, t, rate));
}

EaseType reverseEaseType(EaseType type) {
    switch (type) {
        case EaseType::In:
            return EaseType::Out;
        case EaseType::Out:
            return EaseType::In;
        case EaseType::SineIn:
            return EaseType::SineOut;
        case EaseType::SineOut:
            return EaseType::SineIn;
        case EaseType::QuadIn:
            return EaseType::QuadOut;
        case EaseType::QuadOut:
            return EaseType::QuadIn;
        case EaseType::CubicIn:
            return EaseType::CubicOut;
        case EaseType::CubicOut:
            return EaseType::CubicIn;
        case EaseType::QuartIn:
            return EaseType::QuartOut;
        case EaseType::QuartOut:
            return EaseType::QuartIn;
        case EaseType::QuintIn:
            return EaseType::QuintOut;
        case EaseType::QuintOut:
            return EaseType::QuintIn;
        case EaseType::ExpoIn:
            return EaseType::ExpoOut;
        case EaseType::ExpoOut:
            return EaseType::ExpoIn;
        case EaseType::CircIn:
            return EaseType::CircOut;
        case EaseType::CircOut:
            return EaseType::CircIn;
        case EaseType::BackIn:
            return EaseType::BackOut;
        case EaseType::BackOut:
            return EaseType::BackIn;
        case EaseType::ElasticIn:
            return EaseType::ElasticOut;
        case EaseType::ElasticOut:
            return EaseType::ElasticIn;
        case EaseType::BounceIn:
            return EaseType::BounceOut;
        case EaseType::BounceOut:
            return EaseType::BounceIn;
        default:
            return type;  // Linear and the symmetric InOut curves
    }
}

const char* easeTypeName(EaseType type) {
    for (const auto& n : kNames)
        if (n.type == type) return n.name;
    return "linear";
}

// The match is exact, including case. A null `out` is allowed, to test only whether a name exists.
bool easeTypeFromName(const std::string& name, EaseType* out) {
    for (const auto& n : kNames)
        if (name == n.name) {
            if (out) *out = n.type;
            return true;
        }
    return false;
}

// --- ActionEase

ActionEase* ActionEase::create(ActionInterval* action, EaseType type, float rate) {
    auto* a = new ActionEase();
    if (!a->initWithAction(action, type, rate)) {
        a->release();
        return nullptr;
    }
    a->autorelease();
    return a;
}

// Shared by ActionEase::create and the per-curve EaseAction classes. The duration is read from the
// inner action here, once, so both span the same time.
bool ActionEase::initWithAction(ActionInterval* action, EaseType type, float rate) {
    if (!action) {
        ENG_LOGE("ActionEase::create: action is null (ease %s)", easeTypeName(type));
        return false;
    }
    initWithDuration(action->getDuration());
    mInner = action;
    mType = type;
    mRate = rate;
    return true;
}

ActionEase* ActionEase::clone() const {
    // The inner action is cloned too, so the two eases do not share one running action.
    return create(mInner->clone(), mType, mRate);
}

// Swapping the curve retraces the forward motion: QuadIn is at 0.5625 for t = 0.75, and QuadOut at
// 0.25 gives 0.4375 = 1 - 0.5625. The result is a plain ActionEase even when called on an
// EaseAction.
ActionEase* ActionEase::reverse() const {
    ActionInterval* r = mInner->reverse();
    // Checked here because create would log an error for a null action.
    return r ? create(r, reverseEaseType(mType), mRate) : nullptr;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    mInner->startWithTarget(target);
}

void ActionEase::stop() {
    // The inner action stops first, the opposite of the order in startWithTarget.
    mInner->stop();
    ActionInterval::stop();
}

// At t >= 1 easeValue returns exactly 1, so the inner action gets its full end progress whatever
// the curve.
void ActionEase::update(float t) {
    mInner->update(easeValue(mType, t, mRate));
}

}  // namespace eng
