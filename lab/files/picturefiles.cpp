/*
 * Turns picture files into the grid's levels and the levels back into picture files, handing
 * failures back as Refusal texts fit to show. Opening goes from openPictureFile to
 * openPictureBytes, which checks size, format and completeness before Qt decodes the pixels, and
 * then to shrunk, which feeds them row by row to GridShrink. Saving encodes the whole picture in
 * memory first, and only then does savePictureFile touch the disk. The two format tables also
 * drive the name filters and the refusal texts, so a format added there shows up in those as well.
 */
#include "lab/files/picturefiles.h"

#include "lab/rules/areaaverage.h"
#include "lab/rules/pictureformats.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace vz::lab {

namespace {

// Ties a format recognised from the file's bytes to the name Qt's reader knows it by and to the
// file dialog's patterns, which are separated by spaces.
struct ReadFormat
{
    PictureFormat format;
    const char* qtName;
    const char* patterns;
};

constexpr std::array<ReadFormat, 7> kReadFormats{{
    {PictureFormat::Png, "png", "*.png"},
    {PictureFormat::Jpeg, "jpeg", "*.jpg *.jpeg"},
    {PictureFormat::Gif, "gif", "*.gif"},
    {PictureFormat::Bmp, "bmp", "*.bmp"},
    {PictureFormat::Pbm, "pbm", "*.pbm"},
    {PictureFormat::Pgm, "pgm", "*.pgm"},
    {PictureFormat::Ppm, "ppm", "*.ppm"},
}};

struct WriteFormat
{
    const char* qtName;
    const char* label;
    std::array<const char*, 2> suffixes; // nullptr where there is no second
};

// The order here is the order of the save filters and of the names in whatCanBeSaved. The suffixes
// are in lower case because encodePicture lowers the file name's ending before it compares.
constexpr std::array<WriteFormat, 4> kWriteFormats{{
    {"png", "PNG", {"png", nullptr}},
    {"pgm", "PGM", {"pgm", nullptr}},
    {"bmp", "BMP", {"bmp", nullptr}},
    {"jpeg", "JPEG", {"jpg", "jpeg"}},
}};

// The decoder's memory for a picture of the most pixels at 8 bytes a pixel (16 bits per channel).
constexpr std::int64_t kMostBytesPerPixel = 8;
constexpr std::int64_t kMebibyte = 1024 * 1024;
constexpr std::int64_t kMegapixel = 1'000'000;
// Pictures in other formats are turned into 32-bit pixels a band of rows at a time, about this many pixels.
constexpr std::int64_t kBandPixels = 1 << 20;

const ReadFormat& readFormat(PictureFormat format)
{
    // The result of the search is used without a test for the end, so each PictureFormat that
    // pictureFormat can return needs a row in kReadFormats.
    return *std::find_if(kReadFormats.begin(), kReadFormats.end(),
                         [&](const ReadFormat& read) { return read.format == format; });
}

bool canRead(const char* qtName)
{
    // Qt's list depends on the image plugins it finds at run time, so a row in the table alone
    // does not mean the format can be read.
    return QImageReader::supportedImageFormats().contains(QByteArray(qtName));
}

bool canWrite(const char* qtName)
{
    return QImageWriter::supportedImageFormats().contains(QByteArray(qtName));
}

std::string sizeText(std::int64_t bytes)
{
    // Only whole mebibytes are shortened: 67108864 bytes read "64 MiB", while 1000 stay "1000
    // bytes", so the bound told is exact.
    if (bytes % kMebibyte == 0)
        return std::to_string(bytes / kMebibyte) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string pixelsText(std::int64_t pixels)
{
    if (pixels % kMegapixel == 0)
        return std::to_string(pixels / kMegapixel) + " megapixels";
    return std::to_string(pixels) + " pixels";
}

Refusal tooManyPixels(QSize size, PictureBounds bounds)
{
    return {"The picture has " + std::to_string(size.width()) + " \xC3\x97 " + std::to_string(size.height()) +
            " pixels, more than the " + pixelsText(bounds.mostPixels) + " this program opens."};
}

bool hasTooManyPixels(QSize size, PictureBounds bounds)
{
    // Widened before multiplying: 50000 by 50000 is 2500000000, which overflows a 32-bit int. A
    // picture of exactly the most pixels is still taken.
    return std::int64_t(size.width()) * std::int64_t(size.height()) > bounds.mostPixels;
}

int allocationLimitMiB(PictureBounds bounds)
{
    // Rounded up to whole mebibytes: 50000000 pixels make 400000000 bytes, about 381.5 MiB, so the
    // limit is 382. Rounding down could turn a small bound into 0, which Qt takes as no limit at
    // all.
    const std::int64_t bytes = bounds.mostPixels * kMostBytesPerPixel;
    return int(std::min<std::int64_t>((bytes + kMebibyte - 1) / kMebibyte, std::numeric_limits<int>::max()));
}

std::string joined(const std::vector<std::string>& names, const char* last)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name is set off by the word and the others by commas: PNG, BMP and JPEG with
        // "or" give "PNG, BMP or JPEG". One name stands alone, and no names give an empty text.
        if (i > 0)
            text += i + 1 == names.size() ? std::string(" ") + last + " " : std::string(", ");
        text += names[i];
    }
    return text;
}

