/*
 * Turns the bytes of a cursor or icon file into a CursorShape of 32-bit pixels, top row first. It
 * reads the directory and its first entry, then the bitmap header, the palette for depths up to 8
 * bits, the colour rows and the mask rows, in the order they lie in the file. Each block is
 * checked against the data's size before it is read, and the first misfit ends the decoding with
 * no result. Pixels are decoded first; the mask is applied afterwards, once it is known whether
 * the image has alpha.
 */
#include "platform/CursorFile.h"

#include "platform/LittleEndian.h"

namespace platform {
namespace {

// U16, U32 and At check nothing themselves: the caller must have asked Has for the range.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Compares by subtraction because offset + count could wrap round with sizes taken from a
    // damaged file.
    bool Has(std::size_t offset, std::size_t count) const { return offset <= size_ && count <= size_ - offset; }
    std::uint32_t U16(std::size_t offset) const { return ReadLe16(data_ + offset); }
    std::uint32_t U32(std::size_t offset) const { return ReadLe32(data_ + offset); }
    const std::uint8_t* At(std::size_t offset) const { return data_ + offset; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

constexpr std::size_t DIRECTORY_SIZE = 6;
constexpr std::size_t ENTRY_SIZE = 16;
constexpr std::size_t MIN_INFO_HEADER = 40;
constexpr int MAX_SIDE = 256;

// Rows are padded to four bytes: 10 pixels of 24 bits are 30 bytes and take 32; a mask row of 33
// pixels takes 8.
std::size_t RowBytes(int width, int bitsPerPixel) { return ((static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32) * 4; }

// The palette index or colour of pixel x in a row of the given depth.
std::uint32_t ReadPixel(const std::uint8_t* row, int x, int bitsPerPixel, const std::uint32_t* palette)
{
    switch (bitsPerPixel) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
        return palette[(row[x / 8] >> (7 - x % 8)) & 1];
    case 4:
        return palette[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF];
    case 8:
        return palette[row[x]];
    case 24:
        // The file stores blue, green, red: bytes 10 20 30 (hex) give 0xFF302010.
        return 0xFF000000u | row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16);
    default: // 32
        return ReadLe32(row + x * 4);
    }
}

} // namespace

std::optional<CursorShape> DecodeCursorFile(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    if (data == nullptr || !in.Has(0, DIRECTORY_SIZE + ENTRY_SIZE))
        return std::nullopt;
    const std::uint32_t type = in.U16(2);
    // Type 1 is an icon, type 2 a cursor.
    if (in.U16(0) != 0 || (type != 1 && type != 2) || in.U16(4) == 0)
        return std::nullopt;
    const std::size_t entry = DIRECTORY_SIZE;
    const std::size_t imageSize = in.U32(entry + 8);
    const std::size_t image = in.U32(entry + 12);
    if (!in.Has(image, imageSize) || imageSize < MIN_INFO_HEADER)
        return std::nullopt;
    // A reader of its own, with offsets counted from the image, keeps later reads within the size
    // the entry gives.
    Reader bitmap(in.At(image), imageSize);
    const std::size_t headerSize = bitmap.U32(0);
    const int width = static_cast<int>(bitmap.U32(4));
    const int doubledHeight = static_cast<int>(bitmap.U32(8));
    const int bitsPerPixel = static_cast<int>(bitmap.U16(14));
    const std::uint32_t compression = bitmap.U32(16);
    const std::uint32_t coloursUsed = bitmap.U32(32);
    // The header's height counts colour and mask rows together: 64 means a 32-row image. A
    // negative one, which marks top-down rows, is refused below.
    const int height = doubledHeight / 2;
    if (headerSize < MIN_INFO_HEADER || width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE ||
        compression != 0)
        return std::nullopt;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return std::nullopt;

    // Zeroed, so an index beyond a short palette gives black where the mask lets it show.
    std::uint32_t palette[256] = {};
    std::size_t offset = headerSize;
    if (bitsPerPixel <= 8) {
        // A count of 0, or one too large for the depth, means the full palette, 16 entries for 4
        // bits.
        const std::size_t entries = coloursUsed != 0 && coloursUsed <= (1u << bitsPerPixel) ? coloursUsed : (1u << bitsPerPixel);
        if (!bitmap.Has(offset, entries * 4))
            return std::nullopt;
        for (std::size_t i = 0; i < entries; ++i)
            palette[i] = 0xFF000000u | (bitmap.U32(offset + i * 4) & 0xFFFFFF);
        offset += entries * 4;
    }
    const std::size_t colourRow = RowBytes(width, bitsPerPixel);
    const std::size_t maskRow = RowBytes(width, 1);
    // For 32 x 32 at 4 bits with a 40-byte header and full palette, colours start at 104, the mask
    // at 616, and the image ends at 744.
    const std::size_t maskOffset = offset + colourRow * height;
    if (!bitmap.Has(offset, colourRow * height) || !bitmap.Has(maskOffset, maskRow * height))
        return std::nullopt;

    CursorShape shape;
    shape.width = width;
    shape.height = height;
    shape.hotX = static_cast<int>(in.U16(entry + 4));
    shape.hotY = static_cast<int>(in.U16(entry + 6));
    if (type == 1) // an icon has no hot spot: its centre
        shape.hotX = width / 2, shape.hotY = height / 2;
    shape.pixels.resize(static_cast<std::size_t>(width) * height);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bitmap.At(offset + colourRow * (height - 1 - y)); // rows stored bottom-up
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = ReadPixel(row, x, bitsPerPixel, palette);
            // A 32-bit image whose alpha bytes are all 0 would be wholly invisible, so it counts
            // as having no alpha and uses the mask.
            anyAlpha |= bitsPerPixel == 32 && (pixel >> 24) != 0;
            shape.pixels[static_cast<std::size_t>(y) * width + x] = pixel;
        }
    }
    // Without an alpha channel of its own, the mask says which pixels show.
    if (bitsPerPixel != 32 || !anyAlpha) {
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* mask = bitmap.At(maskOffset + maskRow * (height - 1 - y));
            for (int x = 0; x < width; ++x) {
                std::uint32_t& pixel = shape.pixels[static_cast<std::size_t>(y) * width + x];
                const bool transparent = ((mask[x / 8] >> (7 - x % 8)) & 1) != 0;
                pixel = transparent ? 0 : (pixel | 0xFF000000u);
            }
        }
    }
    return shape;
}

} // namespace platform
