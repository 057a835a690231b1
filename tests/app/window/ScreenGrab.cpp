#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

#include "engine/runtime/backends/PngWriter.h"

bool grabScreen(const std::string& display, int x, int y, int width, int height,
                const std::string& path) {
    Display* x11 = XOpenDisplay(display.c_str());
    if (!x11) return false;
    XImage* shot = XGetImage(x11, DefaultRootWindow(x11), x, y, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), AllPlanes, ZPixmap);
    bool written = false;
    if (shot) {
        engine::Image image;
        image.width = width;
        image.height = height;
        image.rgba.resize(static_cast<size_t>(width) * height * 4);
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
        written = engine::writePng(image, path);
    }
    XCloseDisplay(x11);
    return written;
}
