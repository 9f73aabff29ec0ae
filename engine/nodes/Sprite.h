// A textured rectangle: a whole picture, or a frame of a sprite sheet (possibly rotated in the
// sheet and trimmed), or any rectangle of a texture set at run time (route lines cut their last
// piece that way). The content size is the frame's untrimmed size in points; a trimmed frame is
// drawn at its offset inside it.
#pragma once

#include <string>

#include "engine/nodes/Node.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"

namespace eng {

class Sprite : public Node {
public:
    // An empty sprite (no texture, draws nothing until given one).
    static Sprite* create();
    // By picture file (asset name); nullptr with a log line when the picture cannot be loaded.
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame from SpriteFrameCache (which falls back to the file of that name).
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithTexture(Texture* texture, const Rect& rect, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);

    void setSpriteFrame(SpriteFrame* frame);
    // Logs and keeps the current frame when the name is unknown.
    void setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const;

    // The whole texture (content size follows); nullptr clears the sprite.
    void setTexture(Texture* texture);
    void setTexture(const std::string& file);
    Texture* getTexture() const { return mTexture.get(); }

    // rect in texture pixels (origin top-left); the content size becomes the rect's size, or
    // untrimmedSize when given (the rect is then centred in it).
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return mRect; }
    bool isTextureRectRotated() const { return mRectRotated; }

    void setFlippedX(bool on) { mFlippedX = on; }
    void setFlippedY(bool on) { mFlippedY = on; }
    bool isFlippedX() const { return mFlippedX; }
    bool isFlippedY() const { return mFlippedY; }

    void setBlendFunc(const BlendFunc& blend) { mBlend = blend; }
    const BlendFunc& getBlendFunc() const { return mBlend; }
    // A custom program (nullptr: the default one). Retained.
    void setProgram(ShaderProgram* program);
    ShaderProgram* getProgram() const;

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
              const Color3B& color) override;
    std::string getDescription() const override;

    // The four vertices as drawn (bottom-left, bottom-right, top-left, top-right), for tests and
    // batching nodes.
    void fillQuad(const AffineTransform& transform, const Color4B& color, Vertex out[4]) const;

protected:
    void updateQuadGeometry();

    RefPtr<Texture> mTexture;
    mutable RefPtr<SpriteFrame> mFrame;  // the frame last set, if any
    RefPtr<ShaderProgram> mProgram;
    Rect mRect;
    bool mRectRotated = false;
    Vec2 mFrameOffset;  // of the trimmed rect's centre from the content's centre, y up
    bool mFlippedX = false;
    bool mFlippedY = false;
    BlendFunc mBlend = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace eng
