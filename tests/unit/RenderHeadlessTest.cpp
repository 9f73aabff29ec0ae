// The drawing layer without a window: property lists (good, hostile and broken), particle
// simulation from files, recorded audio, text measured with SDL2_ttf, and custom programs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/render/Plist.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "platform/headless/HeadlessTextures.h"
#include "platform/headless/TtfTextRasterizer.h"
#include "util/ShaderHelper.h"

using namespace eng;

namespace {

// Runs the drawing and audio layers with no window and checks what can be measured without one:
// parsed values, particle counts, label sizes and recorded sounds. The plist tests call the
// parsers directly. The HeadlessDrawing tests share a fixture that installs headless textures and
// search paths, and they move time on by having the director draw frames. Director, autorelease
// pool, texture cache and label cache are global, so the fixture clears them after each test. Raw
// node pointers stay valid until a drawn frame drains the pool, unless a parent, retain() or
// RefPtr holds them.
TEST(Plist, ReadsNestedValuesEntitiesAndData) {
    const std::string doc =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist>\n<!-- made by hand -->\n"
        "<plist version=\"1.0\"><dict>"
        "<key>name</key><string>a &amp; b &lt;&#65;&#x42;&gt;</string>"
        "<key>n</key><integer>-42</integer><key>r</key><real>2.5</real>"
        "<key>yes</key><true/><key>empty</key><string/>"
        "<key>list</key><array><integer>1</integer><dict/><array/></array>"
        "<key>blob</key><data>aGVs\n bG8=</data>"
        "<key>cdata</key><string><![CDATA[x<y]]></string>"
        "</dict></plist>";
    PlistValue v;
    std::string err;
    ASSERT_TRUE(parsePlist(doc, v, err)) << err;
    EXPECT_EQ(v.getString("name"), "a & b <AB>");
    EXPECT_EQ(v.getInt("n"), -42);
    EXPECT_DOUBLE_EQ(v.getDouble("r"), 2.5);
    EXPECT_TRUE(v.getBool("yes"));
    EXPECT_EQ(v.getString("empty", "x"), "");
    ASSERT_NE(v.find("list"), nullptr);
    EXPECT_EQ(v.find("list")->array().size(), 3u);
    EXPECT_EQ(std::string(v.find("blob")->asData().begin(), v.find("blob")->asData().end()), "hello");
    EXPECT_EQ(v.getString("cdata"), "x<y");
    // Lenient numbers: a real read as integer, a string read as number.
    EXPECT_EQ(v.getInt("r"), 2);
    EXPECT_EQ(v.getInt("missing", 7), 7);
}

TEST(Plist, RejectsBrokenAndHostileDocuments) {
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "<array>";
    const std::vector<std::string> bad = {
        "",
        "<plist><dict><key>a</key></dict></plist>",           // key without value
        "<plist><dict><string>x</string></dict></plist>",     // value without key
        "<plist><dict><key>a</key><string>x</dict></plist>",  // unclosed string
        "<plist><string>&bogus;</string></plist>",            // unknown entity
        "<plist><string>&#0;</string></plist>",               // NUL reference
        "<plist><data>@@@@</data></plist>",                   // bad base64
        "<plist><unknown/></plist>",
        "<plist><array><integer>1</integer>",  // truncated
        "<plist>" + deep + "</plist>",         // nesting bomb
    };
    // Each document has to fail and also explain itself in err. Value and error are new on every
    // pass, so nothing carries over from the previous document. Only the first 60 characters are
    // printed, as the nested one runs to more than 1400.
    for (const std::string& doc : bad) {
        PlistValue v;
        std::string err;
        EXPECT_FALSE(parsePlist(doc, v, err)) << doc.substr(0, 60);
        EXPECT_FALSE(err.empty());
    }
}

TEST(Plist, InflatesGzipAndZlibAndRefusesGarbage) {
    std::vector<uint8_t> out;
    // "hi" gzip-compressed and zlib-compressed.
    const std::vector<uint8_t> gz = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xff, 0xcb,
                                     0xc8, 0x04, 0x00, 0xac, 0x2a, 0x93, 0xd8, 0x02, 0x00, 0x00, 0x00};
    ASSERT_TRUE(inflateBytes(gz, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "hi");
    const std::vector<uint8_t> z = {0x78, 0x9c, 0xcb, 0xc8, 0x04, 0x00, 0x01, 0x3b, 0x00, 0xd2};
    // The same call takes gzip and zlib data without being told which. out still holds the first
    // result here, and reading "hi" instead of "hihi" shows that it is replaced, not appended to.
    ASSERT_TRUE(inflateBytes(z, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "hi");
    EXPECT_FALSE(inflateBytes({0x1f, 0x8b, 0x08, 0x00}, out));  // truncated
    EXPECT_FALSE(inflateBytes({1, 2, 3, 4, 5}, out));
    // The data unpacks to two bytes, so a limit of one makes it fail although the input is sound.
    EXPECT_FALSE(inflateBytes(gz, out, 1));  // beyond the output limit
    std::vector<float> f;
    EXPECT_TRUE(parseFloatList("{{1,2},{3.5,-4}}", f));
    EXPECT_EQ(f, (std::vector<float>{1, 2, 3.5f, -4}));
    EXPECT_FALSE(parseFloatList("{a,b}", f));
}

class HeadlessDrawing : public ::testing::Test {
protected:
    // The headless textures are installed before a test can create a picture. The fixture
    // directory is listed ahead of the shipped assets in the search paths.
    void SetUp() override {
        installHeadlessTextures();
        FileUtils::instance().setSearchPaths(
            {std::string(ZW_TEST_FIXTURES) + "/render/", std::string(ZW_SOURCE_ASSETS) + "/"});
        Director::instance().setDesignResolutionSize(320, 480, ResolutionPolicy::FixedWidth);
    }
    // Nodes go before the caches: the director is destroyed first, then the pool drops its pending
    // references, and only then are cached textures and label pictures released. Otherwise the
    // next test could find this one's scene or pictures.
    void TearDown() override {
        Director::destroyInstance();
        AutoreleasePool::instance().clear();
        TextureCache::instance().removeAllTextures();
        Label::purgeCache();
    }
    static void frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) Director::instance().drawFrame(dt);
    }
};

