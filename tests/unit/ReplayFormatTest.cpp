// The replay file: what is written reads back the same, and a damaged, cut, oversized or foreign
// file is refused with its reason, never half read.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "replay/ReplayFormat.h"

namespace {

// Builds one replay carrying each input type, then checks both directions of the codec. Decoding
// the untouched bytes must restore the fields, and decoding altered copies must fail with a
// particular status and leave the output without inputs. sample() feeds both tests, so a field
// added there is covered only once the round-trip test compares it as well. The refusal test edits
// bytes at fixed header offsets and therefore depends on the layout that encodeReplay produces.
replay::Replay sample() {
    replay::Replay r;
    r.gameVersion = "0.1.0 (45)";
    r.contentHash = 0x0123456789abcdefULL;
    r.setup.seed = 0xfedcba98u;
    r.setup.planet = 3;
    r.setup.dog = 12;
    r.setup.suitLevel = 4;
    r.setup.mastery[0] = 1;
    r.setup.mastery[1] = 5;
    r.setup.mastery[2] = 2;
    r.setup.mastery[3] = 9;
    r.setup.tutorial = true;
    r.setup.viewHeight = 694;
    uint32_t step = 0;
    // Running to kLastRunInputType brings a newly added type into the round trip by itself. Steps
    // grow by type * 37, giving 37, 111, 222 and so on, so they ascend.
    for (int type = 1; type <= kLastRunInputType; ++type) {
        RunInput in;
        step += static_cast<uint32_t>(type * 37);
        in.step = step;
        in.type = static_cast<RunInputType>(type);
        // Types 1 to 4 and from 12 on get a point, the others zeros. Type 4, for example, gets x
        // 29.5 and y -0.5.
        const bool point = type <= 4 || type >= 12;
        in.x = point ? 25.5f + type : 0.f;
        in.y = point ? -0.125f * type : 0.f;
        in.value = type == 8 ? 2 : type == 11 ? 712 : point ? 11 : 0;
        r.inputs.push_back(in);
    }
    r.inputs.push_back(r.inputs.back());  // two inputs in one step
    r.hasOutcome = true;
    r.outcome = {247, 226, 1, 81, 11, 0, 1, 13121, false};
    r.track = {{115.f, 100.f}, {115.f, 113.f}, {25.f, 140.f}, {205.f, 9856.f}};
    return r;
}

TEST(ReplayFormat, WhatIsWrittenReadsBackTheSame) {
    const replay::Replay original = sample();
    const std::vector<uint8_t> bytes = replay::encodeReplay(original);
    ASSERT_GT(bytes.size(), 10u);
    replay::Replay back;
    const replay::ReadResult read = replay::decodeReplay(bytes.data(), bytes.size(), back);
    // Stops here on a refusal, because the fields of back say nothing after a failed decode.
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(back.gameVersion, original.gameVersion);
    EXPECT_EQ(back.contentHash, original.contentHash);
    EXPECT_EQ(back.setup.seed, original.setup.seed);
    EXPECT_EQ(back.setup.planet, 3);
    EXPECT_EQ(back.setup.dog, 12);
    EXPECT_EQ(back.setup.suitLevel, 4);
    EXPECT_EQ(back.setup.mastery[3], 9);
    EXPECT_TRUE(back.setup.tutorial);
    EXPECT_EQ(back.setup.viewHeight, 694);
    // The sizes must agree before the loop, which indexes original.inputs by the size of
    // back.inputs.
    ASSERT_EQ(back.inputs.size(), original.inputs.size());
    for (size_t i = 0; i < back.inputs.size(); ++i) {
        const RunInput& a = original.inputs[i];
        const RunInput& b = back.inputs[i];
        EXPECT_EQ(b.step, a.step) << i;
        EXPECT_EQ(b.type, a.type) << i;
        // Touch points bit for bit: a line's end depends on the exact float.
        EXPECT_EQ(std::memcmp(&a.x, &b.x, 4), 0) << i;
        EXPECT_EQ(std::memcmp(&a.y, &b.y, 4), 0) << i;
        EXPECT_EQ(b.value, a.value) << i;
    }
    ASSERT_TRUE(back.hasOutcome);
    EXPECT_EQ(back.outcome.distance, 247);
    EXPECT_EQ(back.outcome.steps, 13121u);
    ASSERT_EQ(back.track.size(), 4u);
    EXPECT_EQ(back.track[3].x, 205.f);
    EXPECT_EQ(back.track[3].y, 9856.f);
}

TEST(ReplayFormat, DamagedForeignAndOversizedFilesAreRefused) {
    const std::vector<uint8_t> good = replay::encodeReplay(sample());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        replay::ReadStatus status;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, replay::ReadStatus::NotAReplay});
    cases.push_back(
        {"another file", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}, replay::ReadStatus::NotAReplay});
    std::vector<uint8_t> version = good;
    // Only the version byte differs from a good file, and the answer must be OtherVersion, not
    // Damaged.
    version[4] = 2;
    cases.push_back({"a later format", version, replay::ReadStatus::OtherVersion});
    std::vector<uint8_t> flipped = good;
    // XOR with a non-zero value changes the byte whatever it held.
    flipped[flipped.size() / 2] ^= 0x5a;
    cases.push_back({"a flipped byte", flipped, replay::ReadStatus::Damaged});
    std::vector<uint8_t> bigBody = good;
    // The buffer keeps its normal size, so the refusal has to come from the announced length
    // alone.
    bigBody[9] = 0x7f;  // an announced body of 2 GB
    cases.push_back({"an announced body past the limit", bigBody, replay::ReadStatus::TooLarge});
    // A good replay followed by zeros up to 10,485,760 bytes: the header is genuine, so size is
    // the reason expected.
    std::vector<uint8_t> huge(10u << 20, 0);
    std::memcpy(huge.data(), good.data(), good.size());
    cases.push_back({"10 MB", huge, replay::ReadStatus::TooLarge});
    for (const Case& c : cases) {
        // A fresh output per case, so that inputs left by one case cannot show up in the next.
        replay::Replay out;
        const replay::ReadResult read = replay::decodeReplay(c.bytes.data(), c.bytes.size(), out);
        EXPECT_EQ(read.status, c.status) << c.what << ": " << read.message;
        EXPECT_FALSE(read.message.empty()) << c.what;
        EXPECT_TRUE(out.inputs.empty()) << c.what << ": nothing half read";
    }
    // Every cut of the file is refused.
    for (size_t n = 0; n < good.size(); ++n) {
        replay::Replay out;
        EXPECT_FALSE(replay::decodeReplay(good.data(), n, out).ok()) << "cut at " << n;
    }
}

}  // namespace
