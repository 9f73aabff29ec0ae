/*
 * Turns parsed scene descriptions into live node trees and timelines. A file name goes through the
 * document cache to a parsed document, whose sprite sheets are loaded before a recursive builder
 * makes the nodes, parent first, and a layout pass runs on the finished root. Text passed in
 * directly skips the cache but takes the same path afterwards. Nested scene files re-enter the
 * builder, sharing one stack of open file names and one node count with the outer load. A null
 * anywhere in the recursion abandons the whole tree, and the reason is logged once, at the top.
 */
#include "engine/scenefile/SceneLoader.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UiDraw.h"

namespace eng {

namespace {

// Keyed by the file name exactly as the caller wrote it, so two spellings of one path are parsed
// and kept separately.
std::map<std::string, std::shared_ptr<const SceneDocument>>& cache() {
    static std::map<std::string, std::shared_ptr<const SceneDocument>> c;
    return c;
}

void logFailure(const std::string& file, const std::string& fault) {
    ENG_LOGE("SceneLoader: cannot load \"%s\": %s", file.c_str(), fault.c_str());
}

// Errors are skipped here; they reach the log through logFailure instead.
void logWarnings(const std::string& file, const std::vector<SceneIssue>& issues) {
    for (const auto& i : issues)
        if (i.severity == SceneIssue::Severity::Warning)
            ENG_LOGW("SceneLoader: \"%s\": %s: %s", file.c_str(), i.where.c_str(), i.message.c_str());
}

// A file's sprite sheets go into the frame cache before any of its nodes are made, for top-level and
// nested files alike: a nested file's pictures are often frames of its own sheets.
void loadSheets(const SceneDocument& doc) {
    for (const std::string& sheet : doc.spriteSheets) ui::draw::loadSpriteSheet(sheet);
}

// Builds the nodes of one document. Each nested file gets its own Builder with its own fault text,
// but the file stack and node counter are references to those of the outermost load, so the
// nesting and size limits hold across all the files together.
class Builder {
public:
    Builder(std::vector<std::string>& fileStack, size_t& nodes) : mFiles(fileStack), mNodes(nodes) {}

    Node* build(const SceneNodeDesc& d) {
        // A SceneFile node counts once for itself and again for the nested root, so including a
        // file of 3 nodes adds 4. The 50000th node still passes; the next one fails the load.
        if (++mNodes > kSceneMaxTotalNodes) {
            if (fault.empty())
                fault = d.path + ": more than " + std::to_string(kSceneMaxTotalNodes) +
                        " nodes with the nested scene files";
            return nullptr;
        }
        Node* n = createFor(d);
        if (!n) return nullptr;
        // For a SceneFile node, n is the root of the nested file, so the including node's name,
        // position, scale, colour and so on replace the values that root was given in its own
        // file, defaults included.
        applyCommon(n, d);
        for (const SceneNodeDesc& c : d.children) {
            Node* child = build(c);
            if (!child) return nullptr;
            // The child is already complete here: its own build() has run applyCommon, which set
            // the z-order that attach reads back.
            attach(n, child);
            if (c.hasLayout) ui::setLayoutParams(child, c.layout);
        }
        return n;
    }

    // Why build() returned null. Each level of nesting puts its own path and file name in front,
    // so the final text reads from the outer file inwards.
    std::string fault;

private:
    // Only widgets become pages or list items. Any other child of a page view or list view is
    // added as an ordinary child, with its z-order.
    void attach(Node* parent, Node* child) {
        auto* w = dynamic_cast<ui::Widget*>(child);
        if (auto* pv = dynamic_cast<ui::PageView*>(parent); pv && w) {
            pv->addPage(w);
        } else if (auto* lv = dynamic_cast<ui::ListView*>(parent); lv && w) {
            lv->pushBackCustomItem(w);
        } else {
            parent->addChild(child, child->getLocalZOrder());
        }
    }

