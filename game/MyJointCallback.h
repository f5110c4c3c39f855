#pragma once

#include "Mesh/RagdollController.h"

/// The figure's joint table: the kind, world axes and angle stops of every ragdoll joint,
/// chosen by the name of the frame at whose origin the joint sits.
class MyJointCallback : public Quarn::Mesh::RagdollController::JointCallback {
public:
    /// Joins childBody (leaving the frame) to parentBody (arriving at it) by the first
    /// matching rule; frames no rule names are welded with a fixed joint.
    void joint(Quarn::Mesh::RagdollController& controller,
               const Quarn::Mesh::AnimatedMesh::FramePointer& node, dBodyID childBody, dBodyID parentBody,
               const Quarn::Math::Tuple3f& anchor) override;
};
