// ztv-service: the register as a local HTTP/JSON service. It owns one register port, prints each
// receipt once per Idempotency-Key however often the client sends it and whenever the service
// itself dies, and serves one request at a time to the register in the order they came.
//
//   ztv-service --port /dev/ttyS0 [--listen 127.0.0.1:8765] --data DIR [--token-file FILE]
//               [--queue N] [--threads N]
//
// The data folder holds the journal (receipts.journal), the token (token, unless --token-file
// names another file), the engine's records of unseen closes (Receipts/) and the trace
// (TraceLog/). Listening on anything but the loopback needs a token file named on the command
// line: a token made on the spot could not have reached the clients of another machine.
#include "HttpApi.h"
#include "Journal.h"
#include "ReceiptDesk.h"
#include "RegisterDesk.h"
#include "ServiceHost.h"
#include "ShortPauseClock.h"
#include "Token.h"

#include "driver/DriverContext.h"
#include "platform/FileSystem.h"
#include "platform/SerialPort.h"

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Usage(const std::string& why) {
  std::fprintf(stderr,
               "ztv-service: %s\n"
               "usage: ztv-service --port DEVICE --data DIR [--listen HOST:PORT] [--token-file FILE]\n"
               "                   [--queue N] [--threads N]\n%s",
               why.c_str(), svc::HostUsage());
  return 2;
}

bool IsLoopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

bool Number(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return *text && !*end && value >= low && value <= high;
}

int RunService(int argc, char** argv) {
  std::string port, listen = "127.0.0.1:8765", data, tokenFile, killAt;
  long queue = 64, threads = 32, pauseDivisor = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--port" && more) port = argv[++i];
    else if (a == "--listen" && more) listen = argv[++i];
    else if (a == "--data" && more) data = argv[++i];
    else if (a == "--token-file" && more) tokenFile = argv[++i];
    else if (a == "--queue" && more) {
      if (!Number(argv[++i], 1, 100000, queue)) return Usage("--queue takes 1..100000");
    } else if (a == "--threads" && more) {
      if (!Number(argv[++i], 2, 1024, threads)) return Usage("--threads takes 2..1024");
    } else if (a == "--kill-at" && more) {
      killAt = argv[++i];  // fault tests: dies by SIGKILL at this step of the first receipt
    } else if (a == "--short-pauses" && more) {
      // load tests on the emulator: the engine's pauses between steps last 1/N
      if (!Number(argv[++i], 1, 1000, pauseDivisor)) return Usage("--short-pauses takes 1..1000");
    } else {
      return Usage("unknown or incomplete option " + a);
    }
  }
  if (data.empty()) data = svc::DefaultDataFolder();
  if (port.empty()) return Usage("--port names the register's device");
  if (data.empty()) return Usage("--data names the service's folder");
  const std::size_t colon = listen.rfind(':');
  long tcpPort = 0;
  if (colon == std::string::npos || !Number(listen.c_str() + colon + 1, 1, 65535, tcpPort))
    return Usage("--listen takes HOST:PORT");
  std::string host = listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (!IsLoopback(host) && tokenFile.empty())
    return Usage("listening beyond the loopback needs --token-file (the clients must be given the token)");

  std::string dataLibrary, portLibrary, error;
  if (!fs::LibraryPath(data, dataLibrary) || !fs::LibraryPath(port, portLibrary))
    return Usage("the folder or device name has characters Windows-1251 cannot hold");
  svc::TPortOpener portOpener;
  if (!svc::PortOpenerFor(portLibrary, portOpener, error)) return Usage(error);
  svc::PrepareProcess();
  if (!fs::ForceDirectories(dataLibrary + "/TraceLog")) return Usage("cannot create " + data);
  if (tokenFile.empty()) tokenFile = data + "/token";
  std::string token;
  if (!svc::LoadOrCreateToken(tokenFile, token, error)) {
    std::fprintf(stderr, "ztv-service: %s\n", error.c_str());
    return 1;
  }

  svc::TShortPauseClock clock(static_cast<std::uint32_t>(pauseDivisor));
  TDriverContext ctx(clock);
  ctx.DataFolder = dataLibrary;
  ctx.TraceEnabled = true;
  ctx.TraceFolder = dataLibrary + "/TraceLog/";
  ctx.PortOpener = portOpener;

  svc::TJournal journal;
  std::vector<std::string> records;
  std::uint64_t torn = 0;
  if (!journal.Open(data + "/receipts.journal", records, error, &torn)) {
    std::fprintf(stderr, "ztv-service: %s\n", error.c_str());
    return 1;
  }
  if (torn) std::fprintf(stderr, "ztv-service: the journal's torn last record (%llu bytes) was dropped\n",
                         static_cast<unsigned long long>(torn));
  svc::TRegisterDesk reg(ctx);
  svc::TReceiptDesk desk(reg, journal, static_cast<std::size_t>(queue));
  if (!desk.Load(records, error)) {
    std::fprintf(stderr, "ztv-service: %s\n", error.c_str());
    return 1;
  }
  if (!killAt.empty()) desk.OnStep = [killAt](const char* step) {
    if (killAt == step) svc::DieNow();
  };
  // Nothing is served before every receipt of the last run has its outcome (or is left to the
  // register's record, when the register cannot be reached now).
  desk.ResolveUnfinished();
  desk.Start();

  httplib::Server server;
  const std::size_t poolSize = static_cast<std::size_t>(threads);
  server.new_task_queue = [poolSize] { return new httplib::ThreadPool(poolSize); };
  svc::ServeApi(server, desk, token);
  if (!server.bind_to_port(host.c_str(), static_cast<int>(tcpPort))) {
    std::fprintf(stderr, "ztv-service: cannot listen on %s\n", listen.c_str());
    desk.Stop();
    return 1;
  }
  svc::TStopWatch stopper([&] { server.stop(); });
  std::printf("ztv-service: listening on %s\n", listen.c_str());
  std::fflush(stdout);
  server.listen_after_bind();
  desk.Stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return svc::HostMain(argc, argv, RunService); }
