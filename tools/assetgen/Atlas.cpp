/*
 * Packs rectangles into one texture by trying a range of widths, then describes the result as an
 * XML property list. packAtlas() sorts indices instead of the frames, lets placeShelves() lay them
 * out for each candidate width, and keeps the size with the least area. placeShelves() writes
 * positions straight into the frames, so the winning width has to be laid out once more at the
 * end. atlasPlist() then reads the finished layout.
 */
#include "Atlas.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace assetgen {

namespace {

// Places the frames (visited in `order`) on shelves of the given width; returns the height
// used, or INT_MAX when a frame is wider than the texture.
int placeShelves(std::vector<AtlasFrame>& frames, const std::vector<size_t>& order, int width,
                 int padding) {
    // x and y mark the next free corner. Because frames arrive tallest first, the first one on a
    // shelf sets the shelf's height.
    int x = padding, y = padding, shelfHeight = 0;
    for (size_t index : order) {
        AtlasFrame& f = frames[index];
        if (f.width + 2 * padding > width) return INT_MAX;
        // The right-hand padding counts too: at width 30 and padding 2, two 12-wide frames sit at
        // x = 2 and 16 and fill the shelf exactly, and a third starts a new one.
        if (x + f.width + padding > width) {
            y += shelfHeight + padding;
            x = padding;
            shelfHeight = 0;
        }
        f.x = x;
        f.y = y;
        x += f.width + padding;
        shelfHeight = std::max(shelfHeight, f.height);
    }
    return y + shelfHeight + padding;
}

}  // namespace

AtlasLayout packAtlas(std::vector<AtlasFrame> frames, int padding, int maxSize) {
    // Sorting indices leaves the frames in the caller's order, which the returned layout keeps.
    std::vector<size_t> order(frames.size());
    std::iota(order.begin(), order.end(), 0);
    // Width and name break ties in height, so the layout does not depend on the input order as
    // long as names are unique.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (frames[a].height != frames[b].height) return frames[a].height > frames[b].height;
        if (frames[a].width != frames[b].width) return frames[a].width > frames[b].width;
        return frames[a].name < frames[b].name;
    });
    int widest = 0;
    for (const auto& f : frames) widest = std::max(widest, f.width);

    AtlasLayout best;
    long long bestArea = LLONG_MAX;
    // Starts at the narrowest width that holds the widest frame. If that already exceeds maxSize,
    // the loop never runs and best.width stays 0.
    for (int width = widest + 2 * padding; width <= maxSize; width += 4) {
        const int height = placeShelves(frames, order, width, padding);
        if (height > maxSize) continue;
        // Widened before multiplying, so a large maxSize cannot overflow int.
        const long long area = static_cast<long long>(width) * height;
        // Prefer the smaller area; between equal areas the squarer texture.
        if (area < bestArea ||
            (area == bestArea && std::abs(width - height) < std::abs(best.width - best.height))) {
            bestArea = area;
            best.width = width;
            best.height = height;
        }
    }
    if (best.width == 0) return {};
    // The frames still hold positions from the last width tried, so they are placed again for the
    // chosen one.
    placeShelves(frames, order, best.width, padding);
    best.frames = std::move(frames);
    return best;
}

std::string atlasPlist(const AtlasLayout& layout, const std::string& textureFileName) {
    std::vector<const AtlasFrame*> sorted;
    for (const auto& f : layout.frames) sorted.push_back(&f);
    // Sorting by name makes the text independent of the order in which frames were packed.
    std::sort(sorted.begin(), sorted.end(),
              [](const AtlasFrame* a, const AtlasFrame* b) { return a->name < b->name; });

    auto sizeText = [](int w, int h) {
        std::string s(1, '{');
        s.append(std::to_string(w)).append(1, ',').append(std::to_string(h)).append(1, '}');
        return s;
    };
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "    <key>frames</key>\n"
        "    <dict>\n";
    for (const AtlasFrame* f : sorted) {
        const std::string size = sizeText(f->width, f->height);
        out += "        <key>" + f->name + "</key>\n";
        out += "        <dict>\n";
        out += "            <key>frame</key>\n";
        // A 12 x 44 frame at (2, 2) is written as {{2,2},{12,44}}.
        out += "            <string>{" + sizeText(f->x, f->y) + "," + size + "}</string>\n";
        out += "            <key>offset</key>\n";
        out += "            <string>{0,0}</string>\n";
        out += "            <key>rotated</key>\n";
        out += "            <false/>\n";
        out += "            <key>sourceColorRect</key>\n";
        out += "            <string>{{0,0}," + size + "}</string>\n";
        out += "            <key>sourceSize</key>\n";
        out += "            <string>" + size + "</string>\n";
        out += "        </dict>\n";
    }
    out += "    </dict>\n";
    out += "    <key>metadata</key>\n";
    out += "    <dict>\n";
    out += "        <key>format</key>\n";
    out += "        <integer>2</integer>\n";
    out += "        <key>size</key>\n";
    out += "        <string>" + sizeText(layout.width, layout.height) + "</string>\n";
    out += "        <key>textureFileName</key>\n";
    out += "        <string>" + textureFileName + "</string>\n";
    out += "    </dict>\n";
    out += "</dict>\n";
    out += "</plist>\n";
    return out;
}

}  // namespace assetgen
