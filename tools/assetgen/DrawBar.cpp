// The menu bar along the bottom of the play surface: its background, the name display, the
// eight buttons with their pressed looks, the progress bar and the prompt plate.

#include <cmath>

#include "Drawings.h"
#include "Paint.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

void musicNote(cairo_t* cr, double cx, double cy, double s, Rgba c) {
    // Two beamed eighth notes.
    setColor(cr, c);
    for (double dx : {-0.42, 0.38}) {
        cairo_save(cr);
        cairo_translate(cr, cx + dx * s, cy + (dx < 0 ? 0.42 : 0.30) * s);
        cairo_rotate(cr, -0.35);
        cairo_scale(cr, 1.0, 0.72);
        cairo_arc(cr, 0, 0, s * 0.2, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_fill(cr);
    }
    cairo_set_line_width(cr, s * 0.09);
    cairo_move_to(cr, cx - 0.25 * s, cy + 0.38 * s);
    cairo_line_to(cr, cx - 0.25 * s, cy - 0.45 * s);
    cairo_move_to(cr, cx + 0.55 * s, cy + 0.26 * s);
    cairo_line_to(cr, cx + 0.55 * s, cy - 0.57 * s);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - 0.29 * s, cy - 0.45 * s);
    cairo_line_to(cr, cx + 0.59 * s, cy - 0.57 * s);
    cairo_line_to(cr, cx + 0.59 * s, cy - 0.38 * s);
    cairo_line_to(cr, cx - 0.29 * s, cy - 0.26 * s);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void listIcon(cairo_t* cr, double cx, double cy, double s, Rgba c) {
    setColor(cr, c);
    for (int i = 0; i < 3; ++i) {
        const double y = cy + (i - 1) * s * 0.36;
        cairo_arc(cr, cx - s * 0.48, y, s * 0.08, 0, 2 * kPi);
        cairo_fill(cr);
        roundedRect(cr, cx - s * 0.3, y - s * 0.06, s * 0.8, s * 0.12, s * 0.06);
        cairo_fill(cr);
    }
}

void slidersIcon(cairo_t* cr, double cx, double cy, double s, Rgba c) {
    const double knobs[] = {0.18, -0.25, 0.05};
    for (int i = 0; i < 3; ++i) {
        const double x = cx + (i - 1) * s * 0.38;
        roundedRect(cr, x - s * 0.035, cy - s * 0.5, s * 0.07, s, s * 0.035);
        setColor(cr, withAlpha(c, 0.6));
        cairo_fill(cr);
        roundedRect(cr, x - s * 0.14, cy + knobs[i] * s - s * 0.08, s * 0.28, s * 0.16, s * 0.05);
        setColor(cr, c);
        cairo_fill(cr);
    }
}

void giftIcon(cairo_t* cr, double cx, double cy, double s, Rgba c, Rgba ribbon) {
    // Box and lid.
    roundedRect(cr, cx - s * 0.42, cy - s * 0.08, s * 0.84, s * 0.54, s * 0.05);
    setColor(cr, c);
    cairo_fill(cr);
    roundedRect(cr, cx - s * 0.5, cy - s * 0.26, s, s * 0.2, s * 0.05);
    cairo_fill(cr);
    // Ribbon and bow.
    setColor(cr, ribbon);
    cairo_rectangle(cr, cx - s * 0.07, cy - s * 0.26, s * 0.14, s * 0.72);
    cairo_fill(cr);
    cairo_set_line_width(cr, s * 0.09);
    for (int side : {-1, 1}) {
        cairo_save(cr);
        cairo_translate(cr, cx + side * s * 0.16, cy - s * 0.38);
        cairo_rotate(cr, side * 0.5);
        cairo_scale(cr, 1.0, 0.6);
        cairo_arc(cr, 0, 0, s * 0.16, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_stroke(cr);
    }
}

// The menu bar's own gradient, so pictures that sit on it (JPEG, without transparency) can fill
// their corners with exactly the bar behind them.
constexpr double kBarHeight = 110;
constexpr Rgba kBarTop{0.145, 0.157, 0.188, 1}, kBarBottom{0.063, 0.071, 0.086, 1};

// Fills the whole picture with the bar as it shows behind a picture `h` high centred on the bar.
void barBehind(cairo_t* cr, double w, double h) {
    const double top = (kBarHeight - h) / 2;
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, 0, h, mix(kBarTop, kBarBottom, top / kBarHeight),
                 mix(kBarTop, kBarBottom, (top + h) / kBarHeight));
}

}  // namespace

