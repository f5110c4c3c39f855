/*
 * Thin wrappers that clear targets and publish transforms and orthographic projections on the
 * process-wide device, with every device call checked by QUARN_D3D_CHECK. Game matrices are
 * transposed before they reach the device, while the orthographic overloads build device-layout
 * matrices directly.
 */
#include "GPUHelpers/GPUHelpers.h"

#include "D3DHelpers/D3DException.h"
#include "Platform/gpu/Device.h"
#include "Platform/gpu/MatrixHelpers.h"
#include "System/Assert.h"

namespace Quarn {
namespace GPUHelpers {

using namespace Platform;

namespace {

DWORD colourByte(float c) {
    // Truncates: 0.5 gives 127.
    return static_cast<DWORD>(c * 255.0f);
}

// The device's slots hold matrices for row vectors: the transpose of ours.
D3DXMATRIX transposedFor(const Math::Matrix4x4& m) {
    D3DXMATRIX out;
    // Each device entry [r][c] takes the game's entry (c, r).
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = m(c, r);
    return out;
}

} // namespace

void clearScreen(float r, float g, float b) {
    D3DCOLOR colour = D3DCOLOR_ARGB(0, colourByte(r), colourByte(g), colourByte(b));
    QUARN_D3D_CHECK(device()->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0));
}

void clearDepth() {
    QUARN_D3D_CHECK(device()->Clear(0, NULL, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
}

void setTransform(const Math::Matrix4x4& m, int slot) {
    D3DTRANSFORMSTATETYPE state;
    switch (slot) {
    case TRANSFORM_PROJECTION:
        state = D3DTS_PROJECTION;
        break;
    case TRANSFORM_MODELVIEW:
        state = D3DTS_WORLD;
        break;
    case TRANSFORM_TEXTURE:
        state = D3DTS_TEXTURE0;
        break;
    default:
        QUARN_ASSERT(false);
    }
    D3DXMATRIX t = transposedFor(m);
    QUARN_D3D_CHECK(device()->SetTransform(state, &t));
}

void setOrthoProjection(float left, float right, float bottom, float top, float zNear, float zFar) {
    D3DXMATRIX m;
    D3DXMatrixOrthoOffCenterRH(&m, left, right, bottom, top, zNear, zFar);
    QUARN_D3D_CHECK(device()->SetTransform(D3DTS_PROJECTION, &m));
}

void setOrthoProjection(float left, float bottom) {
    // For example, setOrthoProjection(0, 0) maps the unit square [0, 1] x [0, 1] onto the whole
    // clip square.
    setOrthoProjection(left, 1.0f, bottom, 1.0f, -1.0f, 1.0f);
}

} // namespace GPUHelpers
} // namespace Quarn
