// Checking a submitted run: the replay is played again by the game's own simulation, and only the
// distance that playing found is ranked. A verifier is called from several threads at once.
#pragma once

#include <memory>
#include <string>

namespace zws {

struct Verdict {
    bool ok = false;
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

// The verifier this build has: the game's replay simulation when it is linked, else the refusing one.
std::unique_ptr<RunVerifier> makeGameVerifier();

}  // namespace zws
