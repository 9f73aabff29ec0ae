/*
 * Checks scene files for faults and previews one on screen. A lint run parses the file, turns the
 * parser's issues into messages, then walks the node tree, looking up the resources it names and
 * following nested files through SceneLoader. One Linter reports on one file: its message list,
 * fault count and node total are shared by the whole walk, and a stack of open file names catches
 * loops. The preview builds the tree, fits it to the view and attaches its timeline before the
 * scene runs; a step that fails marks the app as failed and runs no scene.
 */
#include "engine/scenefile/SceneTools.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <set>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/View.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Node.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/UiDraw.h"

namespace eng {

namespace {

// stat follows symbolic links, so a link to a file counts; a folder or a missing path does not.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A path on disk becomes absolute (FileUtils takes those as they are); asset names stay.
std::string locate(const std::string& file) {
    // A relative name is tried against the working directory first, so a file there wins over an
    // asset of the same name. If realpath fails, the name is returned unchanged.
    if (!FileUtils::isAbsolutePath(file) && isRegularFile(file)) {
        char buf[PATH_MAX];
        if (::realpath(file.c_str(), buf)) return buf;
    }
    return file;
}

// Holds a reference to the caller's message list, which must outlive it.
class Linter {
public:
    Linter(const std::string& file, std::vector<std::string>& out) : mFile(file), mOut(out) {}

    // Faults are counted apart from mOut, because the caller's list may already hold messages of
    // other files.
    void fault(const std::string& where, const std::string& message) {
        mOut.push_back(mFile + ": error: " + where + ": " + message);
        ++mCount;
    }
    size_t count() const { return mCount; }

    // Expects nestedStack to hold the linted file's own names already. Sprite sheets are loaded,
    // not just looked for, before the tree is walked, so the picture lookups that follow run with
    // them loaded.
    void lintDocument(const SceneDocument& doc, std::vector<std::string>& nestedStack) {
        for (const std::string& sheet : doc.spriteSheets) {
            if (!FileUtils::instance().isFileExist(sheet))
                fault("file", "sprite sheet \"" + sheet + "\" not found");
            else if (!ui::draw::loadSpriteSheet(sheet))
                fault("file", "sprite sheet \"" + sheet + "\" cannot be read");
        }
        lintNode(doc.root, nestedStack);
        if (!doc.hasTimeline) return;
        const SceneTimelineData& tl = doc.timeline;
        for (size_t i = 0; i < tl.tracks.size(); ++i) {
            const auto& track = tl.tracks[i];
            // Only sprite-frame keys are applied by picture name; the other tracks use numbers or
            // a flag.
            if (track.property != SceneTrackProperty::SpriteFrame) continue;
            for (const auto& key : track.keys)
                picture("timeline/tracks[" + std::to_string(i) + "]", key.frameName);
        }
    }

private:
    void picture(const std::string& where, const std::string& name) {
        // An empty name means no picture was set, which lets lintNode pass its four picture fields
        // without checking them first.
        if (name.empty()) return;
        if (!ui::draw::pictureExists(name)) fault(where, "picture \"" + name + "\" not found");
    }

    // Counts a node towards the load's total; false (with one fault) once the total is past the
    // loader's limit, and the walk stops there.
    bool countNode(const std::string& where) {
        // The count rises before the test, so a total of exactly kSceneMaxTotalNodes still passes
        // and the next node is the first refused.
        if (++mTotalNodes <= kSceneMaxTotalNodes) return true;
        if (!mTotalReported) {
            fault(where, "more than " + std::to_string(kSceneMaxTotalNodes) +
                             " nodes with the nested scene files; the loader refuses it");
            mTotalReported = true;
        }
        return false;
    }

