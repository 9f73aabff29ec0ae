#include "engine/nodes/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <list>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

constexpr size_t kCacheEntries = 256;
// Pixels per point are kept within these, and a picture's side within kMaxPictureSide pixels (a
// long wrapped text on a very large window would otherwise ask for a texture GL cannot make).
constexpr float kMinRasterScale = 0.25f;
constexpr float kMaxRasterScale = 8.f;
constexpr int kMaxPictureSide = 4096;
// The rasterised pixels kept between texts (a 512 x 512 picture): game texts stay far below it.
constexpr size_t kKeptBitmapBytes = size_t(512) * 512 * 4;

bool gRasterAtViewScale = false;
bool gRasterWhenDrawn = false;
float gCacheScale = 1.f;  // the scale the cached pictures were made at

struct CachedText {
    RefPtr<Texture> texture;
    Size size;               // points
    float lineHeight = 0.f;  // points
    float scale = 1.f;       // the picture's pixels per point
    // Measured, not rasterised yet: the first label to draw it makes the picture. `texture` may
    // still hold an older text's picture, to be refilled then.
    bool pending = false;
};

// Least-recently-used rendered texts, keyed by text and style. Once full, a new text takes over
// the least recently used entry with its storage (list and index nodes, key string, and its
// texture when no label shows it), so a changing number renders without allocating the cache's
// own bookkeeping.
class TextCache {
public:
    static TextCache& instance() {
        static TextCache c;
        return c;
    }
    // Writes the key of a text in a style at a raster scale into `key` (kept by the caller, so
    // its capacity stays).
    static void keyOf(std::string_view text, const TextStyle& s, float scale, std::string& key) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "|%g|%d|%g|%g|", double(s.fontSize), int(s.alignment),
                      double(s.maxLineWidth), double(scale));
        key.assign(s.fontPath);
        key.append(buf);
        key.append(text);
    }
    CachedText* find(std::string_view key) {
        auto it = mIndex.find(key);
        if (it == mIndex.end()) return nullptr;
        mOrder.splice(mOrder.begin(), mOrder, it->second);
        return &it->second->value;
    }
    // The entry for a key, made the most recently used. An entry taken over from another text
    // still holds that text's texture, for the caller to refill or drop.
    CachedText& insert(std::string_view key) {
        if (auto it = mIndex.find(key); it != mIndex.end()) {
            mOrder.splice(mOrder.begin(), mOrder, it->second);
            return it->second->value;
        }
        if (mOrder.size() < kCacheEntries) {
            // A spare entry and index node made with the cache (see TextCache()), so the first
            // texts seen allocate no bookkeeping either.
            if (mSpare.empty()) mSpare.emplace_front();
            mOrder.splice(mOrder.begin(), mSpare, mSpare.begin());
            mOrder.front().key.assign(key);
            if (!mSpareNodes.empty()) {
                auto node = std::move(mSpareNodes.back());
                mSpareNodes.pop_back();
                node.key() = std::string_view(mOrder.front().key);
                node.mapped() = mOrder.begin();
                mIndex.insert(std::move(node));
            } else {
                mIndex.emplace(std::string_view(mOrder.front().key), mOrder.begin());
            }
            return mOrder.front().value;
        }
        auto last = std::prev(mOrder.end());
        auto node = mIndex.extract(std::string_view(last->key));
        last->key.assign(key);
        mOrder.splice(mOrder.begin(), mOrder, last);
        node.key() = std::string_view(last->key);  // the view follows the key's storage
        node.mapped() = mOrder.begin();
        mIndex.insert(std::move(node));
        return last->value;
    }
    // Drops every text and its texture; the storage goes back to the spares.
    void clear() {
        while (!mIndex.empty()) mSpareNodes.push_back(mIndex.extract(mIndex.begin()));
        for (Entry& e : mOrder) {
            e.key.clear();
            e.value = CachedText{};
        }
        mSpare.splice(mSpare.begin(), mOrder);
    }

private:
    // Longer keys grow their string once; most game texts (font path, style and a short text) fit.
    static constexpr size_t kKeyReserve = 96;

    TextCache() {
        // Every entry's storage is made up front: its list node and key, and its index node (made
        // by inserting under a placeholder key and taken out again).
        mIndex.reserve(kCacheEntries);
        for (size_t i = 0; i < kCacheEntries; ++i) {
            mSpare.emplace_front();
            Entry& e = mSpare.front();
            e.key.reserve(kKeyReserve);
            e.key.assign(std::to_string(i));
            mIndex.emplace(std::string_view(e.key), mSpare.begin());
        }
        mSpareNodes.reserve(kCacheEntries);
        while (!mIndex.empty()) mSpareNodes.push_back(mIndex.extract(mIndex.begin()));
        for (Entry& e : mSpare) e.key.clear();
    }

    struct Entry {
        std::string key;
        CachedText value;
    };
    std::list<Entry> mOrder;  // most recently used first
    std::list<Entry> mSpare;  // entries not used yet
    std::vector<std::unordered_map<std::string_view, std::list<Entry>::iterator>::node_type> mSpareNodes;
    // Keys are views of the entries' own key strings (list nodes never move).
    std::unordered_map<std::string_view, std::list<Entry>::iterator> mIndex;
};

