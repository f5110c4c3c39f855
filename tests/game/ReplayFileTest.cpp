#include "game/ReplayFile.h"
#include "game/ReplayWriter.h"

#include "ScratchDir.h"
#include "System/Fatal.h"
#include "game/CrateKind.h"
#include "game/ReplayBytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector3f;

/// A matrix that turns by angle about z and moves to (x, y, z), as figures and boxes are placed.
Matrix4x4 placed(float angle, float x, float y, float z) {
    Matrix4x4 m = Matrix4x4::identity();
    m(0, 0) = std::cos(angle);
    m(0, 1) = -std::sin(angle);
    m(1, 0) = std::sin(angle);
    m(1, 1) = std::cos(angle);
    m(0, 3) = x;
    m(1, 3) = y;
    m(2, 3) = z;
    return m;
}

/// m turned by angle about x first, so that rotations about every axis are stored.
Matrix4x4 tilted(const Matrix4x4& m, float angle) {
    Matrix4x4 x = Matrix4x4::identity();
    x(1, 1) = std::cos(angle);
    x(1, 2) = -std::sin(angle);
    x(2, 1) = std::sin(angle);
    x(2, 2) = std::cos(angle);
    return m * x;
}

/// Frame i of a small run: one figure of four bones walking (one of them scaled, as no
/// quaternion can store), two boxes (one tipping, one whose model is not its centre and
/// sides), the throw line and the overlay's counters changing.
ReplayFrame frameAt(int i) {
    ReplayFrame f;
    f.timeMs = 16 * i;
    f.cameraView = placed(0.1f, 0.5f, -20.0f, -3.0f);
    f.figures.push_back({placed(0.0f, -6.0f + 0.02f * i, 0.0f, 0.0f), 0, 4});
    for (int b = 0; b < 3; ++b)
        f.bones.push_back(tilted(placed(0.3f * b + 0.01f * i, 0.1f * b, 0.9f, 0.0f), 2.9f * b - 0.05f * i));
    f.bones.push_back(placed(0.2f, 0.0f, 1.2f, 0.0f) * Matrix4x4::scale(Vector3f(1.0f, 1.25f, 1.0f)));
    for (int b = 0; b < 2; ++b) {
        FrameSnapshot::Box box;
        box.centre = Vector3f(1.0f + b, 3.0f, 0.5f);
        box.sides = Vector3f(1.0f, 1.0f, 1.0f + 0.5f * b);
        box.model = b == 0 ? boxModelMatrix(box.centre, tilted(placed(0.002f * i, 0, 0, 0), 0.7f), box.sides)
                           : placed(0.0f, 1.0f + b, 3.0f, 0.5f);
        box.kind = b == 0 ? CrateSupport : CrateCrate;
        box.index = b;
        box.support = b == 0;
        f.boxes.push_back(box);
    }
    f.throwLine.visible = true;
    f.throwLine.grip = Quarn::Math::Vector2f(-0.3f, -0.2f);
    f.throwLine.cursor = Quarn::Math::Vector2f(0.1f, 0.25f + 0.001f * i);
    f.throwLine.length = 0.5f;
    f.throwLine.angle = 0.8f;
    f.overlay.gameState = i < 20 ? GamePlaying : GameLevelComplete;
    f.overlay.now = 100000 + 16 * i;
    f.overlay.startTime = 99000;
    f.overlay.levelCounter = 4;
    f.overlay.guysThrown = i / 10;
    // Rates as the overlay measures them, changing every ten frames; a replay must print them
    // as the live frame did, so no step may round them (95.04 at 1/16 would print 95.1).
    const float rates[] = {95.04f, 51 * 1000.0f / 1001.0f, 0.0f, 1234.5678f};
    f.overlay.framesPerSecond = rates[i / 10 % 4];
    f.overlay.stepsPerSecond = rates[(i / 10 + 1) % 4] * 3.3f;
    std::strcpy(f.overlay.levelName, "Two boxes");
    // The cursor wanders and leaves the window, to the ends of what it can hold.
    const int cursors[][2] = {{512, 384}, {-40, 0}, {1023, 767}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}};
    f.overlay.cursorX = cursors[i % 5][0] + (i % 5 < 3 ? 3 * i : 0);
    f.overlay.cursorY = cursors[i % 5][1] - (i % 5 < 3 ? 2 * i : 0);
    return f;
}

