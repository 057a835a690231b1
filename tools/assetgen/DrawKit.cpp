// Drum pads and cymbals, seen from above: shells, chrome hoops with lugs, coated heads,
// brass discs with lathe grooves, hammer marks and a bell.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Drawings.h"
#include "Paint.h"

namespace assetgen {

namespace {

// Paints drum pads, cymbals and a pad's glow with cairo, building each piece from the bottom up.
// drawDrum, drawCymbal and drawPadGlow are the entry points; the first two use entry.variant to
// pick a row from the look and name tables, so those tables must keep the same order as the kinds.
// Sizes derive from the picture's smaller side less a margin that leaves room for parts outside
// the main circle. Layers hide the unfinished ends of those below, so the drawing order matters.
// Surface textures draw from seeds that depend on the variant. The helpers share the context's
// current path, and clips are bracketed by save and restore.
constexpr double kPi = 3.14159265358979323846;

// Chrome: grey levels that swing with the angle, as a polished ring reflects the room.
Rgba chromeAt(double angle, double phase) {
    // Both cosines use whole multiples of the angle, so the grey meets itself without a seam after
    // a full turn. The sum runs from 0.10 to 0.94, so only the lower limit of the clamp can take
    // effect.
    const double v = 0.52 + 0.30 * std::cos(2 * (angle - phase)) + 0.12 * std::cos(5 * angle + 1.3);
    const double g = std::clamp(v, 0.12, 0.98);
    return {g * 0.97, g * 0.98, g, 1};
}

// Leaves a path for the caller to clip or fill. The inner circle runs the opposite way to the
// outer, so under cairo's default winding rule the middle stays open. The new sub-path keeps cairo
// from drawing a line between the two circles.
void ring(cairo_t* cr, double cx, double cy, double outer, double inner) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, outer, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, inner, 2 * kPi, 0);
}

// Starts by dropping the current path, so a shape a caller still wants to fill or stroke must be
// finished first. The line width and colour stay set in the context afterwards.
void circleStroke(cairo_t* cr, double cx, double cy, double r, double width, Rgba c) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_set_line_width(cr, width);
    setColor(cr, c);
    cairo_stroke(cr);
}

// The conic shading covers a whole disc, and the clip cuts it down to the band. The bevel line
// lies a little outside the middle: for a band from 90 to 100 it is at 95 + 1.2 = 96.2. The two
// dark edge lines are moved inward by half their width, so the ring doesn't grow.
void chromeRing(cairo_t* cr, double cx, double cy, double outer, double inner, double phase) {
    cairo_save(cr);
    ring(cr, cx, cy, outer, inner);
    cairo_clip(cr);
    conicDisc(cr, cx, cy, outer, [phase](double a) { return chromeAt(a, phase); });
    // Bevel: a bright line along the middle, dark edges.
    circleStroke(cr, cx, cy, (outer + inner) / 2 + (outer - inner) * 0.12, 1.2, {1, 1, 1, 0.45});
    cairo_restore(cr);
    circleStroke(cr, cx, cy, outer - 0.5, 1, {0, 0, 0, 0.6});
    circleStroke(cr, cx, cy, inner + 0.5, 1, {0, 0, 0, 0.45});
}

// A tension-rod ear of the hoop, pointing outward at `angle`, with the rod's head on it.
void lugEar(cairo_t* cr, double cx, double cy, double radius, double angle, double size) {
    // After the move and the turn, x points away from the drum and y runs along the rim. The ear
    // therefore reaches 0.7 of its size beyond `radius` and 0.9 inward, and its shading turns with
    // it.
    cairo_save(cr);
    cairo_translate(cr, cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    cairo_rotate(cr, angle);
    roundedRect(cr, -size * 0.9, -size * 0.55, size * 1.6, size * 1.1, size * 0.45);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, -size * 0.55, 0, size * 0.55);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.95, 0.96, 0.98, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0.55, 0.57, 0.60, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.85, 0.86, 0.88, 1);
    cairo_set_source(cr, p);
    // The outline below needs the same path, so this fill must keep it.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 0.8);
    setColor(cr, {0, 0, 0, 0.55});
    cairo_stroke(cr);
    // Rod head: a small domed circle with a key slot.
    cairo_arc(cr, size * 0.05, 0, size * 0.38, 0, 2 * kPi);
    fillRadial(cr, -size * 0.08, -size * 0.12, size * 0.42, {1, 1, 1, 1}, {0.35, 0.36, 0.4, 1});
    cairo_rectangle(cr, size * 0.05 - size * 0.13, -size * 0.13, size * 0.26, size * 0.26);
    setColor(cr, {0.1, 0.1, 0.12, 0.8});
    cairo_fill(cr);
    cairo_restore(cr);
}

