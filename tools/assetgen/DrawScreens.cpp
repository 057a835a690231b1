// Whole-screen pictures (the stage and the splash), the gift badge, the title banner, the
// message box and the textures of the "song playing" animation.

#include <cmath>

#include "Drawings.h"
#include "Paint.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small drum with two crossed sticks: the app's emblem.
void emblem(cairo_t* cr, double cx, double cy, double r) {
    // Painted back to front: glow, shadow, metal disc, head, sticks. The rim is the part of the
    // disc that the head, at 0.86 r, leaves uncovered: about 13 wide at r 95.
    glow(cr, cx, cy, r * 1.9, withAlpha(palette::kAccent, 0.22));
    softShadow(cr, cx + 3, cy + 6, r, 10, 0.6);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    fillRadial(cr, cx - r * 0.3, cy - r * 0.3, r * 1.2, {0.85, 0.86, 0.9, 1},
               {0.30, 0.31, 0.35, 1});
    cairo_arc(cr, cx, cy, r * 0.86, 0, 2 * kPi);
    fillRadial(cr, cx - r * 0.25, cy - r * 0.3, r, {0.99, 0.98, 0.96, 1}, {0.80, 0.78, 0.74, 1});
    cairo_arc(cr, cx, cy, r * 0.86, 0, 2 * kPi);
    cairo_set_line_width(cr, 1.5);
    setColor(cr, {0, 0, 0, 0.4});
    cairo_stroke(cr);
    for (int side : {-1, 1}) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // The sticks turn about the drum's middle by 0.62 radians, some 36 degrees, to either
        // side, so they cross there. The one leaning right is painted last and lies on top.
        cairo_rotate(cr, side * 0.62);
        // Stick: a long tapered shaft with a bead tip.
        cairo_move_to(cr, -r * 0.06, r * 1.25);
        cairo_line_to(cr, r * 0.06, r * 1.25);
        cairo_line_to(cr, r * 0.035, -r * 1.05);
        cairo_line_to(cr, -r * 0.035, -r * 1.05);
        cairo_close_path(cr);
        // The gradient runs across the shaft in the turned coordinates, so the light stripe
        // follows the stick's own axis.
        cairo_pattern_t* p = cairo_pattern_create_linear(-r * 0.06, 0, r * 0.06, 0);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.62, 0.42, 0.20, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.5, 0.95, 0.78, 0.52, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.55, 0.36, 0.16, 1);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_save(cr);
        cairo_translate(cr, 0, -r * 1.08);
        // Squeezes the bead to 0.7 of its width. The inner save and restore confine this to the
        // bead's path and leave the stick's rotation in force.
        cairo_scale(cr, 0.7, 1.0);
        cairo_arc(cr, 0, 0, r * 0.07, 0, 2 * kPi);
        cairo_restore(cr);
        setColor(cr, {0.93, 0.80, 0.58, 1});
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

}  // namespace

