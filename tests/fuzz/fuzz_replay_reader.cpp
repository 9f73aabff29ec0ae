// Fuzz target for the replay reader: any bytes, as a whole file or as a body behind a valid header
// (so that the fields themselves are reached past zlib's checksum), must be refused or read without
// a crash, within the reader's limits; whatever was read must write out and read back the same.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "replay/ReplayFormat.h"

namespace {

bool sameReplay(const replay::Replay& a, const replay::Replay& b) {
    if (a.gameVersion != b.gameVersion || a.contentHash != b.contentHash || a.setup.seed != b.setup.seed ||
        a.setup.planet != b.setup.planet || a.setup.dog != b.setup.dog ||
        a.inputs.size() != b.inputs.size() || a.track.size() != b.track.size() ||
        a.hasOutcome != b.hasOutcome || a.outcome.steps != b.outcome.steps)
        return false;
    for (size_t i = 0; i < a.inputs.size(); ++i) {
        const RunInput& x = a.inputs[i];
        const RunInput& y = b.inputs[i];
        if (x.step != y.step || x.type != y.type || x.value != y.value || std::memcmp(&x.x, &y.x, 4) != 0 ||
            std::memcmp(&x.y, &y.y, 4) != 0)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> file;
    if (data[0] & 1) {
        // The rest is a body: give it the header and the compression a file has.
        const uint8_t* body = data + 1;
        const size_t bodySize = size - 1;
        uLongf packed = compressBound(static_cast<uLong>(bodySize));
        file.resize(10 + packed);
        if (compress2(file.data() + 10, &packed, body, static_cast<uLong>(bodySize), 1) != Z_OK) return 0;
        file.resize(10 + packed);
        std::memcpy(file.data(), "ZWRP", 4);
        file[4] = static_cast<uint8_t>(replay::kReplayFormatVersion & 0xff);
        file[5] = static_cast<uint8_t>(replay::kReplayFormatVersion >> 8);
        const uint32_t n = static_cast<uint32_t>(bodySize);
        for (int i = 0; i < 4; ++i) file[6 + i] = static_cast<uint8_t>(n >> (8 * i));
    } else {
        file.assign(data + 1, data + size);
    }
    replay::Replay read;
    if (!replay::decodeReplay(file.data(), file.size(), read).ok()) {
        if (!read.inputs.empty() || !read.track.empty()) std::abort();  // nothing half read
        return 0;
    }
    if (read.inputs.size() > replay::kMaxInputs || read.track.size() > replay::kMaxTrackPoints) std::abort();
    const std::vector<uint8_t> written = replay::encodeReplay(read);
    replay::Replay again;
    if (!replay::decodeReplay(written.data(), written.size(), again).ok() || !sameReplay(read, again))
        std::abort();
    return 0;
}