// The printed names, by DrumKind and CymbalKind.
const char* const kDrumNames[] = {"", "SNARE", "TOM 1", "TOM 2", "TOM 3", "FLOOR"};
// Where each drum's print sits, radians clockwise from the right: the top for the drums whose
// lower half hides under the menu bar, lower left for those whose top the pads above cover.
const double kDrumMarkAngles[] = {0, -0.62 * kPi, -0.5 * kPi, 0.82 * kPi, -0.5 * kPi, 0.75 * kPi};
// Indexed by the same variant as kCymbals, so the two must stay in step.
const char* const kCymbalNames[] = {"HI-HAT  14\"", "RIDE  20\"", "CRASH  16\"", "CRASH  18\""};

// One row of kLooks. The shell colour matters only without a chrome shell, as shellRing takes the
// metal's greys from chromeAt instead.
struct DrumLook {
    int lugs;
    Rgba shell;        // finish colour
    bool chromeShell;  // metal shell (snare)
    int head;          // 0 coated white, 1 coated ivory, 2 ivory with black dot, 3 kick front
};

// Paints a full disc; the hoop and head drawn later leave just its outer ring in view. drawDrum
// also calls it under a ring-shaped clip to give the kick's hoop the same finish. That works
// because the clip set here is intersected with the caller's and undone by the restore.
void shellRing(cairo_t* cr, double cx, double cy, double r, const DrumLook& look, uint32_t seed) {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    if (look.chromeShell) {
        cairo_clip(cr);
        conicDisc(cr, cx, cy, r, [](double a) { return chromeAt(a, 2.2); });
    } else {
        cairo_pattern_t* p = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
        const Rgba hi = mix(look.shell, {1, 1, 1, 1}, 0.25);
        const Rgba lo = mix(look.shell, {0, 0, 0, 1}, 0.45);
        cairo_pattern_add_color_stop_rgba(p, 0, hi.r, hi.g, hi.b, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.5, look.shell.r, look.shell.g, look.shell.b, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, lo.r, lo.g, lo.b, 1);
        cairo_set_source(cr, p);
        // The circle is kept for the clip below, without which the grain would fill the square
        // around it.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        cairo_clip(cr);
        // Sparkle finish.
        grain(cr, cx - r, cy - r, 2 * r, 2 * r, 0.35, seed, 1.0);
    }
    cairo_restore(cr);
    circleStroke(cr, cx, cy, r - 0.5, 1, {0, 0, 0, 0.7});
}

