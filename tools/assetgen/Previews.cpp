/*
 * Composes PNG previews from pictures that are already drawn: one contact sheet of the whole list,
 * and six mock-ups of the app's screens. Both entry points look surfaces up by name and borrow
 * them, so the caller's list has to outlive the call. The mock-ups paint through a screen object
 * that turns y-up design points into cairo's y-down pixels. Painting order is stacking order: the
 * play surface comes first, then a panel, then the message box. A missing picture is reported on
 * stderr and leaves a gap, while the returned bool speaks only of the files written.
 */
#include "Previews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "ImageFiles.h"
#include "Paint.h"

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kW = 1280, kH = 720;

bool savePng(cairo_surface_t* surface, const std::string& path) {
    return writeFileBytes(path, encodePng(toRgba(surface), 1));
}

// Finds pictures by name (the first place wins; duplicates are identical).
class Pictures {
  public:
    explicit Pictures(const std::vector<DrawnPicture>& list) {
        // emplace ignores a name that is already in the map, so for "home_music_button06.png",
        // listed for both the music and the settings atlas, the earlier entry stays.
        for (const auto& p : list) m_byName.emplace(p.entry->name, p.surface);
    }
    // Returns null for an unknown name, so callers test the result before drawing. The surface
    // still belongs to the list the lookup was built from.
    cairo_surface_t* get(const std::string& name) const {
        auto it = m_byName.find(name);
        if (it == m_byName.end()) {
            std::fprintf(stderr, "assetgen: preview needs missing picture %s\n", name.c_str());
            return nullptr;
        }
        return it->second;
    }

  private:
    // Borrowed pointers; nothing here destroys them.
    std::map<std::string, cairo_surface_t*> m_byName;
};

double widthOf(cairo_surface_t* s) {
    return s ? cairo_image_surface_get_width(s) : 0;
}
double heightOf(cairo_surface_t* s) {
    return s ? cairo_image_surface_get_height(s) : 0;
}

