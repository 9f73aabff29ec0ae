// The verifier this build links. Until the game's replay simulation is available as a library,
// every run is refused: nothing unverified is ever ranked.
#include "server/RunVerifier.h"

namespace zws {

std::unique_ptr<RunVerifier> makeGameVerifier(const std::string&) {
    return std::make_unique<RefusingVerifier>();
}

bool gameVerifierNeedsWorkers() {
    return false;
}

}  // namespace zws
