/*
 * Carries the grid's levels in a link as base64url text, one byte a level in cell order. Reading
 * back checks characters, then length, then the exact ending, so that each fault gets its own
 * message and a grid has only one accepted spelling.
 */
#include "lab/files/picturelink.h"

#include <QByteArray>

#include <algorithm>
#include <string>

namespace vz::lab {

namespace {

// Writing, reading and the comparison after reading share these options; were they to differ, good
// links would fail that comparison.
constexpr auto kEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

bool isBase64UrlCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' ||
           u == u'_';
}

QByteArray cellOrderBytes(const LevelGrid& levels)
{
    const LevelGrid::Values& values = levels.inCellOrder();
    return QByteArray(reinterpret_cast<const char*>(values.data()), qsizetype(values.size()));
}

} // namespace

QString linkFragment(const LevelGrid& levels)
{
    return QString::fromLatin1(cellOrderBytes(levels).toBase64(kEncoding));
}

Result<LevelGrid> levelsFromLinkFragment(const QString& fragment)
{
    if (fragment.isEmpty())
        return Refusal{"The link holds no picture."};
    // Looked for before the length is checked, so a stray character is named with its place,
    // counted from 1: in "ab=d" it is character 3.
    const auto wrong = std::find_if_not(fragment.begin(), fragment.end(), isBase64UrlCharacter);
    if (wrong != fragment.end())
        return Refusal{"The link's picture holds \"" + QString(*wrong).toStdString() + "\" (character " +
                       std::to_string(wrong - fragment.begin() + 1) +
                       "), which base64url does not use: only A-Z, a-z, 0-9, \"-\" and \"_\"."};
    if (fragment.size() != kLinkLength)
        return Refusal{"The link's picture has " + std::to_string(fragment.size()) + " characters; " +
                       std::to_string(kCellCount) + " levels take exactly " + std::to_string(kLinkLength) + "."};
    // Nothing is lost here, since the characters left are all ASCII.
    const QByteArray text = fragment.toLatin1();
    // 100 bytes are 800 bits: 133 characters of six bits and two bits over. A final "B" decodes to
    // the same bytes as "A" but encodes back as "A", so the comparison refuses it.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, kEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // Of the last character only its first two bits belong to the 100th byte: one whose other bits are
    // set does not come back as it was.
    if (!decoded || decoded.decoded.size() != kCellCount || decoded.decoded.toBase64(kEncoding) != text)
        return Refusal{"The link's picture does not end as " + std::to_string(kCellCount) +
                       " levels do: its last character must be A, Q, g or w."};
    LevelGrid::Values values;
    std::copy(decoded.decoded.begin(), decoded.decoded.end(), values.begin());
    return LevelGrid(values);
}

} // namespace vz::lab
