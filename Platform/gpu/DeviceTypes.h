#pragma once

// The value types, result codes and constants of the graphics device. The drawing code was
// written against a Direct3D 9 style device; these are our own definitions of the handful of
// names it uses, with the meanings it relies on. Portable code includes this (through
// Platform/Device.h) and writes `using namespace Quarn::Platform;` in its .cpp files.

#include <cstdint>
#include <cstring>

namespace Quarn {
namespace Platform {

using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using BOOL = std::int32_t;
using BYTE = std::uint8_t;
/// Result code of every device call: 0 is success, negative values are failures.
using HRESULT = std::int32_t;
/// A colour as one 32-bit value: alpha in the top byte, then red, green, blue.
using D3DCOLOR = std::uint32_t;

constexpr HRESULT D3D_OK = 0;
/// Bad arguments or a call in the wrong state.
constexpr HRESULT D3DERR_INVALIDCALL = -2005530516;
/// A query found nothing (for example no render target bound at that index).
constexpr HRESULT D3DERR_NOTFOUND = -2005530522;
/// The device could not allocate the resource.
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = -2005532292;
/// Generic failure (compile errors, unreadable include files, technique not valid).
constexpr HRESULT E_FAIL = -2147467259;

inline bool FAILED(HRESULT hr) {
    return hr < 0;
}
inline bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}

/// Packs a colour from bytes.
constexpr D3DCOLOR D3DCOLOR_ARGB(unsigned a, unsigned r, unsigned g, unsigned b) {
    return ((a & 0xffu) << 24) | ((r & 0xffu) << 16) | ((g & 0xffu) << 8) | (b & 0xffu);
}

/// Bit pattern of a float, for the render states that carry one (depth biases).
inline DWORD floatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

/// Pixel and index formats.
enum D3DFORMAT : DWORD {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_A8R8G8B8 = 21, ///< 32-bit colour, bytes in memory: blue, green, red, alpha
    D3DFMT_D24S8 = 75,    ///< 24-bit depth with 8-bit stencil
    D3DFMT_INDEX16 = 101, ///< 16-bit indices
    /// A render target without colour ('NULL' in four bytes): draws write only the bound
    /// depth-stencil buffer, and no memory is taken (for passes that make a depth map).
    D3DFMT_NULL = 0x4c4c554e,
};

/// Memory pools. Both behave alike here (nothing is lost on a reset).
enum D3DPOOL : DWORD {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
};

/// Resource usage flags.
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
constexpr DWORD D3DUSAGE_AUTOGENMIPMAP = 0x400;

/// Lock flags.
constexpr DWORD D3DLOCK_DISCARD = 0x2000;

/// Flexible vertex format codes: which fields a vertex has, in this order: position
/// (3 floats), normal (3 floats), then texture coordinate sets. Attribute slots by semantic:
/// position 0, normal 1, texture sets 0, 1, 2 in slots 2, 3, 4.
constexpr DWORD D3DFVF_XYZ = 0x002;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xf00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr DWORD D3DFVF_TEX0 = 0x000;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;
constexpr DWORD D3DFVF_TEX3 = 0x300;
/// Size of texture set `set`: two bits at 16 + 2 * set (0: 2 floats, 1: 3, 2: 4, 3: 1).
constexpr DWORD D3DFVF_TEXCOORDSIZE1(DWORD set) {
    return 3u << (set * 2 + 16);
}
constexpr DWORD D3DFVF_TEXCOORDSIZE2(DWORD) {
    return 0u;
}
constexpr DWORD D3DFVF_TEXCOORDSIZE3(DWORD set) {
    return 1u << (set * 2 + 16);
}
constexpr DWORD D3DFVF_TEXCOORDSIZE4(DWORD set) {
    return 2u << (set * 2 + 16);
}

enum D3DPRIMITIVETYPE : DWORD {
    D3DPT_TRIANGLELIST = 4,
};

/// Transform slots. They hold matrices for row vectors (the transpose of the game's
/// column-vector matrices); a fixed-function vertex is v * WORLD * VIEW * PROJECTION.
enum D3DTRANSFORMSTATETYPE : DWORD {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_TEXTURE0 = 16,
    D3DTS_WORLD = 256,
};

/// Render states (value meanings in the comments; defaults in brackets).
enum D3DRENDERSTATETYPE : DWORD {
    D3DRS_SRCBLEND = 19,             ///< D3DBLEND [D3DBLEND_ONE]
    D3DRS_DESTBLEND = 20,            ///< D3DBLEND [D3DBLEND_ZERO]
    D3DRS_CULLMODE = 22,             ///< D3DCULL [D3DCULL_CCW]
    D3DRS_ALPHAREF = 24,             ///< 0..255 [0]
    D3DRS_ALPHAFUNC = 25,            ///< D3DCMPFUNC [D3DCMP_ALWAYS]
    D3DRS_ALPHABLENDENABLE = 27,     ///< TRUE/FALSE [FALSE]
    D3DRS_ALPHATESTENABLE = 15,      ///< TRUE/FALSE [FALSE]
    D3DRS_LIGHTING = 137,            ///< TRUE/FALSE [TRUE]; only "off" is drawn correctly
    D3DRS_TEXTUREFACTOR = 60,        ///< D3DCOLOR [0xffffffff]
    D3DRS_SLOPESCALEDEPTHBIAS = 175, ///< float bits [0]
    D3DRS_DEPTHBIAS = 195,           ///< float bits, in depth units of [0, 1] [0]
    D3DRS_COLORWRITEENABLE = 168,    ///< D3DCOLORWRITEENABLE bits of the channels draws write [all]
};

/// Channels a draw writes (D3DRS_COLORWRITEENABLE); clears write every channel regardless.
enum D3DCOLORWRITEENABLE : DWORD {
    D3DCOLORWRITEENABLE_RED = 1,
    D3DCOLORWRITEENABLE_GREEN = 2,
    D3DCOLORWRITEENABLE_BLUE = 4,
    D3DCOLORWRITEENABLE_ALPHA = 8,
    D3DCOLORWRITEENABLE_ALL = 15,
};

/// Cull modes, as seen on screen.
enum D3DCULL : DWORD {
    D3DCULL_NONE = 1, ///< draw both sides
    D3DCULL_CW = 2,   ///< drop triangles whose corners run clockwise on screen
    D3DCULL_CCW = 3,  ///< drop triangles whose corners run counter-clockwise on screen
};

enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
};

enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

/// Texture stage states of stage 0 (the fixed-function program's only stage).
enum D3DTEXTURESTAGESTATETYPE : DWORD {
    D3DTSS_COLOROP = 1,                ///< D3DTEXTUREOP [D3DTOP_MODULATE]
    D3DTSS_COLORARG1 = 2,              ///< D3DTA_* [D3DTA_TEXTURE]
    D3DTSS_COLORARG2 = 3,              ///< D3DTA_* [D3DTA_CURRENT]
    D3DTSS_ALPHAOP = 4,                ///< D3DTEXTUREOP [D3DTOP_SELECTARG1]
    D3DTSS_ALPHAARG1 = 5,              ///< D3DTA_* [D3DTA_TEXTURE]
    D3DTSS_ALPHAARG2 = 6,              ///< D3DTA_* [D3DTA_CURRENT]
    D3DTSS_TEXCOORDINDEX = 11,         ///< texture set 0..2 [0]
    D3DTSS_TEXTURETRANSFORMFLAGS = 24, ///< D3DTTFF_* [D3DTTFF_DISABLE]
};

enum D3DTEXTUREOP : DWORD {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
};

/// Texture stage arguments. CURRENT and DIFFUSE are white: no vertex format of the game
/// carries a colour and lighting is off.
constexpr DWORD D3DTA_DIFFUSE = 0;
constexpr DWORD D3DTA_CURRENT = 1;
constexpr DWORD D3DTA_TEXTURE = 2;
constexpr DWORD D3DTA_TFACTOR = 3;

/// Texture-coordinate transform flags: how many components of the transformed coordinate
/// are used, and whether they are divided by the last one.
constexpr DWORD D3DTTFF_DISABLE = 0;
constexpr DWORD D3DTTFF_COUNT1 = 1;
constexpr DWORD D3DTTFF_COUNT2 = 2;
constexpr DWORD D3DTTFF_COUNT3 = 3;
constexpr DWORD D3DTTFF_COUNT4 = 4;
constexpr DWORD D3DTTFF_PROJECTED = 256;

/// Sampler states of stage 0.
enum D3DSAMPLERSTATETYPE : DWORD {
    D3DSAMP_ADDRESSU = 1,  ///< D3DTEXTUREADDRESS [D3DTADDRESS_WRAP]
    D3DSAMP_ADDRESSV = 2,  ///< D3DTEXTUREADDRESS [D3DTADDRESS_WRAP]
    D3DSAMP_MAGFILTER = 5, ///< D3DTEXTUREFILTERTYPE [D3DTEXF_POINT]
    D3DSAMP_MINFILTER = 6, ///< D3DTEXTUREFILTERTYPE [D3DTEXF_POINT]
    D3DSAMP_MIPFILTER = 7, ///< D3DTEXTUREFILTERTYPE [D3DTEXF_NONE]
};

enum D3DTEXTUREFILTERTYPE : DWORD {
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
};

enum D3DTEXTUREADDRESS : DWORD {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_CLAMP = 3,
};

/// Clear flags.
constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

/// A locked texture level: row pitch in bytes and the first byte of row 0 (the top row).
struct D3DLOCKED_RECT {
    INT Pitch = 0;
    void* pBits = nullptr;
};

/// Size and format of a surface or texture level.
struct D3DSURFACE_DESC {
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    DWORD Usage = 0;
    D3DPOOL Pool = D3DPOOL_DEFAULT;
    UINT Width = 0;
    UINT Height = 0;
};

/// 4 x 4 matrix, m[row][col], for row vectors (the platform's convention).
struct D3DXMATRIX {
    float m[4][4] = {};
    float& operator()(int r, int c) { return m[r][c]; }
    float operator()(int r, int c) const { return m[r][c]; }
};

/// Four floats, as effects receive vectors.
struct D3DXVECTOR4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

/// Opaque handle of an effect's technique or parameter; null means "none".
using D3DXHANDLE = const void*;

} // namespace Platform
} // namespace Quarn
