/*
 * Checks how pictures are opened into a 10 x 10 LevelGrid and saved from one, through real files
 * and through bytes in memory. Helpers build the inputs, with Qt's writers where they suffice and
 * byte by byte for GIFs and for PNGs whose header announces more than they hold. Tables of rows
 * feed the parameterised tests: one table pairs bytes with the levels they must give, others pair
 * input with the exact wording of a refusal. Tests that touch the disk share a fixture that owns a
 * temporary folder, so each test starts with an empty one. The saving tests also look at what is
 * left in that folder after a failure.
 */
#include "lab/files/picturefiles.h"

#include "lab/rules/hiding.h"
#include "unitpictures.h"
#include "unitrows.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <vector>

// The file's own names: the unit tests build as one unit.
namespace picturefiles_tests {

using vz::LevelGrid;

// --- pictures written for the tests --------------------------------------------------------------------

// 20 x 20 pixels in blocks of 2 x 2, block (row, column) at level 25 * row + column: shrunk to the grid,
// each cell holds its block's level exactly.
int blockLevel(int row, int column)
{
    // The largest level is 25 * 9 + 9 = 234, so the levels fit a byte. Neighbours in a row differ
    // by 1 and neighbours in a column by 25, so a swapped row and column or an error of a single
    // level shows up.
    return 25 * row + column;
}

QImage blocksImage(QImage::Format format)
{
    // Painted in RGB32 and converted at the end, because setPixel takes a colour here but a
    // palette index in an indexed format such as Format_Indexed8.
    QImage image(20, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const int level = blockLevel(y / 2, x / 2);
            image.setPixel(x, y, qRgb(level, level, level));
        }
    }
    // Red, green and blue are equal in each pixel, so turning the picture grey does not shift a
    // level.
    return image.convertToFormat(format);
}

LevelGrid blocksLevels()
{
    LevelGrid levels;
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column)
            levels.set(row, column, static_cast<std::uint8_t>(blockLevel(row, column)));
    }
    return levels;
}

// Gives the bytes of the picture as Qt's own writer makes them; quality -1 leaves the choice to
// the format's writer. A failed write is reported with EXPECT_TRUE, since ASSERT_TRUE cannot be
// used in a function that returns a value.
QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

// A GIF of a grey picture, written by hand (Qt writes none): a palette of the 256 greys, and LZW codes of 9
// bits, one per pixel, with a clear code every 100 pixels so that the code size never grows.
QByteArray gifOf(const QImage& grey)
{
    // The parts must follow in this order: signature, screen size and flags, palette, image
    // descriptor, LZW data in blocks, trailer.
    QByteArray gif("GIF89a");
    // GIF stores its 16-bit numbers low byte first: 20 becomes 0x14 0x00.
    const auto add16 = [&](int value) {
        gif += char(value & 0xFF);
        gif += char(value >> 8);
    };
    add16(grey.width());
    add16(grey.height());
    gif += char(0xF7); // a global table of 256 colours
    gif += char(0);
    gif += char(0);
    // Palette entry n is the grey n, so a pixel's level can be written directly as its colour
    // index.
    for (int level = 0; level < 256; ++level)
        gif += QByteArray(3, char(level));
    gif += char(0x2C);
    add16(0);
    add16(0);
    add16(grey.width());
    add16(grey.height());
    // Flags of the image: no palette of its own, and rows in plain order rather than interlaced.
    gif += char(0);
    gif += char(8); // the LZW code size
    // The two codes just above the 256 colours: one empties the decoder's table, the other ends
    // the data. New table entries start at 258.
    constexpr int kClear = 256, kEnd = 257;
    std::vector<int> codes{kClear};
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            // Reads one byte per pixel, so the picture must be in an 8-bit format such as
            // Format_Grayscale8.
            codes.push_back(grey.constScanLine(y)[x]);
            // A decoder adds one entry for each code after the first that follows a clear, so 100
            // pixels add 99 entries, 258 to 356. That stays below 512, where codes would widen to
            // 10 bits and the fixed 9-bit packing would no longer match.
            if ((y * grey.width() + x + 1) % 100 == 0)
                codes.push_back(kClear);
        }
    }
    codes.push_back(kEnd);
    QByteArray data;
    unsigned pending = 0;
    int pendingBits = 0;
    for (const int code : codes) {
        // Codes are packed from the lowest bit up. The first code, 256, gives the byte 0x00 and
        // leaves one bit, a 1; the next code is placed above that bit. At most 7 bits wait between
        // codes, so pending holds no more than 16.
        pending |= unsigned(code) << pendingBits;
        for (pendingBits += 9; pendingBits >= 8; pendingBits -= 8, pending >>= 8)
            data += char(pending & 0xFF);
    }
    // The last bits go out in a byte filled up with zeros. A 20 x 20 picture has 400 pixels, 5
    // clear codes and 1 end code: 406 * 9 = 3654 bits, or 456 whole bytes and 6 bits over.
    if (pendingBits > 0)
        data += char(pending & 0xFF);
    // The length of a data block is a single byte, so the data are cut into blocks of at most 255:
    // 457 bytes become 255 and 202.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif += char(block.size());
        gif += block;
    }
    // A block of length zero ends the image data; the byte after it, 0x3B, ends the file.
    gif += char(0);
    gif += char(0x3B);
    return gif;
}

