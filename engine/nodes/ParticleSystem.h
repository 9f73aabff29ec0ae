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
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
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

    // nullptr (with a log line) when the file cannot be read or describes no particles. Files
    // are parsed once and kept until the search paths or the assets root change
    // (purgeParsedFiles forgets them at once, e.g. after a file changed).
    static ParticleSystem* create(const std::string& plistFile);
    static void purgeParsedFiles();
    // True when create(plistFile) will use a file read before (no file system lookup).
    static bool isFileParsed(const std::string& plistFile);
    static ParticleSystem* createWithDictionary(const PlistValue& dict, const std::string& nameForLog,
                                                const std::string& directory);
    bool init() override;

    // Starts over: particles gone, time back to 0, emitting.
    void resetSystem();
    // Stops emitting; live particles play out.
    void stopSystem();
    // Stopped as stopSystem leaves it, with no particles left to play out (nothing scheduled).
    void stopAndClear();
    bool isActive() const { return mActive; }
    int getParticleCount() const { return int(mParticles.size()); }
    int getTotalParticles() const { return mSettings.totalParticles; }
    void setTotalParticles(int n);
    float getDuration() const { return mSettings.duration; }
    void setDuration(float d) { mSettings.duration = d; }
    float getEmissionRate() const { return mSettings.emissionRate; }
    void setEmissionRate(float r) { mSettings.emissionRate = r; }
    float getLife() const { return mSettings.life; }
    EmitterMode getEmitterMode() const { return mSettings.mode; }
    PositionType getPositionType() const { return mSettings.positionType; }
    void setPositionType(PositionType t) { mSettings.positionType = t; }
    // Removes itself from its parent once it stopped and its last particle died.
    void setAutoRemoveOnFinish(bool on);
    bool isAutoRemoveOnFinish() const { return mAutoRemoveOnFinish; }
    const Vec2& getGravity() const { return mSettings.gravity; }

    void setTexture(Texture* texture) { mTexture = texture; }
    Texture* getTexture() const { return mTexture.get(); }
    void setBlendFunc(const BlendFunc& blend) { mSettings.blend = blend; }
    // As drawn (premultiplied: a source factor of SrcAlpha is drawn as One).
    const BlendFunc& getBlendFunc() const { return mSettings.blend; }

    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
              const Color3B& color) override;

private:
    // What a file describes; shared by every system made from the same file.
    struct Settings {
        EmitterMode mode = EmitterMode::Gravity;
        PositionType positionType = PositionType::Free;
        int totalParticles = 0;
        float duration = kDurationInfinity;
        float emissionRate = 0.f;
        float life = 1.f, lifeVar = 0.f;
        float angle = 90.f, angleVar = 0.f;
        Vec2 sourcePosition, posVar;
        float startSize = 1.f, startSizeVar = 0.f, endSize = -1.f, endSizeVar = 0.f;
        float startSpin = 0.f, startSpinVar = 0.f, endSpin = 0.f, endSpinVar = 0.f;
        Color4F startColor, startColorVar{0.f, 0.f, 0.f, 0.f}, endColor, endColorVar{0.f, 0.f, 0.f, 0.f};
        // gravity mode
        Vec2 gravity;
        float speed = 0.f, speedVar = 0.f;
        float radialAccel = 0.f, radialAccelVar = 0.f, tangentialAccel = 0.f, tangentialAccelVar = 0.f;
        bool rotationIsDir = false;
        // radius mode
        float startRadius = 0.f, startRadiusVar = 0.f, endRadius = 0.f, endRadiusVar = 0.f;
        float rotatePerSecond = 0.f, rotatePerSecondVar = 0.f;
        BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    };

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

    // Where the picture comes from: a file (resolved once) or the file's embedded PNG.
    struct TextureSource {
        std::string file;
        std::string key;  // the texture cache's name for the embedded picture
        std::vector<uint8_t> png;
    };
    struct ParsedFile;

    static bool readSettings(const PlistValue& dict, const std::string& nameForLog,
                             const std::string& directory, Settings& settings, TextureSource& texture);
    static std::unordered_map<std::string, std::shared_ptr<const ParsedFile>>& parsedFiles();
    bool initWithDictionary(const PlistValue& dict, const std::string& nameForLog,
                            const std::string& directory);
    void applySettings(const Settings& settings, const TextureSource& texture, const std::string& nameForLog);
    void addParticle();
    void needUpdates();
    float rnd() { return mDist(mRandom); }  // -1 .. 1
    Vec2 emitterWorldPosition() const;

    std::vector<Particle> mParticles;
    std::vector<Vertex> mQuads;
    std::minstd_rand mRandom{12345u};
    std::uniform_real_distribution<float> mDist{-1.f, 1.f};

    float mElapsed = 0.f;
    float mEmitCounter = 0.f;
    bool mActive = true;
    bool mAutoRemoveOnFinish = false;
    bool mRemovalPending = false;
    Settings mSettings;
    RefPtr<Texture> mTexture;
};

}  // namespace eng
