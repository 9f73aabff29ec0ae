/*
 * Gives a node an offscreen target to draw into and a child sprite that shows the result. Sizes
 * are in design units, while the target has its own pixel size. Drawing happens between begin or
 * beginWithClear and end, with mBegun keeping pushes and pops on the renderer paired; render does
 * all three steps for one node. Without a target the node still exists, but drawing does nothing
 * and reading back fails.
 */
#include "engine/nodes/RenderTexture.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace eng {

RenderTexture* RenderTexture::create(int width, int height, float pixelScale) {
    auto* rt = new RenderTexture();
    if (!rt->initWith(width, height, pixelScale)) {
        rt->release();
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

bool RenderTexture::initWith(int width, int height, float pixelScale) {
    // Written as a negated comparison so that NaN is refused too.
    if (width <= 0 || height <= 0 || !(pixelScale > 0.f)) {
        ENG_LOGE("RenderTexture: bad size %dx%d (scale %g)", width, height, double(pixelScale));
        return false;
    }
    init();
    mDesignSize = Size(float(width), float(height));
    setContentSize(mDesignSize);
    setAnchorPoint({0.f, 0.f});
    Renderer* r = getRenderer();
    if (r)
        mTarget = r->createRenderTarget(int(std::lround(width * pixelScale)),
                                        int(std::lround(height * pixelScale)));
    // Counts as success, so callers get a usable node when there is no renderer; only reading and
    // saving report failure.
    if (!mTarget) {
        ENG_LOGW("RenderTexture: no offscreen target on this renderer; drawing into it does nothing");
        return true;
    }
    Sprite* s = Sprite::createWithTexture(mTarget->getTexture());
    if (s) {
        s->setAnchorPoint({0.f, 0.f});
        // Undoes the pixel scale: 100 units at scale 1.5 give a target 150 pixels wide, shown 100
        // units wide again.
        s->setScale(1.f / pixelScale);
        mSprite = s;
        addChild(s);
    }
    return true;
}

int RenderTexture::getPixelWidth() const {
    return mTarget ? mTarget->getPixelWidth() : 0;
}
int RenderTexture::getPixelHeight() const {
    return mTarget ? mTarget->getPixelHeight() : 0;
}

// Can be null, so each caller checks the result before using it.
Renderer* RenderTexture::getRenderer() const {
    return Director::hasInstance() ? Director::instance().getRenderer() : nullptr;
}

// A second begin before end is ignored, so a single end closes the pass. No clear colour is handed
// over, unlike in beginWithClear.
void RenderTexture::begin() {
    Renderer* r = getRenderer();
    if (!mTarget || !r || mBegun) return;
    r->pushRenderTarget(mTarget.get(), mDesignSize, nullptr);
    mBegun = true;
}

void RenderTexture::beginWithClear(float red, float green, float blue, float alpha) {
    Renderer* r = getRenderer();
    if (!mTarget || !r || mBegun) return;
    Color4F c(red, green, blue, alpha);
    r->pushRenderTarget(mTarget.get(), mDesignSize, &c);
    mBegun = true;
}

// Does nothing without a begin that took effect, so it cannot pop a target pushed by someone else.
void RenderTexture::end() {
    Renderer* r = getRenderer();
    if (!mBegun || !r) return;
    r->popRenderTarget();
    mBegun = false;
}

void RenderTexture::render(Node* node, const Color4F& clear) {
    if (!node) return;
    beginWithClear(clear.r, clear.g, clear.b, clear.a);
    // Drawn with the identity transform, full opacity and white, so nothing is inherited from the
    // node's parents. mBegun is false here if there is no target.
    if (mBegun) node->visit(*getRenderer(), AffineTransform::identity(), 255, Color3B::WHITE);
    end();
}

bool RenderTexture::readPixels(std::vector<uint8_t>& rgba) {
    Renderer* r = getRenderer();
    if (!mTarget || !r) {
        ENG_LOGE("RenderTexture::readPixels: no offscreen target (headless)");
        return false;
    }
    return r->readTargetPixels(mTarget.get(), rgba);
}

// An absolute path is used as given; a relative one is normalized and placed under the writable
// directory.
bool RenderTexture::saveToFile(const std::string& path, bool withAlpha) {
    if (path.empty()) return false;
    std::vector<uint8_t> rgba;
    if (!readPixels(rgba)) {
        ENG_LOGE("RenderTexture::saveToFile: nothing to save to %s", path.c_str());
        return false;
    }
    // Every fourth byte, starting at index 3, is alpha. Only the copy read back is made opaque;
    // the target and the colour bytes stay as they are.
    if (!withAlpha)
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    std::string full = path;
    if (!FileUtils::isAbsolutePath(path)) {
        // Relative names stay inside the writable directory.
        std::string normal;
        if (!FileUtils::normalizePath(path, normal) || normal.empty()) {
            ENG_LOGE("RenderTexture::saveToFile: path leaves the writable directory: %s", path.c_str());
            return false;
        }
        full = FileUtils::instance().getWritablePath() + normal;
    }
    if (!TextureCache::instance().getBackend().savePng(full, rgba.data(), getPixelWidth(),
                                                       getPixelHeight())) {
        ENG_LOGE("RenderTexture::saveToFile: cannot write %s", full.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
