/*
 * Turns particle property lists into nodes that emit, move and draw short-lived particles. Both
 * factories go through readSettings, which fills plain settings and a texture source without
 * touching a node, and applySettings, which copies them into one. From then on update emits
 * through addParticle, ages and moves what is alive, and draw turns each survivor into four
 * vertices. mActive and mParticles together decide whether the node needs its update at all, so
 * code that changes either must also keep the scheduling right. The map behind parsedFiles is
 * shared by all systems, while settings and particles belong to one node.
 */
#include "engine/nodes/ParticleSystem.h"

#include <cmath>
#include <memory>
#include <unordered_map>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Plist.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

constexpr int kMaxParticles = 10000;

// Keeps the trailing slash, so a file name can be appended directly: "fx/fire.plist" gives "fx/".
// A path without a slash gives an empty string, for which readSettings skips the search beside the
// plist.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// NaN or infinity from a file would spread through each later sum in update, so such values become
// the fallback here.
float finite(double v, float fallback = 0.f) {
    return std::isfinite(v) ? float(v) : fallback;
}

// Used on both ends of a colour fade after the variance is added, so the rates derived from them
// run between two colours within range.
Color4F clampColor(const Color4F& c) {
    return {clampf(c.r, 0.f, 1.f), clampf(c.g, 0.f, 1.f), clampf(c.b, 0.f, 1.f), clampf(c.a, 0.f, 1.f)};
}

}  // namespace

// Held through shared pointers to const, since one parsed file can sit in the map under two names.
// Nodes copy the settings out of it and keep no pointer to it.
struct ParticleSystem::ParsedFile {
    Settings settings;
    TextureSource texture;
};

// Parsed particle files by full path: models that carry an effect are made by the dozen while a
// run goes on, and reading the file again for each one costs far more than building the node.
std::unordered_map<std::string, std::shared_ptr<const ParticleSystem::ParsedFile>>&
ParticleSystem::parsedFiles() {
    // Allocated once and not deleted, so the map is not torn down by static destruction at exit.
    static auto* files = new std::unordered_map<std::string, std::shared_ptr<const ParsedFile>>();
    // Names may mean other files once the search paths change: start over then.
    static unsigned generation = FileUtils::instance().getResolutionGeneration();
    // This test runs on each call and may empty the map, so iterators must not be kept across
    // another call to parsedFiles. create takes the reference once and works with that.
    if (generation != FileUtils::instance().getResolutionGeneration()) {
        files->clear();
        generation = FileUtils::instance().getResolutionGeneration();
    }
    return *files;
}

// Goes through parsedFiles, so a change of the search paths turns the answer back to false.
bool ParticleSystem::isFileParsed(const std::string& plistFile) {
    return parsedFiles().count(plistFile) != 0;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    // Kept under the name asked for as well as the full path, so that a name seen before needs no
    // file system lookup at all.
    auto& files = parsedFiles();
    auto found = files.find(plistFile);
    if (found == files.end()) {
        const std::string full = FileUtils::instance().fullPathForFilename(plistFile);
        if (full.empty()) {
            ENG_LOGE("ParticleSystem: file not found: %s", plistFile.c_str());
            return nullptr;
        }
        // The same file may have been parsed under another name; then only the new name is added
        // below.
        found = files.find(full);
        if (found == files.end()) {
            // A file that cannot be read is not kept: once fixed, it is read again.
            PlistValue root;
            if (!loadPlistFile(full, root)) return nullptr;
            auto parsed = std::make_shared<ParsedFile>();
            // The requested name, not the full path, goes into the messages and the key of an
            // embedded picture. On failure the half-filled entry is dropped with its shared
            // pointer, before it could reach the map.
            if (!readSettings(root, plistFile, directoryOf(full), parsed->settings, parsed->texture))
                return nullptr;
            found = files.emplace(full, std::move(parsed)).first;
        }
        // The second entry shares the same parsed data. found is assigned again because an
        // insertion may rehash the map, which invalidates older iterators.
        if (plistFile != full) found = files.emplace(plistFile, found->second).first;
    }
    auto* p = new ParticleSystem();
    p->init();
    p->applySettings(found->second->settings, found->second->texture, plistFile);
    p->autorelease();
    return p;
}

// Systems already made are unaffected, as they hold their own copy of the settings. Only this map
// is emptied, not the texture cache.
void ParticleSystem::purgeParsedFiles() {
    parsedFiles().clear();
}