    Node* createFor(const SceneNodeDesc& d) {
        using T = SceneNodeType;
        switch (d.type) {
            case T::Node:
                // A plain Node entry becomes a Widget, so it can serve as a page or list item and
                // takes the touch and enabled settings in applyCommon.
                return ui::Widget::create();
            case T::Sprite: {
                // Falls back from the named picture to an empty one and then to a bare node,
                // because a null from here would abandon the whole scene over one missing picture.
                Node* s = d.picture.empty() ? nullptr : ui::draw::createPicture(d.picture);
                if (!s) s = ui::draw::createPicture("");
                if (!s) s = Node::create();
                return s;
            }
            case T::ColorLayer: {
                auto* l = ui::Layout::create();
                // The colour is used as the background here, and applyCommon leaves it out for
                // this type. The fill itself is opaque; the node's own opacity is applied later.
                l->setBackGroundColor(d.color);
                l->setBackGroundColorOpacity(255);
                return l;
            }
            case T::Text: {
                auto* t = ui::Text::create();
                t->setFontName(d.font);
                t->setFontSize(d.fontSize > 0.f ? d.fontSize : 20.f);
                // These casts carry the number across (Left 0, Center 1, Right 2), so the scene
                // enums and the ui enums must keep the same order.
                t->setTextHorizontalAlignment(static_cast<ui::TextHAlignment>(d.hAlign));
                t->setTextVerticalAlignment(static_cast<ui::TextVAlignment>(d.vAlign));
                t->setTextColor(Color4B(d.color, 255));
                t->setString(d.text);
                return t;
            }
            case T::Button: {
                auto* b = ui::Button::create();
                b->loadTextures(d.picture, d.pressedPicture, d.disabledPicture);
                b->setTitleFontName(d.font);
                b->setTitleFontSize(d.fontSize > 0.f ? d.fontSize : 14.f);
                // Without a text colour in the file the title keeps the widget's own. The general
                // colour is applied to the button itself in applyCommon.
                if (d.hasTextColor) b->setTitleColor(d.textColor);
                b->setTitleText(d.text);
                b->setPressedActionEnabled(d.pressedAction);
                b->setZoomScale(d.zoomScale);
                return b;
            }
            case T::ImageView: {
                auto* v = ui::ImageView::create();
                if (!d.picture.empty()) v->loadTexture(d.picture);
                return v;
            }
            case T::Panel: {
                auto* l = ui::Layout::create();
                applyPanel(l, d);
                return l;
            }
            case T::ScrollView: {
                auto* s = ui::ScrollView::create();
                applyPanel(s, d);
                applyScroll(s, d);
                if (d.hasInnerSize) {
                    // applyCommon sets this size too, but only after createFor returns; setting it
                    // now means the inner size is given to a view that already has its outer size.
                    if (d.hasSize) s->setContentSize(d.size);
                    s->setInnerContainerSize(d.innerSize);
                }
                return s;
            }
            case T::ListView: {
                auto* l = ui::ListView::create();
                applyPanel(l, d);
                applyScroll(l, d);
                l->setItemsMargin(d.itemMargin);
                return l;
            }
            case T::PageView: {
                auto* p = ui::PageView::create();
                applyPanel(p, d);
                // Of the scroll settings only bounce is used for a page view; direction and scroll
                // bar are not read.
                p->setBounceEnabled(d.bounce);
                return p;
            }
            case T::LoadingBar: {
                auto* b = ui::LoadingBar::create();
                if (!d.picture.empty()) b->loadTexture(d.picture);
                b->setDirection(d.fromRight ? ui::LoadingBar::Direction::Right
                                            : ui::LoadingBar::Direction::Left);
                b->setPercent(d.percent);
                return b;
            }
            case T::TextField: {
                auto* f = ui::TextField::create();
                f->setFontName(d.font);
                f->setFontSize(d.fontSize > 0.f ? d.fontSize : 20.f);
                f->setTextHorizontalAlignment(static_cast<int>(d.hAlign));
                f->setTextColor(d.color);
                if (d.hasPlaceholderColor) f->setPlaceHolderColor(d.placeholderColor);
                f->setPlaceHolder(d.placeholder);
                if (d.maxLength > 0) {
                    f->setMaxLengthEnabled(true);
                    f->setMaxLength(d.maxLength);
                }
                f->setString(d.text);
                return f;
            }
            case T::Particle: {
                // A missing particle file leaves an empty node: the screen still works (lint reports it).
                Node* p = ui::draw::createParticle(d.file, d.autoPlay);
                return p ? p : Node::create();
            }
            case T::SceneFile:
                return buildNested(d);
        }
        return nullptr;
    }

