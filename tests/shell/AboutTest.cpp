// The about window: version line, rights notice, the composed icon, one instance.
#include <gtest/gtest.h>

#include <QImage>
#include <QMainWindow>
#include <QPainter>

#include "diagnostics/winDebug.h"
#include "platform/framework/Window.h"
#include "shell/Pictures.h"
#include "shell/winAbout.h"
#include "tests/support/ProgramSupport.h"

using testing_support::AppHome;

// The notice is 60 bytes but 59 UTF-16 units, so exactly one character takes two bytes in UTF-8.
// Two CRs with no LF and no trailing CR make three lines.
TEST(AboutNotice, HasTheFixedForm) {
  std::string notice = winAbout::kRightsNotice;
  EXPECT_EQ(notice.size(), 60u);
  EXPECT_EQ(ConvertToUTF16(notice).size(), 59u);
  EXPECT_EQ(std::count(notice.begin(), notice.end(), '\r'), 2);
  EXPECT_EQ(notice.find('\n'), std::string::npos);
  EXPECT_NE(notice.back(), '\r');
  EXPECT_NE(notice.find("Marrowfell"), std::string::npos);
  EXPECT_NE(notice.find("2009 - 2026"), std::string::npos);
}

// Each case builds its own AppHome, so winAbout() creates a new window that reads the version
// numbers just set.
TEST(AboutWindow, VersionLine) {
  struct Case {
    int major, minor, bug, nonRelease;
    const char* label;
  };
  const Case cases[] = {
      {1, 0, 3, 12, "Version 1.0.3 (12)"},
      {1, 0, 3, 0, "Version 1.0.3 (0)"},
      {10, 20, 300, 4000, "Version 10.20.300 (4000)"},
  };
  for (const auto& c : cases) {
    AppHome env;
    env.app->MajorVersion = c.major;
    env.app->MinorVersion = c.minor;
    env.app->BugVersion = c.bug;
    env.app->NonReleaseVersion = c.nonRelease;
    EXPECT_EQ(winAbout()->lblVersion()->Text(), c.label);
  }
}

// A second call to winAbout() while the window is open returns the same object. After Close, a new
// one is built that picks up the changed BugVersion.
TEST(AboutWindow, OneWindowShownAtOnceFixedInSizeAndRebuiltAfterClosing) {
  AppHome env;
  auto w = winAbout();
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->Title(), "About Foliary");
  EXPECT_EQ(winAbout().get(), w.get());

  // The window has no minimise or maximise button, and equal minimum and maximum sizes keep it
  // fixed.
  Qt::WindowFlags flags = w->Host()->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(w->Host()->minimumSize(), w->Host()->maximumSize()) << "not resizable";

  EXPECT_EQ(w->lblApp()->Text(), "Foliary");
  EXPECT_TRUE(w->lblApp()->Widget()->font().bold());
  // The stored notice's CRs are shown as line breaks.
  EXPECT_EQ(w->lblCopyright()->Text(), ReplaceLineEndings(winAbout::kRightsNotice, "\n"));

  env.app->BugVersion = 7;
  w->Close();
  auto fresh = winAbout();
  EXPECT_NE(fresh.get(), w.get());
  EXPECT_EQ(fresh->lblVersion()->Text().find("Version 1.0.7"), 0u) << fresh->lblVersion()->Text();
}

namespace {
// Builds a 64×64 picture whose left 32 columns are one colour and right 32 the other.
Ref<Picture> Filled(QColor left, QColor right) {
  QImage img(64, 64, QImage::Format_ARGB32);
  QPainter p(&img);
  p.fillRect(0, 0, 32, 64, left);
  p.fillRect(32, 0, 32, 64, right);
  p.end();
  return New<Picture>(img);
}

// The Graphics object lives in its own block so that drawing is finished before the image is read
// back.
QImage DrawOnGreen(const Ref<Picture>& icon, const Ref<Picture>& mask) {
  auto target = New<Picture>(64, 64);
  target->Image().fill(Qt::green);
  {
    auto g = target->Graphics();
    winAbout::DrawIcon(*g, icon, mask);
  }
  return target->Image();
}
}  // namespace

TEST(AboutIcon, TheMaskCutsTheIconOut) {
  auto icon = Filled(Qt::red, Qt::red);
  // Black marks where the icon shows and white where it does not, so the right half keeps the
  // green background.
  auto mask = Filled(Qt::black, Qt::white);  // left opaque, right transparent
  QImage drawn = DrawOnGreen(icon, mask);
  EXPECT_EQ(drawn.pixelColor(10, 10), QColor(Qt::red));
  EXPECT_EQ(drawn.pixelColor(50, 10), QColor(Qt::green));

  // Without a mask the icon is drawn whole; without an icon nothing is drawn.
  EXPECT_EQ(DrawOnGreen(icon, nullptr).pixelColor(50, 10), QColor(Qt::red));
  // A null icon leaves the target untouched even though a mask is given.
  EXPECT_EQ(DrawOnGreen(nullptr, mask).pixelColor(10, 10), QColor(Qt::green));
}

// The caches are cleared before each window is built, so every window loads its pictures afresh
// from wherever the executable now points.
TEST(AboutIcon, TheCanvasPaintsWhetherOrNotThePicturesAreThere) {
  AppHome env;
  // The pixels of a fresh about window's icon that differ from its background.
  auto drawnPixels = [] {
    ResetPictureCachesForTesting();
    auto w = winAbout();
    QWidget* canvas = w->cvsIcon()->Widget();
    QImage shot = canvas->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(64, 64));
    QColor background = canvas->palette().window().color();
    int drawn = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) drawn += shot.pixelColor(x, y) != background;
    w->Close();
    return drawn;
  };
  // More than a tenth of the 4096 pixels must differ from the palette's window colour.
  EXPECT_GT(drawnPixels(), 64 * 64 / 10) << "the bundle's pictures are drawn";
  // A bundle without its Resources folder: the background alone, and no failure.
  SetExecutableFileForTesting(env.home.Path() / "bin" / "foliary");
  EXPECT_EQ(drawnPixels(), 0);
  EXPECT_TRUE(env.seam.Records().empty());
  EXPECT_FALSE(Window::FindOpen<class winDebug>()) << "nothing reported";
  // The executable path and the caches are restored so that later tests load the real pictures.
  SetExecutableFileForTesting({});
  ResetPictureCachesForTesting();
}
