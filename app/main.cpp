// plyconv: binary PLY to VRML, Inventor and STL.
#include <cstdio>
#include <cstring>
#include <string>

#include "converter/batch.h"
#include "converter/converter.h"
#ifdef PLYCONV_HAVE_WINDOW
#include "runtime/console/window/window_front_end.h"
#endif

namespace {

const char usage[] =
    "usage: plyconv                       interactive console in a window\n"
    "       plyconv --batch INPUT.ply OUTBASE\n"
    "                                     convert INPUT.ply into OUTBASE.wrl, OUTBASE.iv\n"
    "                                     and OUTBASE.stl without a window\n"
    "       plyconv --help | --version\n";

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("plyconv %s\n", PLYCONV_VERSION);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--batch") == 0) {
        if (argc != 4) {
            std::fputs(usage, stderr);
            return batch_bad_usage;
        }
        batch_run(argv[2], argv[3]);
    }
    if (argc >= 2 && std::strncmp(argv[1], "--", 2) == 0) {
        std::fprintf(stderr, "plyconv: unknown option %s\n", argv[1]);
        std::fputs(usage, stderr);
        return batch_bad_usage;
    }
#ifdef PLYCONV_HAVE_WINDOW
    window_run(argc, argv, converter_main);
#else
    std::fputs("plyconv: built without the window front end; use --batch\n", stderr);
    return 1;
#endif
}