void drawStage(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, 0, h, {0.075, 0.08, 0.095, 1}, {0.035, 0.038, 0.045, 1});
    // Stage floor: dark boards with grain and joints.
    Random random(0x57A6E);
    const double board = 48;
    for (double y = 0; y < h; y += board) {
        // Tone, grain and joints draw from one generator with a fixed seed, in this order. An
        // extra draw, or one moved, changes the boards that follow as well.
        const double tone = random.range(-0.018, 0.018);
        cairo_rectangle(cr, 0, y, w, board);
        setColor(cr, {0.11 + tone, 0.095 + tone, 0.085 + tone, 0.55});
        cairo_fill(cr);
        cairo_save(cr);
        cairo_rectangle(cr, 0, y, w, board);
        cairo_clip(cr);
        grain(cr, 0, y, w, board, 0.07, random.next(), 16.0, 1.0);
        cairo_restore(cr);
        cairo_rectangle(cr, 0, y, w, 1.5);
        setColor(cr, {0, 0, 0, 0.55});
        cairo_fill(cr);
        // The first joint falls 80 to 420 from the left and the next ones 360 to 700 further on,
        // with a new step drawn each time: 100, then steps of 400 and 500, gives joints at 100,
        // 500 and 1000.
        for (double x = random.range(80, 420); x < w; x += random.range(360, 700)) {
            cairo_rectangle(cr, std::round(x), y, 1.5, board);
            setColor(cr, {0, 0, 0, 0.45});
            cairo_fill(cr);
        }
    }
    // A round rug under the kit.
    cairo_save(cr);
    cairo_translate(cr, w / 2, h * 0.56);
    cairo_scale(cr, 1.0, 0.62);
    // Under the scale the circle becomes an ellipse 1120 wide and about 694 high. This size is
    // fixed; the centre alone follows the picture's size.
    cairo_arc(cr, 0, 0, 560, 0, 2 * kPi);
    // The path is not part of the state that cairo_restore brings back, so the ellipse stays while
    // the scale goes.
    cairo_restore(cr);
    cairo_save(cr);
    // The rug's outline serves twice, as the clip and as the shape to fill. The clip then holds
    // the grain, which is laid over the whole picture, inside the rug.
    cairo_clip_preserve(cr);
    setColor(cr, {0.15, 0.055, 0.06, 0.85});
    cairo_fill(cr);
    grain(cr, 0, 0, w, h, 0.10, 0xB06, 1.5);
    cairo_restore(cr);
    for (double inset : {18.0, 30.0}) {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h * 0.56);
        cairo_scale(cr, 1.0, 0.62);
        cairo_arc(cr, 0, 0, 560 - inset, 0, 2 * kPi);
        // The scale has to be undone before the stroke, or the pen would be squashed too and the
        // ring would come out thinner at the top and bottom than at the sides.
        cairo_restore(cr);
        cairo_set_line_width(cr, inset < 20 ? 3 : 1.5);
        setColor(cr, {0.55, 0.32, 0.12, 0.45});
        cairo_stroke(cr);
    }
    // Spotlight from above and a vignette towards the corners.
    cairo_save(cr);
    cairo_translate(cr, w / 2, h * 0.5);
    // Widens the pool of light to 648 on either side of the middle, against 480 up and down.
    // Beyond that the last stop, with alpha 0, carries on, so painting the whole surface adds
    // nothing there.
    cairo_scale(cr, 1.35, 1.0);
    cairo_pattern_t* spot = cairo_pattern_create_radial(0, 0, 0, 0, 0, 480);
    cairo_pattern_add_color_stop_rgba(spot, 0, 1.0, 0.80, 0.50, 0.16);
    cairo_pattern_add_color_stop_rgba(spot, 1, 1.0, 0.80, 0.50, 0);
    cairo_set_source(cr, spot);
    cairo_paint(cr);
    cairo_pattern_destroy(spot);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    // Stretching x by w / h makes the vignette an ellipse in the picture's own proportions. It
    // starts at 0.35 of the width and height from the middle and is full at 0.78: the middle of an
    // edge, at 0.5, gets an alpha of about 0.26, and a corner, at 0.707, about 0.62.
    cairo_scale(cr, w / h, 1.0);
    cairo_pattern_t* vignette = cairo_pattern_create_radial(0, 0, h * 0.35, 0, 0, h * 0.78);
    cairo_pattern_add_color_stop_rgba(vignette, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(vignette, 1, 0, 0, 0, 0.75);
    cairo_set_source(cr, vignette);
    cairo_paint(cr);
    cairo_pattern_destroy(vignette);
    cairo_restore(cr);
}

// Paints the stage for the same entry first, so the splash follows changes made there, then dims
// it with a black veil to bring out the emblem and the name. Heights are fractions of h, but the
// emblem, lettering and line have fixed sizes, so a much lower picture would make them collide.
void drawSplash(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    drawStage(cr, entry);
    cairo_rectangle(cr, 0, 0, w, h);
    setColor(cr, {0, 0, 0, 0.45});
    cairo_fill(cr);
    emblem(cr, w / 2, h * 0.40, 95);
    wordMark(cr, w / 2, h * 0.68, 104);
    cairo_rectangle(cr, w / 2 - 150, h * 0.755, 300, 2);
    cairo_pattern_t* p = cairo_pattern_create_linear(w / 2 - 150, 0, w / 2 + 150, 0);
    const Rgba a = palette::kAccent;
    cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, a.r, a.g, a.b, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, a.r, a.g, a.b, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The escapes are the two UTF-8 bytes of a middle dot. The space after them also ends the hex
    // escape, which would otherwise swallow a following letter from A to F.
    text(cr, "TOUCH  \xC2\xB7  PLAY  \xC2\xB7  RECORD", w / 2, h * 0.80, 22, palette::kTextDim);
}

