/*
 * Reads animation description records into a map keyed by name: the newlines are counted first,
 * then each loop pass reads a name token with readToken and five numbers with fscanf.
 */
#include "game/AnimationDescription.h"

#include "System/Fatal.h"

#include <cctype>
#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

long countNewlines(std::FILE* f) {
    long n = 0;
    for (int c = std::getc(f); c != EOF; c = std::getc(f))
        n += c == '\n' ? 1 : 0;
    // Rewound so that the record loop reads the file from its start after the count.
    std::rewind(f);
    return n;
}

/// The next whitespace-delimited token, of any length; false at the end of the file.
bool readToken(std::FILE* f, std::string& token) {
    int c = std::getc(f);
    while (c != EOF && std::isspace(c))
        c = std::getc(f);
    if (c == EOF)
        return false;
    token.clear();
    for (; c != EOF && !std::isspace(c); c = std::getc(f))
        token.push_back(static_cast<char>(c));
    // The delimiter goes back so that the following fscanf or readToken sees it; fscanf skips it
    // as whitespace.
    if (c != EOF)
        std::ungetc(c, f);
    return true;
}

} // namespace

std::map<std::string, AnimationDescription> loadAnimationDescriptions(const char* path) {
    File file(std::fopen(path, "r"));
    if (!file)
        throw Quarn::Errors::Fatal("Cannot load animation descriptions: cannot open %s", path);
    const long lines = countNewlines(file.get());

    std::map<std::string, AnimationDescription> animations;
    // One record is reused for every pass; each field is overwritten before the copy into the map.
    AnimationDescription record;
    // Two lines make a record: 4 newlines allow two passes, and a name line plus a number line
    // with no final newline hold one newline, which still allows one pass.
    for (long consumed = 0; consumed < lines; consumed += 2) {
        // Blank lines past the last record hold no name: nothing more to read.
        if (!readToken(file.get(), record.name))
            break;
        float x, y, z;
        if (std::fscanf(file.get(), "%d %d %f %f %f", &record.firstKey, &record.lastKey, &x, &y, &z) != 5)
            throw Quarn::Errors::Fatal("Cannot load animation descriptions: %s, animation '%s' lacks "
                                       "\"first last vx vy vz\"",
                                       path, record.name.c_str());
        if (record.firstKey < 0 || record.lastKey < 0)
            throw Quarn::Errors::Fatal(
                "Cannot load animation descriptions: %s, animation '%s' has a negative key", path,
                record.name.c_str());
        record.velocity = Quarn::Math::Tuple3f(x, y, z);
        animations[record.name] = record;
    }
    return animations;
}
