// Draws node trees into an offscreen picture, which can be shown (getSprite), read back the right
// way up, or saved as a PNG with alpha (the score picture to share). Needs a renderer with render
// targets; headless, creation still succeeds but drawing does nothing and reading and saving
// return false with a log line.
//
//   auto* rt = RenderTexture::create(320, 480);
//   rt->beginWithClear(0, 0, 0, 0);
//   someNode->visit(*rt->getRenderer(), AffineTransform::identity(), 255, Color3B::WHITE);
//   rt->end();
//   rt->saveToFile("share.png");   // relative: in the writable directory
// or simply rt->render(node, clearColor).
#pragma once

#include <string>
#include <vector>

#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"

namespace eng {

class RenderTexture : public Node {
public:
    // width x height design points, pixelScale pixels per point (1: one pixel per point).
    static RenderTexture* create(int width, int height, float pixelScale = 1.f);

    bool hasTarget() const { return mTarget != nullptr; }
    int getPixelWidth() const;
    int getPixelHeight() const;
    // The renderer nodes are drawn with between begin and end (the director's).
    Renderer* getRenderer() const;

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // begin with a clear, visit the node (at its own position) and end.
    void render(Node* node, const Color4F& clear = Color4F(0.f, 0.f, 0.f, 0.f));

    // Straight-alpha RGBA, top row first.
    bool readPixels(std::vector<uint8_t>& rgba);
    // withAlpha false writes every pixel opaque. A relative path is in the writable directory.
    bool saveToFile(const std::string& path, bool withAlpha = true);

    // Shows the picture (child of this node, at its origin).
    Sprite* getSprite() const { return mSprite.get(); }

protected:
    bool initWith(int width, int height, float pixelScale);
    RefPtr<RenderTarget> mTarget;
    RefPtr<Sprite> mSprite;
    Size mDesignSize;
    bool mBegun = false;
};

}  // namespace eng