std::string resolveFont(const std::string& name) {
    FileUtils& files = FileUtils::instance();
    if (!name.empty() && files.isFileExist(name)) return files.fullPathForFilename(name);
    size_t slash = name.rfind('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (!base.empty() && files.isFileExist("fonts/" + base))
        return files.fullPathForFilename("fonts/" + base);
    if (files.isFileExist("fonts/default.ttf")) {
        ENG_LOGW("Label: font %s not found; using fonts/default.ttf", name.c_str());
        return files.fullPathForFilename("fonts/default.ttf");
    }
    ENG_LOGE("Label: font %s not found", name.c_str());
    return "";
}

// The height of one line of a style (in points; `pixels` is the style at the picture's scale):
// the rasterised height of a single line of its font.
float lineHeightAt(const TextStyle& points, const TextStyle& pixels, float pictureScale) {
    static std::string probeKey;
    TextCache& cache = TextCache::instance();
    TextCache::keyOf("\x01line", points, pictureScale, probeKey);
    if (const CachedText* ph = cache.find(probeKey)) return ph->lineHeight;
    TextBitmap probe;
    TextStyle one = pixels;
    one.maxLineWidth = 0.f;
    TextRasterizer::instance()->render("", one, probe);
    const float lineHeight = float(probe.height) / pictureScale;
    CachedText& p = cache.insert(probeKey);
    p.texture = nullptr;
    p.size = Size::ZERO;
    p.lineHeight = lineHeight;
    p.scale = pictureScale;
    p.pending = false;
    return lineHeight;
}

TextBitmap& keptBitmap() {
    static TextBitmap bmp;
    return bmp;
}

// Puts a text's picture into its cache entry: into the texture the entry holds when no label
// shows that one any more, else into a new one.
void fillPicture(CachedText& entry, const TextBitmap& bmp) {
    if (bmp.width <= 0 || bmp.height <= 0) {
        entry.texture = nullptr;
    } else if (!entry.texture || entry.texture->getReferenceCount() > 1 ||
               !entry.texture->updatePixels(bmp.rgba.data(), bmp.width, bmp.height)) {
        // A texture that a label still shows keeps its picture; this text gets its own.
        entry.texture = Texture::createWithPixels(bmp.rgba.data(), bmp.width, bmp.height);
    }
}

}  // namespace

void Label::purgeCache() {
    TextCache::instance().clear();
}

void Label::setRasterAtViewScale(bool on) {
    gRasterAtViewScale = on;
}

void Label::setRasterWhenDrawn(bool on) {
    gRasterWhenDrawn = on;
}

float Label::rasterScale() {
    if (!gRasterAtViewScale || !Director::hasInstance()) return 1.f;
    const float s = Director::instance().getScaleFactor();
    if (!(s > 0.f)) return 1.f;
    return std::clamp(s, kMinRasterScale, kMaxRasterScale);
}

void Label::refreshRasterScale() {
    if (mRasterScaleAsked != rasterScale()) relayout();
}

void Label::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
                  const Color3B& parentColor) {
    refreshRasterScale();  // before the transform is made: the content size may change
    Node::visit(renderer, parentTransform, parentOpacity, parentColor);
}

Label* Label::create() {
    return createNode<Label>();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment alignment) {
    auto* l = new Label();
    l->init();
    l->mText = text;
    l->mFontFile = fontFile;
    l->mStyle.fontPath = resolveFont(fontFile);
    l->mStyle.fontSize = fontSize;
    l->mStyle.alignment = alignment;
    l->mStyle.maxLineWidth = dimensions.width > 0.f ? dimensions.width : 0.f;
    l->relayout();
    l->autorelease();
    return l;
}

bool Label::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void Label::setString(std::string_view text) {
    if (text == mText) return;
    mText.assign(text);  // keeps the capacity of earlier texts
    relayout();
}

void Label::setFontFile(const std::string& fontFile) {
    if (fontFile == mFontFile) return;
    mFontFile = fontFile;
    mStyle.fontPath = resolveFont(fontFile);
    relayout();
}

void Label::setFontSize(float size) {
    if (size == mStyle.fontSize || size <= 0.f) return;
    mStyle.fontSize = size;
    relayout();
}

