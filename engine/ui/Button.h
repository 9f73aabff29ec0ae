// A push button: a normal, a pressed and a disabled picture (each a sprite-frame name or a file),
// and a title text centred on it. While pressed it shows the pressed picture, or the normal one
// scaled up by the zoom scale; disabled or not bright it shows the disabled picture (the normal
// one greyed when there is none). Its size is the normal picture's (without one, its title's)
// unless set from outside.
#pragma once

#include <string>

#include "engine/ui/UiDraw.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    bool init() override;

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled);
    void loadTextureNormal(const std::string& picture);
    void loadTexturePressed(const std::string& picture);
    void loadTextureDisabled(const std::string& picture);
    const std::string& getNormalPicture() const { return mNormalName; }
    const std::string& getPressedPicture() const { return mPressedName; }
    const std::string& getDisabledPicture() const { return mDisabledName; }

    void setTitleText(const std::string& text);
    const std::string& getTitleText() const { return mTitle.text; }
    void setTitleFontName(const std::string& font);
    const std::string& getTitleFontName() const { return mTitle.font; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return mTitle.fontSize; }
    void setTitleColor(const Color3B& color);
    const Color3B& getTitleColor() const { return mTitle.color; }

    // Scale-on-press for buttons without a pressed picture (default on, zoom 0.1: 110 %).
    void setPressedActionEnabled(bool on) { mPressedAction = on; }
    bool isPressedActionEnabled() const { return mPressedAction; }
    void setZoomScale(float scale) { mZoomScale = scale; }
    float getZoomScale() const { return mZoomScale; }

    // Which picture is shown now: 0 normal, 1 pressed, 2 disabled.
    int getShownPicture() const;

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
              const Color3B& color) override;
    std::string getDescription() const override;

protected:
    void adaptSizeToNormal();

    std::string mNormalName, mPressedName, mDisabledName;
    RefPtr<Node> mNormal, mPressed, mDisabled;
    draw::TextStyle mTitle;
    RefPtr<Node> mTitleLabel;
    bool mPressedAction = true;
    float mZoomScale = 0.1f;
    bool mSizeFromOutside = false;
    bool mSettingOwnSize = false;
};

}  // namespace eng::ui
