// A decoder's steps over a whole input, for the tests of the codecs, and how a step is printed
// when a test fails.
#pragma once
#include <cstddef>
#include <ostream>
#include <vector>

#include "codecs/Unicode.h"

namespace codecs {

inline void PrintTo(const DecodeStep& step, std::ostream* out) {
    *out << "{U+" << std::hex << uint32_t(step.code) << std::dec << ", " << step.length
         << (step.valid ? ", valid}" : ", invalid}");
}

}  // namespace codecs

// The steps stepAt(at) takes from 0 to size; one that takes nothing ends them, so that a decoder
// that would loop for ever fails the test instead.
template <typename StepAt>
std::vector<codecs::DecodeStep> StepsOver(size_t size, StepAt stepAt) {
    std::vector<codecs::DecodeStep> steps;
    for (size_t at = 0; at < size;) {
        steps.push_back(stepAt(at));
        if (steps.back().length == 0) break;
        at += steps.back().length;
    }
    return steps;
}
