#include "FigureWorld.h"

#include "Mesh/RagdollController.h"

#include <cstdint>
#include <string>

namespace {

using Quarn::Math::Vector3f;
using Quarn::Mesh::RagdollController;
using QuarnTest::FigureWorld;

class Impacts : public FigureWorld {
protected:
    /// Throws the runner (pushless; the first one is spawned here, later ones come with each
    /// throw) and lets the 500 ms quiet time pass.
    Character& throwRunner() {
        if (figures.empty())
            spawnFigure();
        throwFigure();
        sounds.clear();
        clock.advance(501);
        return *figures[figures.size() - 2];
    }
    /// The body of figure f driving the bone named name.
    static dBodyID bodyOf(Character& f, const char* name) {
        for (dBodyID body : ragdollOf(f).bodies()) {
            auto* nfo = static_cast<RagdollController::BodyNfo*>(dBodyGetData(body));
            if (nfo->node && nfo->node->data().name == name)
                return body;
        }
        ADD_FAILURE() << "no body for " << name;
        return nullptr;
    }
    /// A scene box moving at velocity v (0 by default).
    dBodyID crate(const Vector3f& v = Vector3f(0, 0, 0)) {
        addPillar(Quarn::Math::Vector2f(0, 5), 1);
        dBodyID b = crateBodies[crateCount - 1];
        dBodySetLinearVel(b, v.x(), v.y(), v.z());
        return b;
    }
    /// One contact between a and b, the first of them that is a body moving at v (the other
    /// keeps its velocity); returns what reached standard error.
    std::string hit(dBodyID a, dBodyID b, const Vector3f& v) {
        dBodyID moving = a != nullptr ? a : b;
        dBodySetLinearVel(moving, v.x(), v.y(), v.z());
        testing::internal::CaptureStderr();
        impactHook(a, b, nullptr, 1);
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(Impacts, FirstLandingSoundsByPartAndSpeed) {
    struct {
        const char* bone;
        float speed;
        GameSound sound;
        bool boneBreaker;
    } cases[] = {
        {"Bip01_L_Forearm", 4.5f, GameSound::Crack, true},
        {"Bip01_L_Forearm", 3.9f, GameSound::Collide, false},
        {"Bip01_Head", 1.5f, GameSound::Crack, true},
        {"Bip01_Spine1", 2.0f, GameSound::Crack, true},
        {"Bip01_Pelvis", 2.0f, GameSound::Ouch, false},
        {"Bip01_R_Calf", 1.0f, GameSound::Collide, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bone << " at " << c.speed);
        figures.clear();
        boneBreakers = 0;
        Character& f = throwRunner();
        // Ground (no body) on either side of the pair.
        const std::string err = hit(bodyOf(f, c.bone), nullptr, Vector3f(0, 0, -c.speed));
        EXPECT_EQ(sounds.played(), std::vector<GameSound>{c.sound});
        EXPECT_EQ(boneBreakers, c.boneBreaker ? 1 : 0);
        EXPECT_EQ(err, c.boneBreaker ? "Bone breaker !\n" : "");
        EXPECT_TRUE(f.impactDone);
        EXPECT_EQ(f.lastImpactTime, static_cast<std::int64_t>(clock.now()));
    }
}

TEST_F(Impacts, OneReactionPerFigureAndNoneInTheQuietTime) {
    spawnFigure();
    throwFigure();
    Character& f = figure(0);
    sounds.clear();
    dBodyID arm = bodyOf(f, "Bip01_L_Forearm");
    clock.advance(500);
    hit(nullptr, arm, Vector3f(0, 0, -5));
    EXPECT_TRUE(sounds.played().empty()) << "within 500 ms of the throw";
    EXPECT_FALSE(f.impactDone);
    clock.advance(1);
    hit(nullptr, arm, Vector3f(0, 0, -2));
    EXPECT_EQ(sounds.played(), std::vector<GameSound>{GameSound::Collide});
    clock.advance(5000);
    hit(bodyOf(f, "Bip01_Head"), nullptr, Vector3f(0, 0, -6));
    EXPECT_EQ(sounds.played().size(), 1u) << "a figure reacts once in its life";
    EXPECT_EQ(boneBreakers, 0);
}

TEST_F(Impacts, PairsThatSayNothing) {
    Character& f = throwRunner();
    dBodyID arm = bodyOf(f, "Bip01_L_Forearm");
    // Head-on at equal speeds: the summed velocity is zero.
    dBodyID box = crate(Vector3f(-2, 0, 0));
    hit(arm, box, Vector3f(2, 0, 0));
    // Slow.
    hit(arm, nullptr, Vector3f(0, 0, -0.9f));
    // Bone against bone, of the same figure and of two figures.
    hit(arm, bodyOf(f, "Bip01_Head"), Vector3f(0, 0, -5));
    Character& g = throwRunner();
    hit(arm, bodyOf(g, "Bip01_Pelvis"), Vector3f(0, 0, -5));
    // Scene against scene, and scene against ground.
    hit(box, crate(), Vector3f(0, 0, -5));
    hit(box, nullptr, Vector3f(0, 0, -5));
    EXPECT_TRUE(sounds.played().empty());
    EXPECT_FALSE(f.impactDone);
    EXPECT_FALSE(g.impactDone);
    // A crate moving alone counts as speed for a bone at rest.
    dBodySetLinearVel(arm, 0, 0, 0);
    hit(crate(), arm, Vector3f(0, 3, 0));
    EXPECT_EQ(sounds.played(), std::vector<GameSound>{GameSound::Collide});
}

TEST_F(Impacts, ARagdollOfNoLiveFigureIsIgnored) {
    throwRunner();
    // Held elsewhere but no longer one of the game's figures: its bodies still collide.
    Quarn::Memory::Pointer<Character> gone = figures.front();
    figures.erase(figures.begin());
    hit(bodyOf(*gone, "Bip01_L_Forearm"), nullptr, Vector3f(0, 0, -5));
    EXPECT_TRUE(sounds.played().empty());
    EXPECT_EQ(boneBreakers, 0);
    EXPECT_FALSE(gone->impactDone);
}

TEST_F(Impacts, FiguresScreamOnceAfter200MsAndNotWithin5sOfTheLast) {
    spawnFigure();
    clock.set(100000);
    throwFigure();
    sounds.clear();
    struct {
        std::uint64_t at;
        bool screams;
    } first[] = {{100000, false}, {100200, false}, {100201, true}, {100500, false}, {108000, false}};
    for (const auto& s : first) {
        clock.set(s.at);
        screamRule(static_cast<std::int64_t>(s.at));
        EXPECT_EQ(sounds.played().size(), s.screams ? 1u : 0u) << s.at;
        sounds.clear();
    }
    // The next one, thrown 4.5 s after that scream, stays silent in the air...
    clock.set(104701);
    throwFigure();
    sounds.clear();
    screamRule(104950);
    screamRule(105201);
    EXPECT_TRUE(sounds.played().empty());
    // ...until 5 s have passed, if it is still flying.
    screamRule(105202);
    EXPECT_EQ(sounds.played(), std::vector<GameSound>{GameSound::Argh});
    sounds.clear();
    // A figure that already landed does not scream.
    clock.set(120000);
    throwFigure();
    figure(figures.size() - 2).impactDone = true;
    sounds.clear();
    screamRule(121000);
    EXPECT_TRUE(sounds.played().empty());
}

} // namespace
