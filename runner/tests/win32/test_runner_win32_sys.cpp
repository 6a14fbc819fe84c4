// The runner's Windows services that reach beyond its folder: the login
// entry in the registry (under a key of the test's own, and through
// vornakx.exe under the Run key of the test prefix, put back afterwards),
// --dir, and the power-off's steps through the seam (no test powers
// anything off).
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/autostart.h"
#include "runner/session.h"
#include "runner/system.h"
#include "runner/win32/autostart_win32.h"
#include "runner/win32/power_win32.h"
#include "runner/win32/win_text.h"
#include "win32_test_support.h"

namespace {

using runner::win32::Utf8;
using runner::win32::Wide;

// Substring search, used to match one fragment of the program's Japanese messages without
// depending on the rest of the text.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A temporary folder, made and removed with the test.
std::wstring TempRoot() {
  wchar_t buf[MAX_PATH + 1];
  // The count GetTempPathW returns leaves out the terminating null, so the string holds just the
  // path, which ends in a backslash; the process id gives each test process its own root, and
  // every call in one process names the same folder.
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  return std::wstring(buf, n) + L"vornakx-test-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
}

// Works under a per-process key in HKCU instead of the real Run key, so the install and remove
// functions are called with `key_` and the user's own login entries are never touched.
class RunKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = TempRoot();
    // An existing root is accepted, since another test in the same process may have left it.
    ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  }
  void TearDown() override {
    // RegDeleteTreeW removes `parent_` with its Run subkey whatever the test wrote;
    // RemoveDirectoryW removes only empty folders, so the made folders go before the root.
    RegDeleteTreeW(HKEY_CURRENT_USER, parent_.c_str());
    for (const auto& d : made_) RemoveDirectoryW(d.c_str());
    RemoveDirectoryW(root_.c_str());
  }
  // A folder under the temporary root, as UTF-8.
  std::string Folder(const std::wstring& name) {
    const std::wstring path = root_ + name;
    EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << Utf8(path);
    // Inserted at the front, so TearDown removes folders newest first.
    made_.insert(made_.begin(), path);
    return Utf8(path);
  }
  // The value's data and type; type 0 when there is no value.
  std::wstring Read(DWORD* type = nullptr) const {
    DWORD t = 0, bytes = 0;
    // This first call passes no buffer and only asks for the size in bytes; RRF_RT_ANY takes any
    // type, so the test can check that it is REG_SZ, and RRF_NOEXPAND keeps a % as written.
    if (RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), L"vornakx", RRF_RT_ANY | RRF_NOEXPAND, &t, nullptr, &bytes) !=
        ERROR_SUCCESS) {
      if (type) *type = 0;
      return L"";
    }
    // One wide character more than reported leaves room for a terminator, and `bytes` is reset to
    // the whole buffer for the second call.
    std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), L"vornakx", RRF_RT_ANY | RRF_NOEXPAND, &t, data.data(), &bytes);
    // The reported size counts the terminating null, so the string is cut before the first null.
    data.resize(wcsnlen(data.c_str(), data.size()));
    if (type) *type = t;
    return data;
  }
  // The arguments a Windows program started with `data` reads.
  static std::vector<std::string> Argv(const std::wstring& data) {
    int argc = 0;
    // CommandLineToArgvW returns one block holding all the strings, freed once with LocalFree;
    // argv[0] follows the program-name rules, so a quoted exe path comes back without quotes.
    wchar_t** argv = CommandLineToArgvW(data.c_str(), &argc);
    std::vector<std::string> out;
    for (int i = 0; i < argc; ++i) out.push_back(Utf8(argv[i]));
    LocalFree(argv);
    return out;
  }

  // The process id keeps parallel test runs on separate keys.
  std::wstring parent_ = L"Software\\schedule-editor-tests-" + std::to_wstring(GetCurrentProcessId());
  std::wstring key_ = parent_ + L"\\Run";
  std::wstring root_;
  std::vector<std::wstring> made_;
};

