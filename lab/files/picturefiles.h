#pragma once

#include "lab/rules/result.h"
#include "unit1/rules/cellgrid.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Pictures in files: one of any size opened as the grid's 100 levels, and the grid's levels saved as a
// 10 x 10 grey picture. What the user opens or saves goes through here; the cells are the caller's.
namespace vz::lab {

// How large a picture file may be. Its size in pixels is read from its header before anything is decoded,
// and the decoder may never take more memory than a picture of the most pixels needs (8 bytes a pixel,
// for 16 bits per channel), so a small file that unpacks to a huge picture is refused too.
struct PictureBounds
{
    std::int64_t mostBytes;
    std::int64_t mostPixels;
};
inline constexpr PictureBounds kPictureBounds{64 * 1024 * 1024, 50'000'000};

// The refusal of a file of `size` bytes, told before anything of it is read (its size is known first):
// nullopt when the bounds take it.
std::optional<Refusal> refusedBySize(std::int64_t size, PictureBounds bounds = kPictureBounds);

// The picture in the file at `path`, shrunk to the grid by area averaging and turned grey (areaaverage.h).
// The first frame of an animation; a photo turned upright as its metadata says. Refused, with a reason the
// program shows beside the file's name: a file that is missing, a folder, unreadable, empty, larger than
// the bounds, not a PNG, JPEG, GIF, BMP, PBM, PGM or PPM picture, of a format this build cannot read, cut
// short or damaged.
Result<LevelGrid> openPictureFile(const QString& path, PictureBounds bounds = kPictureBounds);
// The same for a file's contents, as a browser hands them over.
Result<LevelGrid> openPictureBytes(const QByteArray& bytes, PictureBounds bounds = kPictureBounds);

// The name filter for choosing a picture to open, listing only what this build reads:
// "Pictures (*.png *.jpg *.jpeg ...)".
QString openNameFilter();

// The levels as a 10 x 10 picture of 8-bit grey (cell n at row (n - 1) % 10, column (n - 1) / 10) in the
// format that the file name's ending asks for: .png, .pgm, .bmp, .jpg or .jpeg, in any case. JPEG is
// written at Qt's default quality (75): the levels come back close, but not exactly, so hidden lowest bits
// are lost. Refused for another ending, or a format this build cannot write.
Result<QByteArray> encodePicture(const LevelGrid& levels, const QString& fileName);

// Saves encodePicture's bytes to `path` whole or not at all: they go to a temporary file beside it that
// replaces the file only once everything is written (QSaveFile). nullopt when saved; otherwise the reason,
// and any file at `path` is as it was.
std::optional<Refusal> savePictureFile(const QString& path, const LevelGrid& levels);

// The name filters for choosing where to save, one format each, listing only what this build writes:
// "PNG picture (*.png);;PGM picture (*.pgm);;...".
QString saveNameFilter();

} // namespace vz::lab
