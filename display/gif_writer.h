#pragma once
// GIF files of the pane pictures (GIF89a, one image, one 256-entry colour table, LZW-coded pixels).
// A picture of at most 256 colours keeps them exactly; a richer one gets 256 colours by a median cut
// of its colours reduced to 5 bits per channel.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

// The palette of a picture and the palette index of each pixel, row by row.
struct GifIndexedImage {
    std::vector<uint32_t> palette; // 0x00RRGGBB, at most 256 entries
    std::vector<uint8_t> indexes;  // width x height
};
// pixels: 0xAARRGGBB (alpha ignored), `stride` pixels from one row to the next.
GifIndexedImage QuantizeForGif(int width, int height, const uint32_t* pixels, size_t stride);

// The LZW code stream of GIF image data (without the block framing): clear code 2^minCodeSize,
// variable code width from minCodeSize + 1 to 12 bits, least significant bit first. Every index must
// be below 2^minCodeSize.
std::vector<uint8_t> GifLzwEncode(const uint8_t* indexes, size_t count, int minCodeSize);

// The whole file; empty when the size is outside 1..65535 in either direction or pixels is null.
QByteArray EncodeGif(int width, int height, const uint32_t* pixels, size_t stride);