// Reads the dictionary anew on each call and does not use the map of parsed files. A failed node
// is released at once, because the reference from new is still held here.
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

// Since mActive starts out true, scheduling here is enough for a new system to emit without a call
// to resetSystem.
bool ParticleSystem::init() {
    setAnchorPoint({0.5f, 0.5f});
    scheduleUpdate();  // paused until the system is in the running scene
    return true;
}

// Reads into locals first, so a dictionary that is refused leaves the node's settings as they
// were.
bool ParticleSystem::initWithDictionary(const PlistValue& dict, const std::string& name,
                                        const std::string& dir) {
    Settings settings;
    TextureSource texture;
    if (!readSettings(dict, name, dir, settings, texture)) return false;
    applySettings(settings, texture, name);
    return true;
}

void ParticleSystem::applySettings(const Settings& settings, const TextureSource& source,
                                   const std::string& name) {
    const int total = settings.totalParticles;
    mSettings = settings;
    // The copy above brings in the count from the file, which may exceed the limit; it has to be
    // set again afterwards to be capped.
    setTotalParticles(total);  // caps it
    Texture* texture = nullptr;
    if (!source.file.empty()) {
        texture = TextureCache::instance().addImage(source.file);
    } else if (!source.key.empty()) {
        // The embedded bytes are decoded only if the cache has no texture under this key, so
        // further systems from the same file share the first one's picture.
        texture = TextureCache::instance().getTextureForKey(source.key);
        if (!texture && !source.png.empty())
            texture = TextureCache::instance().addImageData(source.png, source.key);
        if (!texture) ENG_LOGE("ParticleSystem: %s: embedded texture cannot be read", name.c_str());
    }
    if (!texture) ENG_LOGW("ParticleSystem: %s has no texture; particles are plain squares", name.c_str());
    mTexture = texture;
}

