/*
 * Splits a UTF-16 command line into words. Spaces and tabs outside double quotes separate words. A
 * double quote switches quoting on or off and is dropped. A run of backslashes stays literal
 * unless a double quote follows it.
 */
#include "platform/processes/internal/CommandLine.h"

namespace platform::processes {
namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

} // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine) {
    std::vector<std::u16string> words;
    std::size_t position = 0;
    while (true) {
        while (position < commandLine.size() && IsBlank(commandLine[position])) {
            ++position;
        }
        // An empty line, or one holding only blanks, yields no words.
        if (position >= commandLine.size()) {
            return words;
        }
        std::u16string word;
        bool quoted = false;
        while (position < commandLine.size() && (quoted || !IsBlank(commandLine[position]))) {
            std::size_t backslashes = 0;
            while (position < commandLine.size() && commandLine[position] == u'\\') {
                ++backslashes;
                ++position;
            }
            if (position < commandLine.size() && commandLine[position] == u'"') {
                word.append(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    word += u'"';
                } else {
                    quoted = !quoted;
                }
                ++position;
            } else {
                word.append(backslashes, u'\\');
                // The character after a backslash run is taken in the same step unless it ends the
                // word; at the end of the line nothing more is appended.
                if (position < commandLine.size() && (quoted || !IsBlank(commandLine[position]))) {
                    word += commandLine[position++];
                }
            }
        }
        words.push_back(std::move(word));
    }
}

} // namespace platform::processes