void drawTabBar(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, 0, h, kBarTop, kBarBottom, true);
    cairo_save(cr);
    cairo_clip(cr);
    // Uniform along its length: the buttons stand at fractions of the screen width, so no
    // feature of the bar may assume where they are.
    grain(cr, 0, 0, w, h, 0.07, 0x7AB0, 9.0, 1.0);
    cairo_restore(cr);
    // Top edge: a light line over a shadow, where the progress bar runs.
    cairo_rectangle(cr, 0, 0, w, 1);
    setColor(cr, {1, 1, 1, 0.18});
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 1, w, 3);
    fillVertical(cr, 1, 4, {0, 0, 0, 0.5}, {0, 0, 0, 0});
}

// The name display at rest: a dark glass set into the bar, its backlight glowing faintly from
// within, no text.
void drawTabNameStrip(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height, radius = 10;
    barBehind(cr, w, h);
    // The cut in the bar: dark above, a lit lip below, where the bar's light catches it.
    roundedRect(cr, 0, 0, w, h, radius);
    fillVertical(cr, 0, h, {0, 0, 0, 0.85}, {1, 1, 1, 0.10});
    // The glass.
    const double in = 2;
    roundedRect(cr, in, in, w - 2 * in, h - 2 * in, radius - in);
    fillVertical(cr, in, h - in, {0.020, 0.024, 0.031, 1}, {0.047, 0.055, 0.067, 1}, true);
    cairo_save(cr);
    cairo_clip(cr);
    // Backlight: a wide, faint amber glow from the middle, stronger towards the lower half.
    cairo_save(cr);
    cairo_translate(cr, w / 2, h * 0.58);
    cairo_scale(cr, w * 0.55, h * 0.75);
    cairo_pattern_t* light = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(light, 0, 1.0, 0.62, 0.22, 0.11);
    cairo_pattern_add_color_stop_rgba(light, 0.6, 1.0, 0.55, 0.15, 0.04);
    cairo_pattern_add_color_stop_rgba(light, 1, 1.0, 0.5, 0.1, 0);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);
    cairo_restore(cr);
    // Unlit segments of the display, barely there.
    for (double y = in + 3; y < h - in; y += 3) {
        cairo_rectangle(cr, 0, y, w, 1);
        setColor(cr, {1, 0.8, 0.5, 0.018});
        cairo_fill(cr);
    }
    // Depth: the glass sits below the bar, shadowed by the upper edge and the sides.
    cairo_rectangle(cr, 0, 0, w, 14);
    fillVertical(cr, in, in + 14, {0, 0, 0, 0.75}, {0, 0, 0, 0});
    for (int side : {0, 1}) {
        cairo_pattern_t* edge =
            cairo_pattern_create_linear(side ? w - in : in, 0, side ? w - in - 12 : in + 12, 0);
        cairo_pattern_add_color_stop_rgba(edge, 0, 0, 0, 0, 0.5);
        cairo_pattern_add_color_stop_rgba(edge, 1, 0, 0, 0, 0);
        cairo_rectangle(cr, side ? w - in - 12 : in, 0, 12, h);
        cairo_set_source(cr, edge);
        cairo_fill(cr);
        cairo_pattern_destroy(edge);
    }
    // A soft reflection across the upper part of the glass.
    cairo_move_to(cr, w * 0.06, in);
    cairo_line_to(cr, w * 0.46, in);
    cairo_line_to(cr, w * 0.36, h * 0.45);
    cairo_line_to(cr, 0, h * 0.45);
    cairo_close_path(cr);
    fillVertical(cr, in, h * 0.45, {1, 1, 1, 0.045}, {1, 1, 1, 0.0});
    cairo_restore(cr);
    // The glass's rim: a thin dark line, a faint light line inside it along the bottom.
    roundedRect(cr, in + 0.5, in + 0.5, w - 2 * in - 1, h - 2 * in - 1, radius - in - 0.5);
    cairo_set_line_width(cr, 1);
    setColor(cr, {0, 0, 0, 0.9});
    cairo_stroke(cr);
    cairo_move_to(cr, radius, h - in - 1.5);
    cairo_line_to(cr, w - radius, h - in - 1.5);
    setColor(cr, {1, 0.75, 0.45, 0.08});
    cairo_stroke(cr);
}

