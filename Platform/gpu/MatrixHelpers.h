#pragma once

#include "Platform/gpu/DeviceTypes.h"

namespace Quarn {
namespace Platform {

/// out = transpose of m (out may be m). Returns out.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
/// out = a * b, the ordinary product (for row vectors: a applied first). out may alias.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
/// out = the identity.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
/// Right-handed off-centre orthographic projection for row vectors, depth to [0, 1]: maps
/// x in [l, r] to [-1, 1], y in [b, t] to [-1, 1] and z = -zn .. -zf to 0 .. 1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                       float zf);

} // namespace Platform
} // namespace Quarn