    // Loads, builds and lays out another scene file and returns its root, which then stands in for
    // the including node. Any failure is stored in fault with the including node's path.
    Node* buildNested(const SceneNodeDesc& d) {
        if (!sceneMayIncludeAnother(mFiles.size())) {
            fault = d.path + ": scene files are nested deeper than " + std::to_string(kSceneMaxNestedFiles);
            return nullptr;
        }
        // Only files still open are on the stack, so the same file may appear twice side by side,
        // while a including b including a is refused.
        if (std::find(mFiles.begin(), mFiles.end(), d.file) != mFiles.end()) {
            fault = d.path + ": \"" + d.file + "\" includes itself";
            return nullptr;
        }
        std::vector<SceneIssue> issues;
        auto doc = SceneLoader::loadDocument(d.file, &issues);
        if (!doc) {
            fault = d.path + ": nested \"" + d.file + "\": " + firstSceneError(issues);
            return nullptr;
        }
        loadSheets(*doc);
        mFiles.push_back(d.file);
        Builder inner(mFiles, mNodes);
        Node* root = inner.build(doc->root);
        // Popped before the null test, so the stack is restored on failure as well.
        mFiles.pop_back();
        if (!root) {
            fault = d.path + ": nested \"" + d.file + "\": " + inner.fault;
            return nullptr;
        }
        ui::layoutTree(root);
        if (doc->hasTimeline) {
            // This shared pointer points at the timeline but owns the whole document, so the data
            // outlives a purge of the cache.
            Timeline* t = Timeline::create(std::shared_ptr<const SceneTimelineData>(doc, &doc->timeline));
            root->setUserObject(t);
            root->runAction(t);
            // With no animation named, the timeline is still attached and run as an action, but
            // play() is not called.
            if (!d.animation.empty()) t->play(d.animation, d.loop);
        }
        return root;
    }

    static void applyPanel(ui::Layout* l, const SceneNodeDesc& d) {
        if (d.hasBackgroundColor) {
            l->setBackGroundColor(d.backgroundColor);
            l->setBackGroundColorOpacity(d.backgroundOpacity);
        }
        if (!d.backgroundPicture.empty()) l->setBackGroundImage(d.backgroundPicture);
        l->setClippingEnabled(d.clipping);
    }

    static void applyScroll(ui::ScrollView* s, const SceneNodeDesc& d) {
        // Another cast by number: None 0, Vertical 1, Horizontal 2, Both 3 must match the order in
        // ui::ScrollView::Direction.
        s->setDirection(static_cast<ui::ScrollView::Direction>(d.direction));
        s->setBounceEnabled(d.bounce);
        s->setScrollBarEnabled(d.scrollBar);
    }

    static void applyCommon(Node* n, const SceneNodeDesc& d) {
        using T = SceneNodeType;
        n->setName(d.name);
        n->setTag(d.tag);
        n->setAnchorPoint(d.anchor);
        // Sprites and particles ignore the file's size, except that a sprite whose content size is
        // zero, such as the bare fallback node, takes it on the line after next.
        const bool sized = d.type != T::Sprite && d.type != T::Particle;
        if (d.hasSize && sized) n->setContentSize(d.size);
        if (d.hasSize && d.type == T::Sprite && n->getContentSize() == Size::ZERO) n->setContentSize(d.size);
        n->setPosition(d.position);
        n->setScaleX(d.scaleX);
        n->setScaleY(d.scaleY);
        n->setRotation(d.rotation);
        n->setOpacity(d.opacity);
        // For these three types createFor has already used the colour, as text colour or
        // background.
        if (d.type != T::Text && d.type != T::TextField && d.type != T::ColorLayer) n->setColor(d.color);
        n->setVisible(d.visible);
        n->setLocalZOrder(d.zOrder);
        if (auto* w = dynamic_cast<ui::Widget*>(n)) {
            // Buttons, text fields and scroll views take touches unless told otherwise.
            if (d.touchEnabled >= 0) w->setTouchEnabled(d.touchEnabled == 1);
            w->setSwallowTouches(d.swallowTouches);
            w->setEnabled(d.enabled);
            w->setBright(d.bright);
        }
    }

