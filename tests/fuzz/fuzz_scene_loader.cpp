// libFuzzer target: scene files from parsing to a laid-out node tree and a timeline played over
// every animation, going to frames and changing speed on the way.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"
#include "engine/scenefile/SceneLoader.h"
#include "tests/fuzz/QuietLogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zwfuzz::quietLogs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<eng::SceneIssue> issues;
    // The document is kept because the timeline below needs its data; the node tree is built
    // separately from the same text.
    auto doc = eng::parseSceneDocument(text, "fuzz.csb", issues);
    if (doc) {
        eng::RefPtr<eng::Node> root = eng::SceneLoader::createNodeFromString(text, "fuzz.csb");
        if (root) {
            eng::SceneLoader::fitToSize(root, {320.f, 640.f});
            if (doc->hasTimeline) {
                // This shared_ptr points at the timeline member but shares ownership of the whole
                // document, so the document lives for as long as the timeline data is held.
                eng::RefPtr<eng::Timeline> t =
                    eng::Timeline::create(std::shared_ptr<const eng::SceneTimelineData>(doc, &doc->timeline));
                t->startWithTarget(root);
                t->setFrameEventCallFunc([](eng::TimelineEventFrame* f) { (void)f->getNode(); });
                size_t n = 0;
                for (const auto& a : doc->timeline.animations) {
                    // At most four animations are played, which bounds the time one input can
                    // take. Since n counts from 1, the second and fourth get true as the second
                    // argument of play, and the third runs at speed 0.3.
                    if (++n > 4) break;
                    t->play(a.name, n % 2 == 0);
                    t->setTimeSpeed(n == 3 ? 0.3f : 1.f);
                    for (int i = 0; i < 8; ++i) t->step(0.05f);
                }
                t->gotoFrameAndPause(doc->timeline.duration / 2);
                t->gotoFrameAndPlay(0, true);
                t->step(1.f);
            }
        }
    }
    eng::AutoreleasePool::instance().clear();
    return 0;
}