// The CRC of PNG chunks (ISO 3309), bit by bit.
std::uint32_t pngCrc(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // The cast matters where char is signed: 0x89 would otherwise widen to 0xFFFFFF89 and flip
        // the upper 24 bits as well.
        crc ^= static_cast<std::uint8_t>(c);
        // When the lowest bit is 1, 0u - 1u is all ones and the polynomial is mixed in; when it is
        // 0 the mask is zero and the step is only a shift.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian32(std::uint32_t value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    // The length is passed because the bytes may hold zeros: 20 is 00 00 00 14, and without a
    // length the array would end at the first zero.
    return QByteArray(bytes, sizeof bytes);
}

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    // The checksum covers the type and the data, while the length written in front counts the data
    // alone.
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian32(std::uint32_t(data.size())) + typed + bigEndian32(pngCrc(typed));
}

// A whole, well-formed PNG whose header announces width x height grey pixels, but whose one IDAT chunk
// holds only a few bytes: read from its header, it is refused before anything is unpacked.
QByteArray pngAnnouncing(std::uint32_t width, std::uint32_t height)
{
    // After the size come bit depth 8, colour type 0 (grey), and zeros for compression, filter and
    // interlacing. The checksums are right, so the announced size is what a reader has to object
    // to.
    const QByteArray header = bigEndian32(width) + bigEndian32(height) + QByteArray("\x08\x00\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", QByteArray("\x78\x9C\x03\x00", 4)) + pngChunk("IEND", {});
}

QByteArray firstHalf(const QByteArray& bytes)
{
    return bytes.left(bytes.size() / 2);
}

// --- a folder for each test ----------------------------------------------------------------------------

class PictureFiles : public testing::Test
{
protected:
    QString path(const QString& name) const { return m_folder.filePath(name); }

    // Writes the bytes and returns the full path. The file is closed when the function returns, so
    // the content is on its way out of Qt's buffer before a test opens the path.
    QString written(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        EXPECT_EQ(file.write(bytes), bytes.size());
        return file.fileName();
    }