// The radius comes from the width alone, so the picture has to be at least as high as it is wide.
// The red disc is 3.5 smaller than the white one, and the difference shows as a white ring.
void drawGiftBadge(cairo_t* cr, const PictureEntry& entry) {
    const double cx = entry.width / 2.0, cy = entry.height / 2.0, r = entry.width / 2.0 - 3;
    softShadow(cr, cx, cy + 1.5, r, 2.5, 0.5);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    setColor(cr, {1, 1, 1, 1});
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r - 3.5, 0, 2 * kPi);
    fillVertical(cr, cy - r, cy + r, {1.0, 0.36, 0.30, 1}, {0.78, 0.10, 0.10, 1});
    cairo_save(cr);
    cairo_translate(cr, cx, cy - r * 0.38);
    cairo_scale(cr, 1.0, 0.5);
    // The gloss is a flattened circle, 0.62 r to either side and 0.31 r up and down, so it covers
    // the upper half from 0.69 r to 0.07 r above the middle.
    cairo_arc(cr, 0, 0, r * 0.62, 0, 2 * kPi);
    cairo_restore(cr);
    setColor(cr, {1, 1, 1, 0.22});
    cairo_fill(cr);
}

void drawBanner(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    // Starting at y 0 with rounding at the bottom lets the banner hang from the picture's top
    // edge.
    bottomRoundedRect(cr, 4, 0, w - 8, h - 4, 18);
    fillVertical(cr, 0, h - 4, {0.10, 0.11, 0.13, 0.95}, {0.05, 0.055, 0.065, 0.95}, true);
    cairo_set_line_width(cr, 1.5);
    setColor(cr, withAlpha(palette::kAccent, 0.75));
    cairo_stroke(cr);
    wordMark(cr, w / 2, h * 0.46, 38);
    // Small cymbal dots either side of the name.
    for (int side : {-1, 1}) {
        // The distance is fixed and does not follow the lettering: the name has to fit between the
        // dots, which leave 246 free.
        const double x = w / 2 + side * 128;
        cairo_arc(cr, x, h * 0.46, 5, 0, 2 * kPi);
        fillRadial(cr, x - 2, h * 0.46 - 2, 6, {1, 0.88, 0.55, 1}, {0.70, 0.48, 0.15, 1});
    }
}

void drawDialog(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    // The shadow reaches down to h and the body ends at h - 6, so a strip of 6 shows below the
    // box.
    roundedRect(cr, 4, 8, w - 8, h - 8, 20);
    setColor(cr, {0, 0, 0, 0.45});
    cairo_fill(cr);
    panelBody(cr, 2, 2, w - 6, h - 8, 20);
    // Title band at the top (the title stands at 0.85 of the height), button band at the
    // bottom (the buttons stand 45 points above the bottom edge).
    cairo_save(cr);
    roundedRect(cr, 2, 2, w - 6, h - 8, 20);
    // The two bands are plain rectangles; clipping to the body's outline gives them its rounded
    // corners and cuts the lower one off at h - 6.
    cairo_clip(cr);
    cairo_rectangle(cr, 2, 2, w - 6, 104);
    fillVertical(cr, 2, 106, palette::kTitleTop, palette::kTitleBottom);
    cairo_rectangle(cr, 2, h - 100, w - 6, 100);
    setColor(cr, {0, 0, 0, 0.18});
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_rectangle(cr, 24, 104, w - 54, 2.5);
    cairo_pattern_t* p = cairo_pattern_create_linear(24, 0, w - 30, 0);
    const Rgba a = palette::kAccent;
    cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, 0.1);
    cairo_pattern_add_color_stop_rgba(p, 0.5, a.r, a.g, a.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, a.r, a.g, a.b, 0.1);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_rectangle(cr, 24, h - 100, w - 54, 1);
    setColor(cr, {1, 1, 1, 0.06});
    cairo_fill(cr);
}

