// Constants shared by the map generation and the run: the height of one map stretch and the
// tutorial's map. Include this header rather than repeating the numbers.
#pragma once

constexpr int kMapHeight = 600;
constexpr int kTutorialMapID = 10001;
