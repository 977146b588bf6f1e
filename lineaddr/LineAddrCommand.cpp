// lineaddr for Linux: the window's read and write as a command.
//   lineaddr read --port N
//   lineaddr write --port N VALUE
// Port N is the driver's port N (ZTV_COMn when set, else /dev/ttyS(n-1)). The messages are the
// window's, in UTF-8; warnings go to standard error. Exit status 0 on success, 1 when the
// command failed, 2 for a wrong command line.
#include "LineAddrForm.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class TConsoleView : public lineaddr::IMainView {
 public:
  const lineaddr::TMainForm* Form = nullptr;
  void Warning(const std::string& text) override { std::fprintf(stderr, "%s\n", cp::Win1251ToUtf8(text).c_str()); }
  void Refresh() override {
    if (Form->Status == lineaddr::ReadDone())
      std::printf("%s %d\n", cp::Win1251ToUtf8(lineaddr::NetNumberLabel()).c_str(), Form->NetNumber);
    std::printf("%s\n", cp::Win1251ToUtf8(Form->Status).c_str());
  }
  void ShowPortDialog() override {}
  void CloseMain() override {}
};

int Usage() {
  std::fprintf(stderr,
               "usage: lineaddr read --port N\n"
               "       lineaddr write --port N VALUE    (VALUE 0..15)\n"
               "Port N is ZTV_COMn when that variable is set, else /dev/ttyS(N-1).\n");
  return 2;
}

// A whole decimal number within [low, high], or false.
bool Number(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command != "read" && command != "write") return Usage();
  int port = -1, value = -1;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      // Any number the port dialog takes; the command itself refuses those it cannot open.
      if (!Number(argv[++i], lineaddr::kComMin, lineaddr::kComMax, port)) return Usage();
    } else if (command == "write" && value < 0 && Number(argv[i], lineaddr::kNetNumberMin, lineaddr::kNetNumberMax, value)) {
    } else {
      return Usage();
    }
  }
  if (port < 0 || (command == "write" && value < 0)) return Usage();

  TLineAddrLink link(SystemClock());
  TConsoleView view;
  lineaddr::TMainForm form(link, view);
  view.Form = &form;
  form.ComNumber = port;
  bool ok;
  if (command == "read") {
    ok = form.tbReadClick();
  } else {
    form.NetNumber = value;
    ok = form.tbWriteClick();
  }
  form.FormDestroy();
  return ok ? 0 : 1;
}
