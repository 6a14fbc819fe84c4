#pragma once
// A whole program (four windows, in their order of creation) on the fake
// platform, working in a fresh temporary directory that is removed after.
//
//   TEST_F(ProgramTest, SaveButton) {
//     editor().hozon_Btn.Click();
//     EXPECT_TRUE(fake.FileExists("hozondt1.dat"));
//   }
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Utest3.h"
#include "app/program.h"
#include "editor/Utest1.h"
#include "filechooser/Utest12.h"
#include "slots/Utest11.h"
#include "tests/harness/fake_platform.h"
#include "ui/text.h"

namespace testing_support {

// A fresh temporary directory, made the current directory; removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }  // UTF-8
  // Writes raw bytes to a file below the directory (name in UTF-8).
  void Write(const std::string& name, const std::string& bytes) const;
  // Reads raw bytes; empty optional if missing.
  std::optional<std::string> Read(const std::string& name) const;

 private:
  std::string path_;
  std::string old_cwd_;
};

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();
  ~ProgramTest() override;

  TForm3& main() { return *program->Form3; }
  TForm1& editor() { return *program->Form1; }
  TForm2& slots() { return *program->Form2; }
  TsForm& chooser() { return *program->sForm; }

  // Creates the program again (as at a new start) on the same directory.
  void Restart();

  TempDir dir;
  FakePlatform fake;
  std::unique_ptr<Program> program;
};

// Makes `path` (UTF-8) a Unix socket: it exists, but opening it to read
// fails, also for root (a FIFO would block instead).
void MakeUnopenableFile(const std::string& path);
// Removes a file the test made, an unopenable one too (on Windows it is
// held open, which would keep its name taken).
void RemoveTestFile(const std::string& path);

// The system's path separator, for paths compared with what the platform
// reports.
#ifdef _WIN32
inline constexpr const char* kSep = "\\";
#else
inline constexpr const char* kSep = "/";
#endif

// Shorthand for CP932 literals in tests.
inline std::string Sj(std::string_view utf8) { return ui::Sj(utf8); }

}  // namespace testing_support
