/*
 * Holds the one process-wide text rasteriser, which the cache slot owns; installing another
 * destroys the previous one.
 */
#include "engine/render/TextRasterizer.h"

namespace eng {

namespace {
std::unique_ptr<TextRasterizer>& slot() {
    static std::unique_ptr<TextRasterizer> r;
    return r;
}
}  // namespace

TextRasterizer* TextRasterizer::instance() {
    return slot().get();
}
void TextRasterizer::setInstance(std::unique_ptr<TextRasterizer> r) {
    slot() = std::move(r);
}

}  // namespace eng