TEST_F(HeadlessDrawing, ParticleFileWithEmbeddedTextureRunsAndRemovesItself) {
    ParticleSystem* ps = ParticleSystem::create("embedded.plist");
    ASSERT_NE(ps, nullptr);
    // The picture named in the file is not shipped; the embedded one is used (4x6 PNG).
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTexture()->getPixelsWide(), 4);
    EXPECT_EQ(ps->getTexture()->getPixelsHigh(), 6);
    EXPECT_EQ(ps->getTotalParticles(), 20);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 20.f);        // max / life
    EXPECT_EQ(ps->getBlendFunc(), BlendFunc::ADDITIVE);  // SrcAlpha/One drawn premultiplied

    Scene* scene = Scene::create();
    ps->setAutoRemoveOnFinish(true);
    scene->addChild(ps);
    Director::instance().runWithScene(scene);
    frames(1, 0.f);          // the scene starts
    frames(15, 1.f / 60.f);  // 0.25 s at 20 per second
    // 0.25 s at 20 per second makes 5; the tolerance of one covers where the emission steps fall
    // between frames.
    EXPECT_NEAR(ps->getParticleCount(), 5, 1);
    EXPECT_TRUE(ps->isActive());
    // 45 frames are now 0.75 s, past the 0.5 s duration, but particles born near its end live for
    // 1 s, so some must remain.
    frames(30);  // past the 0.5 s duration: emission stops
    EXPECT_FALSE(ps->isActive());
    int left = ps->getParticleCount();
    EXPECT_GT(left, 0);
    // Auto-removal takes the system out of its parent, which would drop the last reference and
    // leave the checks below reading a dead object. This retain() keeps it alive until the
    // matching release().
    ps->retain();
    frames(90);  // the last particle dies within its 1 s life; the system leaves
    EXPECT_EQ(ps->getParticleCount(), 0);
    EXPECT_EQ(ps->getParent(), nullptr);
    ps->release();
}

TEST_F(HeadlessDrawing, ResetSystemStartsOverAndParticlesMove) {
    ParticleSystem* ps = ParticleSystem::create("embedded.plist");
    ASSERT_NE(ps, nullptr);
    Scene* scene = Scene::create();
    scene->addChild(ps);
    Director::instance().runWithScene(scene);
    frames(1, 0.f);
    frames(60);
    EXPECT_FALSE(ps->isActive());
    // 60 frames are 1 s, twice the 0.5 s duration, so the system has stopped emitting.
    // resetSystem() starts emission again and drops the particles at once, before another frame is
    // drawn; six frames later 0.1 s has made about two new ones.
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 0);
    frames(6);
    EXPECT_GT(ps->getParticleCount(), 0);
}

