#pragma once

#include "tools/bake/Picture.h"

namespace Quarn {
namespace Bake {

/// Paints the character's 512 x 512 texture in the layout of the atlas: a face with eyes,
/// brows, nose shadow, mouth and short brown hair; a red T-shirt with a collar and a chest
/// stripe; a leather belt; blue jeans with seams; bare forearms and hands; white trainers
/// with dark soles, a red side stripe and laces.
class SkinAtlas {
public:
    static Picture paint();
};

} // namespace Bake
} // namespace Quarn
