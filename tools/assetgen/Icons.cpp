/*
 * Produces the icon files from one static list of shapes in a 256-unit square. For PNGs,
 * writeIconPng scales a cairo context to the wanted size and paints the list; for the scalable
 * icon, iconSvg turns the same list into SVG elements. The two paths stay alike only while paint
 * and svgElement read the fields of a shape the same way, so a new kind of shape needs a case in
 * both. writeIcons runs both paths and keeps going after a failure.
 */
#include "Icons.h"

#include <cairo.h>

#include <cstdio>

#include "ImageFiles.h"

namespace assetgen {

namespace {

constexpr double kViewBox = 256.0;
// A launcher crops a maskable icon to any shape that holds the centred circle of 40 % of its
// size; the picture is shrunk into it (its farthest point is 116 units from the centre).
constexpr double kMaskableScale = 0.85;

// Channels run from 0 to 1, as cairo takes them; colour() converts them to bytes for SVG.
struct Rgb {
    double r, g, b;
};

enum class ShapeKind { roundedRect, ellipse, line };

// A shape in view-box units; a line runs from (x, y) to (w, h) with `stroke` as its width.
struct Shape {
    ShapeKind kind;
    // For a roundedRect these are the top left corner and the size; for an ellipse, the centre and
    // the two radii, so w = 80 makes it 160 wide.
    double x, y, w, h;
    double radius;  // corner radius for roundedRect
    Rgb fill;
    double stroke;  // 0: filled, else stroke width
};

// The order is the stacking order, later shapes covering earlier ones. The background tile must
// stay first: writeIconPng takes the maskable background colour from it and then skips it.
const std::vector<Shape>& shapes() {
    static const std::vector<Shape> list = {
        {ShapeKind::roundedRect, 8, 8, 240, 240, 44, {0.13, 0.15, 0.22}, 0},
        // cymbal, behind the drum
        {ShapeKind::ellipse, 128, 70, 100, 22, 0, {0.93, 0.74, 0.26}, 0},
        {ShapeKind::ellipse, 128, 66, 14, 6, 0, {0.62, 0.45, 0.12}, 0},
        // drum shell and heads
        {ShapeKind::roundedRect, 48, 132, 160, 70, 10, {0.80, 0.16, 0.18}, 0},
        {ShapeKind::ellipse, 128, 202, 80, 22, 0, {0.62, 0.10, 0.12}, 0},
        {ShapeKind::roundedRect, 48, 150, 160, 10, 0, {0.90, 0.90, 0.92}, 0},
        {ShapeKind::roundedRect, 48, 184, 160, 10, 0, {0.90, 0.90, 0.92}, 0},
        {ShapeKind::ellipse, 128, 132, 80, 22, 0, {0.95, 0.94, 0.90}, 0},
        // sticks
        {ShapeKind::line, 52, 60, 150, 128, 0, {0.86, 0.68, 0.44}, 11},
        {ShapeKind::line, 204, 60, 106, 128, 0, {0.86, 0.68, 0.44}, 11},
    };
    return list;
}

void paint(cairo_t* cr, const Shape& s) {
    cairo_set_source_rgb(cr, s.fill.r, s.fill.g, s.fill.b);
    switch (s.kind) {
        case ShapeKind::roundedRect: {
            const double r = s.radius;
            // Starts a path without a current point, so no stray line leads into the first arc.
            // The four quarter circles go clockwise from the top right corner and cairo joins them
            // with straight edges; radius 0 gives square corners.
            cairo_new_sub_path(cr);
            cairo_arc(cr, s.x + s.w - r, s.y + r, r, -1.5707963, 0);
            cairo_arc(cr, s.x + s.w - r, s.y + s.h - r, r, 0, 1.5707963);
            cairo_arc(cr, s.x + r, s.y + s.h - r, r, 1.5707963, 3.1415927);
            cairo_arc(cr, s.x + r, s.y + r, r, 3.1415927, 4.712389);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        }
        case ShapeKind::ellipse:
            // The scale turns a unit circle into the ellipse. The path keeps its shape after the
            // restore, while the caller's transform is back for the next shape.
            cairo_save(cr);
            cairo_translate(cr, s.x, s.y);
            cairo_scale(cr, s.w, s.h);
            cairo_arc(cr, 0, 0, 1, 0, 6.2831853);
            cairo_restore(cr);
            cairo_fill(cr);
            break;
        case ShapeKind::line:
            cairo_set_line_width(cr, s.stroke);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, s.x, s.y);
            cairo_line_to(cr, s.w, s.h);
            cairo_stroke(cr);
            break;
    }
}

std::string colour(const Rgb& c) {
    char text[16];
    // Adding 0.5 rounds to the nearest byte instead of cutting off: the tile's 0.13, 0.15, 0.22
    // become 33, 38, 56, hence #212638.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(c.r * 255 + 0.5),
                  static_cast<int>(c.g * 255 + 0.5), static_cast<int>(c.b * 255 + 0.5));
    return text;
}

