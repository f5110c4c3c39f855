// Reaches the mesh formats only through the manager and never names a plug-in class: the
// plug-ins are found here only if their self-registering objects were linked in.
#include "Mesh/TriangleMeshFormatManager.h"
#include "Mesh/TriangleMeshVertex.h"
#include "Mesh/TriangleMesh_generic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Quarn;

// Each extension must resolve through the manager, and the plug-in's signature must equal the
// extension. A Fatal from getPlugin is recorded as a failure for that extension, and the loop
// moves on to the next one.
TEST(MeshPluginsLinkedTest, EveryFormatIsRegisteredUnderItsExtension) {
    for (const char* extension : {"mesh", "obj", "3ds", "map", "proc"}) {
        Mesh::TriangleMeshFormat_plugin* plugin = nullptr;
        try {
            plugin = Mesh::TriangleMeshFormatManager::instance().getPlugin(extension);
        } catch (const Errors::Fatal& e) {
            ADD_FAILURE() << e.message();
            continue;
        }
        EXPECT_STREQ(plugin->signature(), extension);
    }
}

// Writes one triangle through the .mesh saver, reads it back through the loader, and checks the
// triangle count and the y of vertex 2.
TEST(MeshPluginsLinkedTest, MeshFileRoundTripsThroughTheLoader) {
    Mesh::TriangleMesh_generic<Mesh::TriangleMeshVertex> triangle(3, 1);
    triangle.vertexAt(1) = Math::Vector3f(1, 0, 0);
    triangle.vertexAt(2) = Math::Vector3f(0, 1, 0);
    for (int c = 0; c < 3; ++c)
        triangle.triangleAt(0)[c] = c;
    // The process id makes the temporary name unique per run. The file is removed before the
    // assertions, so a failed check does not leave it behind.
    const std::string file = "/tmp/tw_linked_" + std::to_string(getpid()) + ".mesh";
    Mesh::saveTriangleMesh(file.c_str(), triangle);
    std::unique_ptr<Mesh::TriangleMesh> loaded(Mesh::loadTriangleMesh(file.c_str()));
    std::remove(file.c_str());
    ASSERT_EQ(loaded->numTriangles(), 1);
    EXPECT_EQ(loaded->vertexAt(2).y(), 1.0f);
}