// Variant 0 is the OK button, any other Cancel. A press moves the face down by 2 over a shadow
// that stays put, so the strip of shadow below it shrinks from 4 to 2.
void drawDialogButton(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    const bool ok = entry.variant == 0, on = entry.pressed;
    const double shift = on ? 2 : 0;
    roundedRect(cr, 3, 5, w - 6, h - 7, 14);
    setColor(cr, {0, 0, 0, on ? 0.25 : 0.5});
    cairo_fill(cr);
    roundedRect(cr, 3, 2 + shift, w - 6, h - 8, 14);
    if (ok) {
        fillVertical(cr, 2, h - 6, on ? Rgba{0.85, 0.52, 0.08, 1} : Rgba{1.0, 0.76, 0.32, 1},
                     on ? Rgba{0.70, 0.36, 0.0, 1} : Rgba{0.92, 0.50, 0.0, 1}, true);
    } else {
        fillVertical(cr, 2, h - 6, on ? Rgba{0.17, 0.18, 0.21, 1} : Rgba{0.34, 0.36, 0.42, 1},
                     on ? Rgba{0.12, 0.13, 0.15, 1} : Rgba{0.19, 0.20, 0.24, 1}, true);
    }
    cairo_set_line_width(cr, 1);
    setColor(cr, {0, 0, 0, 0.6});
    cairo_stroke(cr);
    // The shine along the top edge is left out when pressed, as the face has moved down and would
    // no longer sit right under it.
    if (!on) {
        roundedRect(cr, 10, 4, w - 20, 1.5, 1);
        setColor(cr, {1, 1, 1, 0.35});
        cairo_fill(cr);
    }
    // The label takes the same shift as the face, so the two move together.
    text(cr, ok ? "OK" : "Cancel", w / 2, (h - 6) / 2 + 2 + shift, 26,
         ok ? Rgba{0.12, 0.08, 0.02, 1} : palette::kText);
}

void drawAnimationBar(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    roundedRect(cr, 1, 1, w - 2, h - 2, 3);
    fillVertical(cr, 1, h - 1, {1.0, 0.86, 0.40, 1}, {0.95, 0.42, 0.0, 1}, true);
    cairo_save(cr);
    cairo_clip(cr);
    // A lighter band over the left 40 percent gives the bar a rounded look; the clip keeps it off
    // the corners.
    cairo_rectangle(cr, 1, 1, (w - 2) * 0.4, h - 2);
    setColor(cr, {1, 1, 1, 0.25});
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawAnimationGlow(cairo_t* cr, const PictureEntry& entry) {
    glow(cr, entry.width / 2.0, entry.height / 2.0, entry.width / 2.0,
         withAlpha(palette::kAccent, 0.55));
}

void drawAnimationNote(cairo_t* cr, const PictureEntry& entry) {
    const double w = entry.width, h = entry.height;
    // Set before the save, the colour survives the restore and serves the head, the stem and the
    // flag. It is opaque, so their overlaps do not show.
    setColor(cr, {1.0, 0.92, 0.75, 1});
    cairo_save(cr);
    cairo_translate(cr, w * 0.36, h * 0.78);
    cairo_rotate(cr, -0.35);
    // Scaling comes last in the code and so acts first on the circle: it is flattened, then tilted
    // by about 20 degrees. The other order would skew the head.
    cairo_scale(cr, 1.0, 0.72);
    cairo_arc(cr, 0, 0, w * 0.3, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, w * 0.58, h * 0.08, w * 0.1, h * 0.68);
    cairo_fill(cr);
    cairo_move_to(cr, w * 0.62, h * 0.08);
    // The first curve runs from the stem's top out to the flag's tip, the second back to the stem
    // further down. Both ends lie at 0.62 w, inside the stem's 0.58 to 0.68 w, so no gap opens.
    cairo_curve_to(cr, w * 0.80, h * 0.20, w * 1.0, h * 0.25, w * 0.86, h * 0.50);
    cairo_curve_to(cr, w * 0.88, h * 0.34, w * 0.76, h * 0.30, w * 0.62, h * 0.28);
    cairo_close_path(cr);
    cairo_fill(cr);
}

}  // namespace assetgen
