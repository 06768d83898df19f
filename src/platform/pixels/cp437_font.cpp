#include "platform/pixels/cp437_font.h"

#include "platform/pixels/unifont_glyphs.h"  // made at build time from Debian's `unifont`

namespace nova {

namespace {

static_assert(!firstCodeWithoutGlyph(kUnifontGlyphs), "Unifont has no glyph for a code of code page 437");

constexpr Cp437Font kFont = cp437FontFrom(kUnifontGlyphs);

}  // namespace

const Cp437Font& cp437Font() { return kFont; }

}  // namespace nova
