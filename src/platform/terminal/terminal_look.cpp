#include "platform/terminal/terminal_look.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "console/cp437.h"

namespace nova {

namespace {

// ANSI numbers its first eight colours black, red, green, yellow, blue, magenta, cyan,
// white; the PC orders them black, blue, green, cyan, red, magenta, brown, grey.
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
constexpr int kGreyRampFirst = 232;  // 24 greys: 8, 18, ..., 238

int squaredDistance(Rgb a, Rgb b) {
    const int dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
    return dr * dr + dg * dg + db * db;
}

int nearestCubeStep(int value) {
    int best = 0;
    for (int step = 1; step < 6; ++step)
        if (std::abs(kCubeLevels[step] - value) < std::abs(kCubeLevels[best] - value)) best = step;
    return best;
}

int greyOf(int rampIndex) { return 8 + 10 * rampIndex; }

// The entry of the 256-colour cube or grey ramp (16-255) nearest to `colour`. Entries 0-15
// are left alone because colour themes change them.
int nearestCubeColour(Rgb colour) {
    const int r = nearestCubeStep(colour.red), g = nearestCubeStep(colour.green), b = nearestCubeStep(colour.blue);
    const int cube = 16 + 36 * r + 6 * g + b;
    const Rgb cubeRgb{kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]};

    const int mean = (colour.red + colour.green + colour.blue) / 3;
    const int ramp = std::clamp((mean - 8 + 5) / 10, 0, 23);
    const Rgb rampRgb{greyOf(ramp), greyOf(ramp), greyOf(ramp)};
    return squaredDistance(colour, rampRgb) < squaredDistance(colour, cubeRgb) ? kGreyRampFirst + ramp : cube;
}

// The terminal colour of PC colour `pc` (0-15) before any bold is added.
int terminalColour(int pc, ColourMode mode) {
    switch (mode) {
        case ColourMode::monochrome: return -1;
        case ColourMode::eight: return kPcToAnsi[pc % 8];
        case ColourMode::sixteen: return kPcToAnsi[pc % 8] + (pc >= 8 ? 8 : 0);
        case ColourMode::cube256: return nearestCubeColour(kVgaPalette[pc]);
        case ColourMode::direct: {
            const Rgb c = kVgaPalette[pc];
            const int packed = (c.red << 16) | (c.green << 8) | c.blue;
            // Direct-colour terminals read numbers below 8 as their themed palette.
            return packed < 8 ? 0x010101 : packed;
        }
    }
    return -1;
}

CellStyle plainStyle(int foreground, int background, ColourMode mode) {
    return {terminalColour(foreground, mode), terminalColour(background, mode),
            foreground >= 8 && (mode == ColourMode::eight || mode == ColourMode::monochrome)};
}

bool collapses(const CellStyle& style) { return style.foreground >= 0 && style.foreground == style.background; }

// Black on the light grey background, light grey on the others.
int contrastingForeground(int background) { return background == 7 ? 0 : 7; }

void appendColour(std::string& out, bool foreground, int colour, ColourMode mode) {
    switch (mode) {
        case ColourMode::monochrome: return;
        case ColourMode::eight:
        case ColourMode::sixteen: {
            // 30-37 and 40-47 for the dark colours, 90-97 and 100-107 for the bright ones.
            const int base = colour < 8 ? (foreground ? 30 : 40) : (foreground ? 90 : 100);
            out += ";" + std::to_string(base + colour % 8);
            return;
        }
        case ColourMode::cube256: out += (foreground ? ";38;5;" : ";48;5;") + std::to_string(colour); return;
        case ColourMode::direct:
            out += (foreground ? ";38;2;" : ";48;2;") + std::to_string((colour >> 16) & 0xFF) + ";" +
                   std::to_string((colour >> 8) & 0xFF) + ";" + std::to_string(colour & 0xFF);
            return;
    }
}

// Readable ASCII for the codes outside 32-126, by code.
constexpr std::string_view kStandInsLow = " @@v***.oooMFdd*><|!PS_|^v><L-^v";
constexpr std::string_view kStandInsHigh =
    "CueaaaaceeeiiiAA"  // 128-143: accented letters
    "EaAooouuyOUcLYPf"  // 144-159
    "aiounNao?--%%!<>"  // 160-175
    ".:%|++++++|+++++"  // 176-191: shades, lines and corners
    "++++-++++++++=++"  // 192-207
    "+++++++++++#_[]-"  // 208-223: corners, then the blocks
    "aBGpEsutFOOd8oen"  // 224-239: Greek letters and symbols
    "=+><()/~o..vn2# "; // 240-255
static_assert(kStandInsLow.size() == 32 && kStandInsHigh.size() == 128);

}  // namespace