    // A file that cannot be opened gives an empty array, the same as an empty file, so compare the
    // result with content that is not empty.
    QByteArray contents(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
    // would be noticed. The names come sorted, which lets the tests compare with a fixed list.
    QStringList entries() const { return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

private:
    // Removed with its contents when the fixture is destroyed; GoogleTest makes a new fixture for
    // each test.
    QTemporaryDir m_folder;
};

// --- opening -------------------------------------------------------------------------------------------

struct OpenRow
{
    const char* name;
    const char* fileName;
    // A function rather than finished bytes, so that encoding, and a failure in it, happens inside
    // the test that uses the row.
    std::function<QByteArray()> bytes;
    LevelGrid levels;
    int tolerance; // how far a lossy format may move a level
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const OpenRow& row, std::ostream* os) { *os << row.name; }

std::vector<OpenRow> openRows()
{
    // Cells whose row and column add up to an even number are black. The mono picture below gives
    // the same blocks the index 1, which its colour table makes black.
    LevelGrid checkerboard;
    for (int n = 1; n <= vz::kCellCount; ++n)
        checkerboard.set(n, (vz::cellPlace(n).row + vz::cellPlace(n).column) % 2 == 0 ? 0 : 255);
    const auto monoCheckerboard = [] {
        QImage image(20, 20, QImage::Format_Mono);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x)
                image.setPixel(x, y, (x / 2 + y / 2) % 2 == 0 ? 1 : 0); // Format_Mono: 1 is black
        }
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        return image;
    };
    const auto plainPgm = [] {
        // The comment line in the header is deliberate: the plain form allows it, and the opener
        // has to skip it.
        QByteArray pgm("P2\n# blocks of 2 x 2\n20 20\n255\n");
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x)
                pgm += QByteArray::number(blockLevel(y / 2, x / 2)) + (x == 19 ? "\n" : " ");
        }
        return pgm;
    };
    // Every pixel transparent: laid over white, the picture is white whatever its colours.
    QImage transparent(20, 20, QImage::Format_ARGB32);
    // The hidden red of 200 matters: an opener that ignored the alpha channel would give a level
    // other than 255.
    transparent.fill(qRgba(200, 0, 0, 0));
    // Half-transparent black: 255 * (1 - 128/255) = 127.
    QImage halfBlack(20, 20, QImage::Format_ARGB32);
    halfBlack.fill(qRgba(0, 0, 0, 128));
    // The lambdas that use local pictures or helpers capture them by value, because they run after
    // this function has returned. Only the JPEG row has a tolerance, 3 levels at quality 95; the
    // others must match exactly.
    return {
        {"GreyPng", "picture.png", [] { return encoded(blocksImage(QImage::Format_Grayscale8), "png"); }, blocksLevels(), 0},
        {"ColourPng", "picture.png", [] { return encoded(blocksImage(QImage::Format_RGB32), "png"); }, blocksLevels(), 0},
        {"SixteenBitPng", "picture.png", [] { return encoded(blocksImage(QImage::Format_Grayscale16), "png"); },
         blocksLevels(), 0},
        {"TransparentPng", "picture.png", [=] { return encoded(transparent, "png"); }, vz::test::uniformPicture(255), 0},
        {"HalfTransparentPng", "picture.png", [=] { return encoded(halfBlack, "png"); }, vz::test::uniformPicture(127), 0},
        {"Bmp24", "picture.bmp", [] { return encoded(blocksImage(QImage::Format_RGB32), "bmp"); }, blocksLevels(), 0},
        {"Bmp8", "picture.bmp", [] { return encoded(blocksImage(QImage::Format_Indexed8), "bmp"); }, blocksLevels(), 0},
        {"RawPgm", "picture.pgm", [] { return encoded(blocksImage(QImage::Format_Grayscale8), "pgm"); }, blocksLevels(), 0},
        {"PlainPgm", "picture.pgm", plainPgm, blocksLevels(), 0},
        {"RawPpm", "picture.ppm", [] { return encoded(blocksImage(QImage::Format_RGB32), "ppm"); }, blocksLevels(), 0},
        {"RawPbm", "picture.pbm", [=] { return encoded(monoCheckerboard(), "pbm"); }, checkerboard, 0},
        {"Gif", "picture.gif", [] { return gifOf(blocksImage(QImage::Format_Grayscale8)); }, blocksLevels(), 0},
        {"Jpeg", "picture.jpg", [] { return encoded(blocksImage(QImage::Format_Grayscale8), "jpeg", 95); },
         blocksLevels(), 3},
        // The name does not decide the format: the first bytes do.
        {"PngNamedJpeg", "picture.jpg", [] { return encoded(blocksImage(QImage::Format_Grayscale8), "png"); },
         blocksLevels(), 0},
    };
}