// Fails only for something that is not a dictionary or has no positive particle count. Other
// missing keys take defaults, and a picture that cannot be found or decoded does not make it fail.
bool ParticleSystem::readSettings(const PlistValue& d, const std::string& name, const std::string& dir,
                                  Settings& s, TextureSource& source) {
    if (!d.isDict()) {
        ENG_LOGE("ParticleSystem: %s is not a dictionary", name.c_str());
        return false;
    }
    int total = d.getInt("maxParticles", 0);
    if (total <= 0) {
        ENG_LOGE("ParticleSystem: %s has no particles (maxParticles=%d)", name.c_str(), total);
        return false;
    }
    s.totalParticles = total;
    s.duration = finite(d.getDouble("duration", -1.0), -1.f);
    s.life = std::max(0.f, finite(d.getDouble("particleLifespan", 1.0), 1.f));
    s.lifeVar = finite(d.getDouble("particleLifespanVariance"));
    // Without a rate in the file, it is chosen so that the full count is reached about when the
    // first particles die: 200 particles living 2 seconds give 100 per second. A lifespan of 0
    // would divide by zero, so the count itself is used.
    s.emissionRate = d.find("emissionRate")
                         ? finite(d.getDouble("emissionRate"))
                         : (s.life > 0.f ? float(s.totalParticles) / s.life : float(s.totalParticles));
    s.angle = finite(d.getDouble("angle"));
    s.angleVar = finite(d.getDouble("angleVariance"));
    s.sourcePosition = Vec2(finite(d.getDouble("sourcePositionx")), finite(d.getDouble("sourcePositiony")));
    s.posVar =
        Vec2(finite(d.getDouble("sourcePositionVariancex")), finite(d.getDouble("sourcePositionVariancey")));
    s.startSize = finite(d.getDouble("startParticleSize"));
    s.startSizeVar = finite(d.getDouble("startParticleSizeVariance"));
    // A finish size of -1, also the default, means that a particle keeps its starting size;
    // addParticle compares with exactly this value.
    s.endSize = finite(d.getDouble("finishParticleSize", -1.0), -1.f);
    s.endSizeVar = finite(d.getDouble("finishParticleSizeVariance"));
    s.startSpin = finite(d.getDouble("rotationStart"));
    s.startSpinVar = finite(d.getDouble("rotationStartVariance"));
    s.endSpin = finite(d.getDouble("rotationEnd"));
    s.endSpinVar = finite(d.getDouble("rotationEndVariance"));
    // Puts the channel name between prefix and suffix, so "startColor" with "Variance" reads
    // "startColorRedVariance" and its three siblings.
    auto color = [&](const char* prefix, const char* suffix, float fallback) {
        const std::string p(prefix), x(suffix);
        return Color4F(
            finite(d.getDouble(p + "Red" + x, fallback)), finite(d.getDouble(p + "Green" + x, fallback)),
            finite(d.getDouble(p + "Blue" + x, fallback)), finite(d.getDouble(p + "Alpha" + x, fallback)));
    };
    s.startColor = color("startColor", "", 1.f);
    s.startColorVar = color("startColorVariance", "", 0.f);
    s.endColor = color("finishColor", "", 1.f);
    s.endColorVar = color("finishColorVariance", "", 0.f);
    // Some editors write "startColorVarianceRed", others "startColorRedVariance".
    if (!d.find("startColorVarianceRed")) s.startColorVar = color("startColor", "Variance", 0.f);
    // The Red key alone decides the spelling for all four channels. If the file has neither
    // spelling, the second read gives zeros just like the first.
    if (!d.find("finishColorVarianceRed")) s.endColorVar = color("finishColor", "Variance", 0.f);

    int ptype = d.getInt("positionType", 0);
    // Unknown numbers fall back to Free, as unknown emitter types below fall back to Gravity.
    s.positionType = ptype == 1   ? PositionType::Relative
                     : ptype == 2 ? PositionType::Grouped
                                  : PositionType::Free;
    s.mode = d.getInt("emitterType", 0) == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
    s.gravity = Vec2(finite(d.getDouble("gravityx")), finite(d.getDouble("gravityy")));
    s.speed = finite(d.getDouble("speed"));
    s.speedVar = finite(d.getDouble("speedVariance"));
    s.radialAccel = finite(d.getDouble("radialAcceleration"));
    s.radialAccelVar = finite(d.getDouble("radialAccelVariance"));
    s.tangentialAccel = finite(d.getDouble("tangentialAcceleration"));
    s.tangentialAccelVar = finite(d.getDouble("tangentialAccelVariance"));
    s.rotationIsDir = d.getBool("rotationIsDir");
    // The larger name is the radius at birth and the smaller one the radius at the end of life:
    // 100 and 0 make particles travel inwards.
    s.startRadius = finite(d.getDouble("maxRadius"));
    s.startRadiusVar = finite(d.getDouble("maxRadiusVariance"));
    s.endRadius = finite(d.getDouble("minRadius"));
    s.endRadiusVar = finite(d.getDouble("minRadiusVariance"));
    s.rotatePerSecond = finite(d.getDouble("rotatePerSecond"));
    s.rotatePerSecondVar = finite(d.getDouble("rotatePerSecondVariance"));

    // Blend function; files hold GL enumerants. Our textures are premultiplied, so a source
    // factor of SrcAlpha is drawn as One with premultiplied colours (same result).
    uint32_t src = uint32_t(d.getInt("blendFuncSource", 0x0302));
    uint32_t dst = uint32_t(d.getInt("blendFuncDestination", 0x0303));
    // One bad factor replaces both, so a valid half is not combined with a default it was not
    // meant for.
    if (!isValidBlendFactor(src) || !isValidBlendFactor(dst)) {
        ENG_LOGW("ParticleSystem: %s has a bad blend function (%u, %u); using normal blending", name.c_str(),
                 src, dst);
        src = 0x0302;
        dst = 0x0303;
    }
    s.blend = BlendFunc{static_cast<BlendFactor>(src), static_cast<BlendFactor>(dst)};
    // draw tests for One to decide whether to multiply colours by alpha, so this change and that
    // test belong together.
    if (s.blend.src == BlendFactor::SrcAlpha) s.blend.src = BlendFactor::One;

    // Texture: a file beside the plist, a file on the search paths, or the embedded picture.
    const std::string tex = d.getString("textureFileName");
    if (!tex.empty()) {
        const std::string beside = dir + tex;
        if (!dir.empty() && FileUtils::instance().isFileExist(beside))
            source.file = beside;
        else if (FileUtils::instance().isFileExist(tex))
            source.file = tex;
    }
    // Also reached when a picture file is named but found in neither place, which makes the
    // embedded data the fallback.
    if (source.file.empty()) {
        const std::string data = d.getString("textureImageData");
        if (!data.empty()) {
            // Set before decoding: a key with an empty png is how applySettings can tell an
            // unreadable picture from a file that has none.
            source.key = dir + name + "#textureImageData";
            std::vector<uint8_t> packed;
            if (decodeBase64(data, packed)) {
                // Gzip data starts with 1f 8b and zlib data commonly with 78, while a PNG starts
                // with 89, so a plain picture is not mistaken for packed data. A failed inflate
                // clears whatever was written so far.
                const bool compressed =
                    packed.size() > 2 && ((packed[0] == 0x1f && packed[1] == 0x8b) || packed[0] == 0x78);
                if (!compressed)
                    source.png = std::move(packed);
                else if (!inflateBytes(packed, source.png, 16u << 20))
                    source.png.clear();
            }
        }
    }
    return true;
}

