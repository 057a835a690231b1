// The library and settings panels: bodies, title bars, list rows, round buttons, faders.

#include <cmath>

#include "Drawings.h"
#include "Paint.h"

namespace assetgen {

namespace {

// Cairo measures angles in radians from the positive x axis, and since y grows downwards here,
// larger angles run clockwise on screen: 1.5 * kPi points straight up.
constexpr double kPi = 3.14159265358979323846;

// The icons share one convention: (cx, cy) is the middle and the offsets are fractions of s, so a
// drawing scales as a whole. Some of them leave the line width, cap or join changed, so a later
// stroke has to set what it depends on.
void closeIcon(cairo_t* cr, double cx, double cy, double s, Rgba c) {
    cairo_set_line_width(cr, s * 0.16);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, c);
    cairo_move_to(cr, cx - s * 0.3, cy - s * 0.3);
    cairo_line_to(cr, cx + s * 0.3, cy + s * 0.3);
    cairo_move_to(cr, cx + s * 0.3, cy - s * 0.3);
    cairo_line_to(cr, cx - s * 0.3, cy + s * 0.3);
    cairo_stroke(cr);
}

void resetIcon(cairo_t* cr, double cx, double cy, double s, Rgba c) {
    cairo_set_line_width(cr, s * 0.13);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, c);
    // cairo_arc joins an existing current point to the start of the arc with a straight line;
    // clearing the path first rules that out.
    cairo_new_path(cr);
    // The arc runs from -63 to 243 degrees, a sweep of 306, which leaves a gap of 54 degrees
    // centred on the top.
    cairo_arc(cr, cx, cy, s * 0.36, -kPi * 0.35, kPi * 1.35);
    cairo_stroke(cr);
    // Arrow head at the open end.
    const double a = -kPi * 0.35;
    const double ex = cx + s * 0.36 * std::cos(a), ey = cy + s * 0.36 * std::sin(a);
    // The triangle is built around the arc's starting point, about 0.16 s right of the middle and
    // 0.32 s above it. A new radius or start angle has to be changed in both places.
    cairo_move_to(cr, ex + s * 0.2, ey - s * 0.1);
    cairo_line_to(cr, ex - s * 0.02, ey + s * 0.2);
    cairo_line_to(cr, ex - s * 0.2, ey - s * 0.12);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void playIcon(cairo_t* cr, double cx, double cy, double s, Rgba c) {
    setColor(cr, c);
    cairo_move_to(cr, cx - s * 0.22, cy - s * 0.32);
    cairo_line_to(cr, cx + s * 0.34, cy);
    cairo_line_to(cr, cx - s * 0.22, cy + s * 0.32);
    cairo_close_path(cr);
    // Join and width serve the stroke after the fill: it follows the same outline, rounds the
    // corners and grows the triangle by half the line width, 0.04 s.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, s * 0.08);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

void trashIcon(cairo_t* cr, double cx, double cy, double s, Rgba c) {
    setColor(cr, c);
    roundedRect(cr, cx - s * 0.26, cy - s * 0.18, s * 0.52, s * 0.56, s * 0.07);
    cairo_fill(cr);
    roundedRect(cr, cx - s * 0.36, cy - s * 0.32, s * 0.72, s * 0.1, s * 0.04);
    cairo_fill(cr);
    roundedRect(cr, cx - s * 0.1, cy - s * 0.41, s * 0.2, s * 0.1, s * 0.03);
    cairo_fill(cr);
    // Slots cut out of the can.
    cairo_save(cr);
    // DEST_OUT ignores the source's colour and uses its alpha to remove what is already there: 0.8
    // leaves a fifth. Without the restore below, later shapes would erase instead of paint.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    for (int i = -1; i <= 1; ++i) {
        roundedRect(cr, cx + i * s * 0.13 - s * 0.03, cy - s * 0.08, s * 0.06, s * 0.36, s * 0.03);
        setColor(cr, {0, 0, 0, 0.8});
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void pencilIcon(cairo_t* cr, double cx, double cy, double s, Rgba c) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The pencil is laid out flat along x, with the rubber at -0.44 s and the tip at 0.44 s; the
    // turn by -45 degrees then points the tip to the upper right.
    cairo_rotate(cr, -kPi / 4);
    setColor(cr, c);
    roundedRect(cr, -s * 0.3, -s * 0.11, s * 0.5, s * 0.22, s * 0.04);
    cairo_fill(cr);
    cairo_move_to(cr, s * 0.24, -s * 0.11);
    cairo_line_to(cr, s * 0.44, 0);
    cairo_line_to(cr, s * 0.24, s * 0.11);
    cairo_close_path(cr);
    cairo_fill(cr);
    roundedRect(cr, -s * 0.44, -s * 0.11, s * 0.1, s * 0.22, s * 0.03);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

void drawPanelBackground(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    panelBody(cr, 0, 0, w, h, 0);
    if (entry.variant == 2) {
        // Settings: a level scale behind the faders (their travel spans 250 points around
        // h / 2.3 from the bottom) and soft lanes for the three groups.
        const double centre = h - h / 2.3;
        // At a height of 460, h / 2.3 is 200, so the centre lies at y 260 and the scale spans 135
        // to 385.
        const double top = centre - 125, bottom = centre + 125;
        for (int i = 0; i <= 10; ++i) {
            // Counting starts at the bottom, so i is the level the labels name. The lines stand 25
            // points apart, and rounding keeps each on one pixel row at unit scale instead of
            // blurring it over two.
            const double y = bottom - (bottom - top) * i / 10.0;
            cairo_rectangle(cr, 48, std::round(y), w - 80, 1);
            setColor(cr, {1, 1, 1, i % 5 == 0 ? 0.07 : 0.03});
            cairo_fill(cr);
        }
        text(cr, "10", 30, top, 14, palette::kTextDim, TextAlign::Center, false);
        text(cr, "5", 30, (top + bottom) / 2, 14, palette::kTextDim, TextAlign::Center, false);
        text(cr, "0", 30, bottom, 14, palette::kTextDim, TextAlign::Center, false);
        // Left and right x of each lane, fixed whatever the picture's width. The first is 324 - 46
        // = 278 wide.
        const double lanes[][2] = {{46, 324}, {371, 719}, {766, 834}};
        for (const auto& lane : lanes) {
            roundedRect(cr, lane[0], 16, lane[1] - lane[0], h - 30, 12);
            setColor(cr, {0, 0, 0, 0.16});
            cairo_fill(cr);
        }
    }
}

void drawPanelTitle(cairo_t* cr, const PictureEntry& entry) {
    titleBar(cr, 0, 0, entry.width, entry.height, 14);
}

void drawPanelFoot(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    bottomRoundedRect(cr, 0, 0, w, h, 12);
    // The stroke below adds no path of its own, so this fill has to leave the outline in place.
    // The same goes for the other fills here that pass true before a stroke or a clip.
    fillVertical(cr, 0, h, palette::kPanelBottom, {0.07, 0.078, 0.094, 1}, true);
    cairo_set_line_width(cr, 1);
    setColor(cr, {0, 0, 0, 0.55});
    cairo_stroke(cr);
    cairo_rectangle(cr, 12, 0, w - 24, 1);
    setColor(cr, {1, 1, 1, 0.05});
    cairo_fill(cr);
}

void drawSettingNameStrip(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    bottomRoundedRect(cr, 0, 0, w, h, 14);
    fillVertical(cr, 0, h, {0.075, 0.082, 0.10, 1}, {0.05, 0.055, 0.067, 1}, true);
    cairo_set_line_width(cr, 1);
    setColor(cr, {0, 0, 0, 0.6});
    cairo_stroke(cr);
    cairo_rectangle(cr, 0, 0, w, 6);
    fillVertical(cr, 0, 6, {0, 0, 0, 0.5}, {0, 0, 0, 0});
    // Starting 14 in from either side, as much as the corner radius, keeps the accent line on the
    // straight part of the bottom edge.
    cairo_rectangle(cr, 14, h - 3, w - 28, 2);
    setColor(cr, withAlpha(palette::kAccent, 0.35));
    cairo_fill(cr);
}

// Both states end the row's body at h - 3, which leaves the last two pixel rows to the separator,
// a faint light line above a dark one.
void drawListRow(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    if (entry.pressed) {
        roundedRect(cr, 3, 3, w - 6, h - 6, 8);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
        const Rgba a = palette::kAccent;
        cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, 0.38);
        cairo_pattern_add_color_stop_rgba(p, 1, a.r, a.g, a.b, 0.08);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        // The context holds its own reference to the pattern, so this one can be dropped as soon
        // as the source is set; keeping it would leak the pattern.
        cairo_pattern_destroy(p);
        cairo_set_line_width(cr, 1);
        setColor(cr, withAlpha(palette::kAccent, 0.6));
        cairo_stroke(cr);
        roundedRect(cr, 3, 10, 4, h - 20, 2);
        setColor(cr, palette::kAccent);
        cairo_fill(cr);
    } else {
        roundedRect(cr, 3, 3, w - 6, h - 6, 8);
        fillVertical(cr, 3, h - 3, {1, 1, 1, 0.045}, {1, 1, 1, 0.015});
    }
    // Separator under the row.
    cairo_rectangle(cr, 12, h - 1, w - 24, 1);
    setColor(cr, {0, 0, 0, 0.6});
    cairo_fill(cr);
    cairo_rectangle(cr, 12, h - 2, w - 24, 1);
    setColor(cr, {1, 1, 1, 0.05});
    cairo_fill(cr);
}

// The radius follows the width, less a margin of 4 that leaves room for the shadow: a width of 64
// gives r 28 and s 30.8. When pressed, the face and icon move down by 1 while the shadow moves up
// by 1 and fades, so the button seems to sink.
void drawRoundButton(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    const bool on = entry.pressed;
    const double cx = w / 2, cy = h / 2 + (on ? 1 : 0), r = w / 2 - 4;
    softShadow(cr, w / 2, h / 2 + (on ? 1.5 : 2.5), r, 2.5, on ? 0.35 : 0.6);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    if (on) {
        fillVertical(cr, cy - r, cy + r, {1.0, 0.76, 0.35, 1}, {0.90, 0.45, 0.0, 1}, true);
    } else {
        fillVertical(cr, cy - r, cy + r, {0.33, 0.35, 0.41, 1}, {0.17, 0.18, 0.21, 1}, true);
    }
    cairo_set_line_width(cr, 1);
    setColor(cr, {0, 0, 0, 0.7});
    cairo_stroke(cr);
    // A highlight just inside the rim, from 198 to 342 degrees, which is over the top.
    cairo_arc(cr, cx, cy, r - 1.5, kPi * 1.1, kPi * 1.9);
    setColor(cr, {1, 1, 1, on ? 0.35 : 0.18});
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    const Rgba ink = on ? Rgba{0.11, 0.12, 0.14, 1} : palette::kText;
    const double s = r * 1.1;
    // A variant without a case here leaves the button bare.
    switch (entry.variant) {
        case kRoundClose:
            closeIcon(cr, cx, cy, s, ink);
            break;
        case kRoundReset:
            resetIcon(cr, cx, cy, s, ink);
            break;
        case kRoundPlay:
            // The triangle's centre of mass lies 0.033 s left of its middle, about 1 at s 30.8,
            // and the shift of 1 makes up for it.
            playIcon(cr, cx + 1, cy, s, on ? ink : palette::kAccent);
            break;
        case kRoundDelete:
            trashIcon(cr, cx, cy + 1, s, ink);
            break;
        case kRoundRename:
            // The pencil is slim, so it is drawn a quarter larger. Its length is then 0.88 * 1.25
            // * 1.1 r = 1.21 r, still well inside the face, which is 2 r across.
            pencilIcon(cr, cx, cy, s * 1.25, ink);
            break;
    }
}

// Variant 0 is the empty slot with its ticks, any other the lit bar. Both keep the same ends and
// middle line, so they match when laid over each other; the bar is 8 high against the slot's 10.
void drawFaderTrack(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    const double cy = h / 2, slot = 10;
    if (entry.variant == 0) {
        // Tick marks on both sides of the slot, every tenth of the travel.
        for (int i = 0; i <= 10; ++i) {
            // The travel starts 4 in from either end: a picture 258 wide has its ticks 25 apart,
            // from 4 to 254.
            const double x = 4 + (w - 8) * i / 10.0;
            const double len = i % 5 == 0 ? 8 : 5;
            cairo_rectangle(cr, std::round(x) - 0.5, cy - slot / 2 - 3 - len, 1, len);
            cairo_rectangle(cr, std::round(x) - 0.5, cy + slot / 2 + 3, 1, len);
            setColor(cr, {1, 1, 1, i % 5 == 0 ? 0.35 : 0.18});
            cairo_fill(cr);
        }
        roundedRect(cr, 1, cy - slot / 2 - 1, w - 2, slot + 2, (slot + 2) / 2);
        setColor(cr, {1, 1, 1, 0.08});
        cairo_fill(cr);
        roundedRect(cr, 1, cy - slot / 2, w - 2, slot, slot / 2);
        fillVertical(cr, cy - slot / 2, cy + slot / 2, {0, 0, 0, 1}, {0.10, 0.11, 0.13, 1});
    } else {
        roundedRect(cr, 1, cy - slot / 2 + 1, w - 2, slot - 2, (slot - 2) / 2);
        fillVertical(cr, cy - slot / 2, cy + slot / 2, {1.0, 0.80, 0.40, 1}, {0.85, 0.42, 0.0, 1},
                     true);
        cairo_save(cr);
        // The bar's path, kept by the fill, becomes the clip, so the straight shine along the top
        // edge is trimmed to the rounded ends.
        cairo_clip(cr);
        cairo_rectangle(cr, 0, cy - slot / 2 + 1, w, 1.5);
        setColor(cr, {1, 1, 1, 0.5});
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void drawFaderThumb(cairo_t* cr, const PictureEntry& entry) {
    // Drawn unrotated: the travel runs along x. The panels turn the fader by -90 degrees, so
    // the picture's right side faces up on screen and its top faces left.
    const double w = entry.width, h = entry.height;
    const bool on = entry.pressed;
    roundedRect(cr, 3, 4, w - 4, h - 6, 6);
    setColor(cr, {0, 0, 0, 0.5});
    cairo_fill(cr);
    roundedRect(cr, 2, 2, w - 5, h - 5, 6);
    // Offset 0 is at the right edge, which faces up on screen, so the lighter stop there reads as
    // light from above.
    cairo_pattern_t* p = cairo_pattern_create_linear(w, 0, 0, 0);
    if (on) {
        cairo_pattern_add_color_stop_rgba(p, 0, 0.50, 0.53, 0.60, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.24, 0.26, 0.30, 1);
    } else {
        cairo_pattern_add_color_stop_rgba(p, 0, 0.40, 0.42, 0.48, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.16, 0.17, 0.20, 1);
    }
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, on ? 1.6 : 1);
    setColor(cr, on ? palette::kAccent : Rgba{0, 0, 0, 0.8});
    cairo_stroke(cr);
    // Grip ridges and the centre line across the travel.
    for (double dx : {-7.0, -4.0, 4.0, 7.0}) {
        cairo_rectangle(cr, w / 2 - 1 + dx, 8, 1, h - 17);
        setColor(cr, {0, 0, 0, 0.35});
        cairo_fill(cr);
    }
    // The line covers w / 2 - 1.5 to w / 2 + 1.5, so the exact middle of the picture marks the
    // position.
    cairo_rectangle(cr, w / 2 - 1.5, 5, 3, h - 11);
    setColor(cr, on ? palette::kAccent : Rgba{0.92, 0.93, 0.95, 1});
    cairo_fill(cr);
}

void drawValuePlate(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    // The inset of 1 leaves room for the outer half of the border stroke, which would otherwise be
    // cut at the picture's edge.
    roundedRect(cr, 1, 1, w - 2, h - 2, 7);
    fillVertical(cr, 1, h - 1, {0.02, 0.024, 0.03, 1}, {0.08, 0.086, 0.10, 1}, true);
    cairo_set_line_width(cr, 1);
    setColor(cr, withAlpha(palette::kAccent, 0.45));
    cairo_stroke(cr);
}

void drawSeparator(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    // A dark column left of the middle and a light one right of it read as a groove. Both fade at
    // the ends: at a height of 200 they have full strength from y 30 to 170.
    for (int side = 0; side < 2; ++side) {
        cairo_rectangle(cr, w / 2 - 1 + side, 0, 1, h);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        const double a = side == 0 ? 0.7 : 0.09;
        const double v = side == 0 ? 0.0 : 1.0;
        cairo_pattern_add_color_stop_rgba(p, 0, v, v, v, 0);
        cairo_pattern_add_color_stop_rgba(p, 0.15, v, v, v, a);
        cairo_pattern_add_color_stop_rgba(p, 0.85, v, v, v, a);
        cairo_pattern_add_color_stop_rgba(p, 1, v, v, v, 0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

}  // namespace assetgen