std::string svgElement(const Shape& s) {
    char text[256];
    switch (s.kind) {
        case ShapeKind::roundedRect:
            std::snprintf(text, sizeof text,
                          "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" "
                          "fill=\"%s\"/>\n",
                          s.x, s.y, s.w, s.h, s.radius, colour(s.fill).c_str());
            break;
        case ShapeKind::ellipse:
            std::snprintf(text, sizeof text,
                          "  <ellipse cx=\"%g\" cy=\"%g\" rx=\"%g\" ry=\"%g\" fill=\"%s\"/>\n", s.x,
                          s.y, s.w, s.h, colour(s.fill).c_str());
            break;
        // The fill colour goes into the stroke attribute, and the round cap matches the one set in
        // paint.
        case ShapeKind::line:
            std::snprintf(text, sizeof text,
                          "  <line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" "
                          "stroke-width=\"%g\" stroke-linecap=\"round\"/>\n",
                          s.x, s.y, s.w, s.h, colour(s.fill).c_str(), s.stroke);
            break;
    }
    return text;
}

}  // namespace

const std::vector<int>& iconSizes() {
    static const std::vector<int> sizes = {48, 128, 192, 256, 512};
    return sizes;
}

const std::vector<int>& maskableIconSizes() {
    static const std::vector<int> sizes = {180, 192, 512};
    return sizes;
}

std::string iconFileName(int size) {
    return "drumkit-" + std::to_string(size) + ".png";
}

std::string maskableIconFileName(int size) {
    return "drumkit-maskable-" + std::to_string(size) + ".png";
}

std::string scalableIconFileName() {
    return "drumkit.svg";
}

std::string iconSvg() {
    // The sizes and the view box are literals here and must agree with kViewBox, which scales the
    // PNGs.
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n";
    // SVG paints elements in document order, so the list gives the same stacking as in the PNGs.
    for (const Shape& s : shapes()) svg += svgElement(s);
    svg += "</svg>\n";
    return svg;
}

namespace {

// The tile on clear corners, or (maskable) the tile's colour to every edge with the picture
// inside the safe circle.
bool writeIconPng(const std::string& path, int size, bool maskable) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    // After this the shapes can be drawn in view-box units: at size 48 the factor is 0.1875, and
    // the tile's edge at 8 lands on pixel 1.5.
    cairo_scale(cr, size / kViewBox, size / kViewBox);
    const std::vector<Shape>& list = shapes();
    if (maskable) {
        const Rgb& tile = list.front().fill;
        cairo_set_source_rgb(cr, tile.r, tile.g, tile.b);
        cairo_paint(cr);
        // Moving the centre to the origin and back makes the shrinking happen about the centre.
        // The farthest point, 116 units out, comes to 98.6, inside the circle's radius of 102.4.
        cairo_translate(cr, kViewBox / 2, kViewBox / 2);
        cairo_scale(cr, kMaskableScale, kMaskableScale);
        cairo_translate(cr, -kViewBox / 2, -kViewBox / 2);
    }
    // The maskable icon starts at 1 because the tile's colour already covers the whole surface.
    for (size_t i = maskable ? 1 : 0; i < list.size(); ++i) paint(cr, list[i]);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const bool ok = writeFileBytes(path, encodePng(toRgba(surface)));
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

bool writeIcons(const std::string& resourceDir) {
    const std::string folder = resourceDir + "/icons";
    bool ok = makeDirectories(folder);
    for (int size : iconSizes()) ok &= writeIconPng(folder + "/" + iconFileName(size), size, false);
    for (int size : maskableIconSizes()) {
        ok &= writeIconPng(folder + "/" + maskableIconFileName(size), size, true);
    }
    ok &= writeFileText(folder + "/" + scalableIconFileName(), iconSvg());
    return ok;
}

}  // namespace assetgen