/// A float's bits, which a rate must come back with exactly.
std::uint32_t bitsOf(float x) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

ReplayHeader runHeader() {
    ReplayHeader h;
    h.gameVersion = ReplayWriter::gameVersion();
    h.level = 4;
    h.layout = 4;
    h.boxesHash = 0x1234567890abcdefull;
    h.par = 2;
    h.score = 3;
    h.finished = true;
    h.width = 1024;
    h.height = 768;
    return h;
}

/// A file of 30 frames of frameAt and a sound before frames 5 and 25.
std::vector<std::uint8_t> runFile() {
    ReplayWriter writer;
    for (int i = 0; i < 30; ++i) {
        if (i == 5 || i == 25)
            writer.addSound({i == 5 ? GameSound::Throw : GameSound::Win, 16 * i - 3});
        writer.addFrame(frameAt(i));
    }
    return writer.finish(runHeader());
}

/// How far a stored matrix element may move: a translation by half its step, an element of a
/// matrix kept whole by half the fine step, and one of a rotation stored as a quaternion of
/// step `turnStep` by twice that step (each of the four components is off by at most half a
/// step, which turns by at most twice the step), plus what a box's sides scale it by.
struct Tolerance {
    double turnStep = 0; ///< 0: the matrix is kept whole
    double scale = 1;    ///< the largest side of a box, 1 for anything else
};

void expectNear(const Matrix4x4& want, const Matrix4x4& got, Tolerance tolerance, const char* what) {
    const double rotation = tolerance.turnStep > 0 ? 2 * tolerance.turnStep : ReplayCodec::s_FineStep / 2;
    // A box's corner moves with its centre and its turn over half its sides.
    const double translation =
        ReplayCodec::s_PositionStep / 2 + (tolerance.turnStep > 0 ? 1.5 * rotation * tolerance.scale : 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const double limit = c == 3 && r < 3 ? translation : rotation * tolerance.scale;
            EXPECT_LE(std::fabs(want(r, c) - got(r, c)), limit + 1e-6)
                << what << " (" << r << ", " << c << ")";
        }
}

