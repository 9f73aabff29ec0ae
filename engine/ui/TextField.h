// A one-line text input. A tap on it attaches the keyboard: typed text (the platform's text
// input, UTF-8) is appended up to the maximum length in characters, Backspace deletes the last
// character, Enter or a tap elsewhere detaches. Shows the placeholder in its colour while empty.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/UiDraw.h"
#include "engine/ui/Widget.h"

namespace eng {
class EventListener;
}

namespace eng::ui {

class TextField : public Widget {
public:
    enum class EventType { AttachWithIme, DetachWithIme, InsertText, DeleteBackward };
    using TextFieldCallback = std::function<void(Ref* sender, EventType type)>;

    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& font, float fontSize);
    bool init() override;

    void setString(const std::string& text);  // cut to the maximum length
    const std::string& getString() const { return mText; }
    size_t getStringLength() const;
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return mPlaceholder; }
    void setPlaceHolderColor(const Color3B& color);
    void setTextColor(const Color3B& color);
    void setFontName(const std::string& font);
    void setFontSize(float size);
    float getFontSize() const { return mStyle.fontSize; }
    void setTextHorizontalAlignment(int align);
    void setMaxLengthEnabled(bool on);
    bool isMaxLengthEnabled() const { return mMaxLengthEnabled; }
    void setMaxLength(int length);
    int getMaxLength() const { return mMaxLength; }

    void attachWithIME();
    void detachWithIME();
    bool isAttached() const { return mAttached; }
    void addEventListener(TextFieldCallback cb) { mCallback = std::move(cb); }

    // Keyboard input (the text input listener calls these while attached).
    void insertText(const std::string& utf8);
    void deleteBackward();

    void onExit() override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
              const Color3B& color) override;

protected:
    ~TextField() override;
    void onTouchEnded(Touch* touch) override;
    void refresh();
    void send(EventType type);

    std::string mText;
    std::string mPlaceholder;
    Color3B mTextColor = Color3B::WHITE;
    Color3B mPlaceholderColor{166, 166, 166};
    bool mMaxLengthEnabled = false;
    int mMaxLength = 0;
    bool mAttached = false;
    draw::TextStyle mStyle;
    RefPtr<Node> mLabel;
    RefPtr<EventListener> mTextListener, mKeyListener, mOutsideListener;
    TextFieldCallback mCallback;
};

}  // namespace eng::ui
