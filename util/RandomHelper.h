// The game's only source of randomness: integers between two bounds and in-place shuffles, all drawn
// from the engine's process-wide 48-bit generator (eng::random48).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace kelvane {

class RandomHelper {
public:
    // An integer from low to high, both included. When low >= high, returns low without drawing.
    // The bounds are each about half as likely as an inner value (the draw is rounded).
    static int randomBetween(int low, int high);

    // The mapping from one raw draw (0 .. 2^31 - 1) to [low, high], exposed so the rounding can be
    // checked without a generator: the draw is scaled by 2^-31 and by (high - low) in single
    // precision, rounded half away from zero and added to low.
    static int scaleDraw(long draw, int low, int high);

    // Performs `swaps` random exchanges on the list. For each, two indices are drawn; equal ones are
    // made distinct by moving the second one on (modulo the size). An empty list is left alone.
    template <class T>
    static void shuffleVector(std::vector<T>& list, int swaps) {
        if (list.empty()) return;
        const int n = static_cast<int>(list.size());
        for (int k = 0; k < swaps; ++k) {
            int i = randomBetween(0, n - 1);
            int j = randomBetween(0, n - 1);
            if (i == j) j = (j + 1) % n;
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    }
};

}  // namespace kelvane