TEST_F(HeadlessDrawing, GameParticleFilesLoad) {
    FileUtils::instance().addSearchPath(std::string(ZW_SOURCE_ASSETS) + "/res/");
    for (const char* f :
         {"particle_explode.plist", "particle_shieldbreak1.plist", "particle_shield.plist",
          "particle_invulnerable1.plist", "particle_magnet.plist", "particle_slowapply.plist"}) {
        if (!FileUtils::instance().isFileExist(f)) continue;
        ParticleSystem* ps = ParticleSystem::create(f);
        ASSERT_NE(ps, nullptr) << f;
        EXPECT_GT(ps->getTotalParticles(), 0) << f;
        EXPECT_NE(ps->getTexture(), nullptr) << f;
    }
    EXPECT_EQ(ParticleSystem::create("no_such_particle.plist"), nullptr);
}

// Models carry effects built stopped (they idle without a frame's work) and play them later.
TEST_F(HeadlessDrawing, AStoppedSystemPlaysWhenResetAndLeavesWhenAskedTo) {
    ParticleSystem* ps = ParticleSystem::create("embedded.plist");
    ASSERT_NE(ps, nullptr);
    // Stopped before it joins the scene, so the ten frames that follow emit nothing; after the
    // reset the same ten frames bring about three particles (10 / 60 s at 20 per second).
    ps->stopSystem();
    Scene* scene = Scene::create();
    scene->addChild(ps);
    Director::instance().runWithScene(scene);
    frames(1, 0.f);
    frames(10);
    EXPECT_EQ(ps->getParticleCount(), 0);
    ps->resetSystem();
    frames(10);
    EXPECT_GT(ps->getParticleCount(), 0);

    ParticleSystem* idle = ParticleSystem::create("embedded.plist");
    ASSERT_NE(idle, nullptr);
    idle->stopSystem();
    scene->addChild(idle);
    // The idle system has no particles left to wait for, so it leaves its parent within three
    // frames once asked to. The extra reference keeps it alive for the parent check.
    idle->retain();
    idle->setAutoRemoveOnFinish(true);
    frames(3);
    EXPECT_EQ(idle->getParent(), nullptr);
    idle->release();
}

// Files are read once; what a system takes from its file must survive the texture cache being
// emptied, and a file that could not be read is read again once it is fixed.
TEST_F(HeadlessDrawing, ParticleFilesAreReadOnceButNotTheirFailures) {
    ParticleSystem* first = ParticleSystem::create("embedded.plist");
    ASSERT_NE(first, nullptr);
    // With the texture cache empty, the second system can only get its picture from what was kept
    // of the file, and it must still be 4 pixels wide.
    TextureCache::instance().removeAllTextures();
    ParticleSystem* second = ParticleSystem::create("embedded.plist");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->getTexture(), nullptr);
    EXPECT_EQ(second->getTexture()->getPixelsWide(), 4);
    EXPECT_EQ(second->getTotalParticles(), first->getTotalParticles());
    EXPECT_EQ(second->getBlendFunc(), first->getBlendFunc());

    char dir[] = "/tmp/zw-particles-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    FileUtils::instance().addSearchPath(std::string(dir) + "/");
    const std::string path = std::string(dir) + "/fixed_later.plist";
    ASSERT_TRUE(FileUtils::instance().writeStringToFile("<plist><dict><key>maxParticles</key>", path));
    // The cut-off document fails to parse. That failure must not be remembered, or the rewritten
    // file at the same path would still give null.
    EXPECT_EQ(ParticleSystem::create("fixed_later.plist"), nullptr);
    ASSERT_TRUE(FileUtils::instance().writeStringToFile(
        "<plist><dict><key>maxParticles</key><integer>7</integer></dict></plist>", path));
    ParticleSystem* fixed = ParticleSystem::create("fixed_later.plist");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->getTotalParticles(), 7);
    // Forgets the parsed entry before the temporary file is deleted, so no later lookup can be
    // served from it. The file goes before its directory because rmdir() only removes an empty
    // one.
    ParticleSystem::purgeParsedFiles();
    std::remove(path.c_str());
    rmdir(dir);
}

// A name read before means the file it resolves to now: changing the search paths starts over.
TEST_F(HeadlessDrawing, AParticleNameFollowsTheSearchPaths) {
    std::string dirs[2];
    for (int i = 0; i < 2; ++i) {
        char dir[] = "/tmp/zw-particles-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dirs[i] = dir;
        ASSERT_TRUE(FileUtils::instance().writeStringToFile("<plist><dict><key>maxParticles</key><integer>" +
                                                                std::to_string(5 + i) +
                                                                "</integer></dict></plist>",
                                                            dirs[i] + "/fx.plist"));
    }
    // The directories give 5 and 6 particles for the same name. Visiting the first one again shows
    // that going back also works, where an entry left over from the second would give 6.
    for (int i : {0, 1, 0}) {
        FileUtils::instance().setSearchPaths({dirs[i] + "/"});
        ParticleSystem* ps = ParticleSystem::create("fx.plist");
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->getTotalParticles(), 5 + i) << dirs[i];
    }
    for (const std::string& d : dirs) {
        std::remove((d + "/fx.plist").c_str());
        rmdir(d.c_str());
    }
}