void coatedHead(cairo_t* cr, double cx, double cy, double r, const DrumLook& look, uint32_t seed) {
    // Heads 1 and 2 share the ivory colours; the dot of head 2 is added at the end.
    const bool white = look.head == 0;
    const Rgba centre = white ? Rgba{0.975, 0.972, 0.960, 1} : Rgba{0.955, 0.925, 0.850, 1};
    const Rgba edge = white ? Rgba{0.820, 0.815, 0.800, 1} : Rgba{0.780, 0.735, 0.640, 1};
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_pattern_t* p =
        cairo_pattern_create_radial(cx - r * 0.25, cy - r * 0.3, r * 0.05, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, centre.r, centre.g, centre.b, 1);
    // Just over half of the change to the edge colour happens in the first three quarters of the
    // way, the rest in the last quarter, so the head looks flat in the middle and falls off near
    // the rim.
    cairo_pattern_add_color_stop_rgba(p, 0.75, mix(centre, edge, 0.55).r, mix(centre, edge, 0.55).g,
                                      mix(centre, edge, 0.55).b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, edge.r, edge.g, edge.b, 1);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_clip(cr);
    // Coating texture, brushed in two scales.
    grain(cr, cx - r, cy - r, 2 * r, 2 * r, 0.045, seed, 1.0);
    // Another seed keeps the coarse layer from starting from the same numbers as the fine one.
    grain(cr, cx - r, cy - r, 2 * r, 2 * r, 0.025, seed ^ 0xABCD, 4.0);
    // Where the head bends over the bearing edge, under the hoop.
    cairo_pattern_t* collar = cairo_pattern_create_radial(cx, cy, r * 0.86, cx, cy, r);
    // Inside the gradient's inner circle, at 0.86 of the radius, cairo goes on using this first,
    // transparent stop, so painting the whole clip darkens only the outer band.
    cairo_pattern_add_color_stop_rgba(collar, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(collar, 1, 0, 0, 0, 0.30);
    cairo_set_source(cr, collar);
    cairo_paint(cr);
    cairo_pattern_destroy(collar);
    // Stick marks in the playing zone.
    Random random(seed * 7 + 3);
    for (int i = 0; i < 40; ++i) {
        // The square root spreads the marks evenly over the area instead of crowding them at the
        // centre: a draw of 0.25 lands at half the zone's radius, 0.15 r.
        const double a = random.range(0, 2 * kPi), d = r * 0.3 * std::sqrt(random.uniform());
        // The zone sits slightly left of and below the centre, as y grows downward.
        cairo_arc(cr, cx + d * std::cos(a) - r * 0.04, cy + d * std::sin(a) + r * 0.06,
                  random.range(0.6, 1.6), 0, 2 * kPi);
        setColor(cr, {0.40, 0.38, 0.35, random.range(0.03, 0.08)});
        cairo_fill(cr);
    }
    if (look.head == 2) {
        // Reinforcement dot: a thin dark film on the head. The coating and the stick marks show
        // through it, and its raised edge catches the light, so it reads as a patch, not a hole.
        const double dr = r * 0.22;
        // Drawn after the grain and the marks and only 0.42 opaque, which is what lets them show
        // through.
        cairo_arc(cr, cx, cy, dr, 0, 2 * kPi);
        setColor(cr, {0.16, 0.15, 0.14, 0.42});
        cairo_fill(cr);
        cairo_new_path(cr);
        // Angles run clockwise here, so this arc goes from the left to just past the top, the side
        // the head's highlight is on.
        cairo_arc(cr, cx, cy, dr - 1.2, kPi * 1.05, kPi * 1.6);
        cairo_set_line_width(cr, 1.6);
        setColor(cr, {1, 1, 1, 0.45});
        cairo_stroke(cr);
        circleStroke(cr, cx, cy, dr, 0.9, {0.08, 0.07, 0.06, 0.55});
    }
    cairo_restore(cr);
}

// What a drum is, printed near the edge of its head between two short rules, at `angle`: each
// drum turns its print to where it shows between the pads above it and the menu bar.
void headMarking(cairo_t* cr, double cx, double cy, double r, const char* name, double angle) {
    // Small drums keep readable print: a head radius of 100 would give 10.5 and gets 11, while 150
    // gives 15.75.
    const double size = std::max(11.0, r * 0.105), radius = r * 0.80;
    const Rgba ink{0.16, 0.16, 0.20, 0.72};
    arcText(cr, name, cx, cy, radius, angle, size, size * 0.16, ink);
    // Half the angle the print takes up: letter widths plus the gaps between them, divided by a
    // radius slightly inside the print's. Five letters 38 wide at size 11 have four gaps of 1.76,
    // so with r = 100 this is 45.04 / 2 / 76.04, about 0.30 radians. The name must not be empty,
    // because the length less one is unsigned and would wrap; the kick, whose name is empty, never
    // comes here.
    const double half = (textWidth(cr, name, size) + size * 0.16 * double(std::strlen(name) - 1)) /
                        2 / (radius - size * 0.36);
    cairo_set_line_width(cr, std::max(1.0, size * 0.09));
    setColor(cr, withAlpha(ink, 0.8));
    for (int side : {-1, 1}) {
        // Each rule starts 0.55 of the letter size past the end of the print and runs outward for
        // 1.4 sizes, both turned into angles by dividing by the radius.
        const double from = angle + side * (half + size * 0.55 / radius);
        const double to = from + side * size * 1.4 / radius;
        cairo_new_path(cr);
        // On the left the end angle is smaller than the start. cairo_arc would raise it by a full
        // turn and draw nearly the whole circle, so that side needs the negative arc.
        if (side > 0)
            cairo_arc(cr, cx, cy, radius, from, to);
        else
            cairo_arc_negative(cr, cx, cy, radius, from, to);
        cairo_stroke(cr);
    }
}

// What a cymbal is, stamped along the bow under the bell: its name and its size.
void cymbalMarking(cairo_t* cr, double cx, double cy, double r, const char* name) {
    const double size = std::max(11.0, r * 0.092);
    // The pale copy goes first and slightly lower; the dark one on top leaves a thin light edge
    // under the letters, which makes them look pressed in.
    arcText(cr, name, cx, cy + 0.8, r * 0.66, kPi / 2, size, size * 0.22, {1, 0.95, 0.8, 0.35});
    arcText(cr, name, cx, cy, r * 0.66, kPi / 2, size, size * 0.22, {0.13, 0.06, 0.0, 0.80});
}

// Everything is clipped to the head. The port hole's chrome reaches the inner amber ring, so it
// has to come after the rings, and the gloss comes last to lie over print and hole alike.
void kickHead(cairo_t* cr, double cx, double cy, double r) {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_pattern_t* p =
        cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.35, r * 0.05, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.20, 0.20, 0.22, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.04, 0.04, 0.05, 1);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_clip(cr);
    grain(cr, cx - r, cy - r, 2 * r, 2 * r, 0.06, 0x6B1C, 1.0);
    // Amber rings and the word mark.
    circleStroke(cr, cx, cy, r * 0.80, 5, withAlpha(palette::kAccent, 0.95));
    circleStroke(cr, cx, cy, r * 0.74, 1.5, withAlpha(palette::kAccent, 0.6));
    wordMark(cr, cx, cy - r * 0.08, r * 0.34);
    text(cr, "BASS DRUM", cx, cy + r * 0.30, r * 0.075, withAlpha(palette::kTextDim, 0.9));
    // Port hole with its chrome ring.
    const double px = cx + r * 0.42, py = cy + r * 0.42, pr = r * 0.15;
    cairo_arc(cr, px, py, pr + 4, 0, 2 * kPi);
    conicDisc(
        cr, px, py, pr + 4, [](double a) { return chromeAt(a, 0.7); }, 48);
    cairo_arc(cr, px, py, pr, 0, 2 * kPi);
    fillRadial(cr, px + pr * 0.3, py + pr * 0.3, pr, {0.10, 0.06, 0.06, 1}, {0.0, 0.0, 0.0, 1});
    // Glossy reflection across the head.
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx - r * 0.25, cy - r * 0.4);
    cairo_scale(cr, 1.0, 0.5);
    cairo_arc(cr, 0, 0, r * 0.55, 0, 2 * kPi);
    // The path keeps its squashed shape after the restore, because cairo stores points already
    // transformed. The gradient is then laid out in unsquashed units.
    cairo_restore(cr);
    fillRadial(cr, cx - r * 0.25, cy - r * 0.4, r * 0.55, {1, 1, 1, 0.10}, {1, 1, 1, 0});
    cairo_restore(cr);
}