TEST(ReplayFile, GivesBackTheHeaderEveryFrameWithinItsStepAndTheSoundsBeforeTheirFrames) {
    const std::vector<std::uint8_t> bytes = runFile();
    const ReplayFile file = ReplayFile::parse("run.replay", bytes.data(), bytes.size());
    const ReplayHeader& h = file.header();
    EXPECT_EQ(h.gameVersion, ReplayWriter::gameVersion());
    EXPECT_EQ(h.level, 4);
    EXPECT_EQ(h.layout, 4);
    EXPECT_EQ(h.boxesHash, 0x1234567890abcdefull);
    EXPECT_EQ(h.par, 2);
    EXPECT_EQ(h.score, 3);
    EXPECT_TRUE(h.finished);
    EXPECT_EQ(h.width, 1024u);
    EXPECT_EQ(h.height, 768u);
    EXPECT_EQ(h.frameCount, 30u);
    EXPECT_EQ(h.durationMs, 16u * 29);

    ReplayFile::Cursor cursor(file);
    ReplayFrame got;
    std::vector<ReplaySound> sounds;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(cursor.next(got, sounds)) << "frame " << i;
        const ReplayFrame want = frameAt(i);
        EXPECT_EQ(got.timeMs, want.timeMs);
        const Tolerance turned{ReplayCodec::s_TurnStep, 1}, whole{0, 1};
        expectNear(want.cameraView, got.cameraView, {ReplayCodec::s_FineStep, 1}, "camera");
        ASSERT_EQ(got.figures.size(), 1u);
        expectNear(want.figures[0].world, got.figures[0].world, turned, "figure");
        EXPECT_EQ(got.figures[0].boneCount, 4);
        ASSERT_EQ(got.bones.size(), 4u);
        for (int b = 0; b < 3; ++b)
            expectNear(want.bones[b], got.bones[b], turned, "bone");
        expectNear(want.bones[3], got.bones[3], whole, "scaled bone");
        ASSERT_EQ(got.boxes.size(), 2u);
        expectNear(want.boxes[0].model, got.boxes[0].model, {ReplayCodec::s_TurnStep, 1}, "box");
        expectNear(want.boxes[1].model, got.boxes[1].model, whole, "box not of its sides");
        for (int b = 0; b < 2; ++b) {
            EXPECT_EQ(got.boxes[b].kind, want.boxes[b].kind);
            EXPECT_EQ(got.boxes[b].support, want.boxes[b].support);
            EXPECT_NEAR(got.boxes[b].sides.z(), want.boxes[b].sides.z(), ReplayCodec::s_PositionStep);
        }
        EXPECT_TRUE(got.throwLine.visible);
        EXPECT_NEAR(got.throwLine.cursor.y(), want.throwLine.cursor.y(), ReplayCodec::s_FineStep);
        EXPECT_EQ(got.overlay.gameState, want.overlay.gameState);
        EXPECT_EQ(got.overlay.now, want.overlay.now);
        EXPECT_EQ(got.overlay.guysThrown, want.overlay.guysThrown);
        EXPECT_EQ(bitsOf(got.overlay.framesPerSecond), bitsOf(want.overlay.framesPerSecond)) << "frame " << i;
        EXPECT_EQ(bitsOf(got.overlay.stepsPerSecond), bitsOf(want.overlay.stepsPerSecond)) << "frame " << i;
        EXPECT_STREQ(got.overlay.levelName, "Two boxes");
        EXPECT_EQ(got.overlay.cursorX, want.overlay.cursorX) << "frame " << i;
        EXPECT_EQ(got.overlay.cursorY, want.overlay.cursorY) << "frame " << i;
        if (i == 5 || i == 25) {
            ASSERT_EQ(sounds.size(), 1u) << "frame " << i;
            EXPECT_EQ(sounds[0].sound, i == 5 ? GameSound::Throw : GameSound::Win);
            EXPECT_EQ(sounds[0].timeMs, 16 * i - 3);
        } else {
            EXPECT_TRUE(sounds.empty()) << "frame " << i;
        }
    }
    EXPECT_FALSE(cursor.next(got, sounds));
}

/// What reading the damaged bytes said; "" when it read.
std::string readFault(const std::vector<std::uint8_t>& bytes) {
    try {
        ReplayFile::parse("bad.replay", bytes.data(), bytes.size());
    } catch (const Quarn::Errors::Fatal& fault) {
        return fault.what();
    }
    return "";
}