TEST_F(HeadlessDrawing, BadParticleValuesFallBack) {
    PlistValue v;
    std::string err;
    ASSERT_TRUE(
        parsePlist("<plist><dict><key>maxParticles</key><integer>5</integer>"
                   "<key>blendFuncSource</key><integer>12345</integer>"
                   "<key>particleLifespan</key><string>nan</string></dict></plist>",
                   v, err));
    // Values that cannot be used fall back one by one: the blend source gives way to premultiplied
    // alpha and the "nan" lifespan to 1 s, while the rest of the dictionary still loads. A maximum
    // of 0 particles is different and yields no system at all.
    ParticleSystem* ps = ParticleSystem::createWithDictionary(v, "inline", "");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_FLOAT_EQ(ps->getLife(), 1.f);
    ASSERT_TRUE(
        parsePlist("<plist><dict><key>maxParticles</key><integer>0</integer></dict></plist>", v, err));
    EXPECT_EQ(ParticleSystem::createWithDictionary(v, "inline", ""), nullptr);
}

TEST_F(HeadlessDrawing, LabelSizesComeFromTheFontAndWrap) {
    // Label sizes are measured by this rasterizer, so it comes before the first label. The test
    // draws no frame, which leaves the pool undrained and the raw label pointers valid.
    ASSERT_TRUE(installTtfTextRasterizer());
    Label* a = Label::createWithTTF("Not enough energy!", "Caviar_Dreams_Bold.ttf", 24.f);
    ASSERT_GT(a->getContentSize().width, 50.f);
    EXPECT_GT(a->getContentSize().height, 20.f);
    EXPECT_EQ(a->getLineCount(), 1);
    Label* two = Label::createWithTTF("Not enough energy!\nCollect some more!", "Caviar_Dreams_Bold.ttf",
                                      24.f, Size::ZERO, TextHAlignment::Center);
    EXPECT_EQ(two->getLineCount(), 2);
    Label* wrapped = Label::createWithTTF("Not enough energy! Collect some more!", "Caviar_Dreams_Bold.ttf",
                                          24.f, Size(120.f, 0.f));
    EXPECT_LE(wrapped->getContentSize().width, 120.f);
    EXPECT_GE(wrapped->getLineCount(), 3);
    // Changing text back and forth reuses the cached picture.
    Texture* first = a->getTexture();
    a->setString("12 m");
    a->setString("Not enough energy!");
    EXPECT_EQ(a->getTexture(), first);
    // An unknown font falls back to the default one instead of showing nothing.
    Label* fallback = Label::createWithTTF("abc", "NoSuchFont.ttf", 24.f);
    EXPECT_GT(fallback->getContentSize().width, 0.f);
}

// Past the cache's size, new texts take over old entries: a picture a label still shows must stay
// its own, a taken-over picture must get the new text's size, and an evicted text renders again.
TEST_F(HeadlessDrawing, LabelTextsPastTheCacheSizeKeepTheirOwnPictures) {
    ASSERT_TRUE(installTtfTextRasterizer());
    Label* shown = Label::createWithTTF("Stars: 7", "Caviar_Dreams_Bold.ttf", 24.f);
    // The frames drawn below drain the pool and would free a label held by nothing else. Holding
    // the picture as well keeps its address from being used again, so the pointer comparison after
    // the loop is meaningful.
    eng::RefPtr<Label> keep(shown);
    eng::RefPtr<Texture> shownPicture(shown->getTexture());
    const Size shownSize = shown->getContentSize();
    ASSERT_NE(shownPicture.get(), nullptr);

    Label* counter = Label::createWithTTF("0 m", "Caviar_Dreams_Bold.ttf", 24.f);
    eng::RefPtr<Label> keepCounter(counter);
    frames(1);  // drain the pool, so only the cache and the labels hold pictures
    // Each of the 600 texts is new, so old entries have to be taken over. The fresh label gives
    // the expected width, and the picture's pixel width must match it.
    for (int i = 1; i <= 600; ++i) {
        // Alternating short and long texts: a taken-over picture changes size.
        const std::string text =
            i % 2 ? std::to_string(i) + " m" : "Distance: " + std::to_string(i) + " metres";
        counter->setString(text);
        Label* fresh = Label::createWithTTF(text, "Caviar_Dreams_Bold.ttf", 24.f);
        ASSERT_EQ(counter->getContentSize().width, fresh->getContentSize().width) << text;
        ASSERT_NE(counter->getTexture(), nullptr);
        EXPECT_EQ(counter->getTexture()->getPixelsWide(), int(counter->getContentSize().width)) << text;
        // Drawing a frame frees the fresh labels made so far, so apart from the counter's current
        // picture theirs are left to the cache and can be taken over.
        if (i % 50 == 0) frames(1);
    }
    EXPECT_EQ(shown->getTexture(), shownPicture.get());
    EXPECT_EQ(shownPicture->getPixelsWide(), int(shownSize.width));
    EXPECT_EQ(shown->getContentSize().width, shownSize.width);

    // The first texts were evicted long ago: asking again renders them again, same size.
    const Size firstSize = Label::createWithTTF("1 m", "Caviar_Dreams_Bold.ttf", 24.f)->getContentSize();
    counter->setString("1 m");
    EXPECT_EQ(counter->getContentSize().width, firstSize.width);
    EXPECT_GT(firstSize.width, 0.f);
}