void Label::setMaxLineWidth(float width) {
    if (width < 0.f) width = 0.f;
    if (width == mStyle.maxLineWidth) return;
    mStyle.maxLineWidth = width;
    relayout();
}

void Label::setAlignment(TextHAlignment alignment) {
    if (alignment == mStyle.alignment) return;
    mStyle.alignment = alignment;
    relayout();
}

int Label::getLineCount() const {
    if (mLineHeight <= 0.f) return 1;
    return std::max(1, int(std::lround(mContentSize.height / mLineHeight)));
}

void Label::relayout() {
    const float scale = rasterScale();
    mRasterScaleAsked = scale;
    mPictureScale = scale;
    mPicturePending = false;
    TextRasterizer* raster = TextRasterizer::instance();
    if (!raster || mStyle.fontPath.empty()) {
        // No way to rasterise: an estimate keeps layouts sensible.
        static bool warned = false;
        if (!raster && !warned) {
            warned = true;
            ENG_LOGW("Label: no text rasteriser installed; sizes are estimates");
        }
        int lines = 1, longest = 0, current = 0;
        for (char c : mText) {
            if (c == '\n') {
                ++lines;
                current = 0;
            } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                longest = std::max(longest, ++current);
            }
        }
        mTexture = nullptr;
        mLineHeight = std::ceil(mStyle.fontSize * 1.2f);
        setContentSize({std::ceil(longest * mStyle.fontSize * 0.55f), lines * mLineHeight});
        return;
    }
    TextCache& cache = TextCache::instance();
    // Pictures made at another scale are not drawn again: their memory goes at once.
    if (scale != gCacheScale) {
        cache.clear();
        gCacheScale = scale;
    }
    // Lookups build their keys in these, so a text seen before costs no allocation.
    static std::string key;
    TextCache::keyOf(mText, mStyle, scale, key);
    if (const CachedText* hit = cache.find(key)) {
        mTexture = hit->pending ? nullptr : hit->texture;
        mPicturePending = hit->pending;
        mLineHeight = hit->lineHeight;
        mPictureScale = hit->scale;
        setContentSize(hit->size);
        return;
    }
    // The style in pixels: the rasteriser sizes and wraps in the picture's pixels.
    static TextStyle pixels;
    pixels.fontPath.assign(mStyle.fontPath);
    pixels.alignment = mStyle.alignment;
    float pictureScale = scale;
    pixels.fontSize = mStyle.fontSize * pictureScale;
    pixels.maxLineWidth = mStyle.maxLineWidth * pictureScale;
    // Where pictures are drawn, a text whose size is known without rasterising it is rasterised
    // when it is first drawn: its picture costs the frame's drawing, not the update that set it
    // (and nothing at all for a text replaced before it shows).
    int measuredWidth = 0, measuredHeight = 0;
    if (gRasterWhenDrawn && raster->measure(mText, pixels, measuredWidth, measuredHeight) &&
        std::max(measuredWidth, measuredHeight) <= kMaxPictureSide) {
        const float lineHeight = lineHeightAt(mStyle, pixels, pictureScale);
        CachedText& entry = cache.insert(key);
        entry.size = Size(float(measuredWidth) / pictureScale, float(measuredHeight) / pictureScale);
        entry.lineHeight = lineHeight;
        entry.scale = pictureScale;
        entry.pending = true;
        mTexture = nullptr;
        mPicturePending = true;
        mLineHeight = lineHeight;
        mPictureScale = pictureScale;
        setContentSize(entry.size);
        return;
    }
    // One bitmap for every text: the rasteriser resizes its pixels, so a changing number refills
    // the storage of the last one instead of allocating its own (a very large picture's storage
    // is let go once it is uploaded, see below).
    TextBitmap& bmp = keptBitmap();
    if (!raster->render(mText, pixels, bmp)) {
        mTexture = nullptr;
        setContentSize(Size::ZERO);
        return;
    }
    const int side = std::max(bmp.width, bmp.height);
    if (side > kMaxPictureSide && pictureScale > 1.f) {
        // Too large a picture for GL: this text is made at the scale that fits (or at 1).
        pictureScale = std::max(1.f, pictureScale * float(kMaxPictureSide) / float(side));
        pixels.fontSize = mStyle.fontSize * pictureScale;
        pixels.maxLineWidth = mStyle.maxLineWidth * pictureScale;
        if (!raster->render(mText, pixels, bmp)) {
            mTexture = nullptr;
            setContentSize(Size::ZERO);
            return;
        }
    }
    const float lineHeight = lineHeightAt(mStyle, pixels, pictureScale);
    CachedText& entry = cache.insert(key);
    entry.size = Size(float(bmp.width) / pictureScale, float(bmp.height) / pictureScale);
    entry.lineHeight = lineHeight;
    entry.scale = pictureScale;
    entry.pending = false;
    fillPicture(entry, bmp);
    mTexture = entry.texture;
    mLineHeight = entry.lineHeight;
    mPictureScale = entry.scale;
    setContentSize(entry.size);
    if (bmp.rgba.capacity() > kKeptBitmapBytes) std::vector<uint8_t>().swap(bmp.rgba);
}

