// A fresh empty folder of its own for each test that writes files (one that is the working directory, for the
// file tests, since the score file's name is fixed and relative), and small helpers to put bytes into files and
// read them back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace leaper::testing {

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void putFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string scoreFixture(const std::string& name) {
  return fileBytes(std::filesystem::path(LEAPER_FIXTURES) / "scores" / name);
}

// The names in a directory (the working one by default), sorted.
inline std::vector<std::string> directoryNames(const std::filesystem::path& directory = ".") {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(directory)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A name made of letters, digits, '_' and '-' only: anything else (a parameterised test's '/', a space) becomes
// '_', so that the name is one folder directly in the temporary folder, never a path into folders that do not exist.
inline std::string safeFolderName(std::string name) {
  for (char& c : name) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!safe) c = '_';
  }
  return name;
}

// A new, empty folder directly in the temporary folder (TMPDIR, else the system's), with a name no other test or run
// uses; it goes, with everything in it, when the value does, however the test ends.
class ScratchFolder {
 public:
  // The folder's name is the stem, made safe, followed by six characters that make it new.
  explicit ScratchFolder(const std::string& stem = "leaper-test-") {
    std::string pattern = (std::filesystem::temp_directory_path() / (safeFolderName(stem) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::filesystem::filesystem_error("no scratch folder", std::error_code(errno, std::generic_category()));
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A scratch folder that is the working directory while the test runs.
class ScratchDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

 private:
  ScratchFolder folder_;
  std::filesystem::path previous_;
};

}  // namespace leaper::testing
