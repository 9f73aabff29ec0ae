#include "engine/ui/UiDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace eng::ui::draw {

namespace {
// Until the text renderer measures glyphs, text is sized by a fixed advance per character.
constexpr float kAdvance = 0.55f;
constexpr float kLineHeight = 1.2f;

size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

class PlainLabel : public Node {
public:
    TextStyle style;
};
}  // namespace

Node* createPicture(const std::string& picture) {
    if (picture.empty()) return nullptr;
    Size s;
    if (!pictureExists(picture, &s)) {
        ENG_LOGW("ui: picture not found: %s", picture.c_str());
        return nullptr;
    }
    Node* n = Node::create();
    n->setContentSize(s);
    return n;
}

bool pictureExists(const std::string& picture, Size* size) {
    if (picture.empty()) return false;
    if (size) *size = Size{0.f, 0.f};
    return FileUtils::instance().isFileExist(picture);
}

Size pictureSize(Node* picture) { return picture ? picture->getContentSize() : Size{}; }

void fitPicture(Node* picture, const Size& size) {
    if (!picture) return;
    picture->setAnchorPoint({0.f, 0.f});
    picture->setPosition(0.f, 0.f);
    Size own = pictureSize(picture);
    picture->setScale(own.width > 0.f ? size.width / own.width : 1.f,
                      own.height > 0.f ? size.height / own.height : 1.f);
}

void cropPicture(Node* picture, float fraction, bool fromRight) {}

void drawColorRect(Renderer& renderer, const AffineTransform& world, const Size& size, const Color3B& color,
                   uint8_t opacity) {}

Node* createLabel(const TextStyle& style) {
    auto* l = createNode<PlainLabel>();
    updateLabel(l, style);
    return l;
}

void updateLabel(Node* label, const TextStyle& style) {
    auto* l = dynamic_cast<PlainLabel*>(label);
    if (!l) return;
    l->style = style;
    float w = measureText(style.text, style.font, style.fontSize);
    float lines = 1.f + static_cast<float>(std::count(style.text.begin(), style.text.end(), '\n'));
    if (style.area.width > 0.f) {
        lines = std::max(lines, std::ceil(w / style.area.width));
        w = style.area.width;
    }
    float h = style.area.height > 0.f ? style.area.height : lines * style.fontSize * kLineHeight;
    l->setContentSize({w, h});
}

Size labelSize(Node* label) { return label ? label->getContentSize() : Size{}; }

float measureText(const std::string& text, const std::string& font, float fontSize) {
    return static_cast<float>(utf8Length(text)) * fontSize * kAdvance;
}

bool fontExists(const std::string& font) { return font.empty() || FileUtils::instance().isFileExist(font); }

Node* createParticle(const std::string& file, bool autoPlay) {
    if (!particleExists(file)) {
        ENG_LOGW("ui: particle file not found: %s", file.c_str());
        return nullptr;
    }
    return Node::create();
}

bool particleExists(const std::string& file) { return !file.empty() && FileUtils::instance().isFileExist(file); }

bool loadSpriteSheet(const std::string& plist) { return FileUtils::instance().isFileExist(plist); }

void setPicture(Node* sprite, const std::string& picture) {}

void visitRenderer(Node* renderer, Renderer& r, const AffineTransform& ownerWorld, uint8_t opacity,
                   const Color3B& color) {
    if (renderer) renderer->visit(r, ownerWorld, opacity, color);
}

}  // namespace eng::ui::draw
