/*
 * Four 4x4 float matrix helpers on m[r][c], for row vectors.
 */
#include "Platform/gpu/MatrixHelpers.h"

namespace Quarn {
namespace Platform {

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    // Building into a temporary first lets out alias the input.
    D3DXMATRIX t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[r][c] = m->m[c][r];
    *out = t;
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    // The temporary keeps a or b readable when out is one of them.
    D3DXMATRIX p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a->m[r][k] * b->m[k][c];
            p.m[r][c] = sum;
        }
    *out = p;
    return out;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX();
    for (int i = 0; i < 4; ++i)
        out->m[i][i] = 1.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                       float zf) {
    // Row-vector form: the translation sits in the last row; depth goes to [0, 1] with the
    // right-handed camera looking down -z.
    D3DXMatrixIdentity(out);
    // For l = 0 and r = 640, this is 2/640 and m[3][0] is -1, so x 0 maps to -1 and x 640 to 1.
    out->m[0][0] = 2.0f / (r - l);
    out->m[1][1] = 2.0f / (t - b);
    out->m[2][2] = 1.0f / (zn - zf);
    out->m[3][0] = (l + r) / (l - r);
    out->m[3][1] = (t + b) / (b - t);
    // At z = -zn, -zn/(zn-zf) + zn/(zn-zf) gives 0.
    out->m[3][2] = zn / (zn - zf);
    return out;
}

} // namespace Platform
} // namespace Quarn
