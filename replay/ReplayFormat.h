// The replay file: a run as its setup and its inputs (world/RunInput.h), small and versioned.
//
//   bytes 0-3   "ZWRP"
//   bytes 4-5   format version, little endian (kReplayFormatVersion)
//   bytes 6-9   length of the body once inflated, little endian (at most kMaxBodyBytes)
//   bytes 10-   the body, zlib-compressed
//
// The body is a sequence of unsigned LEB128 varints (signed ones zigzag-coded) and raw floats
// (IEEE single, little endian): the game version text, the content hash, the run's setup, the
// inputs with the step distance to the one before, the outcome the recording game saw, and the
// dog's track for a ghost. docs/replay-format.md is the reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/RunInput.h"

namespace replay {

constexpr uint16_t kReplayFormatVersion = 1;
// Limits of what a reader accepts: a three-minute run is a few kilobytes.
constexpr size_t kMaxFileBytes = 1u << 20;
constexpr size_t kMaxBodyBytes = 4u << 20;
constexpr size_t kMaxInputs = 400000;
constexpr size_t kMaxTrackPoints = 200000;
// The ghost's track keeps the dog's position every this many steps.
constexpr uint32_t kTrackEvery = 6;

struct TrackPoint {
    float x = 0.f;
    float y = 0.f;  // map coordinates
};

struct Replay {
    uint16_t formatVersion = kReplayFormatVersion;
    std::string gameVersion;
    uint64_t contentHash = 0;
    RunSetup setup;
    std::vector<RunInput> inputs;
    bool hasOutcome = false;
    RunOutcome outcome;  // as the recording game saw it; a verifier plays it again instead
    std::vector<TrackPoint> track;
};

enum class ReadStatus {
    Ok,
    NotAReplay,    // no "ZWRP" at the start, or shorter than the header
    OtherVersion,  // another format version
    TooLarge,      // over the limits above
    Damaged,       // the body does not inflate or does not decode
};

struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    std::string message;  // for people: what is wrong with the file
    bool ok() const { return status == ReadStatus::Ok; }
};

std::vector<uint8_t> encodeReplay(const Replay& replay);
ReadResult decodeReplay(const uint8_t* data, size_t size, Replay& out);
// Reads a whole file (at most kMaxFileBytes; a bigger one is refused without reading it all).
ReadResult readReplayFile(const std::string& path, Replay& out);
ReadResult readReplayBytes(const std::string& path, std::vector<uint8_t>& bytes);
// Written whole or not at all (a temporary file renamed over the target).
bool writeReplayFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace replay