class OpenPicture : public PictureFiles, public testing::WithParamInterface<OpenRow>
{};

// The same levels from the file and from its bytes.
TEST_P(OpenPicture, GivesTheAreaAverageInGrey)
{
    const OpenRow& row = GetParam();
    // Made once, so the file and the memory version start from identical bytes.
    const QByteArray bytes = row.bytes();
    const vz::lab::Result<LevelGrid> fromFile =
        vz::lab::openPictureFile(written(QString::fromLatin1(row.fileName), bytes));
    ASSERT_TRUE(fromFile) << fromFile.error().reason;
    const vz::lab::Result<LevelGrid> fromBytes = vz::lab::openPictureBytes(bytes);
    ASSERT_TRUE(fromBytes) << fromBytes.error().reason;
    EXPECT_EQ(*fromBytes, *fromFile);
    for (int n = 1; n <= vz::kCellCount; ++n)
        EXPECT_NEAR(fromFile->at(n), row.levels.at(n), row.tolerance) << "cell " << n;
}

INSTANTIATE_TEST_SUITE_P(PictureFiles, OpenPicture, testing::ValuesIn(openRows()), vz::test::rowName<OpenRow>);

struct RefusalRow
{
    const char* name;
    const char* fileName;
    std::function<QByteArray()> bytes;
    // The whole text is compared, so a change of wording in the program needs the same change
    // here.
    std::string reason;
};

void PrintTo(const RefusalRow& row, std::ostream* os) { *os << row.name; }