// The plate spans from r - 7 to r + 8, within the snare's margin of 11. Its inner edge ends up
// under the hoop, which is drawn later from r - 6 inward.
void snareThrowOff(cairo_t* cr, double cx, double cy, double r) {
    cairo_save(cr);
    cairo_translate(cr, cx + r + 1, cy);
    roundedRect(cr, -8, -15, 15, 30, 4);
    // The last argument keeps the path, which the outline below strokes.
    fillVertical(cr, -15, 15, {0.95, 0.96, 0.98, 1}, {0.45, 0.47, 0.5, 1}, true);
    setColor(cr, {0, 0, 0, 0.6});
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    roundedRect(cr, -3, -11, 5, 22, 2);
    setColor(cr, {0.15, 0.15, 0.17, 1});
    cairo_fill(cr);
    cairo_restore(cr);
}

// With its round cap the tube ends at r + 11.5, inside the floor tom's margin of 14. Lengthening
// the leg means raising that margin in drawDrum.
void floorLeg(cairo_t* cr, double cx, double cy, double r, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    // Leg tube splaying out from its bracket.
    cairo_move_to(cr, r - 4, 0);
    cairo_line_to(cr, r + 9, 0);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, {0.72, 0.74, 0.78, 1});
    cairo_stroke(cr);
    roundedRect(cr, r - 7, -7, 12, 14, 3);
    fillVertical(cr, -7, 7, {0.9, 0.91, 0.93, 1}, {0.4, 0.42, 0.45, 1});
    cairo_restore(cr);
}

