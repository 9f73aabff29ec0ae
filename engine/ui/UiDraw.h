// The drawing pieces widgets are made of, in one place: pictures (sprites from a sprite-frame
// name or a file), flat colour rectangles and text labels. Widgets keep these as private
// renderers, drawn by hand rather than added as children, so a widget's children are only the
// ones its scene file or its owner gave it.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/nodes/Node.h"

namespace eng {
class Renderer;
class SpriteFrame;
}  // namespace eng

namespace eng::ui::draw {

// A sprite showing the picture: a sprite-frame name from the frame cache, else a file by asset
// name. nullptr (and a log line naming the picture) when neither exists.
Node* createPicture(const std::string& picture);
// Whether createPicture would find it (for lint), and its size in points.
bool pictureExists(const std::string& picture, Size* size = nullptr);
// The picture's own size (its untrimmed frame size).
Size pictureSize(Node* picture);
// Stretches the picture over (0, 0, size) of its owner (anchor bottom-left, scaled).
void fitPicture(Node* picture, const Size& size);
// The frame a sprite picture shows as made (nullptr for other nodes). Whoever crops a picture keeps
// it: a cropped sprite's own frame describes only the part it shows.
SpriteFrame* pictureFrame(Node* picture);
// Stretches the whole of `whole` (the picture's frame as made) over (0, 0, size) of its owner and
// shows the left (or right) fraction of it only, keeping its place (progress bars). Every call
// starts again from the whole frame, so a bar drawn frame after frame at one percent stays as it is.
void fitCroppedPicture(Node* picture, SpriteFrame* whole, const Size& size, float fraction, bool fromRight);

// A rectangle (0, 0, size) filled with one colour, drawn with the owner's transform.
void drawColorRect(Renderer& renderer, const AffineTransform& world, const Size& size, const Color3B& color,
                   uint8_t opacity);

struct TextStyle {
    std::string text;
    std::string font;
    float fontSize = 20.f;
    Color3B color = Color3B::WHITE;
    int hAlign = 0;  // 0 left, 1 centre, 2 right
    int vAlign = 0;  // 0 top, 1 centre, 2 bottom
    Size area;       // width 0: no wrapping; height 0: as tall as the text
};
// A label node for the style; restyling keeps the node.
Node* createLabel(const TextStyle& style);
void updateLabel(Node* label, const TextStyle& style);
// The size the text takes (the label's content size).
Size labelSize(Node* label);
// The width of one line of text (no wrapping), for rich text layout.
float measureText(const std::string& text, const std::string& font, float fontSize);
bool fontExists(const std::string& font);

// A particle system from a particle file, emitting at once when autoPlay; nullptr (logged) when
// the file cannot be loaded.
Node* createParticle(const std::string& file, bool autoPlay);
bool particleExists(const std::string& file);
// Loads a sprite sheet (property list) into the sprite-frame cache; false when it cannot.
bool loadSpriteSheet(const std::string& plist);
// Shows a picture on a sprite (other nodes are left alone).
void setPicture(Node* sprite, const std::string& picture);

// Visits a private renderer with its owner's world transform.
void visitRenderer(Node* renderer, Renderer& r, const AffineTransform& ownerWorld, uint8_t opacity,
                   const Color3B& color);

}  // namespace eng::ui::draw
