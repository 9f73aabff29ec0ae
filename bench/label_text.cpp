// Cost of giving a label a new text, as the score, the star count and the distance get several
// times a second: shaping and rasterising the text with the game's font and taking the pixels
// (headless: no upload). The frame's update budget is 167 us, so this must stay well below it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/core/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Label.h"
#include "platform/headless/HeadlessTextures.h"
#include "platform/headless/TtfTextRasterizer.h"

namespace {

struct Setup {
    Setup() {
        eng::installHeadlessTextures();
        eng::installTtfTextRasterizer();
        eng::FileUtils::instance().setAssetsRoot(ZW_SOURCE_ASSETS);
    }
};

void labelNewText(benchmark::State& state, const char* format, float size) {
    static Setup setup;
    eng::Label* label = eng::Label::createWithTTF("0", "fonts/default.ttf", size);
    label->retain();
    long i = 0;
    char text[96];
    for (auto _ : state) {
        std::snprintf(text, sizeof text, format, i, i * 7);
        ++i;
        label->setString(text);
    }
    label->release();
    eng::AutoreleasePool::instance().clear();
}

void BM_LabelNewText_Short(benchmark::State& state) {
    labelNewText(state, "%ld m", 28.f);
}
void BM_LabelNewText_Line(benchmark::State& state) {
    labelNewText(state, "Stars: %ld (saved %ld)", 22.f);
}
void BM_LabelNewText_TwoLines(benchmark::State& state) {
    labelNewText(state, "Best %ld m\nStars %ld", 22.f);
}
BENCHMARK(BM_LabelNewText_Short)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelNewText_Line)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelNewText_TwoLines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
