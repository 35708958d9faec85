// Pictures loaded from the site's files with their palettes.
#include <gtest/gtest.h>

#include "platform/testsupport/temp_site.h"
#include "terminal/shell/window/dib.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

class DibTest : public ::testing::Test, protected testing::QtApplicationFirst {
  protected:
    testsupport::TempSiteRoot site;
};

TEST_F(DibTest, AnIndexedPictureBringsItsColourTable) {
    QImage indexed(4, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(1, 2, 3)});
    indexed.fill(1);
    const auto folder = site.mkdir("C/POS BitMaps");
    ASSERT_TRUE(indexed.save(QString::fromStdString((folder / "Key1.bmp").string()), "BMP"));
    CDib dib;
    // The file was saved as Key1.bmp in a folder of the temporary site. Loading it by its drive
    // path in capitals works only if the drive is mapped to the site and case is ignored.
    ASSERT_EQ(dib.LoadFromFile("C:\\POS BitMaps\\KEY1.BMP"), 1);
    EXPECT_EQ(dib.image().size(), QSize(4, 2));
    EXPECT_FALSE(dib.halftone());
    // Guards the indexing below; the loaded table may hold more than the three colours set.
    ASSERT_GE(dib.palette().size(), 3u);
    EXPECT_EQ(dib.palette()[0], (Rgb{255, 0, 0}));
    EXPECT_EQ(dib.palette()[2], (Rgb{1, 2, 3}));
    std::vector<Rgb> two;
    // The second argument limits the count: two entries are read although the table has at least
    // three.
    EXPECT_EQ(dib.ReadColorTable(two, 2), 2);
}

TEST_F(DibTest, TrueColourGetsAHalftonePaletteAndAMissingFileLeavesItEmpty) {
    QImage rgb(3, 3, QImage::Format_RGB32);
    rgb.fill(Qt::blue);
    CDib dib;
    EXPECT_EQ(dib.AttachBitmap(rgb), 1);
    EXPECT_TRUE(dib.halftone());
    EXPECT_TRUE(dib.palette().empty());
    // A failed load also drops the picture attached before, so the old one cannot stay on show.
    EXPECT_EQ(dib.LoadFromFile("C:\\POS BitMaps\\NONE.BMP"), 0);
    EXPECT_TRUE(dib.empty());
    EXPECT_EQ(dib.AttachBitmap(QImage()), 0);
}

}  // namespace
}  // namespace pos::shell
