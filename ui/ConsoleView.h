// A developer's text console: a dark full-size panel with a scrolling text area and a close button.
// Text is appended at the end; clear() empties it. Used by the developer screen to show records.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/nodes/LayerColor.h"

namespace eng {
class Label;
namespace ui {
class Button;
class ScrollView;
}  // namespace ui
}  // namespace eng

class ConsoleView : public eng::LayerColor {
public:
    static constexpr const char* kFont = "default.ttf";
    static constexpr float kFontSize = 11.f;

    static ConsoleView* create(const eng::Size& size);
    explicit ConsoleView(const eng::Size& size) : mSize(size) {}
    bool init() override;

    void clear();
    void appendText(std::string_view text);
    const std::string& getText() const { return mText; }
    eng::ui::Button* getCloseButton() const { return mCloseButton; }

private:
    void refresh();

    eng::Size mSize;
    std::string mText;
    eng::ui::ScrollView* mScrollView = nullptr;  // children
    eng::Label* mLabel = nullptr;
    eng::ui::Button* mCloseButton = nullptr;
};
