// The test run of the registered settings and the poll for the runner's report.
#include <algorithm>
#include <optional>

#include "app/Utest3.h"
#include "app/program.h"
#include "app/work_dir.h"
#include "settings/StartupSettings.h"
#include "ui/application.h"
#include "ui/text.h"

namespace {
constexpr const char* kMarkerFile = "tstjikko.dat";
constexpr const char* kRunner = "vornakx.exe";
constexpr int kPollPeriodMs = 800;
constexpr int kIdlePeriodMs = 36'000'000;  // ten hours: the timer is never stopped
constexpr std::int32_t kPollGiveUpTicks = 100;
constexpr int kReportLinesShown = 7;
}  // namespace

void TForm3::test_BtnClick() {
  ui::Application& app = program_.Application;
  platform::Platform& os = app.platform();
  const platform::ModalResult answer =
      app.MessageDlg(ui::Sj("  起動条件の判定を行いますか？\r\n"
                            "（いいえを選択すると、条件設定判定を行わず\r\n"
                            "即時に登録された作業のステップを実行します）"),
                     platform::MsgType::Confirmation, platform::mbYes | platform::mbNo | platform::mbCancel);
  if (answer == platform::ModalResult::Cancel) return;
  // The marker, the report and the runner's own folder are the working
  // folder's, where the registration is; the runner inherits it as its
  // current folder.
  WorkDirScope in_work_dir(program_, WorkDirScope::kReport);
  if (!in_work_dir.entered()) return;
  if (answer == platform::ModalResult::No) {
    // The runner skips the evaluation of the start conditions while this
    // file exists. A list of lines gives it the same save (and the same
    // failure messages) as a settings file; a failure stops the test run.
    StartupSettings marker(os);
    marker.Append(ui::Sj("このファイルは条件判定処理を行わない場合に作成されるファイルです"));
    marker.SaveToFile(kMarkerFile);
  }
  if (os.FileExists(ReportFile)) os.RemoveFile(ReportFile);
  PollActive = true;
  PollTicks = 0;
  Timer1.SetInterval(kPollPeriodMs);
  ShellLaunch(kRunner, "", "", platform::ShowCommand::Hidden);
}

void TForm3::Timer1Timer() {
  ui::Application& app = program_.Application;
  if (PollActive) {
    ++PollTicks;
    msgL.SetCaption("1");
    std::optional<StartupSettings> report;
    {
      // The report appears in the working folder; a folder that cannot be
      // entered just shows no report yet.
      WorkDirScope in_work_dir(program_, WorkDirScope::kQuiet);
      if (in_work_dir.entered() && app.platform().FileExists(ReportFile)) {
        // Stopped before the report is read, so that a tick arriving while
        // the report is shown (or after a failed read) does nothing.
        PollActive = false;
        Timer1.SetInterval(kIdlePeriodMs);
        report.emplace(app.platform());
        report->LoadFromFile(ReportFile);
      }
    }
    if (report) {
      // A short report is shown with the lines it has rather than lost to
      // a list-index error.
      const int shown = std::min(report->Count(), kReportLinesShown);
      std::string message;
      for (int i = 0; i < shown; ++i) {
        if (i > 0) message += "\r\n";
        message += report->LineAt(i);
      }
      app.MessageDlg(message, platform::MsgType::Error, platform::mbOK);
    }
  }
  if (PollTicks > kPollGiveUpTicks) {
    PollActive = false;
    Timer1.SetInterval(kIdlePeriodMs);
    msgL.SetCaption("0");
    PollTicks = 0;
  }
}
