#include "display/gif_writer.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

constexpr uint32_t kMaxCode = 4095; // 12-bit codes

uint32_t Bucket(uint32_t rgb)
{
    return ((rgb >> 9) & 0x7C00) | ((rgb >> 6) & 0x03E0) | ((rgb >> 3) & 0x001F);
}

void PutWord(QByteArray& out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

} // namespace

GifIndexedImage QuantizeForGif(int width, int height, const uint32_t* pixels, size_t stride)
{
    GifIndexedImage result;
    if (width <= 0 || height <= 0 || !pixels)
        return result;
    result.indexes.resize(size_t(width) * size_t(height));

    // A picture of few colours keeps them exactly.
    std::unordered_map<uint32_t, uint8_t> exact;
    bool fits = true;
    for (int y = 0; y < height && fits; ++y) {
        const uint32_t* row = pixels + size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = row[x] & 0xFFFFFF;
            if (exact.count(rgb))
                continue;
            if (exact.size() == 256) {
                fits = false;
                break;
            }
            exact.emplace(rgb, uint8_t(exact.size()));
        }
    }
    if (fits) {
        result.palette.resize(exact.size());
        for (const auto& [rgb, index] : exact)
            result.palette[index] = rgb;
        uint32_t last = pixels[0] & 0xFFFFFF;
        uint8_t lastIndex = exact[last];
        for (int y = 0; y < height; ++y) {
            const uint32_t* row = pixels + size_t(y) * stride;
            for (int x = 0; x < width; ++x) {
                const uint32_t rgb = row[x] & 0xFFFFFF;
                if (rgb != last) {
                    last = rgb;
                    lastIndex = exact[rgb];
                }
                result.indexes[size_t(y) * size_t(width) + size_t(x)] = lastIndex;
            }
        }
        return result;
    }

    // Otherwise a median cut of the colours reduced to 5 bits per channel: the box of colours with
    // the widest spread is halved at its weighted median until there are 256 boxes, and each box's
    // colour is the mean of its pixels.
    constexpr size_t kBuckets = 32768;
    std::vector<uint32_t> count(kBuckets, 0);
    std::vector<std::array<uint64_t, 3>> sum(kBuckets, {0, 0, 0});
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = row[x];
            const uint32_t b = Bucket(rgb);
            ++count[b];
            sum[b][0] += (rgb >> 16) & 0xFF;
            sum[b][1] += (rgb >> 8) & 0xFF;
            sum[b][2] += rgb & 0xFF;
        }
    }
    const auto channel = [](uint32_t bucket, int c) { return int(bucket >> (10 - 5 * c)) & 0x1F; };
    std::vector<std::vector<uint32_t>> boxes(1);
    for (uint32_t b = 0; b < kBuckets; ++b)
        if (count[b])
            boxes[0].push_back(b);
    // The widest channel of a box and its spread.
    const auto spread = [&channel](const std::vector<uint32_t>& box, int& axis) {
        int best = -1;
        for (int c = 0; c < 3; ++c) {
            int lo = 31, hi = 0;
            for (uint32_t b : box) {
                lo = std::min(lo, channel(b, c));
                hi = std::max(hi, channel(b, c));
            }
            if (hi - lo > best) {
                best = hi - lo;
                axis = c;
            }
        }
        return best;
    };
    while (boxes.size() < 256) {
        size_t pick = boxes.size();
        int pickAxis = 0, pickSpread = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            int axis = 0;
            const int s = boxes[i].size() > 1 ? spread(boxes[i], axis) : 0;
            if (s > pickSpread) {
                pick = i;
                pickAxis = axis;
                pickSpread = s;
            }
        }
        if (pick == boxes.size())
            break; // every box holds one colour
        std::vector<uint32_t>& box = boxes[pick];
        std::sort(box.begin(), box.end(),
                  [&](uint32_t a, uint32_t b) { return channel(a, pickAxis) < channel(b, pickAxis); });
        uint64_t total = 0;
        for (uint32_t b : box)
            total += count[b];
        // The weighted median, kept inside the box so that both halves hold a colour.
        size_t cut = 1;
        uint64_t below = count[box[0]];
        while (cut + 1 < box.size() && below * 2 < total)
            below += count[box[cut++]];
        std::vector<uint32_t> upper(box.begin() + qsizetype(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }
    std::vector<uint8_t> nearest(kBuckets, 0);
    for (size_t i = 0; i < boxes.size(); ++i) {
        uint64_t n = 0, r = 0, g = 0, bl = 0;
        for (uint32_t b : boxes[i]) {
            n += count[b];
            r += sum[b][0];
            g += sum[b][1];
            bl += sum[b][2];
            nearest[b] = uint8_t(i);
        }
        result.palette.push_back(n ? uint32_t(r / n) << 16 | uint32_t(g / n) << 8 | uint32_t(bl / n) : 0);
    }
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + size_t(y) * stride;
        for (int x = 0; x < width; ++x)
            result.indexes[size_t(y) * size_t(width) + size_t(x)] = nearest[Bucket(row[x])];
    }
    return result;
}

