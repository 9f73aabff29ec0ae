// The parsed form of a scene file (docs/scene-format.md): a tree of node descriptions and an
// optional timeline. Parsing checks the shape of the file and bounds everything an outside file
// could make huge (nesting, node count, key counts); it creates no nodes. The loader builds node
// trees from these descriptions and the lint tool inspects them.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/EaseActions.h"
#include "engine/core/Math.h"
#include "engine/ui/LayoutParams.h"

namespace eng {

// Limits that keep hostile files from exhausting the stack or memory.
constexpr int kSceneMaxDepth = 64;        // nesting of "children"
constexpr size_t kSceneMaxNodes = 20000;  // nodes in one file
constexpr size_t kSceneMaxFileBytes = 8u << 20;
constexpr size_t kSceneMaxTimelineItems = 200000;  // keys + events + animations
constexpr int kSceneMaxFrames = 1000000;
constexpr int kSceneMaxNestedFiles = 8;  // depth of scene files inside scene files
// Nodes of one load with all its nested files (a file may include the same file many times).
constexpr size_t kSceneMaxTotalNodes = 50000;

// The one nesting rule of the loader and the linter: with `openFiles` scene files open (the file
// being loaded is 1), one more may be included only while this holds. A chain of 8 files loads;
// a 9th is refused.
inline bool sceneMayIncludeAnother(size_t openFiles) {
    return openFiles < static_cast<size_t>(kSceneMaxNestedFiles);
}

enum class SceneNodeType {
    Node,
    Sprite,
    ColorLayer,
    Text,
    Button,
    ImageView,
    Panel,
    ScrollView,
    ListView,
    PageView,
    LoadingBar,
    TextField,
    Particle,
    SceneFile,
};
const char* sceneNodeTypeName(SceneNodeType type);

enum class SceneScrollDirection { None, Vertical, Horizontal, Both };
enum class SceneHAlign { Left, Center, Right };
enum class SceneVAlign { Top, Center, Bottom };

using SceneLayoutDesc = ui::LayoutParams;

struct SceneNodeDesc {
    SceneNodeType type = SceneNodeType::Node;
    std::string path;  // where it sits in the file, for messages ("root/children[2]")

    // --- common
    std::string name;
    int tag = -1;
    int id = -1;  // for timeline tracks that name nodes by number
    Vec2 position;
    Vec2 anchor;
    bool hasSize = false;
    Size size;
    float scaleX = 1.f, scaleY = 1.f;
    float rotation = 0.f;
    uint8_t opacity = 255;
    Color3B color = Color3B::WHITE;
    bool visible = true;
    int zOrder = 0;
    int touchEnabled = -1;  // -1: the type's default
    bool swallowTouches = true;
    bool enabled = true;
    bool bright = true;
    bool hasLayout = false;
    SceneLayoutDesc layout;

    // --- pictures (sprite-frame name or file name; see the format reference)
    std::string picture;          // Sprite, ImageView, LoadingBar, Button normal
    std::string pressedPicture;   // Button
    std::string disabledPicture;  // Button

    // --- text (Text, Button title, TextField)
    std::string text;
    std::string font;
    float fontSize = 0.f;  // 0: the type's default
    bool hasTextColor = false;
    Color3B textColor = Color3B::WHITE;
    SceneHAlign hAlign = SceneHAlign::Left;
    SceneVAlign vAlign = SceneVAlign::Top;

    // --- Button
    bool pressedAction = true;
    float zoomScale = 0.1f;

    // --- Panel and the scroll views
    bool hasBackgroundColor = false;
    Color3B backgroundColor = Color3B::WHITE;
    uint8_t backgroundOpacity = 255;
    std::string backgroundPicture;
    bool clipping = false;

    // --- ScrollView, ListView
    SceneScrollDirection direction = SceneScrollDirection::Vertical;
    bool hasInnerSize = false;
    Size innerSize;
    bool bounce = true;
    bool scrollBar = true;
    float itemMargin = 0.f;

    // --- LoadingBar
    float percent = 100.f;
    bool fromRight = false;

    // --- TextField
    std::string placeholder;
    int maxLength = 0;  // 0: no limit
    bool hasPlaceholderColor = false;
    Color3B placeholderColor{166, 166, 166};

    // --- Particle and SceneFile
    std::string file;
    bool autoPlay = true;   // Particle: starts emitting at once
    std::string animation;  // SceneFile: played when loaded (empty: none)
    bool loop = true;

    std::vector<SceneNodeDesc> children;
};

enum class SceneTrackProperty { Position, Scale, Rotation, Opacity, Visible, Color, SpriteFrame };
const char* sceneTrackPropertyName(SceneTrackProperty p);
// The curve of an ease name of the format ("linear", "sineOut", ...); false when unknown.
bool sceneEaseFromName(const std::string& name, EaseType& ease, bool& hold);

struct SceneTimelineKey {
    int frame = 0;
    float value[3] = {0.f, 0.f, 0.f};
    bool flag = true;                  // Visible
    std::string frameName;             // SpriteFrame
    bool hold = false;                 // "constant": the value holds until the next key
    EaseType ease = EaseType::Linear;  // the curve towards the next key
    float rate = 2.f;
};

// A node is named by a path of names below the timeline's node ("" is that node itself) or, when
// nodeId >= 0, by the "id" given in the file.
struct SceneNodeRef {
    std::string path;
    int id = -1;
    std::string describe() const;
};

struct SceneTimelineTrack {
    SceneNodeRef node;
    SceneTrackProperty property = SceneTrackProperty::Position;
    std::vector<SceneTimelineKey> keys;  // sorted by frame, one key per frame
};

struct SceneTimelineEvent {
    int frame = 0;
    SceneNodeRef node;
    std::string name;
};

struct SceneAnimation {
    std::string name;
    int start = 0;
    int end = 0;
};

struct SceneTimelineData {
    float fps = 60.f;
    int duration = 0;  // in frames: the last frame of the timeline
    float speed = 1.f;
    std::vector<SceneAnimation> animations;
    std::vector<SceneTimelineTrack> tracks;
    std::vector<SceneTimelineEvent> events;  // sorted by frame (stable)

    const SceneAnimation* findAnimation(const std::string& name) const;
};

struct SceneIssue {
    enum class Severity { Warning, Error };
    Severity severity = Severity::Error;
    std::string where;  // path inside the file
    std::string message;
};

struct SceneDocument {
    std::string fileName;
    std::vector<std::string> spriteSheets;
    SceneNodeDesc root;
    size_t nodeCount = 0;
    bool hasTimeline = false;
    SceneTimelineData timeline;
};

// Parses scene-file text. Returns nullptr when the file cannot be used (issues then holds at
// least one error); warnings (unknown keys, values clamped into range) are added either way.
std::shared_ptr<const SceneDocument> parseSceneDocument(const std::string& text, const std::string& fileName,
                                                        std::vector<SceneIssue>& issues);

// "where: message" of the first error, for log lines.
std::string firstSceneError(const std::vector<SceneIssue>& issues);

}  // namespace eng
