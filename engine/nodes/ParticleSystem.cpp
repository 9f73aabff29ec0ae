#include "engine/nodes/ParticleSystem.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Plist.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

constexpr int kMaxParticles = 10000;

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

float finite(double v, float fallback = 0.f) {
    return std::isfinite(v) ? float(v) : fallback;
}

Color4F clampColor(const Color4F& c) {
    return {clampf(c.r, 0.f, 1.f), clampf(c.g, 0.f, 1.f), clampf(c.b, 0.f, 1.f), clampf(c.a, 0.f, 1.f)};
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    std::string full = FileUtils::instance().fullPathForFilename(plistFile);
    if (full.empty()) {
        ENG_LOGE("ParticleSystem: file not found: %s", plistFile.c_str());
        return nullptr;
    }
    PlistValue root;
    if (!loadPlistFile(full, root)) return nullptr;
    return createWithDictionary(root, plistFile, directoryOf(full));
}

ParticleSystem* ParticleSystem::createWithDictionary(const PlistValue& dict, const std::string& nameForLog,
                                                     const std::string& directory) {
    auto* p = new ParticleSystem();
    p->init();
    if (!p->initWithDictionary(dict, nameForLog, directory)) {
        p->release();
        return nullptr;
    }
    p->autorelease();
    return p;
}

bool ParticleSystem::init() {
    setAnchorPoint({0.5f, 0.5f});
    scheduleUpdate();  // paused until the system is in the running scene
    return true;
}

bool ParticleSystem::initWithDictionary(const PlistValue& d, const std::string& name,
                                        const std::string& dir) {
    if (!d.isDict()) {
        ENG_LOGE("ParticleSystem: %s is not a dictionary", name.c_str());
        return false;
    }
    int total = d.getInt("maxParticles", 0);
    if (total <= 0) {
        ENG_LOGE("ParticleSystem: %s has no particles (maxParticles=%d)", name.c_str(), total);
        return false;
    }
    setTotalParticles(total);
    mDuration = finite(d.getDouble("duration", -1.0), -1.f);
    mLife = std::max(0.f, finite(d.getDouble("particleLifespan", 1.0), 1.f));
    mLifeVar = finite(d.getDouble("particleLifespanVariance"));
    mEmissionRate = d.find("emissionRate")
                        ? finite(d.getDouble("emissionRate"))
                        : (mLife > 0.f ? float(mTotalParticles) / mLife : float(mTotalParticles));
    mAngle = finite(d.getDouble("angle"));
    mAngleVar = finite(d.getDouble("angleVariance"));
    mSourcePosition = Vec2(finite(d.getDouble("sourcePositionx")), finite(d.getDouble("sourcePositiony")));
    mPosVar =
        Vec2(finite(d.getDouble("sourcePositionVariancex")), finite(d.getDouble("sourcePositionVariancey")));
    mStartSize = finite(d.getDouble("startParticleSize"));
    mStartSizeVar = finite(d.getDouble("startParticleSizeVariance"));
    mEndSize = finite(d.getDouble("finishParticleSize", -1.0), -1.f);
    mEndSizeVar = finite(d.getDouble("finishParticleSizeVariance"));
    mStartSpin = finite(d.getDouble("rotationStart"));
    mStartSpinVar = finite(d.getDouble("rotationStartVariance"));
    mEndSpin = finite(d.getDouble("rotationEnd"));
    mEndSpinVar = finite(d.getDouble("rotationEndVariance"));
    auto color = [&](const char* prefix, const char* suffix, float fallback) {
        std::string p(prefix);
        std::string s(suffix);
        return Color4F(
            finite(d.getDouble(p + "Red" + s, fallback)), finite(d.getDouble(p + "Green" + s, fallback)),
            finite(d.getDouble(p + "Blue" + s, fallback)), finite(d.getDouble(p + "Alpha" + s, fallback)));
    };
    mStartColor = color("startColor", "", 1.f);
    mStartColorVar = color("startColorVariance", "", 0.f);
    mEndColor = color("finishColor", "", 1.f);
    mEndColorVar = color("finishColorVariance", "", 0.f);
    // Some editors write "startColorVarianceRed", others "startColorRedVariance".
    if (!d.find("startColorVarianceRed")) mStartColorVar = color("startColor", "Variance", 0.f);
    if (!d.find("finishColorVarianceRed")) mEndColorVar = color("finishColor", "Variance", 0.f);

    int ptype = d.getInt("positionType", 0);
    mPositionType = ptype == 1   ? PositionType::Relative
                    : ptype == 2 ? PositionType::Grouped
                                 : PositionType::Free;
    mMode = d.getInt("emitterType", 0) == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
    mGravity = Vec2(finite(d.getDouble("gravityx")), finite(d.getDouble("gravityy")));
    mSpeed = finite(d.getDouble("speed"));
    mSpeedVar = finite(d.getDouble("speedVariance"));
    mRadialAccel = finite(d.getDouble("radialAcceleration"));
    mRadialAccelVar = finite(d.getDouble("radialAccelVariance"));
    mTangentialAccel = finite(d.getDouble("tangentialAcceleration"));
    mTangentialAccelVar = finite(d.getDouble("tangentialAccelVariance"));
    mRotationIsDir = d.getBool("rotationIsDir");
    mStartRadius = finite(d.getDouble("maxRadius"));
    mStartRadiusVar = finite(d.getDouble("maxRadiusVariance"));
    mEndRadius = finite(d.getDouble("minRadius"));
    mEndRadiusVar = finite(d.getDouble("minRadiusVariance"));
    mRotatePerSecond = finite(d.getDouble("rotatePerSecond"));
    mRotatePerSecondVar = finite(d.getDouble("rotatePerSecondVariance"));

    // Blend function; files hold GL enumerants. Our textures are premultiplied, so a source
    // factor of SrcAlpha is drawn as One with premultiplied colours (same result).
    uint32_t src = uint32_t(d.getInt("blendFuncSource", 0x0302));
    uint32_t dst = uint32_t(d.getInt("blendFuncDestination", 0x0303));
    if (!isValidBlendFactor(src) || !isValidBlendFactor(dst)) {
        ENG_LOGW("ParticleSystem: %s has a bad blend function (%u, %u); using normal blending", name.c_str(),
                 src, dst);
        src = 0x0302;
        dst = 0x0303;
    }
    mBlend = BlendFunc{static_cast<BlendFactor>(src), static_cast<BlendFactor>(dst)};
    if (mBlend.src == BlendFactor::SrcAlpha) mBlend.src = BlendFactor::One;

    // Texture: a file beside the plist, a file on the search paths, or the embedded picture.
    std::string tex = d.getString("textureFileName");
    Texture* texture = nullptr;
    if (!tex.empty()) {
        std::string beside = dir + tex;
        if (!dir.empty() && FileUtils::instance().isFileExist(beside))
            texture = TextureCache::instance().addImage(beside);
        else if (FileUtils::instance().isFileExist(tex))
            texture = TextureCache::instance().addImage(tex);
    }
    if (!texture) {
        std::string data = d.getString("textureImageData");
        if (!data.empty()) {
            std::string key = dir + name + "#textureImageData";
            texture = TextureCache::instance().getTextureForKey(key);
            std::vector<uint8_t> packed, png;
            if (!texture && decodeBase64(data, packed)) {
                bool compressed =
                    packed.size() > 2 && ((packed[0] == 0x1f && packed[1] == 0x8b) || packed[0] == 0x78);
                if (compressed ? inflateBytes(packed, png, 16u << 20) : (png = packed, true))
                    texture = TextureCache::instance().addImageData(png, key);
            }
            if (!texture) ENG_LOGE("ParticleSystem: %s: embedded texture cannot be read", name.c_str());
        }
    }
    if (!texture) ENG_LOGW("ParticleSystem: %s has no texture; particles are plain squares", name.c_str());
    mTexture = texture;
    return true;
}