std::uint32_t getLittle(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void putLittle(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(ReplayFile, RefusesADamagedCutForeignOrNewerFileNamingItAndWhatIsWrong) {
    const std::vector<std::uint8_t> good = runFile();
    ASSERT_EQ(readFault(good), "");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* says;
    };
    auto changed = [&good](auto change) {
        std::vector<std::uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    const std::size_t header = ReplayHeader::s_Size;
    const Case cases[] = {
        {"an empty file", {}, "not a replay file"},
        {"a PNG picture", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13}, "not a replay file"},
        {"the magic alone", std::vector<std::uint8_t>(good.begin(), good.begin() + 8),
         "cut short inside its header"},
        {"cut in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 50),
         "cut short inside its header"},
        {"cut right after the header", std::vector<std::uint8_t>(good.begin(), good.begin() + header),
         "cut short"},
        {"cut in the frames", std::vector<std::uint8_t>(good.begin(), good.end() - 20), "cut short"},
        {"a newer format", changed([](auto& b) { putLittle(b, 8, ReplayHeader::s_FormatVersion + 1); }),
         "written by a newer game (replay format 5; this game reads up to 4)"},
        {"an older format", changed([](auto& b) { putLittle(b, 8, ReplayHeader::s_FormatVersion - 1); }),
         "written by an older game (replay format 3; this game reads format 4)"},
        {"format 0", changed([](auto& b) { putLittle(b, 8, 0); }), "damaged: replay format 0"},
        {"a header size too small", changed([](auto& b) { putLittle(b, 12, 40); }), "header is shorter"},
        {"a picture of width 0", changed([](auto& b) { putLittle(b, 60, 0); }), "values no replay has"},
        {"a negative score", changed([](auto& b) { putLittle(b, 52, 0xffffffffu); }), "values no replay has"},
        {"a record size beyond any replay's", changed([](auto& b) { putLittle(b, 80, 1); }),
         "larger than any replay's"},
        {"a byte of the frames changed", changed([&](auto& b) { b[header + 40] ^= 0x20; }), "checksum"},
        {"bytes after the frames", changed([](auto& b) { b.push_back(0); }), "bytes follow its frames"},
        {"one frame fewer than the header says", changed([](auto& b) { putLittle(b, 68, 31); }),
         "30 frames where its header says 31"},
        {"an inflated size one byte short", changed([](auto& b) { putLittle(b, 76, getLittle(b, 76) - 1); }),
         "longer than its header says"},
        {"an inflated size one byte long", changed([](auto& b) { putLittle(b, 76, getLittle(b, 76) + 1); }),
         "not the size its header says"},
    };
    for (const Case& c : cases) {
        const std::string fault = readFault(c.bytes);
        EXPECT_EQ(fault.rfind("bad.replay: ", 0), 0u) << c.what << ": " << fault;
        EXPECT_NE(fault.find(c.says), std::string::npos) << c.what << ": " << fault;
    }
}

TEST(ReplayFile, SavesThroughATemporaryFileAndNamesAFileItCannotWrite) {
    QuarnTest::ScratchDir dir;
    const std::vector<std::uint8_t> bytes = runFile();
    const std::string path = dir.file("level-4-last.replay");
    ReplayWriter::save(path, bytes);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_EQ(ReplayFile::read(path).header().frameCount, 30u);

    const std::string nowhere = dir.file("missing-folder/level-4-last.replay");
    try {
        ReplayWriter::save(nowhere, bytes);
        ADD_FAILURE() << "a file in a missing folder was written";
    } catch (const Quarn::Errors::Fatal& fault) {
        EXPECT_NE(std::string(fault.what()).find("missing-folder/level-4-last.replay"), std::string::npos)
            << fault.what();
    }
    try {
        ReplayFile::read(dir.file("none.replay"));
        ADD_FAILURE() << "a missing file was read";
    } catch (const Quarn::Errors::Fatal& fault) {
        EXPECT_EQ(std::string(fault.what()).rfind(dir.file("none.replay") + ": cannot open", 0), 0u)
            << fault.what();
    }
}

TEST(ReplayFile, AHeaderAloneIsReadWithTheChecksThatNeedNoFrames) {
    QuarnTest::ScratchDir dir;
    const std::vector<std::uint8_t> bytes = runFile();
    const std::string good = dir.file("good.replay");
    ReplayWriter::save(good, bytes);
    const ReplayHeader header = ReplayFile::readHeader(good);
    EXPECT_EQ(header.frameCount, ReplayFile::read(good).header().frameCount);
    EXPECT_EQ(header.boxesHash, ReplayFile::read(good).header().boxesHash);

    std::vector<std::uint8_t> crcBroken = bytes;
    crcBroken[92] ^= 0xFF;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes; // empty: no file at all
        const char* says;
    } cases[] = {
        {"missing", {}, "cannot open"},
        {"not a replay", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "not a replay file"},
        {"cut inside its header", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 40),
         "cut short inside its header"},
        {"cut inside its frames", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 20), "cut short"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file((std::string(c.what) + ".replay").c_str());
        if (!c.bytes.empty())
            ReplayWriter::save(path, c.bytes);
        try {
            ReplayFile::readHeader(path);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const Quarn::Errors::Fatal& fault) {
            const std::string message = fault.what();
            EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << c.what << ": " << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
        }
    }
    // What only the frames show is left to reading the file whole.
    const std::string damaged = dir.file("checksum.replay");
    ReplayWriter::save(damaged, crcBroken);
    EXPECT_NO_THROW(ReplayFile::readHeader(damaged));
    EXPECT_THROW(ReplayFile::read(damaged), Quarn::Errors::Fatal);
}

} // namespace