    // Names of the files being built, outermost first; the top-level file makes the size 1.
    std::vector<std::string>& mFiles;
    size_t& mNodes;  // built so far in this load, nested files included
};

// Builds a top-level document. Its own timeline is not started, unlike that of a nested file;
// callers get it through createTimeline.
Node* buildDocument(const std::shared_ptr<const SceneDocument>& doc, const std::string& file) {
    loadSheets(*doc);
    std::vector<std::string> files{file};
    size_t nodes = 0;
    Builder b(files, nodes);
    // Holds a reference of its own while the layout pass runs.
    RefPtr<Node> root = b.build(doc->root);
    if (!root) {
        logFailure(file, b.fault);
        return nullptr;
    }
    ui::layoutTree(root.get());
    return root.get();  // still auto-released by its create()
}

}  // namespace

// Returns the cached document or reads and parses the file. A cache hit adds no issues and logs no
// warnings again. Failures are not cached, so a later call tries the file afresh.
std::shared_ptr<const SceneDocument> SceneLoader::loadDocument(const std::string& file,
                                                               std::vector<SceneIssue>* issues) {
    auto it = cache().find(file);
    if (it != cache().end()) return it->second;
    std::vector<SceneIssue> local;
    std::vector<SceneIssue>& out = issues ? *issues : local;
    FileUtils& fu = FileUtils::instance();
    if (file.empty() || fu.fullPathForFilename(file).empty()) {
        out.push_back({SceneIssue::Severity::Error, "file", "file not found"});
        return nullptr;
    }
    std::string text = fu.getStringFromFile(file);
    // The caller's list may already hold entries. If it had 2 and parsing adds 3, only those 3 are
    // logged for this file.
    size_t before = out.size();
    auto doc = parseSceneDocument(text, file, out);
    std::vector<SceneIssue> mine(out.begin() + static_cast<std::ptrdiff_t>(before), out.end());
    if (doc) {
        logWarnings(file, mine);
        cache()[file] = doc;
    }
    return doc;
}

// Documents still held elsewhere, for example by a timeline, stay alive; the next load by name
// reads the file again.
void SceneLoader::purgeCache() {
    cache().clear();
}

Node* SceneLoader::createNode(const std::string& file) {
    std::vector<SceneIssue> issues;
    auto doc = loadDocument(file, &issues);
    if (!doc) {
        logFailure(file, firstSceneError(issues));
        return nullptr;
    }
    return buildDocument(doc, file);
}

Node* SceneLoader::createNodeFromString(const std::string& text, const std::string& name) {
    std::vector<SceneIssue> issues;
    // Never stored in the cache, so the same name can be used again with different text. The name
    // also goes on the file stack, so a nested file of that name counts as including itself.
    auto doc = parseSceneDocument(text, name, issues);
    if (!doc) {
        logFailure(name, firstSceneError(issues));
        return nullptr;
    }
    logWarnings(name, issues);
    return buildDocument(doc, name);
}

// The timeline is returned without being attached to a node or run; that is left to the caller.
Timeline* SceneLoader::createTimeline(const std::string& file) {
    std::vector<SceneIssue> issues;
    auto doc = loadDocument(file, &issues);
    if (!doc) {
        logFailure(file, firstSceneError(issues));
        return nullptr;
    }
    if (!doc->hasTimeline) {
        ENG_LOGW("SceneLoader: \"%s\" has no timeline", file.c_str());
        return nullptr;
    }
    return Timeline::create(std::shared_ptr<const SceneTimelineData>(doc, &doc->timeline));
}

void SceneLoader::fitToSize(Node* root, const Size& size) {
    if (!root) return;
    root->setContentSize(size);
    ui::layoutTree(root);
}

// An empty name leaves the current picture in place. On a button only the normal picture changes;
// the pressed and disabled ones are not touched.
void setNodePicture(Node* node, const std::string& picture) {
    if (!node || picture.empty()) return;
    if (auto* v = dynamic_cast<ui::ImageView*>(node)) {
        v->loadTexture(picture);
    } else if (auto* b = dynamic_cast<ui::Button*>(node)) {
        b->loadTextureNormal(picture);
    } else {
        ui::draw::setPicture(node, picture);
    }
}

}  // namespace eng
