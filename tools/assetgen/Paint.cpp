/*
 * Draws shapes, gradients, noise and lettering with cairo, from single paths up to whole panels,
 * title bars and the word mark. The rectangle helpers only add to the context's current path; the
 * fill helpers then use it up, or keep it when `preserve` is set so the same outline can become a
 * clip. The panel and the title bar chain these steps: outline, gradient, clip, grain, edge lines.
 * cairo_save and cairo_restore cover source, font, clip and transform but not the path, so the
 * order of path calls matters even across functions.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace assetgen {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kFace = "Liberation Sans";
}  // namespace

// Scales the existing alpha instead of replacing it: a colour at 0.5 with `alpha` 0.5 comes out at
// 0.25.
Rgba withAlpha(Rgba c, double alpha) {
    return {c.r, c.g, c.b, c.a * alpha};
}

Rgba mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

void setColor(cairo_t* cr, Rgba c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Two corners share each side, so the radius can be at most half the shorter one: a 100 by 20
    // box asked for radius 16 gets 10.
    radius = std::min({radius, w / 2, h / 2});
    // Without a new sub-path, cairo_arc would draw a line from any current point to the first
    // corner. Between the corners that same joining line is wanted: it forms the straight edges.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void bottomRoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Only one rounded corner lies on each vertical side, so the radius may use the full height: a
    // 40 by 10 plate asked for radius 16 gets 10, where roundedRect would give 5.
    radius = std::min({radius, w / 2, h});
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, kPi / 2, kPi);
    cairo_close_path(cr);
}

void fillVertical(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom, bool preserve) {
    // The gradient axis is vertical, so its x of 0 has no effect on the colours. Parts of the path
    // above y0 or below y1 take the nearest end colour, as cairo gradients pad by default.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
    // The context holds its own reference to the pattern while it is the source, so this releases
    // only the local one.
    cairo_pattern_destroy(p);
}

void fillRadial(cairo_t* cr, double cx, double cy, double r, Rgba inner, Rgba outer,
                bool preserve) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr, p);
    preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void glow(cairo_t* cr, double cx, double cy, double r, Rgba c) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, c.a);
    // The middle stop drops to 45% of the alpha at 40% of the radius, below the 60% a straight
    // ramp would have there, which gives a bright core and a long faint rim.
    cairo_pattern_add_color_stop_rgba(p, 0.4, c.r, c.g, c.b, c.a * 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void softShadow(cairo_t* cr, double cx, double cy, double r, double spread, double alpha) {
    // The fade is centred on the object's edge: with r = 50 and spread = 10 the shadow has full
    // `alpha` up to radius 40, half of it at 50 and none at 60. The area inside the inner circle
    // takes the first stop's colour.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r - spread, cx, cy, r + spread);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r + spread, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// Builds the disc from wedge-shaped mesh patches, since cairo has no conic gradient of its own.
// `color` is sampled at both edges of each wedge, the last one at about 2 pi, so it must return to
// its value at 0 or a seam shows on the right.
void conicDisc(cairo_t* cr, double cx, double cy, double r,
               const std::function<Rgba(double)>& color, int segments) {
    cairo_pattern_t* mesh = cairo_pattern_create_mesh();
    const double step = 2 * kPi / segments;
    // A cubic Bezier spanning `step` radians of a circle uses handles of this length.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < segments; ++i) {
        const double a0 = i * step;
        const double a1 = a0 + step;
        const double x0 = cx + r * std::cos(a0), y0 = cy + r * std::sin(a0);
        const double x1 = cx + r * std::cos(a1), y1 = cy + r * std::sin(a1);
        const Rgba c0 = color(a0);
        const Rgba c1 = color(a1);
        cairo_mesh_pattern_begin_patch(mesh);
        // A patch has four sides, but a wedge needs three: the path starts and ends at the centre,
        // and end_patch closes the fourth side with zero length. Corners 0 and 3 are therefore
        // both the centre, 1 and 2 the ends of the arc.
        cairo_mesh_pattern_move_to(mesh, cx, cy);
        cairo_mesh_pattern_line_to(mesh, x0, y0);
        cairo_mesh_pattern_curve_to(mesh, x0 - k * r * std::sin(a0), y0 + k * r * std::cos(a0),
                                    x1 + k * r * std::sin(a1), y1 - k * r * std::cos(a1), x1, y1);
        cairo_mesh_pattern_line_to(mesh, cx, cy);
        // The corners on one edge share a colour, so the colour stays constant along that radius
        // and blends only across the angle.
        cairo_mesh_pattern_set_corner_color_rgba(mesh, 0, c0.r, c0.g, c0.b, c0.a);
        cairo_mesh_pattern_set_corner_color_rgba(mesh, 1, c0.r, c0.g, c0.b, c0.a);
        cairo_mesh_pattern_set_corner_color_rgba(mesh, 2, c1.r, c1.g, c1.b, c1.a);
        cairo_mesh_pattern_set_corner_color_rgba(mesh, 3, c1.r, c1.g, c1.b, c1.a);
        cairo_mesh_pattern_end_patch(mesh);
    }
    cairo_set_source(cr, mesh);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(mesh);
}

void grain(cairo_t* cr, double x, double y, double w, double h, double strength, uint32_t seed,
           double scaleX, double scaleY) {
    if (scaleY <= 0) scaleY = scaleX;
    // Rounding up makes the noise cover the whole area, though it can reach past it by less than
    // one speck: w = 10 with scaleX = 4 gives 3 columns, 12 wide. The caller's clip cuts off the
    // excess.
    const int gw = std::max(1, static_cast<int>(std::ceil(w / scaleX)));
    const int gh = std::max(1, static_cast<int>(std::ceil(h / scaleY)));
    cairo_surface_t* noise = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gw, gh);
    // Cairo requires a flush before the pixels are touched directly and mark_dirty afterwards, or
    // it may work with stale contents.
    cairo_surface_flush(noise);
    unsigned char* data = cairo_image_surface_get_data(noise);
    const int stride = cairo_image_surface_get_stride(noise);
    Random random(seed);
    for (int row = 0; row < gh; ++row) {
        // The stride is in bytes and may include padding, so the row offset is added before the
        // cast to 32-bit pixels.
        auto* px = reinterpret_cast<uint32_t*>(data + row * stride);
        for (int col = 0; col < gw; ++col) {
            // Premultiplied: a light or dark speck of random strength.
            const double v = random.uniform();
            // The distance from 0.5 sets the opacity and the side sets the shade. At strength
            // 0.05, v = 0.9 gives alpha 10 and grey 10, a faint white; v = 0.1 gives alpha 10 and
            // grey 0, a faint black. Grey must not exceed alpha in premultiplied pixels.
            const uint32_t a =
                static_cast<uint32_t>(std::lround(strength * 255 * std::abs(v - 0.5) * 2));
            const uint32_t g = v > 0.5 ? a : 0;
            px[col] = (a << 24) | (g << 16) | (g << 8) | g;
        }
    }
    cairo_surface_mark_dirty(noise);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scaleX, scaleY);
    cairo_set_source_surface(cr, noise, 0, 0);
    // The filter belongs to the pattern that cairo_set_source_surface has just created, so it has
    // to be set after that call.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(noise);
}

void panelBody(cairo_t* cr, double x, double y, double w, double h, double radius) {
    roundedRect(cr, x, y, w, h, radius);
    // Keeps the outline for the clip below, which holds the grain and the top light inside the
    // rounded corners.
    fillVertical(cr, y, y + h, palette::kPanelTop, palette::kPanelBottom, true);
    cairo_save(cr);
    cairo_clip(cr);
    // The seed depends on the size, so panels of equal size get equal grain on every run; 100 by
    // 50 adds 750 to the base.
    grain(cr, x, y, w, h, 0.05, 0x51A7u + static_cast<uint32_t>(w * 7 + h), 1.0);
    // Inner light along the top edge and a darker foot.
    cairo_rectangle(cr, x, y, w, 2);
    setColor(cr, {1, 1, 1, 0.10});
    cairo_fill(cr);
    cairo_restore(cr);
    // Drawn after the restore so the clip cannot thin the line. The half-unit inset puts the
    // 1-wide stroke wholly inside the panel's bounds, and the smaller radius keeps its corners
    // concentric with the body.
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, std::max(0.0, radius - 0.5));
    cairo_set_line_width(cr, 1);
    setColor(cr, {0, 0, 0, 0.55});
    cairo_stroke(cr);
}

void titleBar(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Drops any path left by the caller, which would otherwise become part of the clip rectangle.
    cairo_new_path(cr);
    // Rounded top corners only: a full rounded rectangle extended below the clip.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    // With the extra height the lower corners begin at y + h + radius, below the clip, so the
    // bottom edge stays square. It also means a low bar never reduces the radius; only the width
    // can.
    roundedRect(cr, x, y, w, h + radius * 2, radius);
    fillVertical(cr, y, y + h, palette::kTitleTop, palette::kTitleBottom, true);
    cairo_clip(cr);
    grain(cr, x, y, w, h, 0.04, 0x7171u + static_cast<uint32_t>(w), 1.0);
    cairo_rectangle(cr, x, y, w, 1.5);
    setColor(cr, {1, 1, 1, 0.16});
    cairo_fill(cr);
    cairo_restore(cr);
    // Amber rule with a soft glow above it.
    cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + w, 0);
    const Rgba a = palette::kAccent;
    cairo_pattern_add_color_stop_rgba(p, 0.0, a.r, a.g, a.b, 0.15);
    cairo_pattern_add_color_stop_rgba(p, 0.5, a.r, a.g, a.b, 1.0);
    cairo_pattern_add_color_stop_rgba(p, 1.0, a.r, a.g, a.b, 0.15);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, x, y + h - 3, w, 3);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

namespace {
// Changes the context's font, so callers wrap it in save and restore. Measuring and drawing must
// use the same size and weight for the widths to fit.
void selectFace(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, kFace, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}
}  // namespace

double textWidth(cairo_t* cr, const char* utf8, double size, bool bold) {
    cairo_save(cr);
    selectFace(cr, size, bold);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, utf8, &ext);
    cairo_restore(cr);
    // The advance, unlike the ink width, counts side bearings and trailing spaces, and it is what
    // `text` aligns by.
    return ext.x_advance;
}

void text(cairo_t* cr, const char* utf8, double x, double y, double size, Rgba c, TextAlign align,
          bool bold) {
    cairo_save(cr);
    selectFace(cr, size, bold);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, utf8, &ext);
    cairo_font_extents_t fext;
    cairo_font_extents(cr, &fext);
    double left = x;
    if (align == TextAlign::Center) left = x - ext.x_advance / 2;
    if (align == TextAlign::Right) left = x - ext.x_advance;
    // Centre the cap height on y: capitals span about 0.72 of the size above the baseline.
    const double baseline = y + size * 0.36;
    cairo_move_to(cr, left, baseline);
    setColor(cr, c);
    cairo_show_text(cr, utf8);
    cairo_restore(cr);
}

void arcText(cairo_t* cr, const char* utf8, double cx, double cy, double radius, double angle,
             double size, double tracking, Rgba c) {
    // Y grows downwards, so a positive sine means the lower half; an angle of exactly 0 counts as
    // the upper half.
    const bool bottom = std::sin(angle) > 0;
    cairo_save(cr);
    selectFace(cr, size, true);
    setColor(cr, c);
    // One glyph at a time (the text is plain ASCII), each turned to the circle's tangent.
    std::vector<std::string> glyphs;
    std::vector<double> widths;
    double total = 0;
    for (const char* p = utf8; *p; ++p) {
        glyphs.emplace_back(1, *p);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, glyphs.back().c_str(), &ext);
        widths.push_back(ext.x_advance);
        // Tracking is added between letters but not after the last, or the line would sit off
        // centre. Widths 6, 4 and 6 with tracking 2 total 20, which puts the letter centres at -7,
        // 0 and 7 along the arc.
        total += ext.x_advance + (p[1] ? tracking : 0);
    }
    // The baseline circle: letters stand on it, their caps centred on `radius`.
    const double baseline = bottom ? radius + size * 0.36 : radius - size * 0.36;
    const double centre = angle;
    const double direction = bottom ? -1 : 1;  // left to right runs clockwise on top
    double along = -total / 2;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        // Dividing a length along the baseline by its radius turns it into an angle: on a baseline
        // of radius 96.4, a letter 9.64 before the middle is turned back by 0.1 radians.
        const double a = centre + direction * (along + widths[i] / 2) / baseline;
        cairo_save(cr);
        cairo_translate(cr, cx + baseline * std::cos(a), cy + baseline * std::sin(a));
        // Both cases leave a letter upright at the very top or bottom of the circle, where `a` is
        // -pi/2 or pi/2.
        cairo_rotate(cr, bottom ? a - kPi / 2 : a + kPi / 2);
        cairo_move_to(cr, -widths[i] / 2, 0);
        cairo_show_text(cr, glyphs[i].c_str());
        cairo_restore(cr);
        along += widths[i] + tracking;
    }
    cairo_restore(cr);
}

void wordMark(cairo_t* cr, double cx, double cy, double size) {
    cairo_save(cr);
    selectFace(cr, size, true);
    cairo_text_extents_t drum, kit;
    cairo_text_extents(cr, "drum", &drum);
    cairo_text_extents(cr, "kit", &kit);
    const double gap = size * 0.04;
    const double total = drum.x_advance + gap + kit.x_advance;
    const double left = cx - total / 2;
    // x-height letters dominate; centre the lower-case body on cy.
    const double baseline = cy + size * 0.26;
    // Shadow.
    cairo_move_to(cr, left + size * 0.03, baseline + size * 0.04);
    // Outlines are used instead of cairo_show_text so the letters can take gradient fills. Each
    // fill clears the path, so the shadow and the two words keep separate colours.
    cairo_text_path(cr, "drumkit");
    setColor(cr, {0, 0, 0, 0.55});
    cairo_fill(cr);
    cairo_move_to(cr, left, baseline);
    cairo_text_path(cr, "drum");
    fillVertical(cr, baseline - size * 0.75, baseline, {1, 1, 1, 1}, {0.80, 0.83, 0.88, 1});
    cairo_move_to(cr, left + drum.x_advance + gap, baseline);
    cairo_text_path(cr, "kit");
    fillVertical(cr, baseline - size * 0.75, baseline, {1.0, 0.80, 0.35, 1}, palette::kAccentDark);
    cairo_restore(cr);
}

}  // namespace assetgen
