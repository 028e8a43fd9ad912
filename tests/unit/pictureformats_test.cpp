#include "lab/rules/pictureformats.h"

#include "unitrows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

// The file's own names: the unit tests build as one unit.
namespace pictureformats_tests {

using vz::lab::Completeness;
using vz::lab::PictureFormat;
using Bytes = std::vector<std::uint8_t>;

Bytes operator+(Bytes bytes, const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

Bytes text(std::string_view chars)
{
    return Bytes(chars.begin(), chars.end());
}

Bytes littleEndian32(std::uint32_t value)
{
    return {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
}

// --- small files written out by hand, byte by byte -------------------------------------------------------

const Bytes kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A chunk with its big-endian length; the walk reads no CRC, so it is left 0.
Bytes pngChunk(std::string_view type, const Bytes& data)
{
    const auto length = std::uint32_t(data.size());
    return Bytes{std::uint8_t(length >> 24), std::uint8_t(length >> 16), std::uint8_t(length >> 8), std::uint8_t(length)} +
           text(type) + data + Bytes{0, 0, 0, 0};
}

Bytes pngFile()
{
    return kPngSignature + pngChunk("IHDR", Bytes(13, 1)) + pngChunk("IDAT", Bytes(300, 0xFF)) + pngChunk("IEND", {});
}

// Start of image; an APP0 segment; a scan whose data hold a stuffed 0xFF and a restart marker; a table
// between scans; a second scan; fill bytes before the end-of-image marker.
Bytes jpegFile()
{
    return Bytes{0xFF, 0xD8} + Bytes{0xFF, 0xE0, 0x00, 0x06} + text("JFIF") +
           Bytes{0xFF, 0xDA, 0x00, 0x04, 0x01, 0x02} + Bytes{0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD0, 0x78} +
           Bytes{0xFF, 0xC4, 0x00, 0x03, 0x00} + Bytes{0xFF, 0xDA, 0x00, 0x02} + Bytes{0x9A, 0xBC} +
           Bytes{0xFF, 0xFF, 0xD9};
}

// A 1 x 1 GIF with a two-colour table, a graphic control extension, one image and the trailer.
Bytes gifFile()
{
    return text("GIF89a") + Bytes{1, 0, 1, 0, 0x80, 0, 0} + Bytes{0, 0, 0, 255, 255, 255} +
           Bytes{0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00} + Bytes{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00} +
           Bytes{0x02, 0x02, 0x44, 0x01, 0x00} + Bytes{0x3B};
}

// A BMP with the 40-byte information header: width, height, bits per pixel, compression, then `pixels`.
Bytes bmpFile(std::int32_t width, std::int32_t height, std::uint16_t bitsPerPixel, std::uint32_t compression,
              const Bytes& pixels)
{
    const std::uint32_t start = 14 + 40;
    return text("BM") + littleEndian32(start + std::uint32_t(pixels.size())) + Bytes{0, 0, 0, 0} + littleEndian32(start) +
           littleEndian32(40) + littleEndian32(std::uint32_t(width)) + littleEndian32(std::uint32_t(height)) +
           Bytes{1, 0, std::uint8_t(bitsPerPixel), std::uint8_t(bitsPerPixel >> 8)} + littleEndian32(compression) +
           Bytes(20, 0) + pixels;
}

// 3 x 2 pixels of 24 bits: rows of 9 bytes padded to 12, bottom row first.
Bytes bmp24File()
{
    return bmpFile(3, 2, 24, 0, Bytes(24, 0x80));
}

// The same picture stored top row first (a negative height).
Bytes bmpTopDownFile()
{
    return bmpFile(3, -2, 24, 0, Bytes(24, 0x80));
}

// The OS/2 header of 12 bytes: 16-bit width and height. 2 x 2 pixels of 8 bits and 2 palette entries.
Bytes bmpCoreFile()
{
    const Bytes palette{0, 0, 0, 255, 255, 255};
    const std::uint32_t start = 14 + 12 + std::uint32_t(palette.size());
    return text("BM") + littleEndian32(start + 8) + Bytes{0, 0, 0, 0} + littleEndian32(start) + littleEndian32(12) +
           Bytes{2, 0, 2, 0, 1, 0, 8, 0} + palette + Bytes(8, 1);
}

// Run-length coded 8-bit pixels: a run, an absolute run of 3 (padded to 4 bytes), an end of line, a delta,
// the end of the bitmap.
Bytes bmpRle8File()
{
    return bmpFile(8, 2, 8, 1, Bytes{0x04, 0x07, 0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00,
                                     0x00, 0x01});
}

// Run-length coded 4-bit pixels: an absolute run of 5 pixels takes 3 bytes, padded to 4.
Bytes bmpRle4File()
{
    return bmpFile(8, 1, 4, 2, Bytes{0x00, 0x05, 0x12, 0x34, 0x50, 0x00, 0x03, 0x11, 0x00, 0x01});
}

// --- telling formats apart -----------------------------------------------------------------------------

struct FormatRow
{
    const char* name;
    Bytes bytes;
    std::optional<PictureFormat> format;
};

void PrintTo(const FormatRow& row, std::ostream* os) { *os << row.name; }

std::vector<FormatRow> formatRows()
{
    return {
        {"Png", pngFile(), PictureFormat::Png},
        {"Jpeg", jpegFile(), PictureFormat::Jpeg},
        {"Gif89", gifFile(), PictureFormat::Gif},
        {"Gif87", text("GIF87a") + Bytes(7, 0), PictureFormat::Gif},
        {"Bmp", bmp24File(), PictureFormat::Bmp},
        {"BmpOs2", bmpCoreFile(), PictureFormat::Bmp},
        {"PlainPbm", text("P1\n1 1\n0\n"), PictureFormat::Pbm},
        {"RawPbm", text("P4 8 1 x"), PictureFormat::Pbm},
        {"PlainPgm", text("P2\t1 1 255 0"), PictureFormat::Pgm},
        {"RawPgm", text("P5\n1 1\n255\n\x01"), PictureFormat::Pgm},
        {"PlainPpm", text("P3\r\n1 1 255 0 0 0"), PictureFormat::Ppm},
        {"RawPpm", text("P6\n1 1\n255\nabc"), PictureFormat::Ppm},
        {"Empty", {}, std::nullopt},
        {"Text", text("Hello, this is a letter.\n"), std::nullopt},
        {"TextBeginningWithBM", text("BMW cars and more words"), std::nullopt},
        {"PamIsNotRead", text("P7\nWIDTH 1\n"), std::nullopt},
        {"PWithoutSpace", text("P5x"), std::nullopt},
        {"PngSignatureCut", Bytes(kPngSignature.begin(), kPngSignature.end() - 1), std::nullopt},
        {"JpegStartAlone", Bytes{0xFF, 0xD8}, std::nullopt},
        {"GifOtherVersion", text("GIF90a") + Bytes(7, 0), std::nullopt},
    };
}

class FormatFromFirstBytes : public testing::TestWithParam<FormatRow>
{};

TEST_P(FormatFromFirstBytes, IsTold)
{
    EXPECT_EQ(vz::lab::pictureFormat(GetParam().bytes), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(PictureFormat, FormatFromFirstBytes, testing::ValuesIn(formatRows()),
                         vz::test::rowName<FormatRow>);

// --- whole, cut short or damaged -----------------------------------------------------------------------

// A file of a format, by name.
struct FileRow
{
    const char* name;
    PictureFormat format;
    Bytes bytes;
};

void PrintTo(const FileRow& row, std::ostream* os) { *os << row.name; }

std::vector<FileRow> wholeRows()
{
    return {
        {"Png", PictureFormat::Png, pngFile()},
        {"Jpeg", PictureFormat::Jpeg, jpegFile()},
        {"Gif", PictureFormat::Gif, gifFile()},
        {"Bmp24", PictureFormat::Bmp, bmp24File()},
        {"BmpTopDown", PictureFormat::Bmp, bmpTopDownFile()},
        {"BmpOs2", PictureFormat::Bmp, bmpCoreFile()},
        {"BmpRle8", PictureFormat::Bmp, bmpRle8File()},
        {"BmpRle4", PictureFormat::Bmp, bmpRle4File()},
    };
}

class WholeFile : public testing::TestWithParam<FileRow>
{};

// A whole file is whole, also with bytes after its end, and each of its beginnings is cut short.
TEST_P(WholeFile, IsWholeAndEveryBeginningOfItIsCutShort)
{
    const FileRow& row = GetParam();
    EXPECT_EQ(vz::lab::completeness(row.format, row.bytes), Completeness::Whole);
    EXPECT_EQ(vz::lab::completeness(row.format, row.bytes + text("trailing bytes")), Completeness::Whole);
    for (std::size_t size = 0; size < row.bytes.size(); ++size) {
        const Bytes beginning(row.bytes.begin(), row.bytes.begin() + std::ptrdiff_t(size));
        EXPECT_EQ(vz::lab::completeness(row.format, beginning), Completeness::CutShort) << size << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Completeness, WholeFile, testing::ValuesIn(wholeRows()), vz::test::rowName<FileRow>);

std::vector<FileRow> damagedRows()
{
    return {
        {"PngChunkLongerThanAllowed", PictureFormat::Png, kPngSignature + Bytes{0x80, 0, 0, 0} + text("IDAT") + Bytes(20, 0)},
        {"JpegNoMarkerAfterStart", PictureFormat::Jpeg, Bytes{0xFF, 0xD8, 0x12, 0x34, 0xFF, 0xD9}},
        {"JpegSegmentTooShort", PictureFormat::Jpeg, Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xD9}},
        {"JpegStuffedZeroOutsideAScan", PictureFormat::Jpeg, Bytes{0xFF, 0xD8, 0xFF, 0x00, 0xFF, 0xD9}},
        {"GifUnknownBlock", PictureFormat::Gif, text("GIF89a") + Bytes{1, 0, 1, 0, 0, 0, 0} + Bytes{0x99, 0x3B}},
        {"BmpNoWidth", PictureFormat::Bmp, bmpFile(0, 2, 24, 0, Bytes(24, 0))},
        {"BmpNoHeight", PictureFormat::Bmp, bmpFile(3, 0, 24, 0, Bytes(24, 0))},
        {"BmpNoSuchDepth", PictureFormat::Bmp, bmpFile(3, 2, 3, 0, Bytes(24, 0))},
    };
}

class DamagedFile : public testing::TestWithParam<FileRow>
{};

TEST_P(DamagedFile, IsDamaged)
{
    EXPECT_EQ(vz::lab::completeness(GetParam().format, GetParam().bytes), Completeness::Damaged);
}

INSTANTIATE_TEST_SUITE_P(Completeness, DamagedFile, testing::ValuesIn(damagedRows()), vz::test::rowName<FileRow>);

// --- the padding of a BMP's rows ------------------------------------------------------------------------

// 3 pixels of 24 bits take 9 bytes a row, padded to 12: the 3 padding bytes of each row become 0 and the
// pixels stay as they were.
TEST(ClearBmpRowPadding, ZeroesOnlyThePadding)
{
    Bytes bmp = bmp24File();
    vz::lab::clearBmpRowPadding(bmp);
    Bytes expected = bmp24File();
    for (const std::size_t row : {0u, 1u})
        std::fill_n(expected.begin() + std::ptrdiff_t(54 + 12 * row + 9), 3, 0);
    EXPECT_EQ(bmp, expected);

    Bytes cutShort = bmp24File();
    cutShort.pop_back();
    for (Bytes other : {pngFile(), jpegFile(), bmpRle8File(), cutShort}) {
        const Bytes before = other;
        vz::lab::clearBmpRowPadding(other);
        EXPECT_EQ(other, before) << "only a whole, uncompressed BMP changes";
    }
}

} // namespace pictureformats_tests
