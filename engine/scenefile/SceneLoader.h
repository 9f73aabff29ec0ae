// Builds node trees and timelines from scene files (docs/scene-format.md).
//
//   Node* root = SceneLoader::createNode("GameScene.csb");        // nullptr + a log line on failure
//   Timeline* tl = SceneLoader::createTimeline("GameScene.csb");  // nullptr when it has none
//   root->runAction(tl); root->setUserObject(tl); tl->play("idle", true);
//   SceneLoader::fitToSize(root, Director::instance().getVisibleSize());  // after a view change
//
// Files are parsed once and kept; every createNode builds a fresh tree. A file that cannot be read
// or is malformed yields nullptr and the line "SceneLoader: cannot load \"<file>\": <fault>".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scenefile/SceneData.h"
#include "engine/scenefile/Timeline.h"
#include "engine/ui/Widget.h"

namespace eng {

class Node;

class SceneLoader {
public:
    // A new tree (auto-released), laid out against the root's own size from the file.
    static Node* createNode(const std::string& file);
    // The same from text (the name is used in messages and as the cache key of nothing).
    static Node* createNodeFromString(const std::string& text, const std::string& name);
    // The file's timeline (auto-released), not yet running.
    static Timeline* createTimeline(const std::string& file);

    // The parsed file, from the cache or read now; issues (optional) receives what parsing found.
    static std::shared_ptr<const SceneDocument> loadDocument(const std::string& file,
                                                             std::vector<SceneIssue>* issues = nullptr);
    static void purgeCache();

    // Gives the root the size and lays the whole tree out again.
    static void fitToSize(Node* root, const Size& size);
    static void doLayout(Node* root) { ui::layoutTree(root); }

    template <class T>
    static T* findByName(Node* root, const std::string& name) {
        return root ? dynamic_cast<T*>(root->findDescendantByName(name)) : nullptr;
    }
};

// Shows a picture on a node that has one (sprites, image views, a button's normal picture);
// used by sprite-frame tracks.
void setNodePicture(Node* node, const std::string& picture);

}  // namespace eng