void Label::makePicture() {
    if (!mPicturePending) return;
    mPicturePending = false;
    TextRasterizer* raster = TextRasterizer::instance();
    if (!raster) return;
    TextCache& cache = TextCache::instance();
    static std::string key;
    TextCache::keyOf(mText, mStyle, mRasterScaleAsked, key);
    CachedText* entry = cache.find(key);
    if (entry && !entry->pending) {
        mTexture = entry->texture;  // another label showing this text made it first
        return;
    }
    static TextStyle pixels;
    pixels.fontPath.assign(mStyle.fontPath);
    pixels.alignment = mStyle.alignment;
    pixels.fontSize = mStyle.fontSize * mPictureScale;
    pixels.maxLineWidth = mStyle.maxLineWidth * mPictureScale;
    TextBitmap& bmp = keptBitmap();
    if (!raster->render(mText, pixels, bmp)) {
        mTexture = nullptr;
        return;
    }
    if (!entry) {
        // The cache let the measured text go before it was drawn.
        entry = &cache.insert(key);
        entry->lineHeight = mLineHeight;
        entry->scale = mPictureScale;
    }
    entry->pending = false;
    entry->size = Size(float(bmp.width) / mPictureScale, float(bmp.height) / mPictureScale);
    fillPicture(*entry, bmp);
    mTexture = entry->texture;
    if (bmp.rgba.capacity() > kKeptBitmapBytes) std::vector<uint8_t>().swap(bmp.rgba);
    // The measurement is the picture's size; should a rasteriser ever disagree, the picture wins.
    if (entry->size.width != mContentSize.width || entry->size.height != mContentSize.height) {
        ENG_LOGW("Label: \"%s\" measured %gx%g points, rasterised %gx%g", mText.c_str(),
                 double(mContentSize.width), double(mContentSize.height), double(entry->size.width),
                 double(entry->size.height));
        setContentSize(entry->size);
    }
}

Texture* Label::getTexture() {
    makePicture();
    return mTexture.get();
}

void Label::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity, const Color3B& color) {
    if (opacity == 0 || mTextColor.a == 0) return;
    makePicture();
    if (!mTexture) return;
    const uint8_t a = uint8_t(unsigned(opacity) * mTextColor.a / 255);
    const Color3B rgb{uint8_t(unsigned(color.r) * mTextColor.r / 255),
                      uint8_t(unsigned(color.g) * mTextColor.g / 255),
                      uint8_t(unsigned(color.b) * mTextColor.b / 255)};
    const Color4B c = mBlend.src == BlendFactor::One ? premultiplied(rgb, a) : Color4B(rgb, a);
    const float w = mContentSize.width, h = mContentSize.height;
    float tx = t.tx, ty = t.ty;
    if (gRasterAtViewScale && t.b == 0.f && t.c == 0.f && std::fabs(t.a - 1.f) < 1e-4f &&
        std::fabs(t.d - 1.f) < 1e-4f && Director::hasInstance() &&
        mPictureScale == Director::instance().getScaleFactor()) {
        // One texel falls on one pixel: the picture goes on whole pixels, since a fraction of a
        // pixel off would have the filter blur every edge of the text.
        tx = std::round(tx * mPictureScale) / mPictureScale;
        ty = std::round(ty * mPictureScale) / mPictureScale;
    }
    const float xs[4] = {0.f, w, 0.f, w}, ys[4] = {0.f, 0.f, h, h};
    const float us[4] = {0.f, 1.f, 0.f, 1.f}, vs[4] = {1.f, 1.f, 0.f, 0.f};
    Vertex q[4];
    for (int i = 0; i < 4; ++i) {
        q[i].x = t.a * xs[i] + t.c * ys[i] + tx;
        q[i].y = t.b * xs[i] + t.d * ys[i] + ty;
        q[i].u = us[i];
        q[i].v = vs[i];
        q[i].color = c;
    }
    DrawState s;
    s.texture = mTexture.get();
    s.blend = mBlend;
    renderer.drawQuads(s, q, 1);
}

std::string Label::getDescription() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<Label tag=%d name=\"", mTag);
    return buf + mName + "\" text=\"" + mText + "\">";
}

}  // namespace eng
