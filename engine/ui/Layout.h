// A panel: a container widget with an optional background (a colour, a picture stretched over
// its rectangle, or both: the colour is drawn first) that can clip its children to its rectangle.
// Panels anchor at their bottom-left and do not take touches unless told to.
#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace eng {
class Renderer;
}

namespace eng::ui {

class Layout : public Widget {
public:
    static Layout* create();
    bool init() override;

    void setBackGroundColor(const Color3B& color);
    void setBackGroundColorOpacity(uint8_t opacity) { mBackgroundOpacity = opacity; }
    void setBackGroundColorEnabled(bool on) { mBackgroundColorEnabled = on; }
    bool isBackGroundColorEnabled() const { return mBackgroundColorEnabled; }
    const Color3B& getBackGroundColor() const { return mBackgroundColor; }
    uint8_t getBackGroundColorOpacity() const { return mBackgroundOpacity; }
    // A picture (sprite-frame name or file); "" removes it. False when it cannot be found.
    bool setBackGroundImage(const std::string& picture);
    const std::string& getBackGroundImage() const { return mBackgroundPicture; }

    void setClippingEnabled(bool on) { mClipping = on; }
    bool isClippingEnabled() const override { return mClipping; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
               const Color3B& parentColor) override;

protected:
    // Draws what lies behind the children (background); world is this node's transform.
    virtual void drawBackground(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
                                const Color3B& color);
    // Draws what lies in front of the children (scroll bars).
    virtual void drawForeground(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
                                const Color3B& color) {}

    bool mClipping = false;
    bool mBackgroundColorEnabled = false;
    Color3B mBackgroundColor = Color3B::WHITE;
    uint8_t mBackgroundOpacity = 255;
    std::string mBackgroundPicture;
    RefPtr<Node> mBackgroundImage;  // a sprite, drawn by hand (not a child)
};

}  // namespace eng::ui
