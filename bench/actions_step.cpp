// Cost of stepping actions. Goal: 500 nodes with the game's typical effects (a revive-style
// opacity blink sequence plus an eased endless bob) step in well under 0.5 ms per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"

namespace {

eng::Action* blink() {
    using namespace eng;
    auto* cycle = Sequence::create(FadeTo::create(0.25f, 50), FadeTo::create(0.25f, 150));
    return RepeatForever::create(
        Sequence::create(Repeat::create(cycle, 8), FadeTo::create(0, 255), CallFunc::create([] {})));
}

eng::Action* bob() {
    using namespace eng;
    auto* up = EaseOut::create(MoveBy::create(0.5f, {0, 10}), 2);
    return RepeatForever::create(Sequence::create(up, up->reverse()));
}

void BM_StepTypicalEffects(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    eng::ActionManager manager;
    std::vector<eng::RefPtr<eng::Node>> nodes;
    for (int i = 0; i < count; ++i) {
        nodes.emplace_back(eng::Node::create());
        manager.addAction(blink(), nodes.back(), false);
        manager.addAction(bob(), nodes.back(), false);
    }
    eng::AutoreleasePool::instance().clear();
    manager.update(0);  // let the actions leave their first frame
    for (auto _ : state) manager.update(1.f / 60);
    state.SetItemsProcessed(state.iterations() * count * 2);
    state.SetLabel("goal: 500 nodes < 0.5 ms per frame");
    manager.removeAllActions();
}
BENCHMARK(BM_StepTypicalEffects)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

// Building and throwing away a sequence, as effects do for every star and line.
void BM_CreateSequence(benchmark::State& state) {
    using namespace eng;
    for (auto _ : state) {
        auto* s = Sequence::create(Spawn::create(FadeOut::create(0.5f), MoveBy::create(0.5f, {0, 50})),
                                   CallFunc::create([] {}), RemoveSelf::create());
        benchmark::DoNotOptimize(s);
        AutoreleasePool::instance().clear();
    }
}
BENCHMARK(BM_CreateSequence);

}  // namespace

BENCHMARK_MAIN();
