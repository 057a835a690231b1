/*
 * Copies a rectangle of an X display's root window into an RGBA image and writes it as a PNG,
 * plain or prepared for text recognition. Both public functions start with grab, which opens and
 * closes its own connection on each call, and end with writePng; a failure in either step comes
 * back as false.
 */
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/runtime/backends/PngWriter.h"

namespace {

// The rectangle as the X server shows it; nullopt when it cannot be read.
std::optional<engine::Image> grab(const std::string& display, int x, int y, int width, int height) {
    Display* x11 = XOpenDisplay(display.c_str());
    if (!x11) return std::nullopt;
    // Reading the root window gives the screen's contents, whichever windows cover the rectangle.
    // The rectangle must lie within the screen, or the server answers with a BadMatch error.
    XImage* shot = XGetImage(x11, DefaultRootWindow(x11), x, y, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::optional<engine::Image> result;
    if (shot) {
        engine::Image image;
        image.width = width;
        image.height = height;
        image.rgba.resize(static_cast<size_t>(width) * height * 4);
        // Moves the masked bits down to bit 0 and stretches them to 0..255. With mask 0xF800 the
        // shift is 11 and the mask becomes 31, so a field of 16 gives 16 * 255 / 31 = 131. An
        // empty mask gives 0.
        auto channel = [](unsigned long pixel, unsigned long mask) {
            int shift = 0;
            while (mask && !(mask & 1)) mask >>= 1, ++shift;
            return static_cast<uint8_t>(mask ? ((pixel >> shift) & mask) * 255 / mask : 0);
        };
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const unsigned long pixel = XGetPixel(shot, column, row);
                uint8_t* out = &image.rgba[(static_cast<size_t>(row) * width + column) * 4];
                out[0] = channel(pixel, shot->red_mask);
                out[1] = channel(pixel, shot->green_mask);
                out[2] = channel(pixel, shot->blue_mask);
                out[3] = 255;
            }
        }
        XDestroyImage(shot);
        result = std::move(image);
    }
    XCloseDisplay(x11);
    return result;
}

}  // namespace

bool grabScreen(const std::string& display, int x, int y, int width, int height,
                const std::string& path) {
    const std::optional<engine::Image> image = grab(display, x, y, width, height);
    return image && engine::writePng(*image, path);
}

bool grabScreenForReading(const std::string& display, int x, int y, int width, int height,
                          const std::string& path) {
    const std::optional<engine::Image> shown = grab(display, x, y, width, height);
    if (!shown) return false;
    engine::Image image;
    image.width = width * 2;
    image.height = height * 2;
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            // Halving row and column repeats each source pixel as a 2 x 2 block.
            const uint8_t* in =
                &shown->rgba[(static_cast<size_t>(row / 2) * width + column / 2) * 4];
            // Light text on the dark panels becomes black on white.
            const int light = (in[0] * 77 + in[1] * 150 + in[2] * 29) / 256;
            const uint8_t ink = light > 128 ? 0 : 255;
            uint8_t* out = &image.rgba[(static_cast<size_t>(row) * image.width + column) * 4];
            out[0] = out[1] = out[2] = ink;
            out[3] = 255;
        }
    }
    return engine::writePng(image, path);
}
