/*
 * Copies from the live world what a frame shows, so that drawing can go on after the world lock is
 * released. readWorld gathers the figures' poses, then the boxes, the ragdoll boxes and the throw
 * line; readOverlay takes the overlay state on its own.
 */
#include "render/FrameSnapshot.h"

#include "Mesh/RagdollController.h"
#include "ODEHelpers/BoxBody.h"
#include "game/Aim.h"
#include "game/Character.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/Scene.h"
#include "render/Overlay.h"

using namespace Quarn;
using Quarn::Math::Matrix4x4;

namespace {

Matrix4x4 boxModel(dGeomID geom) {
    return boxModelMatrix(ODEHelpers::geomPosition(geom), ODEHelpers::poseMatrix(geom),
                          ODEHelpers::boxSides(geom));
}

} // namespace

// index must lie in 0..crateCount-1, since it indexes crateGeoms and crateKinds directly.
FrameSnapshot::Box FrameSnapshot::box(std::int32_t index) {
    const dGeomID geom = crateGeoms[static_cast<std::size_t>(index)];
    Box b;
    b.centre = ODEHelpers::geomPosition(geom);
    b.sides = ODEHelpers::boxSides(geom);
    b.model = boxModelMatrix(b.centre, ODEHelpers::poseMatrix(geom), b.sides);
    b.kind = crateKinds[static_cast<std::size_t>(index)];
    b.index = index;
    b.support = isSupportBox(index);
    return b;
}

void FrameSnapshot::readWorld(const Matrix4x4& cameraView) {
    m_CameraView = cameraView;
    readFigures();
    readBoxes();
    readRagdollBoxes();
    // Reset on every read, so a throw line never lingers outside the playing state.
    m_ThrowLine = ThrowLine();
    if (gameState == GamePlaying) {
        m_ThrowLine = throwLineGeometry(gripScreenPosition, cursorScreenPosition);
        // While the line is visible, its cursor overwrites the shared cursorScreenPosition.
        if (m_ThrowLine.visible)
            cursorScreenPosition = m_ThrowLine.cursor;
    }
}

void FrameSnapshot::readOverlay() {
    m_Overlay = currentOverlayState();
}

void FrameSnapshot::readFigures() {
    m_Figures.clear();
    m_Bones.clear();
    for (const Pointer<Character>& figure : ::figures) {
        const Memory::Array<Matrix4x4>& bones = figure->controller->bones();
        Figure f;
        f.world = figure->worldMatrix();
        // All poses go into one flat array, and each figure records where its run starts: two
        // figures of 30 bones each get firstBone 0 and 30.
        f.firstBone = static_cast<std::int32_t>(m_Bones.size());
        f.boneCount = bones.size();
        m_Bones.insert(m_Bones.end(), bones.data(), bones.data() + bones.size());
        m_Figures.push_back(f);
    }
}

void FrameSnapshot::readBoxes() {
    m_Boxes.clear();
    // Stays true until a box whose kind lies in CrateCrate..CrateBeam has its centre above
    // s_DownHeight. Boxes of other kinds are not checked, and no boxes at all leaves it true.
    m_AllDown = true;
    for (std::int32_t i = 0; i < crateCount; ++i) {
        m_Boxes.push_back(box(i));
        const Box& b = m_Boxes.back();
        if (b.kind >= CrateCrate && b.kind <= CrateBeam && b.centre.z() > s_DownHeight)
            m_AllDown = false;
    }
}

void FrameSnapshot::readRagdollBoxes() {
    m_RagdollBoxes.clear();
    // Only the newest figure's ragdoll is shown, and only its box geoms.
    if (!showRagdollBoxes || ::figures.empty())
        return;
    const Mesh::RagdollController* ragdoll = ::figures.back()->ragdoll();
    if (ragdoll == nullptr)
        return;
    for (dGeomID geom : ragdoll->geoms())
        if (ODEHelpers::isBox(geom))
            m_RagdollBoxes.push_back(boxModel(geom));
}
