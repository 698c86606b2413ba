#pragma once
// The comparison feature arrays of the language lab's model/student comparison.
#include <array>
#include <cstdint>
#include <vector>

// One item of a comparison feature array: a sample position and a value; the items of the first
// array carry a height in pixels, which the analysis pane draws as the feature curve.
struct SPECTROARRAY {
    int32_t Sample;
    int32_t Value;
    bool operator==(const SPECTROARRAY&) const = default;
};

// The three arrays of one comparison (empty until one is made).
using FeatureArrays = std::array<std::vector<SPECTROARRAY>, 3>;