// Keeps the count within 0 and kMaxParticles: 12000 becomes 10000 and -5 becomes 0. The emission
// rate is not adjusted. Live particles above a lowered count are not removed; update just emits
// none until enough have died.
void ParticleSystem::setTotalParticles(int n) {
    if (n > kMaxParticles) {
        ENG_LOGW("ParticleSystem: %d particles capped at %d", n, kMaxParticles);
        n = kMaxParticles;
    }
    mSettings.totalParticles = std::max(0, n);
    // The buffer is made on the first emission: many systems are built stopped and never emit.
}

// Clearing keeps the vector's capacity, so a restart need not allocate again. Setting mActive also
// calls off a removal that update has queued but that has not run yet.
void ParticleSystem::resetSystem() {
    mActive = true;
    mElapsed = 0.f;
    mEmitCounter = 0.f;
    mParticles.clear();
    needUpdates();
}

// update calls this too when the duration is over. While particles remain, the update stays
// scheduled and takes itself off after the last one dies; with auto-removal on it must stay,
// because the removal starts there.
void ParticleSystem::stopSystem() {
    mActive = false;
    mElapsed = mSettings.duration;
    mEmitCounter = 0.f;
    // A stopped system with nothing left to play out has nothing to do each frame (models carry
    // stopped effects by the dozen); resetSystem schedules it again.
    if (mParticles.empty() && !mAutoRemoveOnFinish) unscheduleUpdate();
}

// The particles must go first: stopSystem unschedules only if it finds the list empty.
void ParticleSystem::stopAndClear() {
    mParticles.clear();
    stopSystem();
}

// Turning it off needs no scheduling here, as the next update of a finished system unschedules
// itself.
void ParticleSystem::setAutoRemoveOnFinish(bool on) {
    mAutoRemoveOnFinish = on;
    if (on) needUpdates();  // it removes itself from its update
}

// Asks first, so that calls on a system already running do not schedule it twice.
void ParticleSystem::needUpdates() {
    if (!Director::instance().getScheduler()->isUpdateScheduled(this)) scheduleUpdate();
}

// addParticle records this point and draw compares with it again, so both must use the same one
// for the offset to be zero while the emitter stands still.
Vec2 ParticleSystem::emitterWorldPosition() const {
    return convertToWorldSpace(Vec2::ZERO);
}

