// Median cut: the box of colours with the widest channel range is split at the weighted median of that
// channel until there are as many boxes as palette entries; each box gives its weighted mean colour.
#include "tools/common/asset_input/palette.h"

#include <algorithm>
#include <cstdlib>

#include "platform/graphics/rgb565.h"

namespace {

// One distinct colour and the number of pixels that have it; the count weights both the median
// split and the mean.
struct Entry {
    uint16_t colour;
    uint32_t count;
};

// Axis 0, 1 or 2 selects the red, green or blue 8-bit channel.
int Channel(uint16_t c, int axis) {
    return axis == 0 ? Red8(c) : axis == 1 ? Green8(c) : Blue8(c);
}

struct Box {
    std::vector<Entry> entries;
    // The spread of the box along one channel; 0 when every entry has the same value there.
    int Range(int axis) const {
        int lo = 255, hi = 0;
        for (const Entry& e : entries) {
            lo = std::min(lo, Channel(e.colour, axis));
            hi = std::max(hi, Channel(e.colour, axis));
        }
        return hi - lo;
    }
    // Ties keep the lower axis, so red wins over green and green over blue.
    int WidestAxis() const {
        int best = 0;
        for (int axis = 1; axis < 3; ++axis)
            if (Range(axis) > Range(best)) best = axis;
        return best;
    }
    // The count-weighted mean of each channel, truncated. A box is never empty here, because each
    // split below leaves at least one entry on each side.
    uint16_t Mean() const {
        uint64_t sum[3] = {0, 0, 0}, total = 0;
        for (const Entry& e : entries) {
            for (int axis = 0; axis < 3; ++axis)
                sum[axis] += static_cast<uint64_t>(Channel(e.colour, axis)) * e.count;
            total += e.count;
        }
        return Rgb565(static_cast<int>(sum[0] / total), static_cast<int>(sum[1] / total),
                      static_cast<int>(sum[2] / total));
    }
};

// Squared distance in 8-bit channel space, used to pick the nearest palette entry.
int Distance(uint16_t a, uint16_t b) {
    int d = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const int v = Channel(a, axis) - Channel(b, axis);
        d += v * v;
    }
    return d;
}

} // namespace

Palette ChoosePalette(const std::vector<uint16_t>& pixels, int reserved) {
    Palette p;
    // 1. The distinct colours in order of first appearance, with counts.
    std::vector<Entry> distinct;
    std::unordered_map<uint16_t, size_t> where;
    for (uint16_t c : pixels) {
        auto it = where.find(c);
        if (it == where.end()) {
            where.emplace(c, distinct.size());
            distinct.push_back({c, 1});
        } else {
            ++distinct[it->second].count;
        }
    }
    const bool has_reserved = reserved >= 0;
    const bool reserved_used = has_reserved && where.count(static_cast<uint16_t>(reserved));
    // A reserved colour that occurs in the picture is already among the distinct colours, so 256
    // slots remain; one that is absent needs a slot of its own, leaving 255.
    const size_t room = 256 - (has_reserved && !reserved_used ? 1 : 0);
    // 2. Few enough: every colour kept.
    if (distinct.size() <= room) {
        for (const Entry& e : distinct) {
            // The index is taken before the push, so each colour maps to its own position.
            p.index_of[e.colour] = static_cast<uint8_t>(p.colours.size());
            p.colours.push_back(e.colour);
        }
        if (has_reserved && !reserved_used) p.colours.push_back(static_cast<uint16_t>(reserved));
        p.exact = true;
        return p;
    }
    // 3. Median cut over the colours other than the reserved one.
    if (has_reserved) p.colours.push_back(static_cast<uint16_t>(reserved));
    std::vector<Box> boxes(1);
    for (const Entry& e : distinct)
        if (!has_reserved || e.colour != reserved) boxes[0].entries.push_back(e);
    // Boxes fill the slots that the reserved entry leaves: 255 with one, 256 without.
    while (boxes.size() < 256 - p.colours.size()) {
        size_t pick = boxes.size();
        int widest = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            // A one-entry box cannot be split. Distinct RGB565 colours differ in some 8-bit
            // channel, so any box of two or more entries has a positive range and can be picked.
            if (boxes[i].entries.size() < 2) continue;
            const int r = boxes[i].Range(boxes[i].WidestAxis());
            if (r > widest) {
                widest = r;
                pick = i;
            }
        }
        // No box is left to split, so there are fewer boxes than slots.
        if (pick == boxes.size()) break;
        Box& box = boxes[pick];
        const int axis = box.WidestAxis();
        std::sort(box.entries.begin(), box.entries.end(), [axis](const Entry& a, const Entry& b) {
            return Channel(a.colour, axis) < Channel(b.colour, axis);
        });
        uint64_t total = 0, run = 0;
        for (const Entry& e : box.entries) total += e.count;
        size_t cut = 1;
        // The cut stops where the running count first reaches half the total, but never leaves the
        // upper part empty: counts 4, 1, 1 (total 6) give run 4 at cut 1, and 8 >= 6, so the lower
        // box keeps one entry and the upper box two.
        for (; cut < box.entries.size() - 1; ++cut) {
            run += box.entries[cut - 1].count;
            if (2 * run >= total) break;
        }
        Box upper;
        upper.entries.assign(box.entries.begin() + static_cast<long>(cut), box.entries.end());
        box.entries.resize(cut);
        boxes.push_back(std::move(upper));
    }
    // 4. Box means, never the reserved colour; every colour to its nearest entry.
    const size_t first = p.colours.size();
    for (const Box& b : boxes) {
        uint16_t mean = b.Mean();
        // Flipping the lowest bit moves the mean by one step of blue, off the reserved colour.
        if (has_reserved && mean == reserved) mean ^= 1;
        p.colours.push_back(mean);
    }
    for (const Entry& e : distinct) {
        if (has_reserved && e.colour == reserved) {
            p.index_of[e.colour] = 0;
            continue;
        }
        // The search starts after the reserved entry, so index 0 is never chosen for another
        // colour; ties keep the earlier entry.
        size_t best = first;
        for (size_t i = first + 1; i < p.colours.size(); ++i)
            if (Distance(e.colour, p.colours[i]) < Distance(e.colour, p.colours[best])) best = i;
        p.index_of[e.colour] = static_cast<uint8_t>(best);
    }
    return p;
}
