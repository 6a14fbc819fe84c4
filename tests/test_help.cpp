// The help button: the help document goes to the desktop's web browser as a
// web page, and where none takes it, to the program's own help window. The
// browser's launcher is a recording stand-in first on PATH.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/harness/program_fixture.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

class PathGuard {
 public:
  explicit PathGuard(const std::string& path) {
    const char* old = std::getenv("PATH");
    old_ = old ? old : "";
    ::setenv("PATH", path.c_str(), 1);
  }
  ~PathGuard() { ::setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

void WriteExecutable(const std::string& path, const std::string& script) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(script.data(), 1, script.size(), f);
  std::fclose(f);
  ::chmod(path.c_str(), 0755);
}

const char kPage[] = "<html><head><title>t</title></head><body><a href=\"#b\">b</a><h2 id=\"b\">b</h2></body></html>";

class HelpTest : public ProgramTest {
 protected:
  void SetUp() override {
    bin = dir.path() + "/bin";
    fs::create_directories(bin);
    dir.Write("Quillmar.hlp", kPage);
  }
  // A stand-in for xdg-open that records what it was given and exits with
  // `status` (or, with `busy`, stays running like a browser in the foreground).
  void Opener(int status, bool busy = false) {
    WriteExecutable(bin + "/xdg-open", "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$1\" >> '" + dir.path() +
                                           "/opened.log'\ncp \"$1\" '" + dir.path() + "/seen.html'\n" +
                                           (busy ? "exec sleep 5\n" : "exit " + std::to_string(status) + "\n"));
  }
  std::string bin;
};

TEST_F(HelpTest, WithoutABrowserHelpOpensInTheProgramsOwnWindow) {
  fake.web_page_opens = false;
  main().help_Btn.Click();
  EXPECT_EQ(fake.web_pages, std::vector<std::string>{"Quillmar.hlp"});
  EXPECT_EQ(fake.help_windows, std::vector<std::string>{"Quillmar.hlp"});
  EXPECT_EQ(fake.events, (std::vector<std::string>{"web page", "help window"}));
  EXPECT_TRUE(fake.dialogs.empty());
  EXPECT_TRUE(fake.error_boxes.empty());
  EXPECT_TRUE(fake.launches.empty());
}

TEST_F(HelpTest, ABrowserThatTakesThePageLeavesTheOwnWindowClosed) {
  main().help_Btn.Click();
  EXPECT_EQ(fake.web_pages, std::vector<std::string>{"Quillmar.hlp"});
  EXPECT_TRUE(fake.help_windows.empty());
}

// The real launch: the launcher's exit status decides.
TEST_F(HelpTest, TheLaunchersExitStatusDecidesWhetherHelpFallsBack) {
  PathGuard path(bin);
  fake.really_launch = true;
  struct Case {
    int status;
    bool busy;
    bool opened;
  };
  const Case cases[] = {
      {0, false, true},
      {3, false, false},  // xdg-open: no browser found
      {4, false, false},  // xdg-open: the opening failed
      {0, true, true},    // still busy: a browser was started in the foreground
  };
  for (const Case& c : cases) {
    // A launcher that ends has all the time it needs, however busy the machine.
    fake.web_page_wait_ms = c.busy ? 300 : 20000;
    fs::remove(dir.path() + "/opened.log");
    fake.help_windows.clear();
    Opener(c.status, c.busy);
    main().help_Btn.Click();
    EXPECT_EQ(fake.help_windows.size(), c.opened ? 0u : 1u) << c.status << " busy " << c.busy;
    if (c.busy) continue;  // it records before it sleeps, but maybe not yet
    // The launcher got a web page: a copy named .html, not the .hlp, and
    // not in the working folder.
    const std::optional<std::string> log = dir.Read("opened.log");
    ASSERT_TRUE(log) << c.status;
    EXPECT_EQ(fs::path(log->substr(0, log->size() - 1)).filename(), "Quillmar.html");
    EXPECT_EQ(log->find(dir.path()), std::string::npos) << *log;
    EXPECT_EQ(dir.Read("seen.html"), std::string(kPage));
  }
}

TEST_F(HelpTest, NoLauncherOrNoDocumentFallsBackWithoutStartingAnything) {
  PathGuard path(bin);  // nothing on PATH
  fake.really_launch = true;
  main().help_Btn.Click();
  EXPECT_EQ(fake.help_windows.size(), 1u);

  Opener(0);
  fs::remove(dir.path() + "/Quillmar.hlp");
  main().help_Btn.Click();
  EXPECT_EQ(fake.help_windows.size(), 2u);
  EXPECT_FALSE(dir.Read("opened.log")) << "the launcher ran for a missing document";
  EXPECT_TRUE(fake.error_boxes.empty());
}

TEST_F(HelpTest, TheHelpDocumentIsFoundInTheCurrentDirectory) {
  // Browsing elsewhere moves the current directory: help follows it, as the
  // shell does with a name without a path.
  fs::create_directories(dir.path() + "/away");
  dir.Write("away/Quillmar.hlp", "<html><title>away</title></html>");
  fake.SetCurrentDir(Sj(dir.path() + "/away"));
  PathGuard path(bin);
  fake.really_launch = true;
  Opener(0);
  main().help_Btn.Click();
  EXPECT_EQ(dir.Read("seen.html"), "<html><title>away</title></html>");
}

}  // namespace