// "Pictures are saved as PNG, PGM, BMP or JPEG: end the file name in .png, .pgm, .bmp, .jpg or .jpeg.", for
// the formats this build writes.
std::string whatCanBeSaved()
{
    std::vector<std::string> names, endings;
    for (const WriteFormat& write : kWriteFormats) {
        if (!canWrite(write.qtName))
            continue;
        names.emplace_back(write.label);
        for (const char* known : write.suffixes) {
            if (known)
                endings.push_back(std::string(".") + known);
        }
    }
    return "Pictures are saved as " + joined(names, "or") + ": end the file name in " + joined(endings, "or") + ".";
}

// Why a save failed, in the system's words where it gave any: a write cut short by a full disk gives none.
Refusal notWritten(const QFileDevice& file)
{
    const QString detail = file.errorString();
    // A fresh QFile supplies the text Qt uses when no error was recorded, so the comparison holds
    // in a translated Qt too.
    if (detail == QFile().errorString())
        return {"The file cannot be written in full; it is left as it was."};
    return {"The file cannot be written: " + detail.toStdString() + "."};
}

// The grid's levels of a decoded picture.
Result<LevelGrid> shrunk(const QImage& image)
{
    // The image must not be null: its width divides below.
    GridShrink shrink(image.width(), image.height());
    const bool direct = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32;
    // A picture 4000 pixels wide goes in bands of 1048576 / 4000 = 262 rows. One wider than
    // 1048576 would give 0 rows and the loop would never advance, hence at least 1.
    const int bandRows = int(std::max<std::int64_t>(1, kBandPixels / image.width()));
    for (int top = 0; top < image.height(); top += bandRows) {
        const int rows = std::min(bandRows, image.height() - top);
        // A picture already in 32-bit pixels is shared whole, not copied, so its rows are counted
        // from the picture's top; a converted band starts again at row 0. The choice of row index
        // below must match this one.
        const QImage band =
            direct ? image : image.copy(0, top, image.width(), rows).convertToFormat(QImage::Format_ARGB32);
        // Qt reports a failed allocation as a null image, whose rows must not be read.
        if (band.isNull())
            return Refusal{"There is not enough memory to read the picture."};
        for (int y = 0; y < rows; ++y) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(band.constScanLine(direct ? top + y : y));
            shrink.addRow(top + y, std::span(line, std::size_t(image.width())));
        }
    }
    return shrink.levels();
}

} // namespace

std::optional<Refusal> refusedBySize(std::int64_t size, PictureBounds bounds)
{
    if (size > bounds.mostBytes)
        return Refusal{"The file is larger than " + sizeText(bounds.mostBytes) + ", the most this program opens."};
    return std::nullopt;
}

Result<LevelGrid> openPictureFile(const QString& path, PictureBounds bounds)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Refusal{"The file does not exist."};
    if (info.isDir())
        return Refusal{"This is a folder, not a picture file."};
    // The size is checked before the file is opened, so a huge file costs no reading.
    if (std::optional<Refusal> tooLarge = refusedBySize(info.size(), bounds))
        return *tooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Refusal{"The file cannot be read: " + file.errorString().toStdString() + "."};
    // One byte past the bound tells a file that grew since it was measured.
    return openPictureBytes(file.read(bounds.mostBytes + 1), bounds);
}

Result<LevelGrid> openPictureBytes(const QByteArray& bytes, PictureBounds bounds)
{
    if (bytes.isEmpty())
        return Refusal{"The file is empty."};
    // Checked again here because these bytes may come straight from a caller, or from a file that
    // grew after openPictureFile measured it.
    if (std::optional<Refusal> tooLarge = refusedBySize(bytes.size(), bounds))
        return *tooLarge;
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                             std::size_t(bytes.size()));
    const std::optional<PictureFormat> format = pictureFormat(data);
    if (!format) {
        std::vector<std::string> names;
        // Names all the formats of the table, including those canRead denies; a picture in one of
        // those gets its own message further down.
        for (const ReadFormat& read : kReadFormats)
            names.emplace_back(formatName(read.format));
        return Refusal{"The file is not a picture that this program opens: it is none of " + joined(names, "or") +
                       "."};
    }
    const std::string name(formatName(*format));
    const char* qtName = readFormat(*format).qtName;
    if (!canRead(qtName))
        return Refusal{"This version of the program cannot read " + name + " pictures; save the picture as PNG first."};

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtName);
    // The format was already settled from the bytes, so Qt must use the reader named and not
    // choose another by content.
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    // Read from the header without decoding. The size is invalid where the reader cannot tell it
    // in advance, which is why the decoded image is measured once more below.
    const QSize announced = reader.size();
    if (announced.isValid() && hasTooManyPixels(announced, bounds))
        return tooManyPixels(announced, bounds);

    // Judged apart from the decoder, which may return a partly filled image for a file that breaks
    // off; this way the user also learns which of the two faults it is.
    switch (completeness(*format, data)) {
    case Completeness::Whole:
        break;
    case Completeness::CutShort:
        return Refusal{"The file is cut short: the " + name + " picture in it breaks off before its end."};
    case Completeness::Damaged:
        return Refusal{"The file is damaged: its data do not follow the " + name + " format."};
    }

    // The limit is Qt's, for every reader of the program; no picture the bounds admit comes near it.
    QImageReader::setAllocationLimit(allocationLimitMiB(bounds));
    const QImage image = reader.read();
    if (image.isNull())
        return Refusal{"The " + name + " picture in the file is damaged or too large, and cannot be read."};
    if (hasTooManyPixels(image.size(), bounds))
        return tooManyPixels(image.size(), bounds);
    return shrunk(image);
}