// The data is exactly "<exe>" --dir "<folder>", a string (REG_SZ, so no %
// is expanded), and Windows reads back the very same folder: spaces,
// Japanese, a drive's root and a network path alike.
TEST_F(RunKeyTest, InstallWritesTheQuotedExeAndFolder) {
  // A path with a space and non-ASCII characters, so both the quoting and the UTF-8 to UTF-16
  // conversion matter.
  const std::string exe = R"(C:\Program Files\スケジュール\vornakx.exe)";
  // The folders are one with spaces and Japanese, a drive root whose last character is a backslash
  // just before the closing quote, and one holding %; each install overwrites the same value.
  for (const std::string& dir : {Folder(L"作業 フォルダ 表示"), std::string(R"(C:\)"), Folder(L"100% x")}) {
    std::string message;
    ASSERT_TRUE(runner::win32::InstallAutostartUnder(key_, exe, dir, message)) << message;
    EXPECT_TRUE(Has(message, "ログイン時に " + dir + " で vornakx を起動するよう登録しました")) << message;
    DWORD type = 0;
    const std::wstring data = Read(&type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(Utf8(data), "\"" + exe + "\" --dir " + runner::QuoteWindowsArg(dir));
    // Reading the data as Windows does must give back the exe, --dir and the folder unchanged,
    // which for "C:\" depends on how QuoteWindowsArg writes the backslash before the quote.
    EXPECT_EQ(Argv(data), (std::vector<std::string>{exe, "--dir", dir}));
  }
  // The last install of the loop is what stays: the "100% x" folder, quoted because of its space,
  // with its % kept literal.
  EXPECT_EQ(Utf8(Read()), "\"" + exe + "\" --dir \"" + Utf8(root_) + "100% x\"");
}

TEST_F(RunKeyTest, InstallTellsTheFolderItReplacesAndMissingSettings) {
  const std::string first = Folder(L"一"), second = Folder(L"二");
  // Only the second folder gets kidodata.dat, CREATE_NEW failing if it already exists, so
  // installing the first warns of missing settings and installing the second does not.
  const HANDLE f = CreateFileW(Wide(second + "\\kidodata.dat").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  std::string message;
  ASSERT_TRUE(runner::win32::InstallAutostartUnder(key_, "C:\\v.exe", first, message));
  EXPECT_TRUE(Has(message, "kidodata.dat がまだありません")) << message;
  ASSERT_TRUE(runner::win32::InstallAutostartUnder(key_, "C:\\v.exe", second, message));
  EXPECT_TRUE(Has(message, "それまでの登録（" + first + "）を置き換えました")) << message;
  EXPECT_FALSE(Has(message, "kidodata.dat がまだありません")) << message;
  // The file is deleted so TearDown's RemoveDirectoryW, which removes only empty folders, can take
  // the folder.
  DeleteFileW(Wide(second + "\\kidodata.dat").c_str());
}

TEST_F(RunKeyTest, RemoveDeletesAndSaysWhenThereIsNone) {
  std::string message;
  // With not even the key present, removal still succeeds and just reports that nothing is
  // registered.
  EXPECT_TRUE(runner::win32::RemoveAutostartUnder(key_, message)) << "no key at all";
  EXPECT_TRUE(Has(message, "自動起動は登録されていません")) << message;
  ASSERT_TRUE(runner::win32::InstallAutostartUnder(key_, "C:\\v.exe", "C:\\", message));
  ASSERT_TRUE(runner::win32::RemoveAutostartUnder(key_, message));
  EXPECT_TRUE(Has(message, "自動起動の登録を取り消しました")) << message;
  // Starts at 1 so that only Read's missing-value branch can make it 0.
  DWORD type = 1;
  Read(&type);
  EXPECT_EQ(type, 0u) << "the value is gone";
  EXPECT_TRUE(runner::win32::RemoveAutostartUnder(key_, message));
  EXPECT_TRUE(Has(message, "自動起動は登録されていません")) << message;
}

// Windows reads at most 260 characters of a Run value: a longer one is
// refused and nothing is written.
TEST_F(RunKeyTest, RefusesACommandLineWindowsWouldCut) {
  // Counted: 10 for the quoted exe, 7 for " --dir ", 2 for the folder's quotes; "C:\" plus 238
  // letters is 241, so the first install is exactly 260 and accepted, and 239 letters make 261,
  // refused.
  const std::string exe = "C:\\v.exe";  // with the quotes and " --dir ": 19 characters and the folder
  std::string message;
  EXPECT_TRUE(runner::win32::InstallAutostartUnder(key_, exe, "C:\\" + std::string(238, 'a'), message)) << message;
  EXPECT_FALSE(runner::win32::InstallAutostartUnder(key_, exe, "C:\\" + std::string(239, 'a'), message));
  EXPECT_TRUE(Has(message, "261 文字")) << message;
  // The refused install left the 260-character value of the accepted one.
  EXPECT_EQ(Read().size(), 260u) << "the earlier value stays";
}

TEST(EnterDirectory, EntersAJapaneseFolderAndSaysWhyNot) {
  const std::wstring dir = TempRoot() + L"移る 先";
  // The shared temporary root may already exist from the fixture tests in this process.
  ASSERT_TRUE(CreateDirectoryW(TempRoot().c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  std::string why;
  ASSERT_TRUE(runner::EnterDirectory(Utf8(dir), why)) << why;
  wchar_t now[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, now);
  // The current folder must equal the path exactly, with no trailing backslash.
  EXPECT_EQ(std::wstring(now), dir);
  EXPECT_FALSE(runner::EnterDirectory(Utf8(dir + L"\\ない"), why));
  // Either code is accepted, 2 for a file not found or 3 for a path not found, since the system
  // may report a missing folder either way.
  EXPECT_TRUE(Has(why, "（エラー 2）") || Has(why, "（エラー 3）")) << why;
  // The current folder is restored first because a folder that is the process's current directory
  // cannot be removed.
  SetCurrentDirectoryW(before);
  RemoveDirectoryW(dir.c_str());
  RemoveDirectoryW(TempRoot().c_str());
}

// The power seam: which calls are made, in which order, with what.
class RecordingCalls : public runner::win32::ShutdownCalls {
 public:
  unsigned long EnableShutdownPrivilege() override {
    ++privilege_asked;
    return privilege_error;
  }
  unsigned long StartShutdown(unsigned flags, unsigned long reason) override {
    shutdowns.push_back({flags, reason});
    return shutdown_error;
  }
  unsigned long privilege_error = 0, shutdown_error = 0;
  int privilege_asked = 0;
  std::vector<std::pair<unsigned, unsigned long>> shutdowns;
};

TEST(WindowsPower, AsksWithThePrivilegeForAPlannedShutdown) {
  struct Case {
    runner::PowerAction action;
    unsigned flags;
  };
  for (const Case& c : {Case{runner::PowerAction::PowerOff, EWX_POWEROFF | EWX_FORCEIFHUNG},
                        Case{runner::PowerAction::Reboot, EWX_REBOOT | EWX_FORCEIFHUNG}}) {
    RecordingCalls calls;
    // An empty string is the success answer.
    EXPECT_EQ(runner::win32::RequestShutdown(c.action, calls), "");
    EXPECT_EQ(calls.privilege_asked, 1);
    ASSERT_EQ(calls.shutdowns.size(), 1u);
    EXPECT_EQ(calls.shutdowns[0].first, c.flags);
    // The reason has to carry the planned flag, whatever other bits it holds.
    EXPECT_TRUE(calls.shutdowns[0].second & SHTDN_REASON_FLAG_PLANNED);
  }
}

TEST(WindowsPower, WithoutThePrivilegeNothingIsAsked) {
  RecordingCalls calls;
  // 1300, the number the message must show in its error suffix.
  calls.privilege_error = ERROR_NOT_ALL_ASSIGNED;
  const std::string why = runner::win32::RequestShutdown(runner::PowerAction::PowerOff, calls);
  EXPECT_TRUE(Has(why, "SeShutdownPrivilege")) << why;
  EXPECT_TRUE(Has(why, "（エラー 1300）")) << why;
  // A failed privilege step stops RequestShutdown before any shutdown is started.
  EXPECT_TRUE(calls.shutdowns.empty());
}

TEST(WindowsPower, ARefusalIsToldWithTheSystemsText) {
  RecordingCalls calls;
  calls.shutdown_error = ERROR_ACCESS_DENIED;
  const std::string why = runner::win32::RequestShutdown(runner::PowerAction::Reboot, calls);
  EXPECT_TRUE(Has(why, "再起動の要求を Windows が受け付けません")) << why;
  // The system's own words come before the number, without its line break.
  const std::string text = runner::win32::ErrorText(ERROR_ACCESS_DENIED);
  EXPECT_TRUE(Has(why, text)) << why;
  // Longer than the bare number suffix shows that ErrorText supplies the system's words, not only
  // the code.
  EXPECT_GT(text.size(), std::string("（エラー 5）").size()) << text;
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
}

// The real privilege step changes only this process's token: it may run.
TEST(WindowsPower, TheRealPrivilegeStepSucceeds) {
  // The real calls, of which only the privilege step is run; StartShutdown is never called here.
  runner::win32::SystemShutdownCalls calls;
  EXPECT_EQ(calls.EnableShutdownPrivilege(), 0u);
}

// vornakx.exe itself, with the Run key of the test prefix: the value that
// was there before is put back at the end.
class VornakxSystemTest : public runner_test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // `had_` tells TearDown whether to write the saved data back or delete a value that did not
    // exist before.
    had_ = ReadRun(saved_);
  }
  void TearDown() override {
    HKEY key = nullptr;
    // Opens the key or creates it; if that fails, nothing is put back.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, runner::win32::kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
      if (had_) {
        RegSetValueExW(key, runner::win32::kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(saved_.c_str()),
                       static_cast<DWORD>((saved_.size() + 1) * sizeof(wchar_t)));
      } else {
        RegDeleteValueW(key, runner::win32::kRunValue);
      }
      RegCloseKey(key);
    }
    TempDirTest::TearDown();
  }
  static bool ReadRun(std::wstring& data) {
    DWORD bytes = 0;
    // Either string type is read, without expanding %, so the saved text is the raw data.
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    if (RegGetValueW(HKEY_CURRENT_USER, runner::win32::kRunKey, runner::win32::kRunValue, flags, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS) {
      return false;
    }
    // Sized and trimmed as in RunKeyTest::Read.
    data.assign(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    RegGetValueW(HKEY_CURRENT_USER, runner::win32::kRunKey, runner::win32::kRunValue, flags, nullptr, data.data(),
                 &bytes);
    data.resize(wcsnlen(data.c_str(), data.size()));
    return true;
  }
  runner_test::Finished Vornakx(const std::string& args) {
    runner_test::Started s =
        runner_test::StartProgram("\"" + kVornakx + "\" " + args, Path(".out"), Path(".err"));
    return runner_test::Finish(s);
  }
  std::string Folder(const std::string& name) {
    const std::string path = Path(name);
    EXPECT_TRUE(CreateDirectoryW(Wide(path).c_str(), nullptr)) << path;
    return path;
  }

  const std::string kVornakx = runner_test::WinPath(VORNAKX_EXE);
  bool had_ = false;
  std::wstring saved_;
};

TEST_F(VornakxSystemTest, RegistersItselfForTheFolderOfDirAndRemoves) {
  const std::string folder = Folder("ログイン 作業");
  // The folder has a space, so it must be quoted to stay one argument.
  runner_test::Finished r = Vornakx("--install-autostart --dir " + runner::QuoteWindowsArg(folder));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "ログイン時に " + folder + " で vornakx を起動するよう登録しました")) << r.out;
  std::wstring data;
  ASSERT_TRUE(ReadRun(data));
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(data.c_str(), &argc);
  // Exactly the exe, --dir and the folder, nothing more.
  ASSERT_EQ(argc, 3) << Utf8(data);
  EXPECT_EQ(Utf8(argv[0]), kVornakx);
  EXPECT_EQ(Utf8(argv[1]), "--dir");
  EXPECT_EQ(Utf8(argv[2]), folder);
  LocalFree(argv);

  r = Vornakx("--remove-autostart");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(Has(r.out, "自動起動の登録を取り消しました")) << r.out;
  // ReadRun finding no value proves removal deleted it.
  EXPECT_FALSE(ReadRun(data));
  r = Vornakx("--remove-autostart");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Has(r.out, "自動起動は登録されていません")) << r.out;
}

