/*
 * Turns a Replay into the bytes of a replay file and back, and reads and writes such files.
 * Encoding sends the fields through a Writer into one flat body, compresses it and puts a ten-byte
 * header in front; decoding checks header and sizes, inflates the body and takes the fields out
 * through a Reader. The body has no field names or tags, so encodeReplay and decodeInto must
 * handle the same fields in the same order, and a change of layout needs both changed along with
 * kReplayFormatVersion. Reading reports failure in a ReadResult, writing by an empty vector or
 * false.
 */
#include "replay/ReplayFormat.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "engine/io/FileUtils.h"

namespace replay {

namespace {

constexpr char kMagic[4] = {'Z', 'W', 'R', 'P'};
constexpr size_t kHeaderBytes = 10;

class Writer {
public:
    // Seven bits go out per byte, lowest first, with the top bit set while more follow: 300
    // becomes AC 02.
    void u(uint64_t v) {
        while (v >= 0x80) {
            mBytes.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        mBytes.push_back(static_cast<uint8_t>(v));
    }
    // Zigzag puts the sign in the lowest bit, so small negatives stay short: -3 becomes 5 and 3
    // becomes 6. Sent as it is, a negative would take ten bytes.
    void s(int64_t v) { u((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void f(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        for (int i = 0; i < 4; ++i) mBytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    void text(const std::string& t) {
        u(t.size());
        mBytes.insert(mBytes.end(), t.begin(), t.end());
    }
    std::vector<uint8_t>& bytes() { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

// Failure is sticky: after one bad read the later ones give zero or empty text, so decodeInto can
// read several fields and test failed() once. The bytes stay the caller's and must outlive the
// Reader.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : mP(p), mEnd(p + n) {}
    bool failed() const { return mFailed; }
    bool atEnd() const { return mP == mEnd; }
    // Ten bytes are the most a 64-bit value needs (shifts 0 to 63); a longer run counts as a
    // failure, as does a body that ends midway.
    uint64_t u() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (mP == mEnd) return fail();
            const uint8_t b = *mP++;
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        return fail();
    }
    int64_t s() {
        const uint64_t z = u();
        return static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
    }
    // A value that must fit an int field within [lo, hi].
    int bounded(int64_t lo, int64_t hi) {
        // The range is tested on 64 bits, before the cast could cut a large value down to one that
        // fits. A refused value comes back as 0, which may itself be out of range.
        const int64_t v = s();
        if (v < lo || v > hi) return static_cast<int>(fail());
        return static_cast<int>(v);
    }
    float f() {
        if (mEnd - mP < 4) return static_cast<float>(fail());
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(mP[i]) << (8 * i);
        mP += 4;
        float v = 0.f;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    std::string text(size_t most) {
        const uint64_t n = u();
        if (mFailed || n > most || static_cast<uint64_t>(mEnd - mP) < n) return fail(), std::string();
        std::string t(reinterpret_cast<const char*>(mP), static_cast<size_t>(n));
        mP += n;
        return t;
    }
    // Jumping to the end makes later reads fail too. It also makes atEnd() true, so that alone
    // does not prove a good decode.
    uint64_t fail() {
        mFailed = true;
        mP = mEnd;
        return 0;
    }

private:
    const uint8_t* mP;
    const uint8_t* mEnd;
    bool mFailed = false;
};

bool hasPoint(RunInputType type) {
    switch (type) {
        case RunInputType::TouchBegan:
        case RunInputType::TouchMoved:
        case RunInputType::TouchEnded:
        case RunInputType::TouchCancelled:
        case RunInputType::TutorialTouchBegan:
        case RunInputType::TutorialTouchMoved:
        case RunInputType::TutorialTouchEnded:
        case RunInputType::TutorialTouchCancelled:
            return true;
        default:
            return false;
    }
}

bool hasValue(RunInputType type) {
    return hasPoint(type) || type == RunInputType::Continue || type == RunInputType::ViewHeight;
}

constexpr int64_t kIntLimit = 1 << 30;

ReadResult result(ReadStatus status, std::string message) {
    ReadResult r;
    r.status = status;
    r.message = std::move(message);
    return r;
}

}  // namespace

std::vector<uint8_t> encodeReplay(const Replay& replay) {
    Writer w;
    w.text(replay.gameVersion);
    w.u(replay.contentHash);
    const RunSetup& s = replay.setup;
    w.u(s.seed);
    w.s(s.planet);
    w.s(s.dog);
    w.s(s.suitLevel);
    for (int level : s.mastery) w.s(level);
    w.u(s.tutorial ? 1 : 0);
    w.s(s.viewHeight);
    w.u(replay.inputs.size());
    uint32_t step = 0;
    for (const RunInput& in : replay.inputs) {
        // The distance from the input before: steps 10, 10 and 25 go out as 10, 0 and 15. The
        // subtraction is unsigned, so inputs must be in step order or it wraps.
        w.u(in.step - step);
        step = in.step;
        w.u(static_cast<uint8_t>(in.type));
        if (hasPoint(in.type)) {
            w.f(in.x);
            w.f(in.y);
        }
        if (hasValue(in.type)) w.s(in.value);
    }
    w.u(replay.hasOutcome ? 1 : 0);
    if (replay.hasOutcome) {
        const RunOutcome& o = replay.outcome;
        for (int v : {o.distance, o.stars, o.kills, o.lines, o.potions, o.capsules, o.revives}) w.s(v);
        w.u(o.steps);
        w.u(o.quit ? 1 : 0);
    }
    // The track as whole-point steps from one sample to the next (the ghost needs no more).
    w.u(replay.track.size());
    int64_t x = 0, y = 0;
    for (const TrackPoint& p : replay.track) {
        // Fractions go before the difference is taken, so the loss does not add up: x at 100.7
        // then 103.2 is written 100 and 3 and reads back as 100 and 103.
        const int64_t px = static_cast<int64_t>(p.x), py = static_cast<int64_t>(p.y);
        w.s(px - x);
        w.s(py - y);
        x = px;
        y = py;
    }

    std::vector<uint8_t>& body = w.bytes();
    uLongf packed = compressBound(static_cast<uLong>(body.size()));
    std::vector<uint8_t> out(kHeaderBytes + packed);
    if (compress2(out.data() + kHeaderBytes, &packed, body.data(), static_cast<uLong>(body.size()), 9) !=
        Z_OK)
        return {};
    out.resize(kHeaderBytes + packed);
    std::memcpy(out.data(), kMagic, 4);
    out[4] = static_cast<uint8_t>(kReplayFormatVersion & 0xff);
    out[5] = static_cast<uint8_t>(kReplayFormatVersion >> 8);
    const uint32_t n = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) out[6 + i] = static_cast<uint8_t>(n >> (8 * i));
    return out;
}

namespace {

// The order of the tests matters: the size covers the header before its bytes are read, and the
// announced length is within kMaxBodyBytes before that much is allocated.
ReadResult decodeInto(const uint8_t* data, size_t size, Replay& out) {
    if (!data || size < kHeaderBytes || std::memcmp(data, kMagic, 4) != 0)
        return result(ReadStatus::NotAReplay, "not a Zigwalk replay");
    if (size > kMaxFileBytes)
        return result(ReadStatus::TooLarge, "the replay is larger than a replay can be");
    const uint16_t version = static_cast<uint16_t>(data[4] | (data[5] << 8));
    if (version != kReplayFormatVersion) {
        char text[128];
        std::snprintf(text, sizeof text, "replay format %u; this game reads format %u", unsigned(version),
                      unsigned(kReplayFormatVersion));
        return result(ReadStatus::OtherVersion, text);
    }
    uint32_t bodySize = 0;
    for (int i = 0; i < 4; ++i) bodySize |= static_cast<uint32_t>(data[6 + i]) << (8 * i);
    if (bodySize > kMaxBodyBytes)
        return result(ReadStatus::TooLarge, "the replay's inputs are larger than a run can make");
    std::vector<uint8_t> body(bodySize);
    uLongf inflated = bodySize;
    // Inflating stops at the announced size: a body that would grow past it is damaged.
    const int rc =
        uncompress(body.data(), &inflated, data + kHeaderBytes, static_cast<uLong>(size - kHeaderBytes));
    // A valid stream shorter than announced still gives Z_OK, so the length is compared as well.
    if (rc != Z_OK || inflated != bodySize)
        return result(ReadStatus::Damaged, "the replay is damaged (it does not inflate)");

    Reader r(body.data(), body.size());
    auto damaged = [] {
        return result(ReadStatus::Damaged, "the replay is damaged (its contents do not decode)");
    };
    out.formatVersion = version;
    out.gameVersion = r.text(64);
    out.contentHash = r.u();
    RunSetup& s = out.setup;
    const uint64_t seed = r.u();
    if (seed > 0xffffffffu) r.fail();
    s.seed = static_cast<uint32_t>(seed);
    s.planet = r.bounded(0, 999);
    s.dog = r.bounded(0, 99999);
    s.suitLevel = r.bounded(0, 999);
    // The number of masteries is not stored, so resizing the array shifts the fields behind it.
    for (int& level : s.mastery) level = r.bounded(0, 999);
    s.tutorial = r.u() != 0;
    s.viewHeight = r.bounded(1, 100000);
    const uint64_t count = r.u();
    // Tested before count is used: a failed read gives 0, which would pass for a run without
    // inputs.
    if (r.failed()) return damaged();
    if (count > kMaxInputs)
        return result(ReadStatus::TooLarge, "the replay has more inputs than a run can make");
    // Every input takes at least two bytes: a count the body cannot hold is damage, not a size.
    if (count > body.size() / 2) return damaged();
    out.inputs.reserve(static_cast<size_t>(count));
    uint64_t step = 0;
    for (uint64_t i = 0; i < count && !r.failed(); ++i) {
        RunInput in;
        step += r.u();
        if (step > 0xffffffffu) return damaged();
        in.step = static_cast<uint32_t>(step);
        const uint64_t type = r.u();
        // Type 0 and those past kLastRunInputType are refused before the cast, so a new type at
        // the end has to raise that constant.
        if (type < 1 || type > kLastRunInputType) return damaged();
        in.type = static_cast<RunInputType>(type);
        if (hasPoint(in.type)) {
            in.x = r.f();
            in.y = r.f();
        }
        if (hasValue(in.type)) in.value = r.bounded(-kIntLimit, kIntLimit);
        out.inputs.push_back(in);
    }
    out.hasOutcome = r.u() != 0;
    if (out.hasOutcome) {
        RunOutcome& o = out.outcome;
        for (int* v : {&o.distance, &o.stars, &o.kills, &o.lines, &o.potions, &o.capsules, &o.revives})
            *v = r.bounded(0, kIntLimit);
        const uint64_t steps = r.u();
        if (steps > 0xffffffffu) r.fail();
        o.steps = static_cast<uint32_t>(steps);
        o.quit = r.u() != 0;
    }
    const uint64_t points = r.u();
    if (r.failed()) return damaged();
    // A point is two varints, at least two bytes, so the same half-body limit holds; it keeps a
    // false count from reserving memory.
    if (points > kMaxTrackPoints || points > body.size() / 2) return damaged();
    out.track.reserve(static_cast<size_t>(points));
    int64_t x = 0, y = 0;
    for (uint64_t i = 0; i < points && !r.failed(); ++i) {
        x += r.bounded(-kIntLimit, kIntLimit);
        y += r.bounded(-kIntLimit, kIntLimit);
        if (x < -kIntLimit || x > kIntLimit || y < -kIntLimit || y > kIntLimit) return damaged();
        out.track.push_back({static_cast<float>(x), static_cast<float>(y)});
    }
    // Leftover bytes mean the body is not in this layout, even if the fields read so far looked
    // right.
    if (r.failed() || !r.atEnd()) return damaged();
    return {};
}

}  // namespace

ReadResult decodeReplay(const uint8_t* data, size_t size, Replay& out) {
    // Read aside: a replay refused halfway leaves nothing half read behind.
    Replay read;
    ReadResult result = decodeInto(data, size, read);
    // After a refusal out is a default Replay, not what the caller had in it.
    out = result.ok() ? std::move(read) : Replay();
    return result;
}

// Ok means the bytes were read, not that they are a replay: an empty file gives Ok and no bytes,
// and decodeReplay then refuses it.
ReadResult readReplayBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return result(ReadStatus::NotAReplay, "cannot open " + path);
    uint8_t chunk[16384];
    size_t n = 0;
    bool tooLarge = false;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (bytes.size() + n > kMaxFileBytes) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(file);
    if (tooLarge) {
        bytes.clear();
        return result(ReadStatus::TooLarge, "the replay is larger than a replay can be");
    }
    return {};
}

ReadResult readReplayFile(const std::string& path, Replay& out) {
    std::vector<uint8_t> bytes;
    ReadResult read = readReplayBytes(path, bytes);
    if (!read.ok()) return read;
    return decodeReplay(bytes.data(), bytes.size(), out);
}

bool writeReplayFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // encodeReplay answers a failed compression with no bytes; stopping here keeps that from
    // replacing an existing file.
    if (bytes.empty()) return false;
    return eng::FileUtils::instance().writeDataToFile(bytes, path);
}

}  // namespace replay