// A key of the menu bar, narrow enough that neighbours spaced 0.086 of the width apart keep a
// gap on the narrowest screen the program supports (4:3, 82.5 points).
void drawBarButton(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    const bool on = entry.pressed;
    const double inset = 3, keyW = w - 2 * inset, keyH = h - 2 * inset - 2, radius = 16;
    const double shift = on ? 2 : 0;
    barBehind(cr, w, h);
    // Drop shadow, smaller when pressed.
    roundedRect(cr, inset + 0.5, inset + (on ? 2 : 3.5), keyW, keyH, radius);
    setColor(cr, {0, 0, 0, on ? 0.3 : 0.55});
    cairo_fill(cr);
    roundedRect(cr, inset, inset + shift, keyW, keyH, radius);
    if (on) {
        fillVertical(cr, inset, inset + keyH, {0.07, 0.075, 0.09, 1}, {0.16, 0.17, 0.20, 1}, true);
    } else {
        fillVertical(cr, inset, inset + keyH, {0.27, 0.29, 0.34, 1}, {0.15, 0.16, 0.19, 1}, true);
    }
    cairo_save(cr);
    cairo_clip_preserve(cr);
    if (on) {
        // Inner shadow along the top: the key sits below the bar's surface.
        cairo_rectangle(cr, 0, inset + shift, w, 12);
        fillVertical(cr, inset + shift, inset + shift + 12, {0, 0, 0, 0.55}, {0, 0, 0, 0});
        glow(cr, w / 2, h / 2 + shift, keyW * 0.7, withAlpha(palette::kAccent, 0.18));
    } else {
        cairo_rectangle(cr, 0, inset, w, 1.5);
        setColor(cr, {1, 1, 1, 0.22});
        cairo_fill(cr);
    }
    cairo_restore(cr);
    cairo_set_line_width(cr, on ? 2 : 1);
    setColor(cr, on ? withAlpha(palette::kAccent, 0.9) : Rgba{0, 0, 0, 0.7});
    cairo_stroke(cr);

    const Rgba ink = on ? palette::kAccent : palette::kText;
    const double cx = w / 2, iy = 39 + shift, s = 38;
    const char* caption = nullptr;
    switch (entry.variant) {
        case kIconMusic:
            musicNote(cr, cx, iy, s * 0.85, ink);
            caption = "Music";
            break;
        case kIconPlaying:
            // The "song playing" animation stands on this key; it gets a dark display window.
            roundedRect(cr, cx - 33, h / 2 - 28 + shift, 66, 56, 8);
            setColor(cr, {0, 0, 0, 0.55});
            cairo_fill_preserve(cr);
            setColor(cr, withAlpha(palette::kAccent, on ? 0.9 : 0.45));
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
            break;
        case kIconRecord:
            cairo_arc(cr, cx, iy, 17, 0, 2 * kPi);
            setColor(cr, withAlpha(ink, 0.9));
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
            cairo_arc(cr, cx, iy, 11, 0, 2 * kPi);
            fillRadial(cr, cx - 3, iy - 3, 12, {1, 0.45, 0.42, 1}, palette::kRecord);
            caption = "Record";
            break;
        case kIconList:
            listIcon(cr, cx, iy, s * 0.9, ink);
            caption = "Records";
            break;
        case kIconSliders:
            slidersIcon(cr, cx, iy, s * 0.9, ink);
            caption = "Volume";
            break;
        case kIconRecording:
            glow(cr, cx, iy - 4, 26, withAlpha(palette::kRecord, on ? 0.35 : 0.55));
            cairo_arc(cr, cx, iy - 4, 12, 0, 2 * kPi);
            fillRadial(cr, cx - 3, iy - 7, 13, {1, 0.55, 0.5, 1}, palette::kRecord);
            text(cr, "REC", cx, iy + 20, 15, palette::kRecord);
            caption = "Recording";
            break;
        case kIconStop:
            roundedRect(cr, cx - 14, iy - 14, 28, 28, 5);
            setColor(cr, ink);
            cairo_fill(cr);
            caption = "Stop";
            break;
        case kIconGift:
            giftIcon(cr, cx, iy + 2, s * 0.95, ink, on ? palette::kAccentDark : palette::kRecord);
            caption = "Gift";
            break;
    }
    if (caption) {
        // Light on the grey key, with a dark edge under it so it reads on any screen.
        const double y = h - 22 + shift;
        double size = 13;
        while (size > 9 && textWidth(cr, caption, size) > keyW - 10) size -= 0.5;
        text(cr, caption, cx, y + 1, size, {0, 0, 0, 0.6});
        text(cr, caption, cx, y, size, on ? palette::kAccent : Rgba{0.97, 0.975, 0.985, 1});
    }
}

