// The verifier this build links. Until the game's replay simulation is available as a library,
// every run is refused: nothing unverified is ever ranked.
#include "server/RunVerifier.h"

namespace zws {

std::unique_ptr<RunVerifier> makeGameVerifier() {
    return std::make_unique<RefusingVerifier>();
}

}  // namespace zws