// Looked up by variant without a range check. Rows must follow the order of the kinds, as must
// kDrumNames and kDrumMarkAngles.
const DrumLook kLooks[] = {
    /* kKick */ {10, {0.45, 0.05, 0.09, 1}, false, 3},
    /* kSnare */ {10, {0.7, 0.7, 0.72, 1}, true, 0},
    /* kTomHigh */ {8, {0.45, 0.05, 0.09, 1}, false, 1},
    /* kTomMid */ {6, {0.45, 0.05, 0.09, 1}, false, 1},
    /* kTomLow */ {8, {0.45, 0.05, 0.09, 1}, false, 1},
    /* kFloorTom */ {8, {0.45, 0.05, 0.09, 1}, false, 2},
};

}  // namespace

void drawDrum(cairo_t* cr, const PictureEntry& entry) {
    const DrumLook& look = kLooks[entry.variant];
    const double cx = entry.width / 2.0, cy = entry.height / 2.0;
    const double ear = entry.variant == kKick ? 11 : 9;
    const double margin = entry.variant == kFloorTom ? 14 : ear + 2;
    // A tom in a 300 by 300 picture gets r = 150 - 11 = 139, a hoop from 133 inward that is 9.73
    // wide, and a head of radius 123.27.
    const double r = std::min(entry.width, entry.height) / 2.0 - margin;
    // The shell uses this seed, the kick's hoop seed + 1 and the coated heads seed + 2, so layers
    // of one drum don't share a seed.
    const uint32_t seed = 0xD000u + entry.variant * 977u;

    softShadow(cr, cx + 3, cy + 6, r + 2, 8, 0.6);
    if (entry.variant == kFloorTom) {
        // The legs go in before the shell, which covers their inner ends.
        for (double a : {-kPi / 2 + 0.5, kPi / 2 - 0.2, kPi + 0.3}) floorLeg(cr, cx, cy, r, a);
    }
    shellRing(cr, cx, cy, r, look, seed);
    // The finish shows as a ring around the hoop; the kick's wooden hoop is the finish itself.
    const double hoopOuter = entry.variant == kKick ? r - 2 : r - 6;
    const double hoopWidth = entry.variant == kKick ? r * 0.09 : std::max(7.0, r * 0.07);
    for (int i = 0; i < look.lugs; ++i) {
        // The half step keeps the top free of a lug. With ten lugs the step is 36 degrees, so they
        // start at -72 and the third falls at 0, exactly on the right.
        const double a = -kPi / 2 + (i + 0.5) * 2 * kPi / look.lugs;
        lugEar(cr, cx, cy, r - ear * 0.1, a, ear);
    }
    // Must follow the lugs: on the snare the throw-off sits over the lug on the right.
    if (entry.variant == kSnare) snareThrowOff(cr, cx, cy, r);
    if (entry.variant == kKick) {
        // Wooden hoop in the shell's finish with a chrome inlay.
        cairo_save(cr);
        // Restricts the second shellRing to the hoop's band, since it would otherwise paint a full
        // disc.
        ring(cr, cx, cy, hoopOuter, hoopOuter - hoopWidth);
        cairo_clip(cr);
        shellRing(cr, cx, cy, hoopOuter, look, seed + 1);
        cairo_restore(cr);
        chromeRing(cr, cx, cy, hoopOuter - hoopWidth * 0.35, hoopOuter - hoopWidth * 0.62, 0.8);
        circleStroke(cr, cx, cy, hoopOuter - hoopWidth, 1, {0, 0, 0, 0.7});
        kickHead(cr, cx, cy, hoopOuter - hoopWidth);
    } else {
        chromeRing(cr, cx, cy, hoopOuter, hoopOuter - hoopWidth, 0.8);
        coatedHead(cr, cx, cy, hoopOuter - hoopWidth, look, seed + 2);
        headMarking(cr, cx, cy, hoopOuter - hoopWidth, kDrumNames[entry.variant],
                    kDrumMarkAngles[entry.variant]);
    }
    // A soft top light over the whole piece.
    cairo_arc(cr, cx, cy, hoopOuter, 0, 2 * kPi);
    // The light fades out 1.3 r from a point at the upper left, so the lower right edge, about
    // 1.67 r away, gets none.
    fillRadial(cr, cx - r * 0.45, cy - r * 0.5, r * 1.3, {1, 1, 1, 0.07}, {1, 1, 1, 0});
}

