#pragma once

// What the screen-drawing tools share: their arguments ([path.png] [scale]) and the
// writing of the picture.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "Platform/Rendering/ScreenRenderer.h"

namespace corvalen::tools {

struct PNGOutput {
    std::string path;
    double scale = 1.0;

    // Absent, with the reason on standard error, when the scale is unusable.
    static std::optional<PNGOutput> fromArguments(int argc, char** argv, const char* defaultPath) {
        PNGOutput output{argc > 1 ? argv[1] : defaultPath, argc > 2 ? std::atof(argv[2]) : 1.0};
        if (output.scale > 0 && output.scale <= 4) return output;
        std::fprintf(stderr, "scale must lie in (0, 4]\n");
        return std::nullopt;
    }

    // The process's exit status: 0 when the picture was written.
    int write(const CGImage& image) const {
        if (!ScreenRenderer::writePNG(image, path)) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            return 1;
        }
        std::printf("wrote %s (%d × %d pixels)\n", path.c_str(), image.width(), image.height());
        return 0;
    }
};

}  // namespace corvalen::tools