// Draws into a 1280 x 720 screen with the app's coordinates: origin bottom left, y up.
class Screen {
  public:
    explicit Screen(const Pictures& pictures) : m_pictures(pictures) {
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
        m_cr = cairo_create(m_surface);
        cairo_rectangle(m_cr, 0, 0, kW, kH);
        // An opaque black base keeps the saved screen free of transparency where no picture covers
        // it.
        setColor(m_cr, {0, 0, 0, 1});
        cairo_fill(m_cr);
    }
    ~Screen() {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    cairo_t* cr() { return m_cr; }
    // Stays owned by the screen, so it has to be saved before the object goes out of scope.
    cairo_surface_t* surface() { return m_surface; }

    // A sprite with its anchor at (x, y); rotation in degrees clockwise; cropWidth keeps only
    // the left part of the picture (a progress bar).
    void sprite(const std::string& name, double x, double y, double ax = 0.5, double ay = 0.5,
                double scale = 1, double rotation = 0, double opacity = 1, double cropWidth = -1) {
        cairo_surface_t* s = m_pictures.get(name);
        if (!s) return;
        const double w = widthOf(s), h = heightOf(s);
        cairo_save(m_cr);
        cairo_translate(m_cr, x, kH - y);
        cairo_rotate(m_cr, rotation * kPi / 180);
        cairo_scale(m_cr, scale, scale);
        // The anchor's height counts from the bottom but picture rows count from the top, hence 1
        // - ay. With ay = 0 a picture 110 high moves up by 110 and stands on y; with ay = 1 it
        // hangs below y.
        cairo_translate(m_cr, -ax * w, -(1 - ay) * h);
        // The crop is set in the picture's own coordinates, after the turn, so it is measured
        // along the picture even when a fader stands upright.
        cairo_rectangle(m_cr, 0, 0, cropWidth >= 0 ? cropWidth : w, h);
        cairo_clip(m_cr);
        cairo_set_source_surface(m_cr, s, 0, 0);
        cairo_paint_with_alpha(m_cr, opacity);
        cairo_restore(m_cr);
    }
    // A system-font label with its anchor at (x, y).
    void label(const std::string& s, double x, double y, double size, Rgba c = palette::kText,
               double ax = 0.5) {
        const double w = textWidth(m_cr, s.c_str(), size, false);
        text(m_cr, s.c_str(), x - ax * w, kH - y, size, c, TextAlign::Left, false);
    }
    // (x, y) is the lower left corner of the visible area. The saved cairo state stays open until
    // unclip(), so the two calls must come in pairs.
    void clip(double x, double y, double w, double h) {
        cairo_save(m_cr);
        cairo_rectangle(m_cr, x, kH - y - h, w, h);
        cairo_clip(m_cr);
    }
    void unclip() { cairo_restore(m_cr); }
    // The armature with its origin at (x, y).
    void armature(const Armature& arm, double x, double y, double seconds) {
        for (const DrawnBone& bone : pose(arm, 0, seconds)) {
            cairo_surface_t* s = m_pictures.get(bone.image);
            if (!s) continue;
            const double w = widthOf(s), h = heightOf(s);
            cairo_save(m_cr);
            // World (y up) -> screen (y down): flip, then the bone's matrix, then the texture
            // drawn with its anchor on the bone's origin (texture rows run downwards).
            cairo_matrix_t m;
            // Flipping y on both sides of the matrix changes the sign of b and c only; a and d
            // stay. The translation gets its flip from kH - (y + ty).
            cairo_matrix_init(&m, bone.a, -bone.b, -bone.c, bone.d, x + bone.tx,
                              kH - (y + bone.ty));
            cairo_transform(m_cr, &m);
            cairo_translate(m_cr, -bone.anchorX * w, -(1 - bone.anchorY) * h);
            cairo_set_source_surface(m_cr, s, 0, 0);
            cairo_paint_with_alpha(m_cr, bone.opacity);
            cairo_restore(m_cr);
        }
    }

  private:
    const Pictures& m_pictures;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

// The picture's centre, in y-up design points.
struct PadPlace {
    const char* image;
    double x, y;
};
// Drawn in this order, so the cymbals at the end lie over the drums wherever they overlap.
const PadPlace kPads[] = {
    {"home_drum06.png", 640, 255},    {"home_drum04.png", 460, 360},
    {"home_drum05.png", 820, 360},    {"home_drum02.png", 370, 135},
    {"home_drum03.png", 910, 135},    {"home_drum01.png", 640, 510},
    {"home_cymbals03.png", 170, 280}, {"home_cymbals04.png", 1110, 280},
    {"home_cymbals01.png", 280, 490}, {"home_cymbals02.png", 1000, 490},
};

// Chooses what stands in the leftmost place of the menu bar.
enum class LeftKey { Music, Playing, Recording, Replay };

// The play surface as it stands after the fly-in: background, pads, progress, banner, menu bar.
void playSurface(Screen& s, const Armature& arm, LeftKey left, int pressedTag, double progress,
                 const std::string& name, const std::string& time) {
    s.sprite("home_bg.jpg", kW / 2, kH / 2);
    for (const PadPlace& pad : kPads) s.sprite(pad.image, pad.x, pad.y);
    // The strip stands on the 110-point menu bar and is cut rather than squeezed: 0.42 shows its
    // left 537.6 points.
    if (progress > 0) s.sprite("home_music_progress.png", 0, 110, 0, 0, 1, 0, 1, kW * progress);
    s.sprite("ad_logo.png", kW / 2, kH, 0.5, 1);
    // Has to follow the pads: "home_drum02.png" is 316 high around y = 135 and reaches down to
    // -23, so the bar covers its lower part.
    s.sprite("home_tab_bg.jpg", 0, 0, 0, 0);
    const double h = 110;
    const char* leftImage = left == LeftKey::Music
                                ? (pressedTag == 100 ? "home_button01_on.jpg" : "home_button01.jpg")
                            : left == LeftKey::Playing   ? "home_button02.jpg"
                            : left == LeftKey::Recording ? "home_button06.jpg"
                                                         : "home_button07.jpg";
    s.sprite(leftImage, 55, h / 2);
    // A fixed time freezes the animation in one pose on top of the key.
    if (left == LeftKey::Playing) s.armature(arm, 55, h / 2, 0.55);
    s.sprite(pressedTag == 300 ? "home_button03_on.jpg" : "home_button03.jpg", 895, h / 2);
    s.sprite(pressedTag == 200 ? "home_button04_on.jpg" : "home_button04.jpg", 1005, h / 2);
    s.sprite(pressedTag == 400 ? "home_button05_on.jpg" : "home_button05.jpg", 1115, h / 2);
    s.sprite("home_button08.jpg", 1225, h / 2);
    // Gift badge on the gift key: (width / 1.4, height / 1.55) from the key's corner.
    const double badgeX = 1225 - 50 + 100 / 1.4, badgeY = h / 2 - 50 + 100 / 1.55;
    s.sprite("icon_shop_bg.png", badgeX, badgeY, 0.5, 0.5, 0.55);
    // The label does not pass through the sprite's scaling, so its size takes the same factor: 30
    // becomes 16.5.
    s.label("3", badgeX, badgeY, 30 * 0.55);
    s.sprite("home_tab_bg_name.jpg", 100, h / 2, 0, 0.5);
    if (!name.empty()) {
        // Cuts a long name at the edges of its 410 x 64 strip, which is centred at half the bar's
        // height.
        s.clip(100, h / 2 - 32, 410, 64);
        s.label(name, 110, h / 2, 40, palette::kText, 0);
        s.unclip();
    }
    if (!time.empty()) {
        // Measured at the label's own size of 40, so the time moves right with the name: a name
        // 200 wide centres it at 450. Without a name it stands in the middle of the screen.
        const double nameWidth = textWidth(s.cr(), name.c_str(), 40, false);
        s.label(time, name.empty() ? kW / 2 : nameWidth + 250, h / 2, 40);
    }
}

void musicPanel(Screen& s) {
    // Half a point below the bar's top edge at 110, so the two overlap instead of leaving a seam.
    // The title overlaps the panel in the same way.
    const double bgY = 109.5, bgW = 540, bgH = 400;
    s.sprite("home_music_list02_bg2.png", 0, bgY, 0, 0);
    const double titleY = bgY + bgH - 0.5;
    s.sprite("home_music_list01_litle_bg.png", bgW / 2, titleY, 0.5, 0);
    s.sprite("home_music_button06.png", 40, titleY + 36);
    s.label("Music", 80, titleY + 36, 45, palette::kText, 0);
    const char* songs[] = {"Night Drive", "Slow Burn", "Sunny Side"};
    // Five rows of 86 need 430 points but the table is 400 high, so the clip cuts the lowest 30
    // off the last row.
    s.clip(0, bgY, 540, 400);
    for (int i = 0; i < 5; ++i) {
        const double top = bgY + 400 - i * 86.0;
        const double cy = top - 43;
        // The samples show several states at once: row 0 is playing, with a lit button and a
        // yellow name, row 1 has the highlighted background, and the last two rows have no song.
        s.sprite(i == 1 ? "home_music_list02_line_on.png" : "home_music_list02_line.png", 270, cy);
        s.sprite(i == 0 ? "home_music_button08_on.png" : "home_music_button08.png", 40, cy);
        if (i < 3) s.label(songs[i], 80, cy, 30, i == 0 ? Rgba{1, 1, 0, 1} : palette::kText, 0);
    }
    s.unclip();
    // Volume fader just right of the panel, turned upright.
    const double x = bgW + 44 / 2.0 - 0.5, y = 720 * 353 / 720.0 - 1;
    // The travel equals the track picture's length, so a value from 0 to 1 maps straight to a
    // distance along it.
    const double value = 0.96, travel = 380;
    // Turning by -90 degrees makes the picture's left end the bottom. The filled part is anchored
    // at that end and cropped, so it grows upwards: 0.96 fills 364.8 of 380 points, and the
    // thumb's centre sits at the same height.
    s.sprite("volume_set_bg.png", x, y, 0.5, 0.5, 1, -90);
    s.sprite("volume_set_bg_on.png", x, y - travel / 2, 0, 0.5, 1, -90, 1, travel * value);
    s.sprite("volume_set_button.png", x, y - travel / 2 + travel * value, 0.5, 0.5, 1, -90);
}

void recordPanel(Screen& s) {
    const double bgW = 1040, bgH = 400, bgX = 640 - bgW / 2, bgY = 132;
    s.sprite("home_recording_list02_bg.png", 640, bgY, 0.5, 0);
    const double titleY = bgY + bgH - 0.5;
    s.sprite("home_recording_list01_litle_bg.png", 640, titleY, 0.5, 0);
    // Anchored by its top edge, the foot hangs from the panel: 18 points from 132.5 down to 114.5,
    // just clear of the menu bar.
    s.sprite("home_recording_list03_bg.png", 640, bgY + 0.5, 0.5, 1);
    s.sprite("home_music_button06.png", bgX + 40, titleY + 36);
    s.sprite("home_recording_button09.png", bgX + bgW / 1.06, titleY + 36);
    s.label("Drum Recording", bgX + 80, titleY + 36, 35, palette::kText, 0);
    s.label("3 Music", bgX + bgW / 1.128, titleY + 36, 35, palette::kText, 1);
    // The table is centred on x = 640 and runs from y = 122 to 522, so it starts 10 points below
    // the panel's own background.
    const double tableX = 640 - 514, tableY = 360 - 38 - 200;
    const char* names[] = {"2024-03-06 08:00:00", "2024-03-05 14:07:09", "Alpha"};
    const char* lengths[] = {"01:12", "00:35", "02:03"};
    s.clip(tableX, tableY, 1028, 400);
    // Five rows of 80 fill the 400-point table exactly. Only the first three carry a recording and
    // its buttons.
    for (int i = 0; i < 5; ++i) {
        const double cy = tableY + 400 - i * 80.0 - 40;
        s.sprite(i == 2 ? "home_recording_list02_line_on.png" : "home_recording_list02_line.png",
                 tableX + 514, cy);
        if (i < 3) {
            s.sprite(i == 0 ? "home_music_button08_on.png" : "home_music_button08.png", tableX + 40,
                     cy);
            s.sprite("home_recording_button09.png", tableX + 1028 / 1.06, cy);
            s.sprite("home_recording_button10.png", tableX + 1028 / 1.15, cy);
            s.label(names[i], tableX + 80, cy, 30, i == 0 ? Rgba{1, 1, 0, 1} : palette::kText, 0);
            s.label(lengths[i], tableX + 1028 / 1.25, cy, 25, palette::kText, 1);
        }
    }
    s.unclip();
}

void settingsPanel(Screen& s) {
    // The panel is flush with the right edge of the screen, so bgX is 400 and x positions inside
    // it are written as offsets from there.
    const double bgW = 880, bgH = 360, bgX = kW - bgW, bgY = 178.5;
    s.sprite("home_set_list2_set_bg.png", kW, bgY, 1, 0);
    const double titleY = bgY + bgH - 0.5;
    s.sprite("home_set_list1_litle_bg.png", bgX + bgW / 2, titleY, 0.5, 0);
    // The bottom of the name strip, which hangs from the panel with half a point of overlap; its
    // separators and labels are centred from this value.
    const double stripH = 56, stripY = bgY + 0.5 - stripH;
    s.sprite("home_set_list3_name_bg.png", bgX + bgW / 2, bgY + 0.5, 0.5, 1);
    s.sprite("home_music_button06.png", bgX + 820, titleY + 36);
    s.sprite("home_music_button07.png", bgX + 750, titleY + 36);
    s.label("Drum Music Set", bgX + 40, titleY + 36, 35, palette::kText, 0);
    for (double sx : {345.0, 740.0}) {
        s.sprite("home_set_list2_set_line.png", bgX + sx, bgY + bgH / 2);
        s.sprite("home_set_list3_name_line.png", bgX + sx, stripY + stripH / 2);
    }
    const char* labels[] = {"HH-1", "CC-1", "LC-1", "RC-2", "TT-1",
                            "TT-2", "TT-3", "FT-1", "SD-1", "BD"};
    const double values[] = {1.0, 0.7, 0.8, 0.8, 0.96, 0.96, 0.5, 0.9, 1.0, 0.1};
    for (int r = 0; r < 10; ++r) {
        // The extra 45 and 90 points open gaps for the separators. Fader 3 stands at 290 and fader
        // 4 at 405 from the panel's edge, either side of the line at 345; faders 8 and 9, at 685
        // and 800, enclose the one at 740.
        const double offset = r < 4 ? 0 : (r < 9 ? 45 : 90);
        const double x = bgX + bgW / 11 + r * 70 + offset;
        const double y = bgY + bgH / 2.3, travel = 250;
        s.sprite("home_set_list2_set_eq_bg.png", x, y, 0.5, 0.5, 1, -90);
        s.sprite("home_set_list2_set_eq_bg2_on.png", x, y - travel / 2, 0, 0.5, 1, -90, 1,
                 travel * values[r]);
        s.sprite(
            r == 6 ? "home_set_list2_set_eq_button01_on.png" : "home_set_list2_set_eq_button01.png",
            x, y - travel / 2 + travel * values[r], 0.5, 0.5, 1, -90);
        const double plateY = bgY + bgH / 1.14;
        s.sprite("home_set_list2_set_eq_top_bg.png", x, plateY);
        char number[8];
        // The cast truncates, so 0.5 is added to round: 0.96 gives 10.1 and shows 10, where 9.6
        // alone would show 9.
        std::snprintf(number, sizeof number, "%d", static_cast<int>(values[r] * 10 + 0.5));
        s.label(number, x, plateY, 25, {1, 1, 0, 1});
        s.label(labels[r], x, stripY + stripH / 2, 25);
    }
}

void dialog(Screen& s) {
    cairo_rectangle(s.cr(), 0, 0, kW, kH);
    // About 47 percent black over everything painted so far, so the screen behind stays visible
    // but dimmed.
    setColor(s.cr(), {0, 0, 0, 120 / 255.0});
    cairo_fill(s.cr());
    const double w = 640, h = 360, x = kW / 2 - w / 2, y = kH / 2 - h / 2;
    s.sprite("dialog_bg.png", kW / 2, kH / 2);
    s.label("Delete", x + w / 2, y + h * 0.85, 60);
    s.label("Are you sure delete all files", x + w / 2, y + h / 2, 32);
    // 1 / 3.5 and 1 / 1.4 add up to 1, so the two buttons stand at equal distances from the box's
    // centre line.
    s.sprite("dialog_button01.png", x + w / 3.5, y + 45);
    s.sprite("dialog_button02_on.png", x + w / 1.4, y + 45);
}

}  // namespace

bool writeContactSheet(const std::string& folder, const std::vector<DrawnPicture>& pictures,
                       const Armature& armature) {
    // Flow layout: big pictures shrink to fit a tile, labels under each.
    const double sheetWidth = 2400, gap = 24, labelHeight = 34;
    struct Tile {
        const DrawnPicture* picture;
        double x, y, scale, w, h;
    };
    // The layout is worked out completely before anything is drawn, because the sheet's height is
    // known only after the last row has been placed.
    std::vector<Tile> tiles;
    double x = gap, y = gap + 40, rowHeight = 0;
    for (const auto& p : pictures) {
        const double w = p.entry->width, h = p.entry->height;
        // Pictures are never enlarged: 1280 x 720 gets 0.5 and becomes 640 x 360, while a 56-point
        // button keeps 1.
        double scale = std::min({1.0, 640.0 / w, 360.0 / h});
        // Narrow pictures still take 150 points, which leaves room for the text below them.
        const double tw = std::max(w * scale, 150.0);
        // Starts a new row when the tile would cross the right margin. The row just finished sets
        // the step down by its tallest picture.
        if (x + tw > sheetWidth - gap) {
            x = gap;
            y += rowHeight + labelHeight + gap;
            rowHeight = 0;
        }
        tiles.push_back({&p, x, y, scale, tw, h * scale});
        x += tw + gap;
        rowHeight = std::max(rowHeight, h * scale);
    }
    // The last row is still open after the loop, so its height is added here before the animation
    // strip.
    const double animY = y + rowHeight + labelHeight + gap;
    const double sheetHeight = animY + 100 + labelHeight + gap;
    cairo_surface_t* sheet =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheetWidth, sheetHeight);
    cairo_t* cr = cairo_create(sheet);
    cairo_rectangle(cr, 0, 0, sheetWidth, sheetHeight);
    setColor(cr, {0.22, 0.23, 0.25, 1});
    cairo_fill(cr);
    text(cr, "drumkit assets", gap, gap + 10, 26, palette::kText, TextAlign::Left);
    // One 16-pixel cell with two darker squares on its diagonal; repeating it gives the
    // checkerboard.
    cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    {
        cairo_t* c = cairo_create(cell);
        cairo_rectangle(c, 0, 0, 16, 16);
        setColor(c, {0.36, 0.37, 0.39, 1});
        cairo_fill(c);
        cairo_rectangle(c, 0, 0, 8, 8);
        cairo_rectangle(c, 8, 8, 8, 8);
        setColor(c, {0.30, 0.31, 0.33, 1});
        cairo_fill(c);
        cairo_destroy(c);
    }
    cairo_pattern_t* checker = cairo_pattern_create_for_surface(cell);
    cairo_pattern_set_extend(checker, CAIRO_EXTEND_REPEAT);
    for (const Tile& t : tiles) {
        // The drawn width, not the tile's w, which may be padded to 150 and would spread the
        // checkerboard beyond the picture.
        const double w = t.picture->entry->width * t.scale;
        // A checkerboard shows transparency.
        cairo_rectangle(cr, t.x, t.y, w, t.h);
        cairo_set_source(cr, checker);
        cairo_fill(cr);
        cairo_save(cr);
        cairo_translate(cr, t.x, t.y);
        cairo_scale(cr, t.scale, t.scale);
        cairo_set_source_surface(cr, t.picture->surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        char size[64];
        std::snprintf(size, sizeof size, "%d x %d  %s", t.picture->entry->width,
                      t.picture->entry->height,
                      isAtlas(t.picture->entry->place) ? atlasName(t.picture->entry->place)
                                                       : fileFolder(t.picture->entry->place));
        text(cr, t.picture->entry->name, t.x, t.y + t.h + 10, 12, palette::kText, TextAlign::Left,
             false);
        text(cr, size, t.x, t.y + t.h + 25, 11, palette::kTextDim, TextAlign::Left, false);
    }
    // Frames of the animation standing on its menu key.
    Pictures lookup(pictures);
    // Eight poses, 0.2 s apart from 0 to 1.4 s, set 120 points from each other.
    for (int f = 0; f < 8; ++f) {
        const double ox = gap + f * 120;
        cairo_surface_t* key = lookup.get("home_button02.jpg");
        if (key) {
            cairo_set_source_surface(cr, key, ox, animY);
            // Painting without a clip touches only the key's own rectangle, as a surface source is
            // transparent outside its bounds.
            cairo_paint(cr);
        }
        for (const DrawnBone& bone : pose(armature, 0, f * 0.2)) {
            cairo_surface_t* s = lookup.get(bone.image);
            if (!s) continue;
            cairo_save(cr);
            cairo_matrix_t m;
            // The same y flip as in Screen::armature(), written for the sheet's y-down
            // coordinates: ty is subtracted from the origin.
            cairo_matrix_init(&m, bone.a, -bone.b, -bone.c, bone.d, ox + 50 + bone.tx,
                              animY + 50 - bone.ty);
            cairo_transform(cr, &m);
            cairo_translate(cr, -bone.anchorX * widthOf(s), -(1 - bone.anchorY) * heightOf(s));
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_paint_with_alpha(cr, bone.opacity);
            cairo_restore(cr);
        }
        char label[32];
        std::snprintf(label, sizeof label, "t = %.1f s", f * 0.2);
        text(cr, label, ox, animY + 112, 12, palette::kTextDim, TextAlign::Left, false);
    }
    cairo_pattern_destroy(checker);
    cairo_surface_destroy(cell);
    cairo_destroy(cr);
    const bool ok = savePng(sheet, folder + "/contact_sheet.png");
    cairo_surface_destroy(sheet);
    return ok;
}

// Each block has its own screen, so every mock-up but the message box starts from a fresh black
// bitmap, which is freed at the block's end. &= still runs the later saves after one has failed.
bool writeScreenMockups(const std::string& folder, const std::vector<DrawnPicture>& pictures,
                        const Armature& armature) {
    Pictures lookup(pictures);
    bool ok = true;
    {
        Screen s(lookup);
        playSurface(s, armature, LeftKey::Playing, 0, 0.42, "Night Drive", "00:36 / 01:27");
        ok &= savePng(s.surface(), folder + "/screen_play.png");
    }
    {
        Screen s(lookup);
        playSurface(s, armature, LeftKey::Recording, 0, 0, "", "00:12");
        // The prompt is 80 high and stands on the menu bar with a slight overlap, so its label is
        // centred 40 above the bar.
        s.sprite("home_prompt_bg.png", kW / 2, 110 - 0.1, 0.5, 0);
        s.label("Recording..", kW / 2, 110 + 40, 40);
        ok &= savePng(s.surface(), folder + "/screen_recording.png");
    }
    {
        Screen s(lookup);
        playSurface(s, armature, LeftKey::Music, 100, 0, "", "");
        musicPanel(s);
        ok &= savePng(s.surface(), folder + "/screen_music.png");
    }
    {
        Screen s(lookup);
        playSurface(s, armature, LeftKey::Replay, 200, 0.2, "2024-03-06 08:00:00", "00:14 / 01:12");
        recordPanel(s);
        ok &= savePng(s.surface(), folder + "/screen_records.png");
        // Painted onto the screen that was just saved, so the records picture has to be written
        // before this call.
        dialog(s);
        ok &= savePng(s.surface(), folder + "/screen_dialog.png");
    }
    {
        Screen s(lookup);
        playSurface(s, armature, LeftKey::Music, 400, 0, "", "");
        settingsPanel(s);
        ok &= savePng(s.surface(), folder + "/screen_settings.png");
    }
    return ok;
}

}  // namespace assetgen