    void lintNode(const SceneNodeDesc& d, std::vector<std::string>& nestedStack) {
        if (!countNode(d.path)) return;
        picture(d.path, d.picture);
        picture(d.path, d.pressedPicture);
        picture(d.path, d.disabledPicture);
        picture(d.path, d.backgroundPicture);
        if (!d.font.empty() && !ui::draw::fontExists(d.font))
            fault(d.path, "font \"" + d.font + "\" not found");
        if (d.type == SceneNodeType::Particle && !ui::draw::particleExists(d.file))
            fault(d.path, "particle file \"" + d.file + "\" not found");
        if (d.type == SceneNodeType::SceneFile) lintNested(d, nestedStack);

        // Names need to differ among siblings only; nodes under different parents may share one.
        // The fault goes to the later node, so three children with the same name give two faults.
        std::set<std::string> names;
        for (const auto& c : d.children) {
            if (c.name.empty()) continue;
            if (!names.insert(c.name).second)
                fault(c.path, "another child of the same parent is also named \"" + c.name + "\"");
        }
        for (const auto& c : d.children) lintNode(c, nestedStack);
    }

    void lintNested(const SceneNodeDesc& d, std::vector<std::string>& nestedStack) {
        // Names are compared as written. The stack starts with both the given name and the located
        // path, so a file that includes itself by either one is caught.
        for (const std::string& f : nestedStack) {
            if (f == d.file) {
                fault(d.path, "scene file \"" + d.file + "\" includes itself");
                return;
            }
        }
        // The file being linted is the one open file here.
        if (!sceneMayIncludeAnother(1)) {
            fault(d.path, "scene files are nested deeper than " + std::to_string(kSceneMaxNestedFiles));
            return;
        }
        if (!FileUtils::instance().isFileExist(d.file)) {
            fault(d.path, "scene file \"" + d.file + "\" not found");
            return;
        }
        std::vector<SceneIssue> issues;
        auto doc = SceneLoader::loadDocument(d.file, &issues);
        if (!doc) {
            fault(d.path, "scene file \"" + d.file + "\" is broken: " + firstSceneError(issues));
            return;
        }
        if (!d.animation.empty() && (!doc->hasTimeline || !doc->timeline.findAnimation(d.animation)))
            fault(d.path, "scene file \"" + d.file + "\" has no animation \"" + d.animation + "\"");
        // Its own faults are reported when it is linted itself; only loops are followed here.
        nestedStack.push_back(d.file);
        // The inner linter only lends its file name to the messages: lintLoops reports and counts
        // through the outer one, so the ignored list stays empty. The walk starts with 2 open
        // files, the linted one and d.file.
        std::vector<std::string> ignored;
        Linter inner(d.file, ignored);
        inner.lintLoops(doc->root, nestedStack, *this, d.path, 2);
        nestedStack.pop_back();
    }

    // Follows the nested files of a nested file (openFiles of them open, the linted one included)
    // for what the loader would refuse: loops, nesting past its limit, too many nodes in all.
    // Returns false once the walk should stop.
    bool lintLoops(const SceneNodeDesc& d, std::vector<std::string>& nestedStack, Linter& outer,
                   const std::string& where, size_t openFiles) {
        if (!outer.countNode(where)) return false;
        if (d.type == SceneNodeType::SceneFile) {
            // Say a.csb is linted and includes b.csb, which includes a.csb. The stack then holds
            // a.csb and b.csb, so the node in b.csb is reported as a.csb including itself through
            // b.csb. In longer chains the message still names the file nested directly in the
            // linted one.
            for (const std::string& f : nestedStack) {
                if (f == d.file) {
                    outer.fault(where,
                                "scene file \"" + d.file + "\" includes itself through \"" + mFile + "\"");
                    return true;  // this branch ends here; the others are still followed
                }
            }
            if (!sceneMayIncludeAnother(openFiles)) {
                outer.fault(where, "scene files are nested deeper than " +
                                       std::to_string(kSceneMaxNestedFiles) + " (through \"" + mFile + "\")");
                return true;
            }
            // A file that does not load adds no fault here and simply ends this branch. The name
            // is popped again afterwards, so including one file twice side by side is not taken
            // for a loop.
            if (auto doc = SceneLoader::loadDocument(d.file)) {
                nestedStack.push_back(d.file);
                const bool more = lintLoops(doc->root, nestedStack, outer, where, openFiles + 1);
                nestedStack.pop_back();
                if (!more) return false;
            }
        }
        // These children belong to the file already open, so openFiles stays the same for them.
        for (const auto& c : d.children)
            if (!lintLoops(c, nestedStack, outer, where, openFiles)) return false;
        return true;
    }