void ParticleSystem::setTotalParticles(int n) {
    if (n > kMaxParticles) {
        ENG_LOGW("ParticleSystem: %d particles capped at %d", n, kMaxParticles);
        n = kMaxParticles;
    }
    mTotalParticles = std::max(0, n);
    mParticles.reserve(size_t(mTotalParticles));
}

void ParticleSystem::resetSystem() {
    mActive = true;
    mElapsed = 0.f;
    mEmitCounter = 0.f;
    mParticles.clear();
}

void ParticleSystem::stopSystem() {
    mActive = false;
    mElapsed = mDuration;
    mEmitCounter = 0.f;
}

Vec2 ParticleSystem::emitterWorldPosition() const {
    return convertToWorldSpace(Vec2::ZERO);
}

void ParticleSystem::addParticle() {
    Particle p;
    p.timeToLive = std::max(0.f, mLife + mLifeVar * rnd());
    if (p.timeToLive <= 0.f) return;
    p.pos = mSourcePosition + Vec2(mPosVar.x * rnd(), mPosVar.y * rnd());
    Color4F s =
        clampColor({mStartColor.r + mStartColorVar.r * rnd(), mStartColor.g + mStartColorVar.g * rnd(),
                    mStartColor.b + mStartColorVar.b * rnd(), mStartColor.a + mStartColorVar.a * rnd()});
    Color4F e = clampColor({mEndColor.r + mEndColorVar.r * rnd(), mEndColor.g + mEndColorVar.g * rnd(),
                            mEndColor.b + mEndColorVar.b * rnd(), mEndColor.a + mEndColorVar.a * rnd()});
    const float inv = 1.f / p.timeToLive;
    p.color = s;
    p.deltaColor = {(e.r - s.r) * inv, (e.g - s.g) * inv, (e.b - s.b) * inv, (e.a - s.a) * inv};
    float startSize = std::max(0.f, mStartSize + mStartSizeVar * rnd());
    p.size = startSize;
    if (mEndSize == -1.f) {
        p.deltaSize = 0.f;
    } else {
        float endSize = std::max(0.f, mEndSize + mEndSizeVar * rnd());
        p.deltaSize = (endSize - startSize) * inv;
    }
    float startSpin = mStartSpin + mStartSpinVar * rnd();
    float endSpin = mEndSpin + mEndSpinVar * rnd();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;
    if (mPositionType == PositionType::Free) p.startPos = emitterWorldPosition();
    const float a = degreesToRadians(mAngle + mAngleVar * rnd());
    if (mMode == EmitterMode::Gravity) {
        float speed = mSpeed + mSpeedVar * rnd();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = mRadialAccel + mRadialAccelVar * rnd();
        p.tangentialAccel = mTangentialAccel + mTangentialAccelVar * rnd();
        if (mRotationIsDir) p.rotation = -radiansToDegrees(std::atan2(p.dir.y, p.dir.x));
    } else {
        float startRadius = mStartRadius + mStartRadiusVar * rnd();
        float endRadius = mEndRadius + mEndRadiusVar * rnd();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inv;
        p.angle = a;
        p.degreesPerSecond = degreesToRadians(mRotatePerSecond + mRotatePerSecondVar * rnd());
    }
    mParticles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (dt < 0.f) dt = 0.f;
    if (mActive && mEmissionRate > 0.f) {
        const float rate = 1.f / mEmissionRate;
        if (int(mParticles.size()) < mTotalParticles) mEmitCounter += dt;
        while (int(mParticles.size()) < mTotalParticles && mEmitCounter > rate) {
            addParticle();
            mEmitCounter -= rate;
        }
        // A long stall must not queue up emissions for later.
        if (mEmitCounter > rate * float(mTotalParticles)) mEmitCounter = 0.f;
        mElapsed += dt;
        if (mDuration != kDurationInfinity && mDuration < mElapsed) stopSystem();
    }
    for (size_t i = 0; i < mParticles.size();) {
        Particle& p = mParticles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            p = mParticles.back();
            mParticles.pop_back();
            continue;
        }
        if (mMode == EmitterMode::Gravity) {
            Vec2 radial = p.pos.normalized();
            Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
            radial *= p.radialAccel;
            p.dir += (radial + tangential + mGravity) * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    if (!mActive && mParticles.empty() && mAutoRemoveOnFinish && !mRemovalPending && mParent) {
        // Not from inside the scheduler's update loop: the next frame's main-thread step does it.
        mRemovalPending = true;
        retain();
        Director::instance().performInMainThread([this] {
            if (!mActive && mParticles.empty()) removeFromParent();
            mRemovalPending = false;
            release();
        });
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity,
                          const Color3B& color) {
    if (mParticles.empty() || opacity == 0) return;
    mQuads.resize(mParticles.size() * 4);
    // Free particles stay where they were emitted: shift each by how far the emitter has moved
    // since, measured in the system's own (unscaled, unrotated) axes.
    AffineTransform toLocal;
    Vec2 shift;
    const bool isFree = mPositionType == PositionType::Free;
    if (isFree) {
        toLocal = getNodeToWorldTransform().inverse();
        toLocal.tx = toLocal.ty = 0.f;
        shift = toLocal.apply(emitterWorldPosition());
    }
    size_t n = 0;
    for (const Particle& p : mParticles) {
        Vec2 c = p.pos;
        if (isFree) c += toLocal.apply(p.startPos) - shift;
        const float h = p.size * 0.5f;
        const float r = -degreesToRadians(p.rotation);
        const float cs = std::cos(r), sn = std::sin(r);
        const float xs[4] = {-h, h, -h, h}, ys[4] = {-h, -h, h, h};
        const float us[4] = {0.f, 1.f, 0.f, 1.f}, vs[4] = {1.f, 1.f, 0.f, 0.f};
        const float a = clampf(p.color.a, 0.f, 1.f) * float(opacity) / 255.f;
        auto byte = [](float f) { return uint8_t(std::lround(clampf(f, 0.f, 1.f) * 255.f)); };
        const bool pm = mBlend.src == BlendFactor::One;
        const Color4B col{byte(p.color.r * color.r / 255.f * (pm ? a : 1.f)),
                          byte(p.color.g * color.g / 255.f * (pm ? a : 1.f)),
                          byte(p.color.b * color.b / 255.f * (pm ? a : 1.f)), byte(a)};
        for (int k = 0; k < 4; ++k) {
            const float lx = c.x + xs[k] * cs - ys[k] * sn;
            const float ly = c.y + xs[k] * sn + ys[k] * cs;
            Vertex& v = mQuads[n++];
            v.x = t.a * lx + t.c * ly + t.tx;
            v.y = t.b * lx + t.d * ly + t.ty;
            v.u = us[k];
            v.v = vs[k];
            v.color = col;
        }
    }
    DrawState s;
    s.texture = mTexture.get();
    s.blend = mBlend;
    renderer.drawQuads(s, mQuads.data(), mParticles.size());
}

}  // namespace eng
