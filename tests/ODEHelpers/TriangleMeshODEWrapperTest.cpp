/*
 * Tests TriangleMeshODEWrapper, which turns a triangle mesh into ODE trimesh bodies placed in the
 * shared world. A single world serves the whole suite, created in SetUpTestSuite. place() records
 * every PhysicsObject it makes in m_Objects, and TearDown destroys them after each test. The cases
 * cover when the caller's mesh is shared and when it is cloned with a printed warning, placement
 * by position and orientation, mass from a closed solid or from the box of its bounds, a copy
 * dropped onto the ground, and the error raised for a null mesh.
 */
#include "ODEHelpers/TriangleMeshODEWrapper.h"
#include "Mesh/TriangleMeshVertex.h"
#include "Mesh/TriangleMesh_generic.h"
#include "ODEHelpers/PhysicsWorld.h"
#include "support/ApproxEqual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Quarn;
using Math::Vector3f;
using ODEHelpers::PhysicsObject;
using ODEHelpers::TriangleMeshODEWrapper;
using MeshPNT = Mesh::TriangleMesh_generic<Mesh::TriangleMeshVertex>;

namespace {

// The exact stderr text expected once for each mesh the wrapper clones.
const char* const s_Warning = "[TriangleMeshODEWrapper] WARNING cloning non zero centered mesh\n";

// Builds a MeshPNT from corner positions and index triples; the returned Pointer becomes the
// mesh's only owner.
Pointer<Mesh::TriangleMesh> meshOf(const std::vector<Vector3f>& corners,
                                   const std::vector<std::vector<int>>& tris) {
    auto* mesh = new MeshPNT(static_cast<int>(corners.size()), static_cast<int>(tris.size()));
    for (std::size_t i = 0; i < corners.size(); ++i)
        mesh->vertexAt(static_cast<int>(i)) = corners[i];
    for (std::size_t t = 0; t < tris.size(); ++t)
        for (int c = 0; c < 3; ++c)
            mesh->triangleAt(static_cast<int>(t))[c] = tris[t][static_cast<std::size_t>(c)];
    return Pointer<Mesh::TriangleMesh>(mesh);
}

/// A closed box of half size h around `centre`, triangles facing out.
Pointer<Mesh::TriangleMesh> cube(const Vector3f& centre, float h = 1) {
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(centre + Vector3f(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h));
    return meshOf(corners, {{0, 2, 1},
                            {1, 2, 3},
                            {4, 5, 6},
                            {5, 7, 6},
                            {0, 1, 4},
                            {1, 5, 4},
                            {2, 6, 3},
                            {3, 6, 7},
                            {0, 4, 2},
                            {2, 4, 6},
                            {1, 3, 5},
                            {3, 7, 5}});
}

dMass bodyMass(dBodyID body) {
    dMass mass;
    dBodyGetMass(body, &mass);
    return mass;
}

class TriangleMeshODEWrapperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ODEHelpers::physicsInit(Math::Tuple3f(0, 0, -0.5f)); }
    // Only the world is shared across the suite, so any geometry a test adds beyond m_Objects,
    // such as a ground plane, must be freed by that test.
    static void TearDownTestSuite() { ODEHelpers::physicsTerminate(); }
    void TearDown() override {
        for (PhysicsObject& object : m_Objects)
            ODEHelpers::physicsDestroy(object);
    }
    PhysicsObject place(TriangleMeshODEWrapper& wrapper, const Vector3f& position,
                        const Math::Quaternion& orientation = Math::Quaternion()) {
        m_Objects.push_back(wrapper.instantiate(position, orientation));
        return m_Objects.back();
    }
    std::vector<PhysicsObject> m_Objects;
};

} // namespace