std::vector<RefusalRow> refusalRows()
{
    const auto png = [] { return encoded(blocksImage(QImage::Format_Grayscale8), "png"); };
    const auto jpeg = [] { return encoded(blocksImage(QImage::Format_Grayscale8), "jpeg"); };
    const auto gif = [] { return gifOf(blocksImage(QImage::Format_Grayscale8)); };
    const auto bmp = [] { return encoded(blocksImage(QImage::Format_RGB32), "bmp"); };
    const auto pgm = [] { return encoded(blocksImage(QImage::Format_Grayscale8), "pgm"); };
    // Follows the name of the format. A PGM that ends early gets this text, whereas a PNG, JPEG,
    // GIF or BMP that ends early is reported as cut short.
    const std::string cannotBeRead = " picture in the file is damaged or too large, and cannot be read.";
    // 20000 x 20000 is 400 million pixels, and 10000 x 5001 is 50,010,000, just 10,000 over the
    // bound. The odd GIF has a 1 x 1 screen without a palette, then 0x99 where a block should
    // begin. Literals with zero bytes carry their length, and \xC3\x97 is the multiplication sign
    // in UTF-8.
    return {
        {"Empty", "empty.png", [] { return QByteArray(); }, "The file is empty."},
        {"TextNamedPng", "letter.png", [] { return QByteArray("Dear students,\nthis is no picture.\n"); },
         "The file is not a picture that this program opens: it is none of PNG, JPEG, GIF, BMP, PBM, PGM or PPM."},
        {"PngCutInHalf", "half.png", [=] { return firstHalf(png()); },
         "The file is cut short: the PNG picture in it breaks off before its end."},
        {"PngWithoutItsLastByte", "short.png", [=] { return png().chopped(1); },
         "The file is cut short: the PNG picture in it breaks off before its end."},
        {"JpegCutInHalf", "half.jpg", [=] { return firstHalf(jpeg()); },
         "The file is cut short: the JPEG picture in it breaks off before its end."},
        {"GifCutInHalf", "half.gif", [=] { return firstHalf(gif()); },
         "The file is cut short: the GIF picture in it breaks off before its end."},
        {"BmpCutInHalf", "half.bmp", [=] { return firstHalf(bmp()); },
         "The file is cut short: the BMP picture in it breaks off before its end."},
        {"RawPgmCutInHalf", "half.pgm", [=] { return firstHalf(pgm()); }, "The PGM" + cannotBeRead},
        {"PlainPgmCutShort", "short.pgm", [] { return QByteArray("P2\n4 4\n255\n1 2 3 4\n5 6 7 8\n9 10"); },
         "The PGM" + cannotBeRead},
        {"PngDataGarbled", "garbled.png", [=] {
             QByteArray bytes = png();
             // Starts beyond the signature and the IHDR chunk, which fill the first 33 bytes, so
             // format and size still read correctly. XOR with a value that is not zero changes
             // each of the 20 bytes, and the length stays the same, so the file does not count as
             // cut short.
             for (qsizetype at = 60; at < 80; ++at)
                 bytes[at] = char(bytes[at] ^ 0x5A);
             return bytes;
         },
         "The PNG" + cannotBeRead},
        {"JpegWithoutScan", "noscan.jpg", [] { return QByteArray("\xFF\xD8\xFF\xD9", 4); }, "The JPEG" + cannotBeRead},
        {"GifWithAnUnknownBlock", "odd.gif", [] { return QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00\x99\x3B", 15); },
         "The file is damaged: its data do not follow the GIF format."},
        {"Png20000By20000", "huge.png", [] { return pngAnnouncing(20000, 20000); },
         "The picture has 20000 \xC3\x97 20000 pixels, more than the 50 megapixels this program opens."},
        {"PngJustOverTheBound", "wide.png", [] { return pngAnnouncing(10'000, 5'001); },
         "The picture has 10000 \xC3\x97 5001 pixels, more than the 50 megapixels this program opens."},
        {"PgmHeader20000By20000", "huge.pgm", [] { return QByteArray("P5\n20000 20000\n255\n"); },
         "The picture has 20000 \xC3\x97 20000 pixels, more than the 50 megapixels this program opens."},
    };
}

class RefusedPicture : public PictureFiles, public testing::WithParamInterface<RefusalRow>
{};

// Both ways in must refuse with the same words, so a reason for bad content cannot mention the
// file's name or path.
TEST_P(RefusedPicture, GivesTheReason)
{
    const RefusalRow& row = GetParam();
    const QByteArray bytes = row.bytes();
    const vz::lab::Result<LevelGrid> fromFile =
        vz::lab::openPictureFile(written(QString::fromLatin1(row.fileName), bytes));
    ASSERT_FALSE(fromFile);
    EXPECT_EQ(fromFile.error().reason, row.reason);
    const vz::lab::Result<LevelGrid> fromBytes = vz::lab::openPictureBytes(bytes);
    ASSERT_FALSE(fromBytes);
    EXPECT_EQ(fromBytes.error().reason, row.reason);
}

INSTANTIATE_TEST_SUITE_P(PictureFiles, RefusedPicture, testing::ValuesIn(refusalRows()),
                         vz::test::rowName<RefusalRow>);

TEST_F(PictureFiles, RefuseWhatIsNoFile)
{
    const vz::lab::Result<LevelGrid> missing = vz::lab::openPictureFile(path(QStringLiteral("missing.png")));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().reason, "The file does not exist.");
    // With an empty name, path gives the temporary folder itself. The new folder has a picture's
    // ending, so only its kind can give it away.
    QDir(path({})).mkdir(QStringLiteral("folder.png"));
    const vz::lab::Result<LevelGrid> folder = vz::lab::openPictureFile(path(QStringLiteral("folder.png")));
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().reason, "This is a folder, not a picture file.");
}

