#pragma once

#include "Mesh/RagdollController.h"

/// The figure's body proportions: the cross-section and end points of every ragdoll box,
/// chosen by the name of the bone frame the box drives.
class MyBoneBoxCallback : public Quarn::Mesh::RagdollController::BoneBoxCallback {
public:
    /// Sets size to 0.06, then applies the first rule matching the frame's name (root joint,
    /// head, thigh, calf, foot, thumb, finger, hand, chest, spine).
    void boneBox(const Quarn::Mesh::AnimatedMesh::FramePointer& node, float& size,
                 Quarn::Math::Tuple3f& first, Quarn::Math::Tuple3f& second) override;
};