void ParticleSystem::addParticle() {
    Particle p;
    p.timeToLive = std::max(0.f, mSettings.life + mSettings.lifeVar * rnd());
    // Leaves before the division by the lifetime below. update takes the interval off its counter
    // even so, and its loop therefore ends when particles are dropped here.
    if (p.timeToLive <= 0.f) return;
    p.pos = mSettings.sourcePosition + Vec2(mSettings.posVar.x * rnd(), mSettings.posVar.y * rnd());
    Color4F s = clampColor({mSettings.startColor.r + mSettings.startColorVar.r * rnd(),
                            mSettings.startColor.g + mSettings.startColorVar.g * rnd(),
                            mSettings.startColor.b + mSettings.startColorVar.b * rnd(),
                            mSettings.startColor.a + mSettings.startColorVar.a * rnd()});
    Color4F e = clampColor({mSettings.endColor.r + mSettings.endColorVar.r * rnd(),
                            mSettings.endColor.g + mSettings.endColorVar.g * rnd(),
                            mSettings.endColor.b + mSettings.endColorVar.b * rnd(),
                            mSettings.endColor.a + mSettings.endColorVar.a * rnd()});
    const float inv = 1.f / p.timeToLive;
    p.color = s;
    // Rates are per second over this particle's own lifetime: red falling from 1 to 0 in 2 seconds
    // gives -0.5.
    p.deltaColor = {(e.r - s.r) * inv, (e.g - s.g) * inv, (e.b - s.b) * inv, (e.a - s.a) * inv};
    float startSize = std::max(0.f, mSettings.startSize + mSettings.startSizeVar * rnd());
    p.size = startSize;
    if (mSettings.endSize == -1.f) {
        p.deltaSize = 0.f;
    } else {
        float endSize = std::max(0.f, mSettings.endSize + mSettings.endSizeVar * rnd());
        p.deltaSize = (endSize - startSize) * inv;
    }
    float startSpin = mSettings.startSpin + mSettings.startSpinVar * rnd();
    float endSpin = mSettings.endSpin + mSettings.endSpinVar * rnd();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;
    // Needed for Free alone, where draw uses it to hold the particle in place as the node moves.
    if (mSettings.positionType == PositionType::Free) p.startPos = emitterWorldPosition();
    const float a = degreesToRadians(mSettings.angle + mSettings.angleVar * rnd());
    if (mSettings.mode == EmitterMode::Gravity) {
        float speed = mSettings.speed + mSettings.speedVar * rnd();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = mSettings.radialAccel + mSettings.radialAccelVar * rnd();
        p.tangentialAccel = mSettings.tangentialAccel + mSettings.tangentialAccelVar * rnd();
        // Takes the place of the start rotation, once at birth; later turns of the path do not
        // change it. The sign is flipped because draw negates the rotation again: a particle
        // moving straight up gets -90 and is drawn turned by +90.
        if (mSettings.rotationIsDir) p.rotation = -radiansToDegrees(std::atan2(p.dir.y, p.dir.x));
    } else {
        float startRadius = mSettings.startRadius + mSettings.startRadiusVar * rnd();
        float endRadius = mSettings.endRadius + mSettings.endRadiusVar * rnd();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inv;
        p.angle = a;
        // Holds radians per second, because update adds it to an angle in radians: 90 in the file
        // becomes about 1.57.
        p.degreesPerSecond =
            degreesToRadians(mSettings.rotatePerSecond + mSettings.rotatePerSecondVar * rnd());
    }
    if (mParticles.capacity() < size_t(mSettings.totalParticles))
        mParticles.reserve(size_t(mSettings.totalParticles));
    mParticles.push_back(p);
}