std::vector<uint8_t> GifLzwEncode(const uint8_t* indexes, size_t count, int minCodeSize)
{
    minCodeSize = std::clamp(minCodeSize, 2, 8);
    const uint32_t alphabet = 1u << minCodeSize;
    const uint32_t clear = alphabet, end = alphabet + 1;
    std::vector<uint8_t> out;
    uint64_t pending = 0;
    int pendingBits = 0;
    uint32_t codeSize = uint32_t(minCodeSize) + 1;
    const auto put = [&](uint32_t code) {
        pending |= uint64_t(code) << pendingBits;
        pendingBits += int(codeSize);
        while (pendingBits >= 8) {
            out.push_back(uint8_t(pending & 0xFF));
            pending >>= 8;
            pendingBits -= 8;
        }
    };

    // The string table as a tree: the code of (prefix code, next index), valid when its stamp is the
    // current generation (a clear starts a new one instead of wiping the table).
    std::vector<uint16_t> child(size_t(kMaxCode + 1) * alphabet, 0);
    std::vector<uint32_t> stamp(size_t(kMaxCode + 1) * alphabet, 0);
    uint32_t generation = 1;
    uint32_t lastCode = end; // the last code given to a string
    size_t codesSinceClear = 0;

    put(clear);
    if (count == 0 || !indexes) {
        put(end);
    } else {
        uint32_t prefix = indexes[0] & (alphabet - 1);
        for (size_t i = 1; i < count; ++i) {
            const uint32_t k = indexes[i] & (alphabet - 1);
            const size_t slot = size_t(prefix) * alphabet + k;
            if (stamp[slot] == generation) {
                prefix = child[slot];
                continue;
            }
            put(prefix);
            ++codesSinceClear;
            stamp[slot] = generation;
            child[slot] = uint16_t(++lastCode);
            // The decoder, a code behind, widens its codes when its table reaches the next power of two.
            if (lastCode >= (1u << codeSize) && codeSize < 12)
                ++codeSize;
            if (lastCode == kMaxCode) {
                put(clear);
                ++generation;
                codeSize = uint32_t(minCodeSize) + 1;
                lastCode = end;
                codesSinceClear = 0;
            }
            prefix = k;
        }
        put(prefix);
        // Reading that last code the decoder adds one more string (unless it was the first code
        // after a clear), and widens its codes when that fills the current width.
        if (codesSinceClear > 0 && lastCode + 1 == (1u << codeSize) && codeSize < 12)
            ++codeSize;
        put(end);
    }
    if (pendingBits > 0)
        out.push_back(uint8_t(pending & 0xFF));
    return out;
}

QByteArray EncodeGif(int width, int height, const uint32_t* pixels, size_t stride)
{
    if (width < 1 || height < 1 || width > 65535 || height > 65535 || !pixels || stride < size_t(width))
        return {};
    const GifIndexedImage image = QuantizeForGif(width, height, pixels, stride);
    QByteArray out("GIF89a");
    // Logical screen: a global table of 256 colours, 8 bits per primary.
    PutWord(out, width);
    PutWord(out, height);
    out.append(char(0xF7));
    out.append(char(0)); // background colour index
    out.append(char(0)); // no aspect ratio
    for (size_t i = 0; i < 256; ++i) {
        const uint32_t rgb = i < image.palette.size() ? image.palette[i] : 0;
        out.append(char((rgb >> 16) & 0xFF));
        out.append(char((rgb >> 8) & 0xFF));
        out.append(char(rgb & 0xFF));
    }
    // The image over the whole screen, not interlaced, no local table.
    out.append(char(0x2C));
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, width);
    PutWord(out, height);
    out.append(char(0));
    constexpr int kMinCodeSize = 8;
    out.append(char(kMinCodeSize));
    const std::vector<uint8_t> data = GifLzwEncode(image.indexes.data(), image.indexes.size(), kMinCodeSize);
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.append(char(n));
        out.append(reinterpret_cast<const char*>(data.data() + at), qsizetype(n));
    }
    out.append(char(0)); // block terminator
    out.append(char(0x3B));
    return out;
}