// A file one byte over 64 MiB is refused by its size before it is read: the file is sparse, and all zeros.
TEST_F(PictureFiles, RefuseAFileOverTheByteBound)
{
    QFile big(path(QStringLiteral("big.png")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Sets the length to 67,108,865 bytes without writing any data.
    ASSERT_TRUE(big.resize(64 * 1024 * 1024 + 1));
    big.close();
    const vz::lab::Result<LevelGrid> levels = vz::lab::openPictureFile(big.fileName());
    ASSERT_FALSE(levels);
    // The wording shows which check came first: a file of zeros starts like none of the known
    // formats and would otherwise be refused for that.
    EXPECT_EQ(levels.error().reason, "The file is larger than 64 MiB, the most this program opens.");
}

// At the bounds a picture opens; one byte or one pixel past them it is refused.
TEST_F(PictureFiles, OpenUpToTheBoundsExactly)
{
    const QByteArray png = encoded(blocksImage(QImage::Format_Grayscale8), "png");
    const QString file = written(QStringLiteral("picture.png"), png);
    // The limits are the bytes, then the pixels: 20 x 20 = 400. Both are inclusive.
    EXPECT_TRUE(vz::lab::openPictureFile(file, {png.size(), 400}));
    EXPECT_TRUE(vz::lab::openPictureBytes(png, {png.size(), 400}));

    const vz::lab::Result<LevelGrid> bytesOver = vz::lab::openPictureFile(file, {png.size() - 1, 400});
    ASSERT_FALSE(bytesOver);
    // A bound that is not a round figure is given in plain bytes, unlike the 64 MiB of the
    // default; the 399 pixels below are likewise not put in megapixels.
    EXPECT_EQ(bytesOver.error().reason,
              "The file is larger than " + std::to_string(png.size() - 1) + " bytes, the most this program opens.");
    EXPECT_EQ(vz::lab::openPictureBytes(png, {png.size() - 1, 400}).error(), bytesOver.error());

    const vz::lab::Result<LevelGrid> pixelsOver = vz::lab::openPictureFile(file, {png.size(), 399});
    ASSERT_FALSE(pixelsOver);
    EXPECT_EQ(pixelsOver.error().reason,
              "The picture has 20 \xC3\x97 20 pixels, more than the 399 pixels this program opens.");
}

// --- saving --------------------------------------------------------------------------------------------

LevelGrid helloPicture()
{
    // Built anew at each call. The tests compare the result of one call with that of another, so
    // the same input must give the same picture each time.
    return vz::lab::hideMessage(vz::test::startupPicture(), U"HELLO").value();
}

class SaveAndReopen : public PictureFiles, public testing::WithParamInterface<const char*>
{};

// The lossless formats keep every level, so the hidden message survives.
TEST_P(SaveAndReopen, GivesTheSameLevels)
{
    const QString file = path(QString::fromLatin1(GetParam()));
    // An empty optional means that the save succeeded; otherwise it holds the refusal.
    ASSERT_EQ(vz::lab::savePictureFile(file, helloPicture()), std::nullopt);
    // The file must hold exactly what encodePicture gives for the same path, whose ending chooses
    // the format.
    EXPECT_EQ(contents(QString::fromLatin1(GetParam())), vz::lab::encodePicture(helloPicture(), file).value());
    const vz::lab::Result<LevelGrid> reopened = vz::lab::openPictureFile(file);
    ASSERT_TRUE(reopened) << reopened.error().reason;
    EXPECT_EQ(*reopened, helloPicture());
    EXPECT_EQ(vz::lab::readMessage(*reopened).text, "HELLO");
}

// HELLO.PNG checks that the ending is matched whatever its case.
INSTANTIATE_TEST_SUITE_P(PictureFiles, SaveAndReopen, testing::Values("hello.png", "hello.pgm", "hello.bmp", "HELLO.PNG"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so hello.png becomes hello_png. Each value must contain a
                             // dot, or find has no position to give.
                             name[name.find('.')] = '_';
                             return name;
                         });

// The PNG is 8-bit grey (IHDR: bit depth 8, colour type 0), the PGM the binary form, 10 x 10 pixels.
TEST(PictureBytes, AreTenByTenGrey)
{
    const QByteArray png = vz::lab::encodePicture(helloPicture(), QStringLiteral("a.png")).value();
    // Guards the fixed offsets below: 8 bytes of signature and 4 of length put the chunk type at
    // 12, the width at 16, the height at 20, the bit depth at 24 and the colour type at 25.
    ASSERT_GT(png.size(), 26);
    EXPECT_EQ(png.mid(12, 4), "IHDR");
    EXPECT_EQ(png.mid(16, 8), QByteArray("\0\0\0\x0A\0\0\0\x0A", 8));
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 0);
    const QByteArray pgm = vz::lab::encodePicture(helloPicture(), QStringLiteral("a.pgm")).value();
    EXPECT_TRUE(pgm.startsWith("P5\n10 10\n255\n")) << pgm.left(16).toStdString();
    // The header takes 3 + 6 + 4 = 13 bytes, and each of the 100 cells takes one.
    EXPECT_EQ(pgm.size(), 13 + 100);
    // Row by row from the top, each row from the left: cell 1, 11, 21 ... first.
    for (int row = 0; row < 10; ++row) {
        // The last cell is at 13 + 90 + 9 = 112, the final byte. The cast keeps levels above 127
        // from comparing as negative numbers where char is signed.
        for (int column = 0; column < 10; ++column)
            EXPECT_EQ(static_cast<std::uint8_t>(pgm[13 + 10 * row + column]), helloPicture().at(row, column));
    }
}

// JPEG keeps the picture, but not its lowest bits: the hidden message does not come back.
TEST_F(PictureFiles, JpegLosesTheLowestBits)
{
    for (const char* name : {"hello.jpg", "hello.jpeg"}) {
        const QString file = path(QString::fromLatin1(name));
        ASSERT_EQ(vz::lab::savePictureFile(file, helloPicture()), std::nullopt);
        const vz::lab::Result<LevelGrid> reopened = vz::lab::openPictureFile(file);
        ASSERT_TRUE(reopened) << reopened.error().reason;
        int changedBits = 0;
        for (int n = 1; n <= vz::kCellCount; ++n) {
            // The margin is wide on purpose: this only shows that the picture is still
            // recognisable, while the bits below show what is lost.
            EXPECT_NEAR(reopened->at(n), helloPicture().at(n), 40) << "cell " << n;
            // Counts cells whose lowest bit differs, not cells that moved: 100 against 103 counts,
            // since 100 ^ 103 = 3, but 100 against 102 does not.
            changedBits += (reopened->at(n) ^ helloPicture().at(n)) & 1;
        }
        EXPECT_GT(changedBits, 10);
        EXPECT_NE(vz::lab::readMessage(*reopened).text, "HELLO");
    }
}

struct SuffixRow
{
    const char* name;
    const char* fileName;
    // Only the first sentence; the test appends the list of formats that all these refusals share.
    std::string reason;
};

void PrintTo(const SuffixRow& row, std::ostream* os) { *os << row.name; }

class UnknownSuffix : public testing::TestWithParam<SuffixRow>
{};

TEST_P(UnknownSuffix, IsRefusedWithTheFormatsThatCanBeSaved)
{
    const SuffixRow& row = GetParam();
    const std::string formats =
        " Pictures are saved as PNG, PGM, BMP or JPEG: end the file name in .png, .pgm, .bmp, .jpg or .jpeg.";
    // encodePicture hands back bytes and touches no file, so these tests need no temporary folder.
    const vz::lab::Result<QByteArray> bytes = vz::lab::encodePicture(helloPicture(), QString::fromLatin1(row.fileName));
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().reason, row.reason + formats);
}

