// Median cut: start with one box holding every distinct colour (weighted by its pixel count), split the
// box with the widest channel range at its weighted median until there are enough boxes, and take each
// box's weighted mean. Ties are broken by the colour value, so the result never depends on sort stability.
#include "palette_reduce.h"

#include <algorithm>
#include <map>

namespace {

// One distinct colour and its pixel count, which weights both the median cut and the mean.
struct Weighted {
    uint32_t colour;
    uint32_t count;
};

// Channel k of 0x00RRGGBB: 0 red, 1 green, 2 blue; e.g. k=1 shifts right by 8.
int Channel(uint32_t c, int k) {
    return static_cast<int>((c >> (16 - 8 * k)) & 0xFF);
}

struct Box {
    std::vector<Weighted> colours;
    int widest = 0; // channel
    int range = 0;

    // Strict > keeps the lowest channel index on equal spreads; a one-colour box gets range 0.
    void Measure() {
        range = -1;
        for (int k = 0; k < 3; ++k) {
            int lo = 255, hi = 0;
            for (const Weighted& w : colours)
                lo = std::min(lo, Channel(w.colour, k)), hi = std::max(hi, Channel(w.colour, k));
            if (hi - lo > range) range = hi - lo, widest = k;
        }
    }
};

uint32_t Mean(const Box& b) {
    uint64_t sum[3] = {0, 0, 0}, total = 0;
    for (const Weighted& w : b.colours) {
        for (int k = 0; k < 3; ++k) sum[k] += static_cast<uint64_t>(Channel(w.colour, k)) * w.count;
        total += w.count;
    }
    uint32_t c = 0;
    // Rounded weighted mean per channel: adding total/2 rounds halves up, e.g. sum 3 over weight 2
    // gives 2.
    for (int k = 0; k < 3; ++k) c = c << 8 | static_cast<uint32_t>((sum[k] + total / 2) / total);
    return c;
}

// Squared RGB distance; comparisons need no square root.
int Distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int k = 0; k < 3; ++k) {
        const int e = Channel(a, k) - Channel(b, k);
        d += e * e;
    }
    return d;
}

} // namespace

IndexedImage ReducePalette(const RgbPicture& picture, int max_colours) {
    std::map<uint32_t, uint32_t> counts;
    // The top byte is masked off so it never makes two colours distinct; std::map yields ascending
    // colour order, which fixes the starting order.
    for (uint32_t c : picture.pixels) ++counts[c & 0xFFFFFF];
    std::vector<Box> boxes(1);
    for (const auto& entry : counts) boxes[0].colours.push_back(Weighted{entry.first, entry.second});
    boxes[0].Measure();
    // Stops at max_colours boxes or when every box holds one colour, so a picture with few colours
    // keeps each one exactly.
    while (static_cast<int>(boxes.size()) < max_colours) {
        // The box with the widest range that can still be split.
        int pick = -1;
        // Strict > keeps the earliest box on equal ranges.
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].colours.size() > 1 &&
                (pick < 0 || boxes[i].range > boxes[static_cast<size_t>(pick)].range))
                pick = static_cast<int>(i);
        if (pick < 0) break;
        Box& b = boxes[static_cast<size_t>(pick)];
        const int k = b.widest;
        // Ties on the channel fall back to the whole colour value, so the order is total.
        std::sort(b.colours.begin(), b.colours.end(), [k](const Weighted& x, const Weighted& y) {
            return Channel(x.colour, k) != Channel(y.colour, k) ? Channel(x.colour, k) < Channel(y.colour, k)
                                                                : x.colour < y.colour;
        });
        uint64_t total = 0, running = 0;
        for (const Weighted& w : b.colours) total += w.count;
        // cut is the first index at which the weight before it reaches half, limited to size-1 so
        // both halves are non-empty; e.g. counts 1,1,5 (total 7) never reach half, ending with cut
        // 2: lower {1,1}, upper {5}.
        size_t cut = 1;
        for (size_t i = 0; i + 1 < b.colours.size(); ++i) {
            running += b.colours[i].count;
            cut = i + 1;
            if (2 * running >= total) break;
        }
        Box upper;
        upper.colours.assign(b.colours.begin() + static_cast<long>(cut), b.colours.end());
        b.colours.resize(cut);
        b.Measure();
        upper.Measure();
        // push_back may reallocate boxes, so b is used only before it.
        boxes.push_back(upper);
    }
    IndexedImage out;
    out.width = picture.width;
    out.height = picture.height;
    // One-colour boxes keep their colour exactly; the others take the weighted mean.
    for (const Box& b : boxes) out.palette.push_back(b.colours.size() == 1 ? b.colours[0].colour : Mean(b));
    std::map<uint32_t, uint8_t> nearest;
    for (const auto& entry : counts) {
        // Strict < gives ties to the lower palette index.
        int best = 0;
        for (size_t i = 1; i < out.palette.size(); ++i)
            if (Distance(entry.first, out.palette[i]) <
                Distance(entry.first, out.palette[static_cast<size_t>(best)]))
                best = static_cast<int>(i);
        nearest[entry.first] = static_cast<uint8_t>(best);
    }
    // nearest holds every masked colour, so operator[] only reads here.
    for (uint32_t c : picture.pixels) out.indices.push_back(nearest[c & 0xFFFFFF]);
    return out;
}
