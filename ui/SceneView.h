// A scene file loaded for a screen, a dialog or an item view: its node tree, its timeline and the
// lookup of its widgets by name. A widget that is missing or of another kind than asked is logged
// once per lookup and comes back as nullptr, so a broken scene file leaves that part out instead
// of crashing the screen.
//
//   SceneView view;
//   if (!view.load("GameOverDialog.csb")) return false;      // logged by the loader
//   addChild(view.root());
//   auto* best = view.find<eng::ui::Text>("bestText");        // nullptr + a log line when absent
//   view.play("show", false);
#pragma once

#include <string>
#include <typeinfo>

#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"
#include "engine/scenefile/Timeline.h"

class SceneView {
public:
    // Builds a fresh tree of `file` (and its timeline, running on the root when the file has one).
    // False, with the loader's log line, when the file cannot be read; the view is then empty.
    bool load(const std::string& file);

    bool isLoaded() const { return mRoot; }
    eng::Node* root() const { return mRoot.get(); }
    // The file's timeline, or nullptr when it has none.
    eng::Timeline* timeline() const { return mTimeline.get(); }
    const std::string& file() const { return mFile; }

    // The descendant named `name` of kind T. Missing or of another kind: nullptr and the line
    // "SceneView: <file> has no <kind> named \"<name>\"" (or "... \"<name>\" is not a <kind>").
    template <class T>
    T* find(const std::string& name) const {
        eng::Node* node = lookUp(name, true);
        if (!node) return nullptr;
        T* typed = dynamic_cast<T*>(node);
        if (!typed) logWrongKind(name, typeid(T).name());
        return typed;
    }
    // The same without a log line, for widgets a scene file may leave out on purpose.
    template <class T>
    T* findOptional(const std::string& name) const {
        return dynamic_cast<T*>(lookUp(name, false));
    }

    // Plays a timeline animation; false (logged) when there is no timeline or no such animation.
    bool play(const std::string& animation, bool loop);
    // Lays the tree out again at `size` (a resized window, or an item view in a list).
    void fitTo(const eng::Size& size);

private:
    eng::Node* lookUp(const std::string& name, bool logMissing) const;
    void logWrongKind(const std::string& name, const char* kind) const;

    std::string mFile;
    eng::RefPtr<eng::Node> mRoot;
    eng::RefPtr<eng::Timeline> mTimeline;
};
