// The install rules: an install into a scratch DESTDIR puts every file in place, the icons are the frog sprite
// scaled with sharp edges, the desktop entry, the metainfo and the man page pass their validators, and the
// manifest's uninstall removes every file again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/scratch_directory.hpp"

namespace leaper::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "/usr/local";
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The exit status of a shell command (-1 when it did not exit).
int shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool haveTool(const std::string& name) { return shell("command -v " + name + " > /dev/null 2>&1") == 0; }

std::set<std::string> expectedFiles() {
  std::set<std::string> files{"bin/leaper", "share/applications/leaper.desktop",
                              "share/metainfo/invalid.leaper.leaper.metainfo.xml", "share/man/man6/leaper.6.gz",
                              "share/doc/leaper/copyright", "share/doc/leaper/changelog.gz"};
  for (const int size : kIconSizes)
    files.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/leaper.png");
  return files;
}

// The build folder's component install into a fresh DESTDIR, and a copy of the manifest it wrote (which lists
// the paths below the prefix, without DESTDIR). Installs from
// two test processes at once would write the one manifest in turn, so each holds a lock while it installs.
class InstalledTree : public ::testing::Test {
 protected:
  void SetUp() override {
    destdir_ = scratch_ / "dest";
    const fs::path log = scratch_ / "install.log";
    const int lock = ::open(LEAPER_BUILD_DIR "/install_manifest_leaper.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const int status = shell("DESTDIR=" + quoted(destdir_) + " '" LEAPER_CMAKE "' --install '" LEAPER_BUILD_DIR
                             "' --component leaper --prefix " + kPrefix + " > " + quoted(log) + " 2>&1");
    std::error_code copied;
    fs::copy_file(LEAPER_BUILD_DIR "/install_manifest_leaper.txt", manifest(), copied);
    ::close(lock);
    ASSERT_EQ(status, 0) << testing::fileBytes(log);
    ASSERT_FALSE(copied) << copied.message();
  }
  fs::path installed(const std::string& relative) const { return destdir_ / (kPrefix + 1) / relative; }
  fs::path manifest() const { return scratch_ / "manifest.txt"; }

  // Every regular file below DESTDIR, relative to the prefix.
  std::set<std::string> filesInPlace() const {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(destdir_))
      if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), destdir_ / (kPrefix + 1)).string());
    return files;
  }

  // Runs a validator on a file (an installed one, by default): status 0 and nothing said on either stream but
  // what `allowed` says (a validator's line of success).
  void expectValid(const std::string& tool, const std::string& options, const std::string& file,
                   const std::string& allowed = "") const {
    expectValidPath(tool, options, installed(file), allowed);
  }
  void expectValidPath(const std::string& tool, const std::string& options, const fs::path& file,
                       const std::string& allowed = "") const {
    if (!haveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    const fs::path out = scratch_ / "validator.txt";
    const int status = shell(tool + " " + options + " " + quoted(file) + " > " + quoted(out) + " 2>&1");
    std::string said = testing::fileBytes(out);
    if (!allowed.empty() && said.find(allowed) != std::string::npos) said.clear();
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said, "") << tool << " on " << file;
  }

  testing::ScratchFolder scratch_;
  fs::path destdir_;
};

TEST_F(InstalledTree, EveryFileIsInPlaceAndInTheManifest) {
  EXPECT_EQ(filesInPlace(), expectedFiles());

  std::set<std::string> listed;
  std::ifstream in(manifest());
  for (std::string line; std::getline(in, line);) listed.insert(fs::relative(line, kPrefix).string());
  EXPECT_EQ(listed, expectedFiles());

  EXPECT_EQ(::access(installed("bin/leaper").c_str(), X_OK), 0);
  const std::string entry = testing::fileBytes(installed("share/applications/leaper.desktop"));
  EXPECT_NE(entry.find("\nExec=leaper --data-dir\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nCategories=Game;ArcadeGame;\n"), std::string::npos) << entry;
}

