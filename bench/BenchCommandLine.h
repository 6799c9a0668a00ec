#pragma once
// The command line every benchmark takes: --help (or -h) prints what it measures and how it is
// called, and exits 0; an argument it does not take is refused with the usage and exit code 2,
// never read as a number it is not.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

namespace bench {

inline constexpr int kBadCommandLine = 2;

// nullopt when the program is to run; else the exit code (usage printed). `usage` is the whole
// text: what the program measures, then its synopsis.
inline std::optional<int> HelpOrRefusal(int argc, char** argv, int maxArguments, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    if (argc - 1 > maxArguments) {
        std::fprintf(stderr, "%s: too many arguments\n%s", argv[0], usage);
        return kBadCommandLine;
    }
    return std::nullopt;
}

// `text` as a whole number from `low` to `high`; nullopt for anything else ("abc", "3x", "").
inline std::optional<int> WholeNumber(std::string_view text, int low, int high) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

} // namespace bench