// --dir: the settings of that folder, from another current folder; a
// folder that cannot be entered is status 6 and writes nothing.
TEST_F(VornakxSystemTest, WorksInTheFolderOfDir) {
  const std::string folder = Folder("作業 表示");
  WriteSettings(runner_test::FreshLines());
  // The settings are moved out of the test folder, so only a run with --dir can find them.
  ASSERT_TRUE(MoveFileW(Wide(Path("kidodata.dat")).c_str(), Wide(folder + "\\kidodata.dat").c_str()));
  runner_test::Finished r = Vornakx("--dir " + runner::QuoteWindowsArg(folder) + " --explain --at \"2026-12-15 10:00\"");
  EXPECT_EQ(r.status, runner::kExitOk) << r.out << r.err;
  r = Vornakx("--explain --at \"2026-12-15 10:00\"");
  EXPECT_EQ(r.status, runner::kExitBadSettings) << "no settings in the current folder";
  r = Vornakx("--dir " + runner::QuoteWindowsArg(folder + "\\ない"));
  EXPECT_EQ(r.status, runner::kExitNotDone);
  EXPECT_TRUE(Has(r.err, "vornakx: 作業フォルダ " + folder + "\\ない に移れません（")) << r.err;
  // The failed run wrote no errormsg.txt in the test folder.
  EXPECT_FALSE(Exists("errormsg.txt"));
}

}  // namespace
