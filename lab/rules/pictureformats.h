#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The picture formats the program opens, told apart by their first bytes, and whether a file of each
// holds the whole picture or was cut short. Image readers fill in the missing part of a cut JPEG, GIF or
// BMP and report success; the program refuses such a file rather than show a picture that is not there.
namespace vz::lab {

enum class PictureFormat { Png, Jpeg, Gif, Bmp, Pbm, Pgm, Ppm };

// The format that the file's first bytes announce; nullopt for none of the above.
std::optional<PictureFormat> pictureFormat(std::span<const std::uint8_t> bytes);

// "PNG", "JPEG" ...: the format's name for people.
std::string_view formatName(PictureFormat format);

enum class Completeness {
    Whole,
    CutShort, // the data end before the format's end: a PNG before its IEND chunk, a JPEG before its
              // end-of-image marker, a GIF before its trailer, a BMP before the last row its header announces
    Damaged,  // the data break the format's structure before they end
};

// Whether `bytes`, a file of `format`, holds the whole picture. Only the structure is walked, nothing is
// decoded. PBM, PGM and PPM files count as whole here: their reader itself refuses one that is cut short.
Completeness completeness(PictureFormat format, std::span<const std::uint8_t> bytes);

// Sets to zero the bytes that pad each row of an uncompressed BMP to a multiple of 4 bytes; other files
// are left as they are. Qt 6.4's BMP writer leaves them as it found them in memory.
void clearBmpRowPadding(std::span<std::uint8_t> bmp);

} // namespace vz::lab
