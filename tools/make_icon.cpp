// nova-make-icon OUT.png: writes the desktop icon (app_icon.h). Run it after a change to
// the logo or the renderer and commit the result as data/nova-gate.png.
#include <cstdio>
#include <string>

#include "platform/pixels/app_icon.h"
#include "platform/pixels/cp437_font.h"
#include "platform/pixels/png_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nova-make-icon OUT.png\n");
        return 2;
    }
    if (const auto problem = nova::savePng(argv[1], nova::makeIcon(nova::cp437Font()))) {
        std::fprintf(stderr, "nova-make-icon: %s\n", problem->c_str());
        return 2;
    }
    return 0;
}
