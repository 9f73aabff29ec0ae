/*
 * Builds, sizes, restyles and draws the sprites, labels, particle systems and flat rectangles that
 * widgets show. Nodes pass in and out as plain Node pointers, and functions that need a sprite or
 * a label check the type with dynamic_cast, then fall back or do nothing on a mismatch. A picture
 * is created, fitted to its owner's size and then drawn through visitRenderer. What lasts between
 * calls lies in the nodes themselves and in the shared frame, texture and file singletons.
 */
#include "engine/ui/UiDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"

namespace eng::ui::draw {

namespace {
const char* kDefaultFont = "fonts/default.ttf";

// Maps 1 to centre and 2 to right; 0 and every other value fall to left.
TextHAlignment toAlignment(int a) {
    return a == 1 ? TextHAlignment::Center : (a == 2 ? TextHAlignment::Right : TextHAlignment::Left);
}
}  // namespace

Node* createPicture(const std::string& picture) {
    // An empty name is a valid request for a blank sprite, so it has to be handled before
    // pictureExists, which answers false for it.
    if (picture.empty()) return Sprite::create();
    if (!pictureExists(picture)) {
        ENG_LOGW("ui: picture not found: %s", picture.c_str());
        return nullptr;
    }
    return Sprite::createWithSpriteFrameName(picture);
}

// The frame cache is asked before the file system, so a loaded frame wins over a file of the same
// name. When the result is false, size is left untouched.
bool pictureExists(const std::string& picture, Size* size) {
    if (picture.empty()) return false;
    if (SpriteFrame* f = SpriteFrameCache::instance().findSpriteFrame(picture)) {
        if (size) *size = f->getOriginalSize();
        return true;
    }
    if (!FileUtils::instance().isFileExist(picture)) return false;
    if (size) {
        // Only a caller that wants the size pays for loading the texture. If the load fails, the
        // size is zero but the result is still true, because the file exists.
        Texture* t = TextureCache::instance().addImage(picture);
        *size = t ? t->getContentSize() : Size{};
    }
    return true;
}

Size pictureSize(Node* picture) {
    if (auto* s = dynamic_cast<Sprite*>(picture))
        if (SpriteFrame* f = s->getSpriteFrame()) return f->getOriginalSize();
    return picture ? picture->getContentSize() : Size{};
}

void fitPicture(Node* picture, const Size& size) {
    if (!picture) return;
    picture->setAnchorPoint({0.f, 0.f});
    picture->setPosition(0.f, 0.f);
    // The scale is target over own size: a 50x20 picture over 100x10 gets 2 and 0.5. A side
    // without extent keeps scale 1, which avoids dividing by zero.
    Size own = pictureSize(picture);
    picture->setScale(own.width > 0.f ? size.width / own.width : 1.f,
                      own.height > 0.f ? size.height / own.height : 1.f);
}

SpriteFrame* pictureFrame(Node* picture) {
    auto* s = dynamic_cast<Sprite*>(picture);
    return s ? s->getSpriteFrame() : nullptr;
}

void fitCroppedPicture(Node* picture, SpriteFrame* whole, const Size& size, float fraction, bool fromRight) {
    auto* s = dynamic_cast<Sprite*>(picture);
    if (!s || !whole) {
        fitPicture(picture, size);
        return;
    }
    // Back to the whole picture before fitting and cutting: fitting against the part the last
    // call left, and cutting that part again, would shrink the picture on every call.
    s->setSpriteFrame(whole);
    fitPicture(s, size);
    fraction = clampf(fraction, 0.f, 1.f);
    // A rotated frame stays whole at any fraction, as a full bar does.
    if (fraction >= 1.f || whole->isRotated()) return;
    Rect r = whole->getRect();
    const float w = r.size.width * fraction;
    // Example from the right: a 100 wide untrimmed frame over a width of 200 at 0.25 has scale 2
    // and w 25. The rect starts 75 further right, and the sprite moves to (100 - 25) * 2 = 150, so
    // it covers 150 to 200.
    if (fromRight) r.origin.x += r.size.width - w;
    r.size.width = w;
    // The sprite's own size shrinks with the rect; scale against the whole picture stays.
    const float scaleX = s->getScaleX();
    s->setTextureRect(r, false, r.size);
    s->setScaleX(scaleX);
    if (fromRight) s->setPositionX((whole->getOriginalSize().width - w) * scaleX);
}

void drawColorRect(Renderer& renderer, const AffineTransform& world, const Size& size, const Color3B& color,
                   uint8_t opacity) {
    if (opacity == 0 || size.width <= 0.f || size.height <= 0.f) return;
    const Color4B c = premultiplied(color, opacity);
    const Vec2 corners[4] = {{0.f, 0.f}, {size.width, 0.f}, {0.f, size.height}, {size.width, size.height}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        // The corners are transformed here, so the quad goes to the renderer in world coordinates
        // with a default draw state.
        Vec2 p = world.apply(corners[i]);
        v[i].x = p.x;
        v[i].y = p.y;
        v[i].color = c;
    }
    renderer.drawQuads(DrawState{}, v, 1);
}

Node* createLabel(const TextStyle& style) {
    // Only the area's width reaches the label, as its wrapping width; the height is passed as 0 so
    // that the text decides it.
    Label* l = Label::createWithTTF(style.text, style.font.empty() ? kDefaultFont : style.font,
                                    style.fontSize, Size{style.area.width, 0.f}, toAlignment(style.hAlign));
    if (l) l->setTextColor(Color4B(style.color, 255));
    return l;
}

void updateLabel(Node* label, const TextStyle& style) {
    auto* l = dynamic_cast<Label*>(label);
    if (!l) return;
    // Both branches of the conditional below must be std::string objects for the reference to bind
    // directly; the bare char pointer would build a temporary string on each call.
    static const std::string kDefault(kDefaultFont);
    const std::string& font = style.font.empty() ? kDefault : style.font;  // no copy of either
    // Each property but the colour is compared first, so restyling with an unchanged style does
    // not call the other setters.
    if (l->getFontFile() != font) l->setFontFile(font);
    if (l->getFontSize() != style.fontSize) l->setFontSize(style.fontSize);
    if (l->getMaxLineWidth() != style.area.width) l->setMaxLineWidth(style.area.width);
    if (l->getHorizontalAlignment() != toAlignment(style.hAlign)) l->setAlignment(toAlignment(style.hAlign));
    l->setTextColor(Color4B(style.color, 255));
    if (l->getString() != style.text) l->setString(style.text);
    l->refreshRasterScale();  // the widget lays itself out by the label's size next
}

Size labelSize(Node* label) {
    return label ? label->getContentSize() : Size{};
}

float measureText(const std::string& text, const std::string& font, float fontSize) {
    if (text.empty()) return 0.f;
    // Measures by building a label without a wrapping width, so each call with text costs a label.
    // A label that cannot be created counts as width 0.
    Label* l = Label::createWithTTF(text, font.empty() ? kDefaultFont : font, fontSize);
    return l ? l->getContentSize().width : 0.f;
}

bool fontExists(const std::string& font) {
    // An empty name counts as existing because createLabel and measureText replace it with the
    // default font.
    return font.empty() || FileUtils::instance().isFileExist(font);
}

Node* createParticle(const std::string& file, bool autoPlay) {
    // A file that is already parsed skips the file system check.
    if (!ParticleSystem::isFileParsed(file) && !particleExists(file)) {
        ENG_LOGW("ui: particle file not found: %s", file.c_str());
        return nullptr;
    }
    ParticleSystem* p = ParticleSystem::create(file);
    if (p && !autoPlay) p->stopSystem();
    return p;
}

bool particleExists(const std::string& file) {
    return !file.empty() && FileUtils::instance().isFileExist(file);
}

bool loadSpriteSheet(const std::string& plist) {
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    // The sheet is added only if it is not loaded yet, so repeated calls are cheap and still
    // return true.
    return cache.isSpriteFramesWithFileLoaded(plist) || cache.addSpriteFramesWithFile(plist);
}

void setPicture(Node* sprite, const std::string& picture) {
    if (auto* s = dynamic_cast<Sprite*>(sprite)) s->setSpriteFrame(picture);
}

void visitRenderer(Node* renderer, Renderer& r, const AffineTransform& ownerWorld, uint8_t opacity,
                   const Color3B& color) {
    if (renderer) renderer->visit(r, ownerWorld, opacity, color);
}

}  // namespace eng::ui::draw
