#include "lab/rules/pictureformats.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vz::lab {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<std::uint8_t, 3> kJpegStart{0xFF, 0xD8, 0xFF};
constexpr std::string_view kGif87 = "GIF87a";
constexpr std::string_view kGif89 = "GIF89a";
constexpr std::string_view kBmpMark = "BM";
// The sizes of the BMP information headers: OS/2 1.x, Windows 3, its two bit-field forms, OS/2 2.x,
// Windows 4 and 5.
constexpr std::array<std::uint32_t, 7> kBmpHeaderSizes{12, 40, 52, 56, 64, 108, 124};
constexpr std::uint32_t kBmpCoreHeaderSize = 12;
constexpr std::size_t kBmpFileHeaderSize = 14;
constexpr std::size_t kBmpInfoHeaderSize = 40;

// The bytes of a file, read big- or little-endian, never past their end.
class Bytes
{
public:
    explicit Bytes(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    // Whether `count` bytes from `pos` are there.
    bool has(std::uint64_t pos, std::uint64_t count) const
    {
        return pos <= m_bytes.size() && count <= m_bytes.size() - pos;
    }
    std::uint8_t at(std::uint64_t pos) const { return m_bytes[std::size_t(pos)]; }
    std::uint32_t bigEndian(std::uint64_t pos, int count) const
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | at(pos + std::uint64_t(i));
        return value;
    }
    std::uint32_t littleEndian(std::uint64_t pos, int count) const
    {
        std::uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = value << 8 | at(pos + std::uint64_t(i));
        return value;
    }
    bool startsWith(std::span<const std::uint8_t> prefix) const
    {
        return has(0, prefix.size()) && std::equal(prefix.begin(), prefix.end(), m_bytes.begin());
    }
    bool startsWith(std::string_view prefix) const
    {
        return has(0, prefix.size()) &&
               std::equal(prefix.begin(), prefix.end(), m_bytes.begin(),
                          [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

bool isNetpbmSpace(std::uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A PNG is a signature and chunks: a 4-byte length, a 4-byte type, the data and a 4-byte CRC; the IEND
// chunk ends it.
Completeness pngCompleteness(const Bytes& png)
{
    constexpr std::uint32_t kLongestChunk = 0x7FFFFFFF;
    constexpr std::uint64_t kChunkFrame = 12;
    std::uint64_t pos = kPngSignature.size();
    while (true) {
        if (!png.has(pos, 8))
            return Completeness::CutShort;
        const std::uint32_t length = png.bigEndian(pos, 4);
        if (length > kLongestChunk)
            return Completeness::Damaged;
        const bool last = png.bigEndian(pos + 4, 4) == 0x49454E44; // "IEND"
        if (!png.has(pos, kChunkFrame + length))
            return Completeness::CutShort;
        if (last)
            return Completeness::Whole;
        pos += kChunkFrame + length;
    }
}

// A JPEG is a sequence of markers (0xFF, any number of fill bytes 0xFF, a code); most are followed by a
// segment that gives its own length. After a start-of-scan segment come entropy-coded data, in which 0xFF
// appears only before 0x00 or a restart code; the end-of-image marker ends the file.
Completeness jpegCompleteness(const Bytes& jpeg)
{
    constexpr std::uint8_t kMarker = 0xFF, kEndOfImage = 0xD9, kStartOfScan = 0xDA, kStartOfImage = 0xD8;
    constexpr std::uint8_t kFirstRestart = 0xD0, kLastRestart = 0xD7, kTemporary = 0x01, kStuffed = 0x00;
    const auto standsAlone = [&](std::uint8_t code) {
        return (code >= kFirstRestart && code <= kLastRestart) || code == kTemporary || code == kStartOfImage;
    };
    std::uint64_t pos = 2;
    while (true) {
        if (!jpeg.has(pos, 1))
            return Completeness::CutShort;
        if (jpeg.at(pos) != kMarker)
            return Completeness::Damaged;
        while (jpeg.has(pos, 1) && jpeg.at(pos) == kMarker)
            ++pos;
        if (!jpeg.has(pos, 1))
            return Completeness::CutShort;
        const std::uint8_t code = jpeg.at(pos++);
        if (code == kEndOfImage)
            return Completeness::Whole;
        if (code == kStuffed)
            return Completeness::Damaged;
        if (standsAlone(code))
            continue;
        if (!jpeg.has(pos, 2))
            return Completeness::CutShort;
        const std::uint32_t length = jpeg.bigEndian(pos, 2);
        if (length < 2)
            return Completeness::Damaged;
        if (!jpeg.has(pos, length))
            return Completeness::CutShort;
        pos += length;
        if (code != kStartOfScan)
            continue;
        // The scan's data run to the next marker that is neither a stuffed 0xFF nor a restart.
        while (true) {
            if (!jpeg.has(pos, 1))
                return Completeness::CutShort;
            if (jpeg.at(pos) != kMarker) {
                ++pos;
                continue;
            }
            std::uint64_t next = pos + 1;
            while (jpeg.has(next, 1) && jpeg.at(next) == kMarker)
                ++next;
            if (!jpeg.has(next, 1))
                return Completeness::CutShort;
            const std::uint8_t after = jpeg.at(next);
            if (after == kStuffed || (after >= kFirstRestart && after <= kLastRestart)) {
                pos = next + 1;
                continue;
            }
            pos = next - 1; // the last 0xFF before the code: the outer loop reads the marker
            break;
        }
    }
}

// A GIF is a header, a logical screen descriptor with an optional colour table, then blocks: extensions
// (0x21) and images (0x2C) made of sub-blocks that a zero length ends, and the trailer (0x3B).
Completeness gifCompleteness(const Bytes& gif)
{
    constexpr std::uint64_t kScreenEnd = 13, kImageDescriptor = 9;
    constexpr std::uint8_t kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B, kHasColourTable = 0x80;
    const auto colourTableSize = [](std::uint8_t flags) {
        return (flags & kHasColourTable) != 0 ? std::uint64_t(3) << ((flags & 0x07u) + 1) : 0;
    };
    if (!gif.has(0, kScreenEnd))
        return Completeness::CutShort;
    std::uint64_t pos = kScreenEnd + colourTableSize(gif.at(10));
    // Skips the sub-blocks from pos; false when the data end first.
    const auto skipSubBlocks = [&] {
        while (true) {
            if (!gif.has(pos, 1))
                return false;
            const std::uint8_t length = gif.at(pos++);
            if (length == 0)
                return true;
            if (!gif.has(pos, length))
                return false;
            pos += length;
        }
    };
    while (true) {
        if (!gif.has(pos, 1))
            return Completeness::CutShort;
        const std::uint8_t block = gif.at(pos++);
        if (block == kTrailer)
            return Completeness::Whole;
        if (block == kExtension) {
            ++pos; // the label
        } else if (block == kImage) {
            if (!gif.has(pos, kImageDescriptor))
                return Completeness::CutShort;
            pos += kImageDescriptor + colourTableSize(gif.at(pos + kImageDescriptor - 1));
            ++pos; // the LZW code size
        } else {
            return Completeness::Damaged;
        }
        if (!skipSubBlocks())
            return Completeness::CutShort;
    }
}

// The run-length data of an RLE8 or RLE4 bitmap, from `pos` up to their end-of-bitmap code.
Completeness bmpRunLengthCompleteness(const Bytes& bmp, std::uint64_t pos, bool fourBit)
{
    constexpr std::uint8_t kEscape = 0, kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2;
    while (true) {
        if (!bmp.has(pos, 2))
            return Completeness::CutShort;
        const std::uint8_t count = bmp.at(pos);
        const std::uint8_t code = bmp.at(pos + 1);
        pos += 2;
        if (count != kEscape || code == kEndOfLine)
            continue;
        if (code == kEndOfBitmap)
            return Completeness::Whole;
        std::uint64_t skip = 2; // a delta's two offsets
        if (code != kDelta) {
            // An absolute run of `code` pixels, padded to a 16-bit boundary.
            skip = fourBit ? (code + 1u) / 2 : code;
            skip += skip & 1;
        }
        if (!bmp.has(pos, skip))
            return Completeness::CutShort;
        pos += skip;
    }
}

// What a BMP's headers say about its pixels.
struct BmpLayout
{
    std::uint64_t pixelsStart = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: the top row comes first
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = 0;

    static constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

    bool uncompressed() const
    {
        return compression == kRgb || compression == kBitFields || compression == kAlphaBitFields;
    }
    // A row's pixels in bytes, and the same padded to a multiple of 4 bytes.
    std::uint64_t rowBytes() const { return (std::uint64_t(width) * bitsPerPixel + 7) / 8; }
    std::uint64_t paddedRowBytes() const { return (std::uint64_t(width) * bitsPerPixel + 31) / 32 * 4; }
    std::uint64_t rows() const { return std::uint64_t(std::abs(height)); }
};

// A BMP is a file header (whose last field is where the pixels start), an information header and rows of
// pixels. nullopt when the headers are cut short.
std::optional<BmpLayout> bmpLayout(const Bytes& bmp)
{
    if (!bmp.has(0, kBmpFileHeaderSize + 4))
        return std::nullopt;
    BmpLayout layout;
    layout.pixelsStart = bmp.littleEndian(10, 4);
    if (bmp.littleEndian(kBmpFileHeaderSize, 4) == kBmpCoreHeaderSize) {
        if (!bmp.has(kBmpFileHeaderSize, kBmpCoreHeaderSize))
            return std::nullopt;
        layout.width = bmp.littleEndian(18, 2);
        layout.height = bmp.littleEndian(20, 2);
        layout.bitsPerPixel = bmp.littleEndian(24, 2);
        return layout;
    }
    if (!bmp.has(kBmpFileHeaderSize, kBmpInfoHeaderSize))
        return std::nullopt;
    layout.width = static_cast<std::int32_t>(bmp.littleEndian(18, 4));
    layout.height = static_cast<std::int32_t>(bmp.littleEndian(22, 4));
    layout.bitsPerPixel = bmp.littleEndian(28, 2);
    layout.compression = bmp.littleEndian(30, 4);
    return layout;
}

// Nothing marks the end of a BMP's rows, so the rows that its header announces must all be there.
Completeness bmpCompleteness(const Bytes& bmp)
{
    const std::optional<BmpLayout> layout = bmpLayout(bmp);
    if (!layout)
        return Completeness::CutShort;
    if (layout->width <= 0 || layout->height == 0)
        return Completeness::Damaged;
    if (layout->compression == BmpLayout::kRle8 || layout->compression == BmpLayout::kRle4)
        return bmpRunLengthCompleteness(bmp, layout->pixelsStart, layout->compression == BmpLayout::kRle4);
    if (!layout->uncompressed())
        return Completeness::Whole; // compressed otherwise: its reader decides
    constexpr std::array<std::uint32_t, 7> kDepths{1, 2, 4, 8, 16, 24, 32};
    if (std::find(kDepths.begin(), kDepths.end(), layout->bitsPerPixel) == kDepths.end())
        return Completeness::Damaged;
    return bmp.has(layout->pixelsStart, layout->paddedRowBytes() * layout->rows()) ? Completeness::Whole
                                                                                    : Completeness::CutShort;
}

} // namespace

std::optional<PictureFormat> pictureFormat(std::span<const std::uint8_t> bytes)
{
    const Bytes file(bytes);
    if (file.startsWith(kPngSignature))
        return PictureFormat::Png;
    if (file.startsWith(kJpegStart))
        return PictureFormat::Jpeg;
    if (file.startsWith(kGif87) || file.startsWith(kGif89))
        return PictureFormat::Gif;
    // "BM" alone begins many texts: the information header's size must be one of the known ones too.
    if (file.startsWith(kBmpMark) && file.has(0, kBmpFileHeaderSize + 4) &&
        std::find(kBmpHeaderSizes.begin(), kBmpHeaderSizes.end(), file.littleEndian(kBmpFileHeaderSize, 4)) !=
            kBmpHeaderSizes.end())
        return PictureFormat::Bmp;
    if (file.has(0, 3) && file.at(0) == 'P' && isNetpbmSpace(file.at(2))) {
        switch (file.at(1)) {
        case '1':
        case '4':
            return PictureFormat::Pbm;
        case '2':
        case '5':
            return PictureFormat::Pgm;
        case '3':
        case '6':
            return PictureFormat::Ppm;
        default:
            break;
        }
    }
    return std::nullopt;
}

std::string_view formatName(PictureFormat format)
{
    // In the order of PictureFormat.
    constexpr std::array<std::string_view, 7> kNames{"PNG", "JPEG", "GIF", "BMP", "PBM", "PGM", "PPM"};
    return kNames.at(static_cast<std::size_t>(format));
}

Completeness completeness(PictureFormat format, std::span<const std::uint8_t> bytes)
{
    const Bytes file(bytes);
    switch (format) {
    case PictureFormat::Png:
        return pngCompleteness(file);
    case PictureFormat::Jpeg:
        return jpegCompleteness(file);
    case PictureFormat::Gif:
        return gifCompleteness(file);
    case PictureFormat::Bmp:
        return bmpCompleteness(file);
    case PictureFormat::Pbm:
    case PictureFormat::Pgm:
    case PictureFormat::Ppm:
        break;
    }
    return Completeness::Whole;
}

void clearBmpRowPadding(std::span<std::uint8_t> bmp)
{
    const Bytes file(bmp);
    if (pictureFormat(bmp) != PictureFormat::Bmp || bmpCompleteness(file) != Completeness::Whole)
        return;
    const std::optional<BmpLayout> layout = bmpLayout(file);
    if (!layout->uncompressed())
        return;
    for (std::uint64_t row = 0; row < layout->rows(); ++row) {
        const std::uint64_t start = layout->pixelsStart + row * layout->paddedRowBytes();
        std::fill(bmp.begin() + std::ptrdiff_t(start + layout->rowBytes()),
                  bmp.begin() + std::ptrdiff_t(start + layout->paddedRowBytes()), std::uint8_t(0));
    }
}

} // namespace vz::lab
