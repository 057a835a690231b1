#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>

#include "Random.h"

// Drawing helpers shared by every picture, so panels, buttons and pads share one look.
// All functions draw into the given cairo context; none keeps state between calls.

namespace assetgen {

struct Rgba {
    double r, g, b, a;
};

// Colours of the app's look: a dark stage, charcoal panels, one warm amber accent.
namespace palette {
constexpr Rgba kStage{0.047, 0.055, 0.075, 1.0};
constexpr Rgba kPanelTop{0.176, 0.192, 0.227, 1.0};
constexpr Rgba kPanelBottom{0.102, 0.114, 0.141, 1.0};
constexpr Rgba kTitleTop{0.243, 0.263, 0.310, 1.0};
constexpr Rgba kTitleBottom{0.157, 0.173, 0.208, 1.0};
constexpr Rgba kAccent{1.0, 0.655, 0.149, 1.0};
constexpr Rgba kAccentDark{0.780, 0.420, 0.0, 1.0};
constexpr Rgba kText{0.910, 0.922, 0.941, 1.0};
constexpr Rgba kTextDim{0.604, 0.639, 0.698, 1.0};
constexpr Rgba kRecord{0.898, 0.224, 0.208, 1.0};
}  // namespace palette

// Returns `c` with its alpha multiplied by `alpha`.
Rgba withAlpha(Rgba c, double alpha);
// Mixes two colours: t = 0 gives a, t = 1 gives b.
Rgba mix(Rgba a, Rgba b, double t);

// Sets a solid source colour.
void setColor(cairo_t* cr, Rgba c);
// Adds a rounded rectangle to the current path.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// Adds a rectangle whose bottom corners only are rounded (a plate hanging from the top).
void bottomRoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// Fills the current path with a vertical gradient from `top` (at y0) to `bottom` (at y1).
void fillVertical(cairo_t* cr, double y0, double y1, Rgba top, Rgba bottom, bool preserve = false);
// Fills the current path with a radial gradient from `inner` at the centre to `outer` at r.
void fillRadial(cairo_t* cr, double cx, double cy, double r, Rgba inner, Rgba outer,
                bool preserve = false);
// Paints a soft round glow (colour fading to transparent at radius r).
void glow(cairo_t* cr, double cx, double cy, double r, Rgba c);
// Paints a soft elliptical shadow under a round object.
void softShadow(cairo_t* cr, double cx, double cy, double r, double spread, double alpha);
// Fills a disc with colours that vary with the angle (a conic gradient); `color` gets the
// angle in radians, 0 pointing right, growing clockwise on screen.
void conicDisc(cairo_t* cr, double cx, double cy, double r,
               const std::function<Rgba(double)>& color, int segments = 96);
// Paints deterministic grey grain over the current clip, at the given strength (0..1); each
// speck is scaleX by scaleY pixels (long specks look brushed).
void grain(cairo_t* cr, double x, double y, double w, double h, double strength, uint32_t seed,
           double scaleX = 1.0, double scaleY = 0.0);

// The shared panel body: dark gradient, thin light top edge, optional rounded corners.
void panelBody(cairo_t* cr, double x, double y, double w, double h, double radius);
// The shared title bar: lighter gradient, amber rule along its bottom edge.
void titleBar(cairo_t* cr, double x, double y, double w, double h, double radius);

enum class TextAlign { Left, Center, Right };
// Draws one line of text in the app's sans face, vertically centred on y.
void text(cairo_t* cr, const char* utf8, double x, double y, double size, Rgba c,
          TextAlign align = TextAlign::Center, bool bold = true);
// Width of a line of text as `text` would draw it.
double textWidth(cairo_t* cr, const char* utf8, double size, bool bold = true);

// One line of capitals printed along a circle of `radius` round (cx, cy), centred at `angle`
// (radians, clockwise from the right, as cairo turns): on the upper half the letters stand
// outwards, on the lower half inwards, so the line always reads left to right. `tracking`
// points between letters.
void arcText(cairo_t* cr, const char* utf8, double cx, double cy, double radius, double angle,
             double size, double tracking, Rgba c);

// The app's word mark "drumkit", centred at (cx, cy), `size` points high.
void wordMark(cairo_t* cr, double cx, double cy, double size);

}  // namespace assetgen
