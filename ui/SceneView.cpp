#include "ui/SceneView.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "engine/scenefile/SceneLoader.h"

namespace {

// "eng::ui::Button" rather than the mangled name, for the log lines.
std::string readableKind(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace

bool SceneView::load(const std::string& file) {
    mFile = file;
    mRoot = nullptr;
    mTimeline = nullptr;
    eng::Node* root = eng::SceneLoader::createNode(file);
    if (!root) return false;
    mRoot = root;
    // Screens without animations have no timeline: no need to ask for one (and to log its absence).
    auto document = eng::SceneLoader::loadDocument(file);
    if (!document || !document->hasTimeline) return true;
    if (eng::Timeline* timeline = eng::SceneLoader::createTimeline(file)) {
        mTimeline = timeline;
        root->runAction(timeline);
    }
    return true;
}

eng::Node* SceneView::lookUp(const std::string& name, bool logMissing) const {
    if (!mRoot) return nullptr;
    if (mRoot->getName() == name) return mRoot.get();
    eng::Node* node = mRoot->findDescendantByName(name);
    if (!node && logMissing)
        ENG_LOGW("SceneView: %s has no widget named \"%s\"", mFile.c_str(), name.c_str());
    return node;
}

void SceneView::logWrongKind(const std::string& name, const char* kind) const {
    ENG_LOGW("SceneView: %s: \"%s\" is not a %s", mFile.c_str(), name.c_str(), readableKind(kind).c_str());
}

bool SceneView::play(const std::string& animation, bool loop) {
    if (!mTimeline) {
        ENG_LOGW("SceneView: %s has no timeline to play \"%s\"", mFile.c_str(), animation.c_str());
        return false;
    }
    if (!mTimeline->hasAnimation(animation)) {
        ENG_LOGW("SceneView: %s has no animation \"%s\"", mFile.c_str(), animation.c_str());
        return false;
    }
    // A tree that left the scene (a dialog shown again) had its timeline stopped with it.
    if (!mTimeline->getTarget() && mRoot) mRoot->runAction(mTimeline.get());
    return mTimeline->play(animation, loop);
}

void SceneView::fitTo(const eng::Size& size) {
    eng::SceneLoader::fitToSize(mRoot.get(), size);
}