TEST_F(HeadlessDrawing, ShaderHelperKeepsTheNodeOnFailure) {
    DrawNode* d = DrawNode::create();
    // A failed load returns false and leaves the node's program as it was, here null.
    EXPECT_FALSE(kelvane::ShaderHelper::setShaderToDrawNode(d, "", "missing.fsh"));
    EXPECT_EQ(d->getProgram(), nullptr);
    EXPECT_FALSE(kelvane::ShaderHelper::setShaderToDrawNode(d, "missing.vsh", "sheet.plist"));
    EXPECT_EQ(d->getProgram(), nullptr);
    ShaderProgram* p = ShaderProgram::create(ShaderProgram::defaultVertexSource(), "void main() {}");
    ASSERT_NE(p, nullptr);
    d->setProgram(p);
    EXPECT_EQ(ShaderProgram::create("", "void main() {}"), nullptr);
    EXPECT_EQ(d->getProgram(), p);
    EXPECT_NE(ShaderProgram::defaultVertexSource().find("a_position"), std::string::npos);
}

TEST(Audio, RecordsWhatWasPlayedAndStopped) {
    AudioEngine& audio = AudioEngine::instance();
    audio.setBackend(nullptr);
    RecordingAudio* rec = RecordingAudio::current();
    ASSERT_NE(rec, nullptr);
    FileUtils::instance().setSearchPaths({std::string(ZW_SOURCE_ASSETS) + "/sound/"});
    audio.playBackgroundMusic("title.mp3", true);
    EXPECT_EQ(rec->currentMusic(), "title.mp3");
    EXPECT_TRUE(rec->isMusicLooping());
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    unsigned a = audio.playEffect("coin_1.mp3");
    unsigned b = audio.playEffect("coin_2.mp3", false, 1.5f);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    // Stopping removes an effect from the active list but not from the history: activeEffects()
    // holds only the second sound, while playedEffects() still lists both in playing order.
    audio.stopEffect(a);
    EXPECT_EQ(rec->activeEffects().size(), 1u);
    EXPECT_EQ(rec->activeEffects().begin()->second, "coin_2.mp3");
    EXPECT_EQ(rec->playedEffects(), (std::vector<std::string>{"coin_1.mp3", "coin_2.mp3"}));
    audio.stopAllEffects();
    audio.stopBackgroundMusic();
    EXPECT_TRUE(rec->activeEffects().empty());
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.setBackgroundMusicVolume(3.f);  // clamped
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.f);
    EXPECT_EQ(audio.playEffect(""), 0u);
}

}  // namespace

namespace {

TEST(HeadlessRenderTexture, ExistsButCannotReadOrSave) {
    Director::instance();
    RenderTexture* rt = RenderTexture::create(32, 32);
    // Creation succeeds without a render target, so callers learn of its absence from hasTarget()
    // or from the false that reading and saving return. render() must still be callable. A zero
    // width, by contrast, is refused at creation with null.
    ASSERT_NE(rt, nullptr);
    EXPECT_FALSE(rt->hasTarget());
    rt->render(Node::create());
    std::vector<uint8_t> px;
    EXPECT_FALSE(rt->readPixels(px));
    EXPECT_FALSE(rt->saveToFile("share.png"));
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}

}  // namespace