void drawProgressBar(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(p, 0, 1.0, 0.86, 0.55, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.45, 1.0, 0.62, 0.10, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.75, 0.36, 0.0, 1);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void drawPromptBackground(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    roundedRect(cr, 2, 2, w - 4, h - 4, 18);
    fillVertical(cr, 2, h - 2, {0.13, 0.14, 0.17, 0.94}, {0.05, 0.055, 0.07, 0.94}, true);
    cairo_set_line_width(cr, 1.5);
    setColor(cr, withAlpha(palette::kAccent, 0.7));
    cairo_stroke(cr);
    roundedRect(cr, 4, 4, w - 8, 2, 1);
    setColor(cr, {1, 1, 1, 0.08});
    cairo_fill(cr);
}

}  // namespace assetgen

namespace assetgen {

// A key cap for the desktop's key hints, which print the key's letter on it: dark, a lighter
// top face and a thin amber rim, so it reads on heads and cymbals alike.
void drawKeyCap(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height, radius = 11;
    roundedRect(cr, 3, 5, w - 6, h - 7, radius);
    setColor(cr, {0, 0, 0, 0.45});
    cairo_fill(cr);
    roundedRect(cr, 2, 2, w - 4, h - 6, radius);
    fillVertical(cr, 2, h - 4, {0.20, 0.21, 0.25, 0.96}, {0.07, 0.075, 0.09, 0.96}, true);
    cairo_set_line_width(cr, 1.5);
    setColor(cr, withAlpha(palette::kAccent, 0.75));
    cairo_stroke(cr);
    // The face the finger presses, a little lighter and inset.
    roundedRect(cr, 7, 5, w - 14, h - 16, radius - 4);
    fillVertical(cr, 5, h - 11, {0.27, 0.29, 0.34, 0.9}, {0.15, 0.16, 0.19, 0.9}, true);
    cairo_set_line_width(cr, 1);
    setColor(cr, {1, 1, 1, 0.10});
    cairo_stroke(cr);
}

}  // namespace assetgen
