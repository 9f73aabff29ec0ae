// The verifier this build links: the game's own replay check (verifier/ReplayVerifier.h) when the
// build has it, else one that refuses every run, so nothing unverified is ever ranked.
#include "server/RunVerifier.h"

#if ZW_HAVE_REPLAY_VERIFIER
#include <cstdio>

#include "verifier/ReplayVerifier.h"
#endif

namespace zws {

#if ZW_HAVE_REPLAY_VERIFIER

namespace {

// The game's replay check: one per process (the game's world is a singleton), booted once.
class ReplayRunVerifier : public RunVerifier {
public:
    explicit ReplayRunVerifier(const std::string& assetsDir) { mBooted = replay::initVerifier(assetsDir, &mError); }

    Verdict verify(const std::string& bytes, long claimedDistance) override {
        Verdict v;
        if (!mBooted) {
            v.unavailable = true;
            v.reason = "The replay check cannot start (" + mError + ")";
            return v;
        }
        const replay::Verification check =
            replay::verifyReplay(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        char text[160];
        if (!check.ok) {
            v.reason = "The replay does not verify: " + check.reason;
        } else if (check.quit) {
            // As in the game: a run given up from the pause dialog never counts as a best.
            v.reason = "A run given up is not ranked";
        } else if (check.distance != claimedDistance || (check.hasClaim && check.claimedDistance != check.distance)) {
            std::snprintf(text, sizeof text, "The replay reaches %d m, not the %ld m claimed", check.distance,
                          claimedDistance);
            v.reason = text;
        } else {
            v.ok = true;
            v.distance = check.distance;
            v.planet = check.planet;
        }
        return v;
    }
    std::string describe() const override { return "the game's replay check"; }

private:
    bool mBooted = false;
    std::string mError;
};

}  // namespace

std::unique_ptr<RunVerifier> makeGameVerifier(const std::string& assetsDir) {
    return std::make_unique<ReplayRunVerifier>(assetsDir);
}

bool gameVerifierNeedsWorkers() { return true; }

#else

std::unique_ptr<RunVerifier> makeGameVerifier(const std::string&) { return std::make_unique<RefusingVerifier>(); }

bool gameVerifierNeedsWorkers() { return false; }

#endif

}  // namespace zws
