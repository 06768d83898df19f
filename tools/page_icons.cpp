// nova-page-icons FOLDER: writes the page's icons (kPageIcons, app_icon.h) into FOLDER.
// Built by Emscripten, as the rest of the page, and run by node while the page is built, so
// the page's build needs no compiler and no libraries of the build machine's own; node's
// zlib packs the PNG files.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "platform/pixels/app_icon.h"
#include "platform/pixels/cp437_font.h"

namespace {

// An RGBA PNG: each row after a "no filter" byte, deflated; each chunk with its CRC-32.
// False, and the problem said, when the file cannot be written.
EM_JS(bool, write_png_file, (const char* path, const std::uint8_t* rgba, int width, int height), {
    const fs = require('fs');
    const zlib = require('zlib');
    const crcTable = Array.from({ length: 256 }, (_, n) => {
        for (let k = 0; k < 8; ++k) n = n & 1 ? 0xEDB88320 ^ (n >>> 1) : n >>> 1;
        return n >>> 0;
    });
    const crc32 = (bytes) => {
        let crc = 0xFFFFFFFF;
        for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
        return (crc ^ 0xFFFFFFFF) >>> 0;
    };
    const chunk = (type, data) => {
        const out = Buffer.alloc(12 + data.length);
        out.writeUInt32BE(data.length, 0);
        out.write(type, 4, 'latin1');
        data.copy(out, 8);
        out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
        return out;
    };
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header.set([8, 6, 0, 0, 0], 8);  // 8 bits a sample, RGBA, deflate, adaptive filters, not interlaced
    const rowBytes = width * 4;
    const rows = Buffer.alloc((rowBytes + 1) * height);
    for (let y = 0; y < height; ++y) rows.set(HEAPU8.subarray(rgba + y * rowBytes, rgba + (y + 1) * rowBytes), y * (rowBytes + 1) + 1);
    const signature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
    try {
        fs.writeFileSync(UTF8ToString(path), Buffer.concat([signature, chunk('IHDR', header),
            chunk('IDAT', zlib.deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]));
        return true;
    } catch (error) {
        console.error('nova-page-icons: ' + error.message);
        return false;
    }
});

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nova-page-icons FOLDER\n");
        return 2;
    }
    for (const nova::PageIcon& icon : nova::kPageIcons) {
        const nova::RgbaImage image = nova::makeIcon(nova::cp437Font(), icon.shape);
        const std::string path = std::string(argv[1]) + "/" + icon.file;
        if (!write_png_file(path.c_str(), reinterpret_cast<const std::uint8_t*>(image.pixels.data()), image.width,
                            image.height))
            return 2;
    }
    return 0;
}