TEST_F(TriangleMeshODEWrapperTest, CentredMeshesAreSharedOthersClonedWithOneWarning) {
    struct Case {
        Vector3f centre;
        bool cloned;
    } cases[] = {
        {Vector3f(0, 0, 0), false},
        {Vector3f(5e-7f, -5e-7f, 0), false},
        {Vector3f(5, 0, 0), true},
        {Vector3f(0, -2e-6f, 0), true},
    };
    for (const Case& c : cases) {
        Pointer<Mesh::TriangleMesh> mine = cube(c.centre);
        ::testing::internal::CaptureStderr();
        {
            // The wrapper lives in this inner scope so that the use count can be checked again
            // after it is destroyed.
            TriangleMeshODEWrapper wrapper(mine);
            const std::string printed = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(printed, c.cloned ? s_Warning : "");
            EXPECT_EQ(wrapper.mesh() == mine, !c.cloned);
            // center() reports the offset taken out of a clone and zero for a shared mesh, and the
            // wrapper's mesh always ends up centred near the origin.
            EXPECT_APPROX(wrapper.center(), c.cloned ? c.centre : Vector3f(0, 0, 0), 1e-7f);
            EXPECT_APPROX(wrapper.mesh()->bboxCenter(), c.cloned ? Vector3f(0, 0, 0) : c.centre, 1e-6f);
            // A shared mesh has two owners, the caller and the wrapper; after a clone the caller's
            // Pointer is again the only owner.
            EXPECT_EQ(mine.useCount(), c.cloned ? 1 : 2);
        }
        // The caller's mesh keeps its vertices either way, and is the only owner again.
        EXPECT_APPROX(mine->bboxCenter(), c.centre, 1e-7f);
        EXPECT_EQ(mine.useCount(), 1);
    }
}

TEST_F(TriangleMeshODEWrapperTest, CopyIsPlacedAtThePositionWithTheOrientation) {
    ::testing::internal::CaptureStderr();
    TriangleMeshODEWrapper wrapper(cube(Vector3f(5, 0, 0)));
    ::testing::internal::GetCapturedStderr();
    // 1.5707964 is pi/2 as a float: a quarter turn about Z.
    const Math::Quaternion quarterTurn = Math::Quaternion::fromAxisAngle(Vector3f(0, 0, 1), 1.5707964f);
    struct Case {
        Vector3f position;
        Math::Quaternion orientation;
    } cases[] = {{Vector3f(1, 2, 3), Math::Quaternion()}, {Vector3f(-4, 0, 0.5f), quarterTurn}};
    for (const Case& c : cases) {
        PhysicsObject object = place(wrapper, c.position, c.orientation);
        ASSERT_NE(object.body, nullptr);
        ASSERT_NE(object.geom, nullptr);
        const dReal* p = dBodyGetPosition(object.body);
        EXPECT_EQ(p[0], c.position.x());
        EXPECT_EQ(p[1], c.position.y());
        EXPECT_EQ(p[2], c.position.z());
        const dReal* q = dBodyGetQuaternion(object.body);
        // ODE stores w first, so the components are reordered to put w last for the Quaternion
        // constructor used here.
        EXPECT_APPROX(Math::Quaternion(float(q[1]), float(q[2]), float(q[3]), float(q[0])), c.orientation,
                      1e-6f);
        EXPECT_EQ(dGeomGetBody(object.geom), object.body);
        EXPECT_EQ(dGeomGetClass(object.geom), dTriMeshClass);
        EXPECT_EQ(dGeomGetSpace(object.geom), ODEHelpers::physicsSpace());
        // Copies made this way must have auto-disable switched off and no user data.
        EXPECT_EQ(dBodyGetAutoDisableFlag(object.body), 0);
        EXPECT_EQ(dBodyGetData(object.body), nullptr);
        // A closed 2 x 2 x 2 box of density 1.
        EXPECT_NEAR(bodyMass(object.body).mass, 8.0, 1e-4);
    }
}

