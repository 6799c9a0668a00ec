#pragma once
// What every harness uses to say that an input got an answer other than the documented ones:
// the harness names what it saw and aborts, which libFuzzer reports as a finding with the input
// that caused it.
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void Require(bool documented, const char* what, long long value = 0) {
    if (!documented) {
        std::fprintf(stderr, "undocumented result: %s (%lld)\n", what, value);
        std::abort();
    }
}

} // namespace fuzz
