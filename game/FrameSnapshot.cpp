/*
 * Fills a FrameSnapshot from the live game state. readWorld first stores the view, then copies the
 * figures (all their bones packed into one shared list), the scene boxes, the newest figure's
 * physics boxes and the cut throw line. Last, it lets the level editor add its view, handing it
 * the boxes already copied. readOverlay is a separate call, so the caller can run the
 * level-complete test between the two reads. Each read clears its vectors before refilling them,
 * so their capacity carries over from frame to frame.
 */
#include "game/FrameSnapshot.h"

#include "Mesh/RagdollController.h"
#include "ODEHelpers/BoxBody.h"
#include "game/Aim.h"
#include "game/Character.h"
#include "game/EditorSession.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/Scene.h"

using namespace Quarn;
using Quarn::Math::Matrix4x4;
using Quarn::Math::Vector3f;

Matrix4x4 boxModelMatrix(const Vector3f& position, const Matrix4x4& rotation, const Vector3f& sides) {
    Matrix4x4 r = Matrix4x4::identity();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r(row, col) = rotation(row, col);
    // Read right to left: the unit box is shifted so its centre sits at the origin, scaled to the
    // sides, turned, then moved to position. For example, with sides (2, 4, 6) the corner (1, 1,
    // 1) goes to (0.5, 0.5, 0.5) and then to (1, 2, 3), half the sides from the centre. Only the
    // upper 3 x 3 of rotation is copied, so any translation it holds is dropped.
    return Matrix4x4::translation(position) * r * Matrix4x4::scale(sides) *
           Matrix4x4::translation(Vector3f(-0.5f, -0.5f, -0.5f));
}

namespace {

Matrix4x4 boxModel(dGeomID geom) {
    return boxModelMatrix(ODEHelpers::geomPosition(geom), ODEHelpers::poseMatrix(geom),
                          ODEHelpers::boxSides(geom));
}

// index must lie below crateCount, since it reads the three scene-box tables at the same entry.
FrameSnapshot::Box sceneBox(std::int32_t index) {
    const dGeomID geom = crateGeoms[static_cast<std::size_t>(index)];
    FrameSnapshot::Box b;
    b.centre = ODEHelpers::geomPosition(geom);
    b.sides = ODEHelpers::boxSides(geom);
    b.model = boxModelMatrix(b.centre, ODEHelpers::poseMatrix(geom), b.sides);
    b.kind = crateKinds[static_cast<std::size_t>(index)];
    b.index = index;
    b.support = isSupportBox(index);
    return b;
}

} // namespace

void FrameSnapshot::readWorld(const Matrix4x4& cameraView) {
    m_CameraView = cameraView;
    readFigures();
    readBoxes();
    readRagdollBoxes();
    m_ThrowLine = cutThrowLine();
    readEditor();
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
        // firstBone is the bone list's length before this figure's bones are appended; with two
        // figures of 20 bones each, the second starts at 20.
        f.firstBone = static_cast<std::int32_t>(m_Bones.size());
        f.boneCount = bones.size();
        m_Bones.insert(m_Bones.end(), bones.data(), bones.data() + bones.size());
        m_Figures.push_back(f);
    }
}

// Builds the boxes from scratch each frame in table order, so a box's position in boxes() equals
// its index in the tables.
void FrameSnapshot::readBoxes() {
    m_Boxes.clear();
    for (std::int32_t i = 0; i < crateCount; ++i)
        m_Boxes.push_back(sceneBox(i));
}

void FrameSnapshot::readEditor() {
    // Resets the editor view first, so a frame outside the editor's screen carries nothing over
    // from an earlier editor frame.
    m_Editor.grid = false;
    m_Editor.ghost.clear();
    m_Editor.ghostRefused = false;
    m_Editor.outlines.clear();
    if (editorSession != nullptr)
        editorSession->show(m_Editor, m_Boxes);
}

void FrameSnapshot::readRagdollBoxes() {
    m_RagdollBoxes.clear();
    // Only the newest figure's geoms are shown, and only those that are boxes.
    if (!showRagdollBoxes || ::figures.empty())
        return;
    const Mesh::RagdollController* ragdoll = ::figures.back()->ragdoll();
    if (ragdoll == nullptr)
        return;
    for (dGeomID geom : ragdoll->geoms())
        if (ODEHelpers::isBox(geom))
            m_RagdollBoxes.push_back(boxModel(geom));
}
