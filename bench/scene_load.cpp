// Cost of scene files: parsing, building a tree from the parsed (cached) file, and stepping
// timelines. Goals: the sample screen (every node type) builds in under 1 ms; 100 animated models
// step their timelines in under 0.3 ms per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/scenefile/SceneLoader.h"

namespace {

// Times three separate costs of a scene file: turning its text into a document, building a node
// tree by file name, and advancing timelines that already play. Each benchmark points the file
// utilities at the test fixtures before its loop, so that set-up is not timed. The build and step
// cases empty the autorelease pool themselves, because no frame loop runs here to do it.
const std::string kScenes = std::string(ZW_SOURCE_ASSETS) + "/../tests/fixtures/scenes";

void useFixtures() {
    // The static's initialiser runs on the first call only, so each benchmark can call this and
    // whichever runs first does the set-up.
    static const bool once = [] {
        eng::setLogThreshold(eng::LogLevel::Error);
        eng::FileUtils::instance().setAssetsRoot(kScenes);
        eng::FileUtils::instance().setSearchPaths({"", std::string(ZW_SOURCE_ASSETS) + "/"});
        return true;
    }();
    (void)once;
}

void BM_ParseSampleScene(benchmark::State& state) {
    useFixtures();
    const std::string text = eng::FileUtils::instance().getStringFromFile("sample.csb");
    for (auto _ : state) {
        std::vector<eng::SceneIssue> issues;
        benchmark::DoNotOptimize(eng::parseSceneDocument(text, "sample.csb", issues));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseSampleScene);

void BM_BuildSampleScene(benchmark::State& state) {
    useFixtures();
    for (auto _ : state) {
        eng::RefPtr<eng::Node> root = eng::SceneLoader::createNode("sample.csb");
        benchmark::DoNotOptimize(root.get());
        // Our reference goes before the pool is cleared, so the tree is released within its own
        // iteration: its teardown is part of the figure and trees do not pile up.
        root.reset();
        eng::AutoreleasePool::instance().clear();
    }
    state.SetLabel("goal: < 1 ms");
}
BENCHMARK(BM_BuildSampleScene)->Unit(benchmark::kMicrosecond);

void BM_StepModelTimelines(benchmark::State& state) {
    useFixtures();
    const int count = static_cast<int>(state.range(0));
    std::vector<eng::RefPtr<eng::Node>> roots;
    std::vector<eng::RefPtr<eng::Timeline>> timelines;
    for (int i = 0; i < count; ++i) {
        roots.emplace_back(eng::SceneLoader::createNode("nested.csb"));
        timelines.emplace_back(eng::SceneLoader::createTimeline("nested.csb"));
        timelines.back()->startWithTarget(roots.back());
        timelines.back()->play("spin", true);
    }
    eng::AutoreleasePool::instance().clear();
    // One iteration is one frame: with 100 models it makes 100 steps of 1/60 s.
    for (auto _ : state)
        for (auto& t : timelines) t->step(1.f / 60);
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel("goal: 100 models < 0.3 ms per frame");
}
BENCHMARK(BM_StepModelTimelines)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