// GIF is here although it can be opened, because it cannot be saved. A name that ends in a dot
// counts as having no ending.
INSTANTIATE_TEST_SUITE_P(PictureBytes, UnknownSuffix,
                         testing::Values(SuffixRow{"Text", "picture.txt", "A picture cannot be saved as \".txt\"."},
                                         SuffixRow{"Gif", "picture.gif", "A picture cannot be saved as \".gif\"."},
                                         SuffixRow{"NoSuffix", "picture", "The file name has no ending that names a format."},
                                         SuffixRow{"TrailingDot", "picture.", "The file name has no ending that names a format."}),
                         vz::test::rowName<SuffixRow>);

// A save that fails leaves no file behind, and an existing file as it was.
TEST_F(PictureFiles, SaveRefusesAFolder)
{
    QDir(path({})).mkdir(QStringLiteral("folder.png"));
    const std::optional<vz::lab::Refusal> refusal =
        vz::lab::savePictureFile(path(QStringLiteral("folder.png")), helloPicture());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->reason, "This is a folder: the picture needs a file name.");
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder.png"))).isDir());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("folder.png")});
}

TEST_F(PictureFiles, SaveRefusesAPlaceThatCannotBeWritten)
{
    // Serves as the "folder" of the second place, and must be the only entry left at the end.
    written(QStringLiteral("file.txt"), "a file, not a folder");
    // Nobody, not even the superuser, makes files in /proc, or in a "folder" that is a file.
    for (const QString& place : {QStringLiteral("/proc/vz-picture-test.png"), path(QStringLiteral("file.txt/picture.png"))}) {
        const std::optional<vz::lab::Refusal> refusal = vz::lab::savePictureFile(place, helloPicture());
        ASSERT_TRUE(refusal) << place.toStdString();
        // Only the start is compared; the rest of the reason is left open.
        EXPECT_TRUE(refusal->reason.starts_with("The file cannot be written: ")) << refusal->reason;
        EXPECT_FALSE(QFileInfo::exists(place));
    }
    EXPECT_EQ(entries(), QStringList{QStringLiteral("file.txt")});
}