namespace {

// One row of kCymbals. The three colours run from the centre to the rim, and the phase is in
// radians.
struct CymbalLook {
    Rgba bright, mid, edge;
    double bell;   // bell radius as a share of the radius
    double sheen;  // strength of the light sweep
    int hammer;    // number of hammer marks
    double phase;  // direction of the light sweep
};

// Row order must match the kinds and kCymbalNames, as the variant indexes both directly.
const CymbalLook kCymbals[] = {
    /* kHiHat */ {
        {0.86, 0.68, 0.34, 1}, {0.66, 0.48, 0.20, 1}, {0.44, 0.30, 0.11, 1}, 0.30, 0.30, 90, 0.5},
    /* kRide */
    {{0.84, 0.66, 0.33, 1}, {0.63, 0.46, 0.19, 1}, {0.40, 0.27, 0.10, 1}, 0.33, 0.26, 320, 1.1},
    /* kCrashLeft */
    {{0.96, 0.79, 0.42, 1}, {0.78, 0.58, 0.25, 1}, {0.55, 0.38, 0.14, 1}, 0.25, 0.36, 160, 0.3},
    /* kCrashRight */
    {{1.00, 0.88, 0.55, 1}, {0.86, 0.66, 0.31, 1}, {0.62, 0.44, 0.18, 1}, 0.24, 0.50, 60, 2.6},
};

void brassDisc(cairo_t* cr, double cx, double cy, double r, const CymbalLook& look, uint32_t seed,
               bool grooves) {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, look.bright.r, look.bright.g, look.bright.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.55, look.mid.r, look.mid.g, look.mid.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, look.edge.r, look.edge.g, look.edge.b, 1);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_clip(cr);
    // Light sweeps: bright across one diagonal, darker across the other.
    const double phase = look.phase, sheen = look.sheen;
    // The colours returned here are translucent, so the sweep tints the brass gradient beneath
    // instead of replacing it.
    conicDisc(cr, cx, cy, r, [phase, sheen](double a) {
        const double c = std::cos(2 * (a - phase));
        // The cosine peaks twice per turn, at the phase and opposite it, and the darkest
        // directions lie a quarter turn away. At most one of the two strengths is above zero. With
        // a sheen of 0.30, c = 0.5 gives light 0.0375, and c = -1 gives dark 0.165. The powers
        // narrow the sweeps, the bright one more.
        const double light = std::pow(std::max(0.0, c), 3) * sheen;
        const double dark = std::pow(std::max(0.0, -c), 2) * sheen * 0.55;
        return light > dark ? Rgba{1, 0.96, 0.85, light} : Rgba{0.12, 0.07, 0.0, dark};
    });
    if (grooves) {
        Random random(seed);
        // Grooves start just outside the bell, which is drawn over the bare centre afterwards.
        for (double gr = r * look.bell + 2; gr < r - 1.5; gr += 1.7) {
            const bool light = random.uniform() < 0.5;
            circleStroke(cr, cx, cy, gr, 0.7,
                         light ? Rgba{1, 0.95, 0.8, random.range(0.04, 0.12)}
                               : Rgba{0.2, 0.1, 0.0, random.range(0.06, 0.16)});
        }
        for (int i = 0; i < look.hammer; ++i) {
            const double a = random.range(0, 2 * kPi);
            // The largest mark reaches 4.5 along the radius, so stopping at r - 6 keeps it off the
            // rim. Distances are not square-rooted as in coatedHead, so the marks lie denser
            // towards the bell.
            const double d = random.range(r * look.bell + 4, r - 6);
            cairo_save(cr);
            cairo_translate(cr, cx + d * std::cos(a), cy + d * std::sin(a));
            cairo_rotate(cr, a);
            cairo_scale(cr, 1.0, 0.6);
            cairo_arc(cr, 0, 0, random.range(2.0, 4.5), 0, 2 * kPi);
            // Undoing the squash before the fill leaves the ellipse in the path, its short axis
            // along the circumference.
            cairo_restore(cr);
            setColor(cr,
                     random.uniform() < 0.5 ? Rgba{0.2, 0.1, 0, 0.13} : Rgba{1, 0.95, 0.8, 0.10});
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

// The shadow comes first and falls on the grooved disc, lifting the bell off it.
void bell(cairo_t* cr, double cx, double cy, double br, const CymbalLook& look) {
    softShadow(cr, cx + 2, cy + 3, br, 5, 0.35);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, br, 0, 2 * kPi);
    cairo_pattern_t* p =
        cairo_pattern_create_radial(cx - br * 0.35, cy - br * 0.4, br * 0.05, cx, cy, br);
    const Rgba top = mix(look.bright, {1, 1, 1, 1}, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.6, look.mid.r, look.mid.g, look.mid.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, look.edge.r, look.edge.g, look.edge.b, 1);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_clip(cr);
    const double phase = look.phase;
    conicDisc(
        cr, cx, cy, br,
        [phase](double a) {
            const double c = std::cos(2 * (a - phase));
            // The fourth power makes this highlight narrower than the disc's sweep; there is no
            // dark counterpart.
            return Rgba{1, 0.97, 0.88, std::pow(std::max(0.0, c), 4) * 0.35};
        },
        64);
    for (double gr = br * 0.3; gr < br - 1; gr += 2.2)
        circleStroke(cr, cx, cy, gr, 0.6, {0.2, 0.1, 0, 0.08});
    cairo_restore(cr);
    // Stroked after the clip is lifted, since half of this line's width lies outside the bell's
    // circle.
    circleStroke(cr, cx, cy, br, 1.2, {0.25, 0.14, 0.02, 0.5});
    circleStroke(cr, cx, cy, br - 1.5, 0.8, {1, 0.95, 0.8, 0.25});
}

void wingNut(cairo_t* cr, double cx, double cy, double size, bool clutch) {
    // Felt under the nut.
    cairo_arc(cr, cx, cy, size * 1.05, 0, 2 * kPi);
    fillRadial(cr, cx, cy, size * 1.05, {0.55, 0.12, 0.12, 1}, {0.30, 0.05, 0.06, 1});
    if (clutch) {
        // Hi-hat clutch: a chrome hexagon with the rod through it.
        cairo_new_path(cr);
        // After the new path the first line_to acts as a move_to. The corners start at 30 degrees,
        // so the hexagon points up and down.
        for (int i = 0; i < 6; ++i) {
            const double a = i * kPi / 3 + kPi / 6;
            cairo_line_to(cr, cx + size * 0.85 * std::cos(a), cy + size * 0.85 * std::sin(a));
        }
        cairo_close_path(cr);
        fillRadial(cr, cx - size * 0.3, cy - size * 0.3, size, {1, 1, 1, 1}, {0.35, 0.37, 0.4, 1});
        cairo_arc(cr, cx, cy, size * 0.3, 0, 2 * kPi);
        fillRadial(cr, cx - 1, cy - 1, size * 0.3, {0.8, 0.8, 0.85, 1}, {0.15, 0.15, 0.18, 1});
        // The clutch takes the place of the wings and hub below; only the felt is common to both.
        return;
    }
    // The wings reach 1.35 sizes to either side, past the felt at 1.05. The hub is drawn last to
    // cover where they meet.
    for (int side : {-1, 1}) {
        cairo_save(cr);
        cairo_translate(cr, cx + side * size * 0.75, cy);
        cairo_scale(cr, 1.0, 0.55);
        cairo_arc(cr, 0, 0, size * 0.6, 0, 2 * kPi);
        cairo_restore(cr);
        fillRadial(cr, cx + side * size * 0.6, cy - size * 0.2, size * 0.8, {0.95, 0.95, 0.97, 1},
                   {0.35, 0.36, 0.4, 1});
    }
    cairo_arc(cr, cx, cy, size * 0.42, 0, 2 * kPi);
    fillRadial(cr, cx - size * 0.15, cy - size * 0.15, size * 0.45, {1, 1, 1, 1},
               {0.3, 0.31, 0.35, 1});
}

}  // namespace

void drawCymbal(cairo_t* cr, const PictureEntry& entry) {
    const CymbalLook& look = kCymbals[entry.variant];
    const double cx = entry.width / 2.0, cy = entry.height / 2.0;
    const double r = std::min(entry.width, entry.height) / 2.0 - 8;
    const uint32_t seed = 0xC000u + entry.variant * 131u;

    softShadow(cr, cx + 4, cy + 7, r, 7, 0.55);
    if (entry.variant == kHiHat) {
        // The bottom hat peeks out under the top one.
        cairo_arc(cr, cx + 2.5, cy + 4, r - 1, 0, 2 * kPi);
        setColor(cr, look.edge);
        cairo_fill(cr);
        circleStroke(cr, cx + 2.5, cy + 4, r - 1.5, 1, {0.1, 0.05, 0, 0.7});
        // The top hat is smaller and shifted up and left, the bottom one down and right, so a
        // crescent about 7.5 wide shows at the lower right.
        brassDisc(cr, cx - 1, cy - 1.5, r - 2, look, seed, true);
    } else {
        brassDisc(cr, cx, cy, r, look, seed, true);
    }
    // Follows the top hat's shift, so that rim, bell, print and clutch are centred on it and not
    // on the picture. The 2 taken off the rim lines' radii matches its smaller disc.
    const double ccx = entry.variant == kHiHat ? cx - 1 : cx;
    const double ccy = entry.variant == kHiHat ? cy - 1.5 : cy;
    // Edge: a dark lip and a thin bright line just inside it.
    circleStroke(cr, ccx, ccy, r - 0.7 - (entry.variant == kHiHat ? 2 : 0), 1.4,
                 {0.18, 0.1, 0.0, 0.8});
    circleStroke(cr, ccx, ccy, r - 2.5 - (entry.variant == kHiHat ? 2 : 0), 0.8,
                 {1, 0.95, 0.8, 0.35});
    const double br = r * look.bell;
    bell(cr, ccx, ccy, br, look);
    cymbalMarking(cr, ccx, ccy, r, kCymbalNames[entry.variant]);
    // The minimum of 7 applies to cymbals with a radius under about 108.
    wingNut(cr, ccx, ccy, std::max(7.0, r * 0.065), entry.variant == kHiHat);
}

// The glow's circle touches the nearest picture edges. Its last two stops share one colour and
// differ only in opacity, so it fades to nothing at the rim without changing hue or leaving a
// visible edge.
void drawPadGlow(cairo_t* cr, const PictureEntry& entry) {
    const double cx = entry.width / 2.0, cy = entry.height / 2.0;
    const double r = std::min(entry.width, entry.height) / 2.0;
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.93, 0.70, 0.80);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.84, 0.52, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 0.85, 1, 0.78, 0.40, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.78, 0.40, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

}  // namespace assetgen
