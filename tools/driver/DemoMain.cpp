// demo-driver.exe: runs a program the way a person would for scripts/demo.
//   demo-driver MARKER_DIR WORK_DIR BATCH_PATH COMMAND_LINE
// Starts COMMAND_LINE in WORK_DIR and waits for its final message box. When
// the box shows, it writes MARKER_DIR\box.txt (the box's screen rectangle) so
// that the caller can photograph the screen, waits for MARKER_DIR\go, then
// presses OK, waits for the program and for BATCH_PATH to disappear, and
// prints what the box said, also into MARKER_DIR\report.txt.
#include <cstdio>
#include <string>

#include "tests/support/Win32Helpers.h"
#include "tools/driver/UserSession.h"

namespace {

std::string gMarkers;

void WaitForPhotograph(const UserSession::MessageBox& box) {
  Vantu::Testing::WriteFile(gMarkers + "\\box.txt", std::to_string(box.place.left) + " " + std::to_string(box.place.top) +
                                                    " " + std::to_string(box.place.right) + " " +
                                                    std::to_string(box.place.bottom) + "\n");
  for (int i = 0; i < 1200 && !Vantu::Testing::Exists(gMarkers + "\\go"); ++i) Sleep(100);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: demo-driver MARKER_DIR WORK_DIR BATCH_PATH COMMAND_LINE\n");
    return 2;
  }
  gMarkers = argv[1];
  const UserSession::RunResult run = UserSession::RunAsUser(argv[4], argv[2], argv[3], &WaitForPhotograph);
  std::string report;
  if (run.box.shown) {
    report = "Caption: " + run.box.caption + "\nIcon:    " + run.box.icon + "\nText:\n";
    const std::string& text = run.box.text;
    for (size_t start = 0; start <= text.size();) {
      const size_t end = text.find('\n', start);
      report += "  | " + text.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\n";
      if (end == std::string::npos) break;
      start = end + 1;
    }
  } else {
    report = "No message box appeared.\n";
  }
  report += "The program exited with " + std::to_string(run.exitCode) + "; its cleanup batch " +
            (run.batchFinished ? "finished and deleted itself" : "had not finished") + ".\n";
  std::fputs(report.c_str(), stdout);
  Vantu::Testing::WriteFile(gMarkers + "\\report.txt", report);
  return run.box.shown && run.exited ? 0 : 1;
}