ColourMode colourModeFor(int colours, int pairs, bool directColour) {
    // 16 foregrounds on 8 backgrounds need 128 pairs besides the reserved pair 0; with 8
    // colours the pairs a glyph would vanish in are never used, which leaves 56.
    if (directColour && colours > 256 && pairs > 128) return ColourMode::direct;
    if (colours >= 256 && pairs > 128) return ColourMode::cube256;
    if (colours >= 16 && pairs > 128) return ColourMode::sixteen;
    if (colours >= 8 && pairs > 56) return ColourMode::eight;
    return ColourMode::monochrome;
}

CellStyle cellStyle(std::uint8_t attribute, ColourMode mode) {
    const int foreground = foregroundOf(attribute), background = backgroundOf(attribute);
    const CellStyle style = plainStyle(foreground, background, mode);
    if (!collapses(style)) return style;
    // First the other brightness of the same colour, which keeps the look closest.
    const CellStyle brighter = plainStyle(foreground ^ 8, background, mode);
    if (!collapses(brighter)) return brighter;
    return plainStyle(contrastingForeground(background), background, mode);
}

CellStyle drawingStyle(const Cell& cell, const std::optional<CellStyle>& previous, ColourMode mode) {
    const CellStyle own = cellStyle(cell.attribute, mode);
    if (isBlankGlyph(cell.glyph) && previous && previous->background == own.background) return *previous;
    return own;
}

std::string sgrFor(const CellStyle& style, ColourMode mode) {
    std::string out = "\x1b[0";
    if (style.bold) out += ";1";
    appendColour(out, true, style.foreground, mode);
    appendColour(out, false, style.background, mode);
    return out + "m";
}

char asciiStandIn(std::uint8_t code) {
    if (code < 32) return kStandInsLow[code];
    if (code < 127) return static_cast<char>(code);
    if (code == 127) return '^';
    return kStandInsHigh[code - 128U];
}

std::string finalScreenText(const Console& console, ColourMode mode, bool utf8) {
    std::string out;
    for (int row = 1; row <= Console::kRows; ++row) {
        std::optional<CellStyle> lastStyle;
        for (int column = 1; column <= Console::kColumns; ++column) {
            const Cell& cell = console.cell(row, column);
            const CellStyle style = drawingStyle(cell, lastStyle, mode);
            if (style != lastStyle) out += sgrFor(style, mode);
            lastStyle = style;
            if (utf8) {
                out += cp437ToUtf8(cell.glyph);
            } else {
                out += asciiStandIn(cell.glyph);
            }
        }
        // Reset before the line ends so no colour spills past column 80.
        out += "\x1b[0m\n";
    }
    return out;
}

std::string tooSmallMessage(int columns, int rows) {
    return "NOVA-GATE needs a terminal of at least " + std::to_string(Console::kColumns) + " x " +
           std::to_string(kFewestTerminalRows) + " characters; this one is " + std::to_string(columns) + " x " +
           std::to_string(rows) + ". Please enlarge it.";
}

std::vector<std::string> wrapWords(std::string_view text, int width) {
    const auto limit = static_cast<std::size_t>(std::max(width, 1));
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.size() + 1 + word.size() > limit) {
            lines.push_back(line);
            line.clear();
        }
        // A word longer than a line is cut.
        while (word.size() > limit) {
            lines.emplace_back(word.substr(0, limit));
            word.remove_prefix(limit);
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace nova
