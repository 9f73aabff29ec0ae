/*
 * Tells whether a raw number is one of the BlendFactor values.
 */
#include "engine/render/RenderTypes.h"

namespace eng {

bool isValidBlendFactor(uint32_t v) {
    return v == 0 || v == 1 || (v >= 0x0300 && v <= 0x0307);
}

}  // namespace eng