namespace {

/// Frames of the runner's cycle in the frames below.
constexpr int s_RunCycle = 24;

/// Frame i of a figure running on the spot: its bones (`bones` of them) swing through a
/// cycle of s_RunCycle frames, no two frames of a cycle alike and no steady change.
ReplayFrame runnerAt(int i, int bones = 6) {
    ReplayFrame f;
    f.timeMs = 15 * i;
    f.cameraView = placed(0.1f, 0.5f, -20.0f, -3.0f);
    f.figures.push_back({placed(0.3f, 2.0f, 0.0f, 0.0f), 0, bones});
    const float phase = static_cast<float>(2 * M_PI * (i % s_RunCycle) / s_RunCycle);
    for (int b = 0; b < bones; ++b)
        f.bones.push_back(
            tilted(placed(0.6f * std::sin(phase + b), 0.1f * b, 0.9f + 0.05f * std::cos(phase), 0.0f),
                   0.4f * std::cos(2 * phase + b)));
    std::strcpy(f.overlay.levelName, "Runner");
    return f;
}

/// Where a frame record's payload holds its figures' references (their count first): after
/// the parts of the time, counts and camera, and of the figures.
std::size_t referencesAt(const std::vector<std::uint8_t>& payload) {
    ReplayBytes::Reader in(payload.data(), payload.size());
    for (int part = 0; part < 2; ++part) {
        std::uint64_t size = 0;
        EXPECT_TRUE(in.getUnsigned(size));
        for (std::uint64_t k = 0; k < size;) {
            std::int64_t change = 0;
            std::uint64_t run = 1;
            EXPECT_TRUE(in.getSigned(change));
            if (change == 0) {
                EXPECT_TRUE(in.getUnsigned(run));
            }
            k += run;
        }
    }
    return payload.size() - in.left();
}

/// The payloads of frames 0 to count - 1 of runnerAt, bones(i) the bones of frame i.
template <class T_Bones> std::vector<std::vector<std::uint8_t>> runnerPayloads(int count, T_Bones bones) {
    ReplayCodec codec;
    std::vector<std::vector<std::uint8_t>> payloads(count);
    for (int i = 0; i < count; ++i)
        codec.encode(runnerAt(i, bones(i)), payloads[i]);
    return payloads;
}

/// A file of frame records of these payloads, compressed as the game compresses them.
std::vector<std::uint8_t> fileOf(const std::vector<std::vector<std::uint8_t>>& payloads) {
    std::vector<std::uint8_t> records;
    for (const std::vector<std::uint8_t>& payload : payloads) {
        ReplayBytes::putUnsigned(records, ReplayRecordFrame);
        ReplayBytes::putUnsigned(records, payload.size());
        records.insert(records.end(), payload.begin(), payload.end());
    }
    uLongf packedSize = compressBound(records.size());
    std::vector<std::uint8_t> packed(packedSize);
    EXPECT_EQ(compress2(packed.data(), &packedSize, records.data(), records.size(), Z_BEST_SPEED), Z_OK);
    packed.resize(packedSize);
    ReplayHeader header = runHeader();
    header.frameCount = static_cast<std::uint32_t>(payloads.size());
    header.durationMs = static_cast<std::uint32_t>(15 * (payloads.size() - 1));
    header.recordBytes = records.size();
    header.packedBytes = packed.size();
    header.packedCrc = static_cast<std::uint32_t>(crc32(0, packed.data(), static_cast<uInt>(packed.size())));
    std::vector<std::uint8_t> file = header.bytes();
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

TEST(ReplayFile, ARunningFigureIsCodedFromTheFrameWholeCyclesBeforeAndReadBack) {
    const int cycles = 4;
    const auto payloads = runnerPayloads(cycles * s_RunCycle, [](int) { return 6; });
    std::size_t firstCycle = 0, lastCycle = 0;
    for (int i = 0; i < s_RunCycle; ++i) {
        firstCycle += payloads[i].size();
        const std::vector<std::uint8_t>& late = payloads[(cycles - 1) * s_RunCycle + i];
        lastCycle += late.size();
        // One figure, whose reference is a whole number of cycles back.
        const std::size_t at = referencesAt(late);
        ASSERT_LT(at + 1, late.size());
        EXPECT_EQ(late[at], 1u);
        EXPECT_NE(late[at + 1], 0u) << "frame " << i << " of the last cycle";
        EXPECT_EQ(late[at + 1] % s_RunCycle, 0u) << "frame " << i << " of the last cycle";
    }
    // The swing missed by the usual prediction by tens of steps a number; from its cycle
    // before, by nothing.
    EXPECT_LT(lastCycle * 3, firstCycle);

    const std::vector<std::uint8_t> bytes = fileOf(payloads);
    const ReplayFile file = ReplayFile::parse("runner.replay", bytes.data(), bytes.size());
    ReplayFile::Cursor cursor(file);
    ReplayFrame got;
    std::vector<ReplaySound> sounds;
    for (int i = 0; i < cycles * s_RunCycle; ++i) {
        ASSERT_TRUE(cursor.next(got, sounds)) << "frame " << i;
        const ReplayFrame want = runnerAt(i);
        ASSERT_EQ(got.bones.size(), want.bones.size());
        for (std::size_t b = 0; b < want.bones.size(); ++b)
            expectNear(want.bones[b], got.bones[b], {ReplayCodec::s_TurnStep, 1}, "bone");
    }
}

TEST(ReplayFile, RefusesAFigureReferenceToAFrameNotReadOrOfOtherBonesNamingTheFile) {
    // Six bones in the first four frames, five after.
    auto bones = [](int i) { return i < 4 ? 6 : 5; };
    struct Case {
        const char* what;
        int frame;
        std::size_t byte; ///< after the references' count
        std::uint8_t value;
        const char* says;
    };
    const Case cases[] = {
        {"a reference to the frame before the first", 0, 1, 1,
         "frame 1: a figure's reference to a frame not yet read"},
        {"a reference beyond the frames read", 2, 1, 3,
         "frame 3: a figure's reference to a frame not yet read"},
        {"a reference to a frame of other bones", 5, 1, 2,
         "frame 6: a figure's reference to a frame in which it had other bones"},
        {"more references than figures", 5, 0, 2, "frame 6: not one figure reference for each figure"},
        {"no reference for the figure", 5, 0, 0, "frame 6: not one figure reference for each figure"},
    };
    for (const Case& c : cases) {
        auto payloads = runnerPayloads(8, bones);
        std::vector<std::uint8_t>& damaged = payloads[c.frame];
        damaged[referencesAt(damaged) + c.byte] = c.value;
        const std::string fault = readFault(fileOf(payloads));
        EXPECT_EQ(fault.rfind("bad.replay: damaged: ", 0), 0u) << c.what << ": " << fault;
        EXPECT_NE(fault.find(c.says), std::string::npos) << c.what << ": " << fault;
    }
    // Undamaged, the same frames read.
    EXPECT_EQ(readFault(fileOf(runnerPayloads(8, bones))), "");
}

} // namespace
