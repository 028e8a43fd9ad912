/*
 * Checks that a picture of 100 levels becomes a link fragment and comes back unchanged, and that
 * text which cannot be such a picture is refused with an exact reason. Fixed rows compare each
 * direction with text produced outside the program, so a mistake shared by writer and reader still
 * shows; a round trip then covers the startup picture and a random one. Apart from the empty one,
 * the refusal rows take a valid fragment and spoil it in one place.
 */
#include "lab/files/picturelink.h"

#include "testseed.h"
#include "unitpictures.h"
#include "unitrows.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>
#include <string>
#include <vector>

// The file's own names: the unit tests build as one unit.
namespace picturelink_tests {

using vz::LevelGrid;

// Levels first, first + 1 ... in cell order.
LevelGrid countingPicture(int first)
{
    LevelGrid picture;
    // Cells count from 1, so cell n gets first + n - 1. With 100 cells, 156 is the highest first
    // that still fits a byte; 155 ends at 254.
    for (int n = 1; n <= vz::kCellCount; ++n)
        picture.set(n, static_cast<std::uint8_t>(first + n - 1));
    return picture;
}

struct LinkRow
{
    const char* name;
    LevelGrid levels;
    std::string fragment; // written by Python's base64.urlsafe_b64encode, its "=" padding taken off
};

void PrintTo(const LinkRow& row, std::ostream* os) { *os << row.name; }

std::vector<LinkRow> linkRows()
{
    // 100 bytes are 33 groups of 3 and one byte over: 33 * 4 + 2 = 134 characters. The last
    // character carries 2 bits of the last byte and then 4 zero bits, which is why all white ends
    // in "w" (110000) and not in "_" (111111).
    return {
        {"AllBlack", vz::test::uniformPicture(0), std::string(134, 'A')},
        {"AllWhite", vz::test::uniformPicture(255), std::string(133, '_') + "w"},
        {"Counting0To99", countingPicture(0),
         "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0-P0BBQkNERUZHSElKS0xNTk9QUV"
         "JTVFVWV1hZWltcXV5fYGFiYw"},
        {"Counting155To254", countingPicture(155),
         "m5ydnp-goaKjpKWmp6ipqqusra6vsLGys7S1tre4ubq7vL2-v8DBwsPExcbHyMnKy8zNzs_Q0dLT1NXW19jZ2tvc3d7f4OHi4-Tl5ufo6err7O3u7_"
         "Dx8vP09fb3-Pn6-_z9_g"},
    };
}

class Link : public testing::TestWithParam<LinkRow>
{};

// One byte per cell in cell order, as base64url without padding, and back.
TEST_P(Link, WritesTheLevelsInCellOrderAsBase64Url)
{
    const LinkRow& row = GetParam();
    EXPECT_EQ(vz::lab::linkFragment(row.levels).toStdString(), row.fragment);
    const vz::lab::Result<LevelGrid> levels = vz::lab::levelsFromLinkFragment(QString::fromStdString(row.fragment));
    // A refusal leaves the test here, so the next line never reads levels that are not there.
    ASSERT_TRUE(levels) << levels.error().reason;
    EXPECT_EQ(*levels, row.levels);
}

INSTANTIATE_TEST_SUITE_P(PictureLink, Link, testing::ValuesIn(linkRows()), vz::test::rowName<LinkRow>);

TEST(PictureLink, BringsAnyPictureBack)
{
    // The seed is kept in a variable so that the failure notes tell of the very picture that was
    // tried.
    const std::uint64_t seed = vz::test::seed("random picture");
    for (const LevelGrid& picture : {vz::test::startupPicture(), vz::test::randomPicture(seed)}) {
        const QString fragment = vz::lab::linkFragment(picture);
        EXPECT_EQ(fragment.size(), vz::lab::kLinkLength);
        const vz::lab::Result<LevelGrid> levels = vz::lab::levelsFromLinkFragment(fragment);
        ASSERT_TRUE(levels) << levels.error().reason << "; " << vz::test::repeatNote(seed);
        EXPECT_EQ(*levels, picture) << vz::test::repeatNote(seed);
    }
}

struct RefusalRow
{
    const char* name;
    QString fragment;
    std::string reason;
};

void PrintTo(const RefusalRow& row, std::ostream* os) { *os << row.name; }

std::vector<RefusalRow> refusalRows()
{
    const QString valid = vz::lab::linkFragment(vz::test::startupPicture());
    const std::string base64UrlOnly = ", which base64url does not use: only A-Z, a-z, 0-9, \"-\" and \"_\".";
    // Characters are checked before the length: with "==" added the fragment has 136 characters,
    // yet the reason names the first "=". Positions count from 1, so the slash put at index 50 is
    // character 51.
    return {
        {"Empty", QString(), "The link holds no picture."},
        {"OneCharacterShort", valid.chopped(1), "The link's picture has 133 characters; 100 levels take exactly 134."},
        {"OneCharacterLong", valid + QLatin1Char('A'), "The link's picture has 135 characters; 100 levels take exactly 134."},
        {"Padded", valid + QStringLiteral("=="), "The link's picture holds \"=\" (character 135)" + base64UrlOnly},
        {"PlusOfPlainBase64", QLatin1Char('+') + valid.mid(1), "The link's picture holds \"+\" (character 1)" + base64UrlOnly},
        {"SlashOfPlainBase64", valid.left(50) + QLatin1Char('/') + valid.mid(51),
         "The link's picture holds \"/\" (character 51)" + base64UrlOnly},
        {"WithTheHashMark", QLatin1Char('#') + valid.mid(1), "The link's picture holds \"#\" (character 1)" + base64UrlOnly},
        {"NotAscii", valid.left(9) + QChar(0xE9) + valid.mid(10),
         "The link's picture holds \"\xC3\xA9\" (character 10)" + base64UrlOnly},
        // The last character's 4 lower bits belong to no byte: B (000001) sets one of them.
        {"StrayBitsInTheLastCharacter", valid.chopped(1) + QLatin1Char('B'),
         "The link's picture does not end as 100 levels do: its last character must be A, Q, g or w."},
    };
}

class LinkRefusal : public testing::TestWithParam<RefusalRow>
{};

TEST_P(LinkRefusal, GivesTheReason)
{
    const vz::lab::Result<LevelGrid> levels = vz::lab::levelsFromLinkFragment(GetParam().fragment);
    ASSERT_FALSE(levels);
    EXPECT_EQ(levels.error().reason, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(PictureLink, LinkRefusal, testing::ValuesIn(refusalRows()), vz::test::rowName<RefusalRow>);

} // namespace picturelink_tests
