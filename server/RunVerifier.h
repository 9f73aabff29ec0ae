// Checking a submitted run: the replay is played again by the game's own simulation, and only the
// distance that playing found is ranked. A verifier is called from several threads at once.
#pragma once

#include <memory>
#include <string>

namespace zws {

struct Verdict {
    bool ok = false;
    // The run could not be checked now (a checker crashed or took too long): not a refusal of the
    // run; the server answers 503 and the game sends it again later.
    bool unavailable = false;
    std::string reason;  // why a run was refused, for the player
    long distance = 0;   // metres the replay reached
    int planet = 0;      // 1-based planet the run was played on
};

class RunVerifier {
public:
    virtual ~RunVerifier() = default;
    // `claimedDistance` is what the game said it reached; a replay that reaches another distance
    // does not verify.
    virtual Verdict verify(const std::string& replay, long claimedDistance) = 0;
    virtual std::string describe() const = 0;
};

// Used when no simulation is linked: refuses every run, so nothing unverified is ever ranked.
class RefusingVerifier : public RunVerifier {
public:
    Verdict verify(const std::string&, long) override {
        Verdict v;
        v.reason = "This server cannot check replays yet; the run was not ranked";
        return v;
    }
    std::string describe() const override { return "refusing (no replay simulation linked)"; }
};

// The verifier this build has: the game's replay simulation when it is linked (booted on the game's
// assets in `assetsDir`), else the refusing one. The game's simulation runs one replay at a time
// per process, so the server runs it in worker processes (ProcessVerifier).
std::unique_ptr<RunVerifier> makeGameVerifier(const std::string& assetsDir);
// True when makeGameVerifier gives a verifier that must run in worker processes.
bool gameVerifierNeedsWorkers();

}  // namespace zws