QString openNameFilter()
{
    QStringList patterns;
    for (const ReadFormat& read : kReadFormats) {
        if (canRead(read.qtName))
            patterns << QString::fromLatin1(read.patterns);
    }
    return QStringLiteral("Pictures (%1)").arg(patterns.join(QLatin1Char(' ')));
}

Result<QByteArray> encodePicture(const LevelGrid& levels, const QString& fileName)
{
    // Only what follows the last dot counts, in lower case: "a.b.PNG" gives "png".
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const auto chosen = std::find_if(kWriteFormats.begin(), kWriteFormats.end(), [&](const WriteFormat& write) {
        return std::any_of(write.suffixes.begin(), write.suffixes.end(),
                           [&](const char* known) { return known && suffix == QLatin1String(known); });
    });
    if (chosen == kWriteFormats.end() || !canWrite(chosen->qtName)) {
        // The empty ending is tested first because it matches no format either, and would
        // otherwise be reported as an unknown one.
        const std::string why = suffix.isEmpty()                ? "The file name has no ending that names a format."
                                : chosen == kWriteFormats.end() ? "A picture cannot be saved as \"." + suffix.toStdString() + "\"."
                                                                : "This version of the program cannot write " +
                                                                      std::string(chosen->label) + " pictures.";
        return Refusal{why + " " + whatCanBeSaved()};
    }

    // The image starts with undefined pixels, and the loops set each of them. Rows are fetched one
    // by one because Qt pads them to four bytes: 10 grey pixels take 12.
    QImage image(kColumnCount, kRowsPerColumn, QImage::Format_Grayscale8);
    for (int row = 0; row < kRowsPerColumn; ++row) {
        uchar* line = image.scanLine(row);
        for (int column = 0; column < kColumnCount; ++column)
            line[column] = levels.at(row, column);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, chosen->qtName);
    if (!writer.write(image))
        return Refusal{"The picture cannot be written as " + std::string(chosen->label) + ": " +
                       writer.errorString().toStdString() + "."};
    // Else the padding of each row would carry whatever the writer's buffer held before.
    clearBmpRowPadding(std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), std::size_t(bytes.size())));
    return bytes;
}

std::optional<Refusal> savePictureFile(const QString& path, const LevelGrid& levels)
{
    // Encoding comes first, so a refused format leaves no temporary file. It also means that a
    // folder without a known ending is refused for its ending, and only one named like
    // "pictures.png" reaches the folder check.
    const Result<QByteArray> bytes = encodePicture(levels, path);
    if (!bytes)
        return bytes.error();
    if (QFileInfo(path).isDir())
        return Refusal{"This is a folder: the picture needs a file name."};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return notWritten(file);
    // Qt 6.4's commit() does not check the flush of its write buffer when it closes the file, and would put
    // a file cut short in place of the old one: the bytes are flushed and checked here first.
    if (file.write(*bytes) != bytes->size() || !file.flush()) {
        // The reason is taken before cancelWriting, which records an error of its own over it.
        const Refusal refusal = notWritten(file);
        file.cancelWriting();
        return refusal;
    }
    if (!file.commit())
        return notWritten(file);
    return std::nullopt;
}

QString saveNameFilter()
{
    // Each format becomes one entry, such as "JPEG picture (*.jpg *.jpeg)", and ";;" is what Qt's
    // file dialogs expect between entries.
    QStringList filters;
    for (const WriteFormat& write : kWriteFormats) {
        if (!canWrite(write.qtName))
            continue;
        QStringList patterns;
        for (const char* known : write.suffixes) {
            if (known)
                patterns << QStringLiteral("*.") + QLatin1String(known);
        }
        filters << QStringLiteral("%1 picture (%2)").arg(QLatin1String(write.label), patterns.join(QLatin1Char(' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace vz::lab