    std::string mFile;
    std::vector<std::string>& mOut;
    size_t mCount = 0;
    size_t mTotalNodes = 0;  // of the linted file and everything it includes, as the loader counts
    bool mTotalReported = false;
};

}  // namespace

// Parses the text itself instead of asking SceneLoader for the cached document, so each call reads
// the file and collects its issues anew.
size_t lintSceneFile(const std::string& file, std::vector<std::string>& messages) {
    Linter linter(file, messages);
    const std::string where = locate(file);
    if (file.empty() || !FileUtils::instance().isFileExist(where)) {
        linter.fault("file", "file not found");
        return linter.count();
    }
    const std::string text = FileUtils::instance().getStringFromFile(where);
    std::vector<SceneIssue> issues;
    auto doc = parseSceneDocument(text, file, issues);
    // The parser can report issues and still return a document, so they are passed on before the
    // null check.
    for (const SceneIssue& i : issues) linter.fault(i.where, i.message);
    if (!doc) return linter.count();
    std::vector<std::string> stack{file, where};
    linter.lintDocument(*doc, stack);
    return linter.count();
}

int runSceneLint(const std::vector<std::string>& files, FILE* out) {
    if (files.empty()) {
        std::fprintf(out, "lint-scene: no scene files given\n");
        return 1;
    }
    // Missing resources are reported here, once each, not as log lines of the loaders.
    const LogLevel threshold = logThreshold();
    // No return lies between this and the line restoring the old threshold; a new early exit would
    // have to restore it too.
    setLogThreshold(LogLevel::Error);
    size_t faults = 0;
    for (const std::string& f : files) {
        std::vector<std::string> messages;
        faults += lintSceneFile(f, messages);
        for (const std::string& m : messages) std::fprintf(out, "%s\n", m.c_str());
    }
    setLogThreshold(threshold);
    std::fprintf(out, "lint-scene: %zu file%s, %zu error%s\n", files.size(), files.size() == 1 ? "" : "s",
                 faults, faults == 1 ? "" : "s");
    return faults == 0 ? 0 : 1;
}

ScenePreviewApp::ScenePreviewApp(std::string file, std::string animation)
    : mFile(std::move(file)), mAnimation(std::move(animation)) {}

bool ScenePreviewApp::applicationDidFinishLaunching() {
    Director& d = Director::instance();
    if (!d.getView()) d.setView(View::create("Zigwalk scene preview"));
    d.setDesignResolutionSize(320.f, 480.f, ResolutionPolicy::FixedWidth);
    // For a file on disk the folder, such as /art/ for /art/menu.csb, must join the search paths
    // before createNode runs, or pictures beside it would not be found while the tree is built.
    const std::string file = locate(mFile);
    // Pictures beside a scene file on disk are found too (handy while authoring).
    if (FileUtils::isAbsolutePath(file))
        FileUtils::instance().addSearchPath(file.substr(0, file.rfind('/') + 1));
    Node* root = SceneLoader::createNode(file);
    if (!root) {
        mFailed = true;
        return false;
    }
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B{48, 48, 52, 255}), -1);
    // The tree is laid out before the timeline starts, because play poses the first frame at once.
    SceneLoader::fitToSize(root, d.getVisibleSize());
    scene->addChild(root);
    // Without an animation name the timeline is attached but not playing, so its steps do nothing
    // and the nodes keep the look the file gave them.
    if (Timeline* t = SceneLoader::createTimeline(file)) {
        root->runAction(t);
        root->setUserObject(t);
        if (!mAnimation.empty() && !t->play(mAnimation, true)) {
            mFailed = true;
            return false;
        }
    } else if (!mAnimation.empty()) {
        // A scene without a timeline is fine by itself; it fails only when an animation was asked
        // for.
        ENG_LOGE("ScenePreviewApp: \"%s\" has no timeline to play \"%s\" from", mFile.c_str(),
                 mAnimation.c_str());
        mFailed = true;
        return false;
    }
    d.runWithScene(scene);
    return true;
}

}  // namespace eng