// Emission comes before ageing, so a new particle is already moved and aged by the full dt in the
// frame it is born.
void ParticleSystem::update(float dt) {
    if (dt < 0.f) dt = 0.f;
    if (mActive && mSettings.emissionRate > 0.f) {
        // This is the time between two particles, not a frequency: 100 per second gives 0.01.
        const float rate = 1.f / mSettings.emissionRate;
        // Time is not collected while the system is full, so a freed place does not set off a
        // burst.
        if (int(mParticles.size()) < mSettings.totalParticles) mEmitCounter += dt;
        // The remainder carries over to keep the average rate: with an interval of 0.01 and 0.035
        // collected, three particles are emitted and 0.005 stays for the next frame.
        while (int(mParticles.size()) < mSettings.totalParticles && mEmitCounter > rate) {
            addParticle();
            mEmitCounter -= rate;
        }
        // A long stall must not queue up emissions for later.
        if (mEmitCounter > rate * float(mSettings.totalParticles)) mEmitCounter = 0.f;
        mElapsed += dt;
        if (mSettings.duration != kDurationInfinity && mSettings.duration < mElapsed) stopSystem();
    }
    // A dead particle is overwritten by the last one, so removal is cheap but the order changes.
    // The index stays put then, since the particle moved in has not been aged this frame.
    for (size_t i = 0; i < mParticles.size();) {
        Particle& p = mParticles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            p = mParticles.back();
            mParticles.pop_back();
            continue;
        }
        if (mSettings.mode == EmitterMode::Gravity) {
            Vec2 radial = p.pos.normalized();
            // The radial direction turned a quarter counterclockwise: (1, 0) with an acceleration
            // of 10 gives (0, 10). It must be worked out before radial is scaled on the next line.
            Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
            radial *= p.radialAccel;
            // Velocity changes first and the new one moves the particle: speed 50 upwards, gravity
            // -100 and dt 0.1 give 40 and a step of 4.
            p.dir += (radial + tangential + mSettings.gravity) * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is rebuilt from angle and radius, so nothing from addParticle's
            // starting point carries over. With these signs, angle 0 and radius 50 give (-50, 0).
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
    if (!mActive && mParticles.empty() && !mAutoRemoveOnFinish) {
        unscheduleUpdate();  // played out: nothing to do until resetSystem
        return;
    }
    // mRemovalPending stops later frames from queueing a second removal before the first has run.
    if (!mActive && mParticles.empty() && mAutoRemoveOnFinish && !mRemovalPending && mParent) {
        // Not from inside the scheduler's update loop: the next frame's main-thread step does it.
        mRemovalPending = true;
        // Keeps the node alive until the queued function has run; the release in there must come
        // last, as it may destroy the node.
        retain();
        Director::instance().performInMainThread([this] {
            // Checked again because resetSystem may have restarted the system in the meantime.
            if (!mActive && mParticles.empty()) removeFromParent();
            mRemovalPending = false;
            release();
        });
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity,
                          const Color3B& color) {
    if (mParticles.empty() || opacity == 0) return;
    // Sized once for the most particles the system can have, not grown frame by frame.
    if (mQuads.capacity() < size_t(mSettings.totalParticles) * 4)
        mQuads.reserve(size_t(mSettings.totalParticles) * 4);
    // Exactly four vertices for each live particle, which keeps the running index below within
    // bounds.
    mQuads.resize(mParticles.size() * 4);
    // Free particles stay where they were emitted: shift each by how far the emitter has moved
    // since, measured in the system's own (unscaled, unrotated) axes.
    AffineTransform toLocal;
    Vec2 shift;
    const bool isFree = mSettings.positionType == PositionType::Free;
    if (isFree) {
        toLocal = getNodeToWorldTransform().inverse();
        // Only rotation and scale are needed, since the translation would cancel in the
        // subtraction below. A particle born at x 100 with the emitter now at 130, unscaled, is
        // drawn 30 to the left of the node.
        toLocal.tx = toLocal.ty = 0.f;
        shift = toLocal.apply(emitterWorldPosition());
    }
    size_t n = 0;
    for (const Particle& p : mParticles) {
        Vec2 c = p.pos;
        if (isFree) c += toLocal.apply(p.startPos) - shift;
        const float h = p.size * 0.5f;
        // Negated so that positive degrees turn clockwise with y pointing up.
        const float r = -degreesToRadians(p.rotation);
        const float cs = std::cos(r), sn = std::sin(r);
        const float xs[4] = {-h, h, -h, h}, ys[4] = {-h, -h, h, h};
        // Corners run bottom left, bottom right, top left, top right. The lower pair gets v = 1,
        // so the picture's first row ends up on top.
        const float us[4] = {0.f, 1.f, 0.f, 1.f}, vs[4] = {1.f, 1.f, 0.f, 0.f};
        const float a = clampf(p.color.a, 0.f, 1.f) * float(opacity) / 255.f;
        auto byte = [](float f) { return uint8_t(std::lround(clampf(f, 0.f, 1.f) * 255.f)); };
        // With One as source factor the blending no longer applies alpha to the colour, so it is
        // multiplied in here: full red at alpha 0.5 becomes red 128 with alpha 128.
        const bool pm = mSettings.blend.src == BlendFactor::One;
        const Color4B col{byte(p.color.r * color.r / 255.f * (pm ? a : 1.f)),
                          byte(p.color.g * color.g / 255.f * (pm ? a : 1.f)),
                          byte(p.color.b * color.b / 255.f * (pm ? a : 1.f)), byte(a)};
        for (int k = 0; k < 4; ++k) {
            const float lx = c.x + xs[k] * cs - ys[k] * sn;
            const float ly = c.y + xs[k] * sn + ys[k] * cs;
            Vertex& v = mQuads[n++];
            // Corners are transformed here rather than by the renderer, so all particles fit in
            // one call.
            v.x = t.a * lx + t.c * ly + t.tx;
            v.y = t.b * lx + t.d * ly + t.ty;
            v.u = us[k];
            v.v = vs[k];
            v.color = col;
        }
    }
    DrawState s;
    s.texture = mTexture.get();
    s.blend = mSettings.blend;
    // The last argument counts quads, not vertices.
    renderer.drawQuads(s, mQuads.data(), mParticles.size());
}

}  // namespace eng