// Each icon is the frog of the sprite picture, each of its pixels a square of a whole number of icon pixels,
// centred, in the frog's colour on a clear background: nothing blended at an edge.
TEST_F(InstalledTree, TheIconsAreTheFrogScaledWithSharpEdges) {
  std::vector<std::string> frog;
  std::ifstream picture(std::string(LEAPER_FIXTURES) + "/sprites/frog.txt");
  for (std::string line; std::getline(picture, line);)
    if (!line.empty()) frog.push_back(line);
  ASSERT_EQ(frog.size(), 11U);
  const int width = static_cast<int>(frog.front().size());
  const int height = static_cast<int>(frog.size());

  for (const int size : kIconSizes) {
    SCOPED_TRACE(size);
    const auto path = installed("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/leaper.png");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr), 0) << image.message;
    ASSERT_EQ(image.width, static_cast<png_uint_32>(size));
    ASSERT_EQ(image.height, static_cast<png_uint_32>(size));

    const int scale = size / width;
    const int left = (size - width * scale) / 2, top = (size - height * scale) / 2;
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const bool inside = x >= left && y >= top && x < left + width * scale && y < top + height * scale;
        const bool frogPixel =
            inside && frog[static_cast<std::size_t>((y - top) / scale)][static_cast<std::size_t>((x - left) / scale)] == '#';
        const png_byte* p = &rgba[static_cast<std::size_t>(4 * (y * size + x))];
        const bool asDrawn = frogPixel ? p[0] == 0x00 && p[1] == 0xAA && p[2] == 0x00 && p[3] == 0xFF : p[3] == 0;
        if (!asDrawn && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(InstalledTree, TheDesktopEntryPassesItsValidator) {
  expectValid("desktop-file-validate", "", "share/applications/leaper.desktop");
}

TEST_F(InstalledTree, TheMetainfoPassesItsValidator) {
  expectValid("appstreamcli", "validate --no-net", "share/metainfo/invalid.leaper.leaper.metainfo.xml",
              "Validation was successful");
}

// The compressed texts unpack, and their gzip headers hold neither a file name nor a time, so a rebuild of the
// same text installs the same bytes.
TEST_F(InstalledTree, TheCompressedTextsUnpackAndCarryNoNameOrTime) {
  for (const std::string file : {"share/man/man6/leaper.6.gz", "share/doc/leaper/changelog.gz"}) {
    SCOPED_TRACE(file);
    const std::string bytes = testing::fileBytes(installed(file));
    ASSERT_GE(bytes.size(), 10U);
    EXPECT_EQ(bytes.substr(0, 3), std::string("\x1f\x8b\x08", 3)) << "not gzip's deflate";
    EXPECT_EQ(bytes[3], '\0') << "header flags (a stored name sets FNAME)";
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << "modification time";
    EXPECT_EQ(shell("gzip -t " + quoted(installed(file))), 0);
  }
  const fs::path changelog = scratch_ / "changelog";
  ASSERT_EQ(shell("gzip -dc " + quoted(installed("share/doc/leaper/changelog.gz")) + " > " + quoted(changelog)), 0);
  EXPECT_EQ(testing::fileBytes(changelog).rfind("leaper (", 0), 0U) << testing::fileBytes(changelog);
}

TEST_F(InstalledTree, TheManPageRendersWithoutWarnings) {
  const fs::path page = scratch_ / "leaper.6";
  ASSERT_EQ(shell("gzip -dc " + quoted(installed("share/man/man6/leaper.6.gz")) + " > " + quoted(page)), 0);
  expectValidPath("groff", "-ww -man -Tutf8 -z", page);
}

TEST_F(InstalledTree, TheManifestsUninstallRemovesEveryFile) {
  const fs::path log = scratch_ / "uninstall.log";
  ASSERT_EQ(shell("DESTDIR=" + quoted(destdir_) + " '" LEAPER_CMAKE "' -DMANIFEST=" + quoted(manifest()) + " -P '" LEAPER_SOURCE_DIR
                  "/cmake/uninstall.cmake' > " + quoted(log) + " 2>&1"),
            0)
      << testing::fileBytes(log);
  EXPECT_EQ(filesInPlace(), std::set<std::string>{});
}

}  // namespace
}  // namespace leaper::e2e