// A mesh that encloses no positive volume falls back to the mass of its bounding box. The flat
// triangle's bounds are 1 x 1 x 0, given a thickness of 0.01. The inward-facing cube uses its full
// 2 x 2 x 2 bounds.
TEST_F(TriangleMeshODEWrapperTest, OpenOrFlatMeshesGetTheBoxMassOfTheirBounds) {
    struct Case {
        const char* what;
        Pointer<Mesh::TriangleMesh> mesh;
        Vector3f boxSides;
    } cases[] = {
        {"flat triangle", meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}), Vector3f(1, 1, 0.01f)},
        {"box with its faces turned inwards",
         meshOf({{-1, -1, -1},
                 {1, -1, -1},
                 {-1, 1, -1},
                 {1, 1, -1},
                 {-1, -1, 1},
                 {1, -1, 1},
                 {-1, 1, 1},
                 {1, 1, 1}},
                {{0, 1, 2},
                 {1, 3, 2},
                 {4, 6, 5},
                 {5, 6, 7},
                 {0, 4, 1},
                 {1, 4, 5},
                 {2, 3, 6},
                 {3, 7, 6},
                 {0, 2, 4},
                 {2, 6, 4},
                 {1, 5, 3},
                 {3, 5, 7}}),
         Vector3f(2, 2, 2)},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        TriangleMeshODEWrapper wrapper(c.mesh);
        PhysicsObject object = place(wrapper, Vector3f(0, 0, 10));
        ::testing::internal::GetCapturedStderr();
        dMass expected;
        dMassSetBox(&expected, 1, c.boxSides.x(), c.boxSides.y(), c.boxSides.z());
        const dMass got = bodyMass(object.body);
        EXPECT_TRUE(dMassCheck(&got)) << c.what;
        EXPECT_NEAR(got.mass, expected.mass, 1e-6) << c.what;
        // dMass.I holds the inertia as a 3 x 4 array, so all 12 entries are compared.
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(got.I[i], expected.I[i], 1e-6) << c.what << " inertia " << i;
    }
}

TEST_F(TriangleMeshODEWrapperTest, UnsymmetricSolidGetsItsOwnMass) {
    // A tetrahedron's mass centre is not its box centre: the copy must still be accepted.
    TriangleMeshODEWrapper wrapper(meshOf({{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}},
                                          {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}));
    PhysicsObject object = place(wrapper, Vector3f(0, 0, 10));
    const dMass mass = bodyMass(object.body);
    EXPECT_NEAR(mass.mass, 8.0 / 6.0, 1e-4);
    EXPECT_TRUE(dMassCheck(&mass));
}

TEST_F(TriangleMeshODEWrapperTest, DroppedCopyComesToRestOnTheGround) {
    // The plane sits at z 0; it is destroyed at the end because the world outlives the test.
    dGeomID ground = dCreatePlane(ODEHelpers::physicsSpace(), 0, 0, 1, 0);
    TriangleMeshODEWrapper wrapper(cube(Vector3f(0, 0, 0), 1));
    PhysicsObject object = place(wrapper, Vector3f(0, 0, 3));
    for (int step = 0; step < 500; ++step)
        ODEHelpers::physicsStep(0.02f);
    const dReal* p = dBodyGetPosition(object.body);
    EXPECT_TRUE(std::isfinite(p[2]));
    // 500 steps of 0.02 is 10 simulated seconds; a cube of half size 1 resting on the plane has
    // its centre near z 1.
    EXPECT_NEAR(p[2], 1.0, 0.1);
    dGeomDestroy(ground);
}

TEST_F(TriangleMeshODEWrapperTest, NullMeshIsTheInvalidPointerError) {
    std::string message;
    try {
        // Braces are needed here: with parentheses this line would declare a function instead of
        // building a wrapper.
        TriangleMeshODEWrapper wrapper{Pointer<Mesh::TriangleMesh>()};
    } catch (const Errors::Fatal& e) {
        message = e.message();
    }
    // rfind with start 0 only matches at the very beginning, so this checks that the message
    // starts with the text and ignores the file and line that follow.
    EXPECT_EQ(message.rfind("Invalid pointer !, file ", 0), 0u) << message;
}
