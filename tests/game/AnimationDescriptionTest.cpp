/*
 * Tests loadAnimationDescriptions by writing text into a scratch folder's animations.txt and
 * comparing the map it returns with expected records. A parameterised suite runs each
 * DescriptionCase through one check: the map must hold exactly the expected names, each with its
 * key range and velocity. A second fixture reuses the same writer for a very long name and for
 * inputs that must throw Quarn::Errors::Fatal. PrintTo and the name generator both use a case's
 * label, so failures and test names show the label.
 */
#include "game/AnimationDescription.h"

#include "ScratchDir.h"
#include "System/Fatal.h"

#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <string>
#include <vector>

namespace {

struct Record {
    std::string name;
    int first, last;
    float vx, vy, vz;
};

struct DescriptionCase {
    const char* label;
    std::string text;
    std::vector<Record> records;
};

std::vector<DescriptionCase> descriptionCases() {
    // rest and run are shared by several cases; RepeatedNameReplaces expects only the later rest
    // record (0 10), so a repeated name overwrites the earlier entry rather than adding one.
    const Record rest{"rest", 0, 10, 0, 0, 0};
    const Record run{"forward_run", 11, 30, 0, 0, 1.5f};
    return {
        {"FinalNewline", "rest\n0 10 0 0 0\nforward_run\n11 30 0 0 1.5\n", {rest, run}},
        {"NoFinalNewline", "rest\n0 10 0 0 0\nforward_run\n11 30 0 0 1.5", {rest, run}},
        {"NoNewlineAtAll", "rest 0 10 0 0 0", {}},
        {"TrailingBlankLines", "rest\n0 10 0 0 0\n\n\n\n\n", {rest}},
        {"RepeatedNameReplaces", "rest\n1 2 3 4 5\nrest\n0 10 0 0 0\n", {rest}},
        {"BackwardsRange", "jump_down\n9 4 0.5 -1 0\n", {{"jump_down", 9, 4, 0.5f, -1, 0}}},
        // Only the count of newlines decides how many records are read.
        {"RecordOnOneLine", "rest 0 10 0 0 0\nforward_run 11 30 0 0 1.5\n", {rest}},
    };
}

// Found by argument-dependent lookup, so gtest prints a failing case by its label instead of
// dumping the struct's bytes.
void PrintTo(const DescriptionCase& c, std::ostream* os) {
    *os << c.label;
}

class DescriptionFile : public ::testing::TestWithParam<DescriptionCase> {
protected:
    // Binary mode writes the newlines exactly as given. Each call overwrites the same file, and
    // the temporary ofstream is closed at the end of its statement, before the path is handed to
    // the loader.
    std::string write(const std::string& text) {
        const std::string path = m_Dir.file("animations.txt");
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    QuarnTest::ScratchDir m_Dir;
};

TEST_P(DescriptionFile, ReadsOneRecordPerLinePair) {
    const auto animations = loadAnimationDescriptions(write(GetParam().text).c_str());
    // Sizes are compared first because the loop below only looks up expected names and would miss
    // an extra record.
    ASSERT_EQ(GetParam().records.size(), animations.size());
    for (const Record& r : GetParam().records) {
        SCOPED_TRACE(r.name);
        // count must be exactly 1 before at(), which throws on a missing key.
        ASSERT_EQ(1u, animations.count(r.name));
        const AnimationDescription& d = animations.at(r.name);
        EXPECT_EQ(r.name, d.name);
        EXPECT_EQ(r.first, d.firstKey);
        EXPECT_EQ(r.last, d.lastKey);
        EXPECT_EQ(Quarn::Math::Tuple3f(r.vx, r.vy, r.vz), d.velocity);
    }
}

// The label becomes the suffix of each test's name, so every label must be unique and a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(Files, DescriptionFile, ::testing::ValuesIn(descriptionCases()),
                         [](const ::testing::TestParamInfo<DescriptionCase>& info) {
                             return info.param.label;
                         });

// Exists only to give these tests their own suite name; it shares write and the scratch folder.
class BadDescriptionFile : public DescriptionFile {};

TEST_F(BadDescriptionFile, LongNameIsReadWholeWithoutOverrun) {
    // The 5000-character name must come back whole, as the map key.
    const std::string name(5000, 'n');
    const auto animations = loadAnimationDescriptions(write(name + "\n1 5 0 0 2\n").c_str());
    ASSERT_EQ(1u, animations.count(name));
    EXPECT_EQ(5, animations.at(name).lastKey);
    EXPECT_EQ(2.0f, animations.at(name).velocity.z());
}

struct FailureCase {
    const char* text; // null: no file at all
    const char* detail;
};

TEST_F(BadDescriptionFile, AreFatalNamingTheFile) {
    const FailureCase cases[] = {
        {nullptr, "cannot open"},
        {"rest\n0 ten 0 0 0\n", "'rest' lacks"},
        {"rest\n", "'rest' lacks"},
        {"rest\n-1 4 0 0 0\n", "negative key"},
    };
    for (const FailureCase& c : cases) {
        // For the null case nothing is written, so the path names a file that never exists.
        const std::string path = c.text ? write(c.text) : m_Dir.file("missing.txt");
        try {
            loadAnimationDescriptions(path.c_str());
            // Reached only when loading returned instead of throwing.
            ADD_FAILURE() << "no error for " << (c.text ? c.text : "a missing file");
        } catch (const Quarn::Errors::Fatal& e) {
            const std::string message = e.message();
            // A find result of 0 requires the message to begin with this prefix, not merely
            // contain it.
            EXPECT_EQ(0u, message.find("Cannot load animation descriptions")) << message;
            EXPECT_NE(std::string::npos, message.find(path)) << message;
            EXPECT_NE(std::string::npos, message.find(c.detail)) << message;
        }
    }
}

} // namespace
