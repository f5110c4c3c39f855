#pragma once

#include "Mesh/AnimatedMesh.h"
#include "Mesh/AnimatedMeshController.h"

#include <map>
#include <string>
#include <vector>

namespace QuarnTest {

/// A small skeleton for controller tests:
///   Root (no bone) -> Hip (bone 0) -> Arm (bone 1)
///                  -> Loose (bone 2, no track)
/// `tracks` tracks ("Hip", then "Arm") of `keys` keys. Keys 0 to 5 lie at times 0, 100, 200,
/// 300, 450, 500 (unequal segments, so that each wrap rule shows), later keys 100 apart. Key
/// k rotates by 0.1 k radians about Z, translates by (k, 10 t, 0) on track t and scales by
/// (1 + k, 1, 1).
Quarn::Pointer<Quarn::Mesh::AnimatedMesh> makeControllerMesh(int tracks = 2, int keys = 6);

/// The frame called `name` in the mesh's skeleton.
Quarn::Mesh::AnimatedMesh::FramePointer findFrame(const Quarn::Mesh::AnimatedMesh& mesh,
                                                  const std::string& name);

/// A leaf controller whose bone transforms and velocity are fixed by the test, and which
/// logs its update calls, so that composite controllers can be checked exactly.
class FixedController : public Quarn::Mesh::AnimatedMeshController {
public:
    struct Pose {
        Quarn::Math::Quaternion rotation;
        Quarn::Math::Tuple3f translation;
        Quarn::Math::Tuple3f scale{1, 1, 1};
    };
    struct UpdateCall {
        std::string controller;
        float time;
        bool recompute;
    };

    FixedController(const Quarn::Pointer<Quarn::Mesh::AnimatedMesh>& mesh, std::string name,
                    std::vector<UpdateCall>* log = nullptr)
        : AnimatedMeshController(mesh), m_Name(std::move(name)), m_Log(log) {}

    void boneTransform(float time, const Quarn::Mesh::AnimatedMesh::FramePointer& node,
                       Quarn::Math::Quaternion& rotation, Quarn::Math::Tuple3f& translation,
                       Quarn::Math::Tuple3f& scale) const override;
    void update(float time, bool recompute) override;
    Quarn::Math::Tuple3f velocity() const override { return m_Velocity; }

    std::map<std::string, Pose> poses; ///< per bone name; other bones get the default Pose
    Quarn::Math::Tuple3f m_Velocity;

private:
    std::string m_Name;
    std::vector<UpdateCall>* m_Log;
};

} // namespace QuarnTest