// The process may write no file past 16 bytes (RLIMIT_FSIZE, for this test only): the picture's bytes fail
// half-way, as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the process
        // Only the soft limit is lowered. The hard limit stays, because a process without
        // privileges could not raise it again and the destructor could not restore the old state.
        const rlimit limit{bytes, m_old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal handler, so that no write can meet the low limit
        // while SIGXFSZ would again end the process.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the old limit and handler a second time, perhaps in the middle of
    // another object's life.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_F(PictureFiles, SaveThatFailsHalfWayLeavesTheOldFile)
{
    // These 24 bytes are themselves over the limit of 16, so the old file has to be written before
    // the limit is set.
    const QByteArray old("the picture saved before");
    for (const char* name : {"picture.pgm", "picture.png"}) {
        written(QString::fromLatin1(name), old);
        std::optional<vz::lab::Refusal> refusal;
        {
            // The limit holds for the whole process, including a test log sent to a file, so the
            // block ends before anything is checked or printed. Both pictures exceed it: the PGM
            // alone has 113 bytes.
            const FileSizeLimit limit(16);
            refusal = vz::lab::savePictureFile(path(QString::fromLatin1(name)), helloPicture());
        }
        ASSERT_TRUE(refusal) << name;
        EXPECT_EQ(refusal->reason, "The file cannot be written in full; it is left as it was.");
        EXPECT_EQ(contents(QString::fromLatin1(name)), old) << name;
    }
    // No third entry may appear, not even a hidden one: a failed save must clear away whatever it
    // wrote on the side.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("picture.pgm"), QStringLiteral("picture.png")}));
}

// --- what the file choosers offer ----------------------------------------------------------------------

// This build's Qt reads and writes every format the program offers (the web build lacks JPEG and GIF).
TEST(NameFilters, ListWhatThisBuildReadsAndWrites)
{
    // Opening offers all formats under one filter. Saving offers one filter per format, separated
    // by two semicolons as Qt's file dialogs expect, and leaves out GIF, PBM and PPM.
    EXPECT_EQ(vz::lab::openNameFilter(), QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.pbm *.pgm *.ppm)"));
    EXPECT_EQ(vz::lab::saveNameFilter(),
              QStringLiteral("PNG picture (*.png);;PGM picture (*.pgm);;BMP picture (*.bmp);;JPEG picture (*.jpg *.jpeg)"));
}

} // namespace picturefiles_tests
