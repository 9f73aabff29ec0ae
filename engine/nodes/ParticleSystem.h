// Particle effects from property-list files with the keys common particle editors write:
// gravity (emitterType 0) and radius (1) emitters; maxParticles, duration (-1 = endless),
// particleLifespan, angle, speed, gravityx/y, radialAcceleration, tangentialAcceleration,
// start/finishParticleSize, rotationStart/End, start/finishColor*, sourcePositionVariancex/y,
// maxRadius/minRadius/rotatePerSecond (radius emitters), each with its "Variance" where the
// editors have one; blendFuncSource/Destination (GL numbers); positionType; and the picture as
// textureFileName (beside the plist, else through the search paths) or textureImageData (base64
// of gzip- or zlib-compressed PNG).
//
// The simulation is plain C++ driven by the node's per-frame update, so effects run (and finish,
// and remove themselves) the same with or without a window. Randomness is the system's own
// seeded generator: effects are visual only and must not disturb the game's random sequence.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/nodes/Node.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"

namespace eng {

class PlistValue;

class ParticleSystem : public Node {
public:
    enum class EmitterMode { Gravity = 0, Radius = 1 };
    // Free: emitted particles stay where they were emitted when the system moves; Relative and
    // Grouped: they move with it.
    enum class PositionType { Free = 0, Relative = 1, Grouped = 2 };
    static constexpr float kDurationInfinity = -1.f;

    // nullptr (with a log line) when the file cannot be read or describes no particles.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithDictionary(const PlistValue& dict, const std::string& nameForLog,
                                                const std::string& directory);
    bool init() override;

    // Starts over: particles gone, time back to 0, emitting.
    void resetSystem();
    // Stops emitting; live particles play out.
    void stopSystem();
    bool isActive() const { return mActive; }
    int getParticleCount() const { return int(mParticles.size()); }
    int getTotalParticles() const { return mTotalParticles; }
    void setTotalParticles(int n);
    float getDuration() const { return mDuration; }
    void setDuration(float d) { mDuration = d; }
    float getEmissionRate() const { return mEmissionRate; }
    void setEmissionRate(float r) { mEmissionRate = r; }
    float getLife() const { return mLife; }
    EmitterMode getEmitterMode() const { return mMode; }
    PositionType getPositionType() const { return mPositionType; }
    void setPositionType(PositionType t) { mPositionType = t; }
    // Removes itself from its parent once it stopped and its last particle died.
    void setAutoRemoveOnFinish(bool on) { mAutoRemoveOnFinish = on; }
    bool isAutoRemoveOnFinish() const { return mAutoRemoveOnFinish; }
    const Vec2& getGravity() const { return mGravity; }

    void setTexture(Texture* texture) { mTexture = texture; }
    Texture* getTexture() const { return mTexture.get(); }
    void setBlendFunc(const BlendFunc& blend) { mBlend = blend; }
    // As drawn (premultiplied: a source factor of SrcAlpha is drawn as One).
    const BlendFunc& getBlendFunc() const { return mBlend; }

    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
              const Color3B& color) override;

private:
    struct Particle {
        Vec2 pos, startPos;
        Color4F color, deltaColor;
        float size = 0.f, deltaSize = 0.f;
        float rotation = 0.f, deltaRotation = 0.f;
        float timeToLive = 0.f;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0.f, tangentialAccel = 0.f;
        // radius mode
        float angle = 0.f, degreesPerSecond = 0.f, radius = 0.f, deltaRadius = 0.f;
    };

    bool initWithDictionary(const PlistValue& dict, const std::string& nameForLog,
                            const std::string& directory);
    void addParticle();
    float rnd() { return mDist(mRandom); }  // -1 .. 1
    Vec2 emitterWorldPosition() const;

    std::vector<Particle> mParticles;
    std::vector<Vertex> mQuads;
    std::minstd_rand mRandom{12345u};
    std::uniform_real_distribution<float> mDist{-1.f, 1.f};

    EmitterMode mMode = EmitterMode::Gravity;
    PositionType mPositionType = PositionType::Free;
    int mTotalParticles = 0;
    float mDuration = kDurationInfinity;
    float mElapsed = 0.f;
    float mEmitCounter = 0.f;
    float mEmissionRate = 0.f;
    bool mActive = true;
    bool mAutoRemoveOnFinish = false;
    bool mRemovalPending = false;

    float mLife = 1.f, mLifeVar = 0.f;
    float mAngle = 90.f, mAngleVar = 0.f;
    Vec2 mSourcePosition, mPosVar;
    float mStartSize = 1.f, mStartSizeVar = 0.f, mEndSize = -1.f, mEndSizeVar = 0.f;
    float mStartSpin = 0.f, mStartSpinVar = 0.f, mEndSpin = 0.f, mEndSpinVar = 0.f;
    Color4F mStartColor, mStartColorVar{0.f, 0.f, 0.f, 0.f}, mEndColor, mEndColorVar{0.f, 0.f, 0.f, 0.f};
    // gravity mode
    Vec2 mGravity;
    float mSpeed = 0.f, mSpeedVar = 0.f;
    float mRadialAccel = 0.f, mRadialAccelVar = 0.f, mTangentialAccel = 0.f, mTangentialAccelVar = 0.f;
    bool mRotationIsDir = false;
    // radius mode
    float mStartRadius = 0.f, mStartRadiusVar = 0.f, mEndRadius = 0.f, mEndRadiusVar = 0.f;
    float mRotatePerSecond = 0.f, mRotatePerSecondVar = 0.f;

    RefPtr<Texture> mTexture;
    BlendFunc mBlend = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace eng
