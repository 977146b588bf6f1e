// The contract through real HTTP on the loopback, against the register emulated in this process:
// the token, the answers by key, what is refused before anything is printed, the queue, and the
// register's own refusals with the receipt-online object's codes. The tape says what printed.
#include "service/HttpApi.h"
#include "service/Journal.h"
#include "service/ReceiptDesk.h"
#include "service/RegisterDesk.h"

#include "driver/DriverContext.h"
#include "emulator/EmulatedLine.h"
#include "emulator/RegisterModel.h"
#include "emulator/TapeImage.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "testsupport/TempDir.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

namespace {

using json = nlohmann::json;

const std::string kToken(64, 'c');

// The service of ztv-service's main, on an emulated register and an ephemeral loopback port.
struct TService {
  TTempDir dir;
  TVirtualClock clock;
  TEmulatedLine line{clock};
  TRegisterModel model{clock, FindProfile("100K-1001")};
  TDriverContext ctx{clock};
  svc::TJournal journal;
  std::unique_ptr<svc::TRegisterDesk> reg;
  std::unique_ptr<svc::TReceiptDesk> desk;
  httplib::Server server;
  std::thread thread;
  int port = 0;

  explicit TService(std::size_t queue = 16, bool registerThere = true) {
    line.Attach(model);
    if (registerThere) {
      ctx.PortOpener = line.Opener();
    } else {
      ctx.PortOpener = [](std::int32_t, std::string& e) -> std::unique_ptr<ISerialPort> {
        e = "no such port";
        return nullptr;
      };
    }
    ctx.DataFolder = dir.Path();
    // As the program has it: the status page shows each receipt's trace lines.
    ctx.TraceEnabled = true;
    ctx.TraceFolder = dir / "TraceLog/";
    fs::ForceDirectories(ctx.TraceFolder);
    std::vector<std::string> records;
    std::string error;
    EXPECT_TRUE(journal.Open(dir / "receipts.journal", records, error)) << error;
    reg = std::make_unique<svc::TRegisterDesk>(ctx);
    desk = std::make_unique<svc::TReceiptDesk>(*reg, journal, queue);
    EXPECT_TRUE(desk->Load(records, error));
    desk->ResolveUnfinished();
    desk->Start();
    svc::ServeApi(server, *desk, kToken);
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ~TService() {
    server.stop();
    thread.join();
    desk->Stop();
    ctx.Port.reset();  // the port goes before the line
  }

  httplib::Result Post(const std::string& key, const std::string& body, const std::string& token = kToken) {
    httplib::Client c("127.0.0.1", port);
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    if (!key.empty()) h.emplace("Idempotency-Key", key);
    return c.Post("/v1/receipts", h, body, "application/json");
  }
  httplib::Result Get(const std::string& path, const std::string& token = kToken) {
    httplib::Client c("127.0.0.1", port);
    return c.Get(path, httplib::Headers{{"Authorization", "Bearer " + token}});
  }
  // Receipts closed on the tape: one ИТОГ line each.
  int Receipts() const {
    int n = 0;
    for (const std::string& l : model.Tape.Utf8Lines()) n += l.rfind("ИТОГ", 0) == 0;
    return n;
  }
  int OnTape(const std::string& utf8) const {
    int n = 0;
    for (const std::string& l : model.Tape.Utf8Lines()) n += l == utf8;
    return n;
  }
  std::vector<std::string> Journal() {
    svc::TJournal j;
    std::vector<std::string> r;
    std::string e;
    j.Open(dir / "receipts.journal", r, e);
    return r;
  }
};

// Sends `bytes` as they are and reads the answer's status code; -1 when no status line comes
// within five seconds (an answer that waits for a body never sent does not count).
int RawStatus(int port, const std::string& bytes) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    // The server may answer and close before it has taken everything: a short send is no error here.
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    char buffer[512];
    for (ssize_t n; answer.find("\r\n") == std::string::npos && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
      answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return -1;
  return std::atoi(answer.substr(9, 3).c_str());
}

std::string Sale(const std::string& name, const std::string& price = "45.9", const std::string& extra = "") {
  return R"({"kind":"sale","payment":"cash",)" + extra + R"("lines":[{"name":")" + name + R"(","price":)" + price +
         R"(,"quantity":1,"department":2}]})";
}

TEST(Http, TheSameKeyTwicePrintsOnceAndAnswersTheSame) {
  TService s;
  auto first = s.Post("k-1", Sale("МОЛОКО ЁЖИК", "45.9"));
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 200) << first->body;
  const json a = json::parse(first->body);
  EXPECT_EQ(a["status"], "printed");
  EXPECT_EQ(a["key"], "k-1");
  EXPECT_DOUBLE_EQ(a["total"].get<double>(), 45.9);
  EXPECT_GT(a["number"].get<int>(), 0);
  auto again = s.Post("k-1", R"( {"lines":[{"name":"МОЛОКО ЁЖИК","price":45.90,"quantity":1.0,"department":2}],"kind":"sale"} )");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(again->body, first->body);
  auto stored = s.Get("/v1/receipts/k-1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->body, first->body);
  EXPECT_EQ(s.Receipts(), 1);
  EXPECT_EQ(s.OnTape("МОЛОКО ЁЖИК"), 1);  // UTF-8 in, Windows-1251 to the register, read back

  // Another key is another receipt, even with the same lines.
  auto other = s.Post("k-2", Sale("МОЛОКО ЁЖИК", "45.9"));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200);
  EXPECT_EQ(json::parse(other->body)["number"].get<int>(), a["number"].get<int>() + 1);
  EXPECT_EQ(s.Receipts(), 2);
  // The same key with another body is a conflict and prints nothing.
  auto conflict = s.Post("k-1", Sale("МОЛОКО ЁЖИК", "45.91"));
  ASSERT_TRUE(conflict);
  EXPECT_EQ(conflict->status, 409);
  EXPECT_EQ(s.Receipts(), 2);
  EXPECT_EQ(s.Get("/v1/receipts/nobody")->status, 404);
}

TEST(Http, HostileRequestsGetTheir4xxAndPrintNothing) {
  TService s;
  const std::string good = Sale("ХЛЕБ");
  struct TCase {
    const char* what;
    std::string key, body, token;
    int status;
  } cases[] = {
      {"no token", "h1", good, "", 401},
      {"a wrong token", "h2", good, std::string(64, 'd'), 401},
      {"a token one character short", "h3", good, kToken.substr(1), 401},
      {"no key", "", good, kToken, 400},
      {"a key too long", std::string(129, 'k'), good, kToken, 400},
      {"a key with a space", "a b", good, kToken, 400},
      {"an oversized body", "h4", Sale(std::string(70000, 'x')), kToken, 413},
      {"malformed JSON", "h5", "{\"kind\":\"sale\",", kToken, 400},
      {"deeply nested JSON", "h6", std::string(100000 / 2, '[') , kToken, 400},
      {"nesting within the limit of bytes", "h7", std::string(5000, '[') + std::string(5000, ']'), kToken, 400},
      {"a number out of range", "h8", Sale("ХЛЕБ", "12345678901234567890"), kToken, 400},
      {"a control character", "h9", Sale("ХЛ\\u0000ЕБ"), kToken, 400},
      {"an escape character", "h10", Sale("\x1b[2J"), kToken, 400},
      {"a line feed in a header line", "h11", R"({"kind":"empty","header":["А\nБ"]})", kToken, 400},
      {"a C1 control character in a footer line", "h12", R"({"kind":"empty","footer":["А\u0085Б"]})", kToken, 400},
      {"bytes that are not UTF-8", "h13", Sale("\xff\xfe"), kToken, 400},
      {"a quantity out of range", "h14",
       R"({"kind":"sale","lines":[{"name":"А","price":1,"quantity":10000000000,"department":1}]})", kToken, 400},
      {"a department out of range", "h15",
       R"({"kind":"sale","lines":[{"name":"А","price":1,"quantity":1,"department":-99999999999}]})", kToken, 400},
      {"cash out of range", "h16", Sale("А", "1", R"("cash":1e400,)"), kToken, 400},
      {"a discount out of range", "h17", Sale("А", "1", R"("discount":18446744073709551616,)"), kToken, 400},
      {"a key with a tab inside", "a\tb", good, kToken, 400},
      {"a key with a control character", "a\x01z", good, kToken, 400},
      {"a key with DEL", "a\x7fz", good, kToken, 400},
      {"a key in Cyrillic", "ключ", good, kToken, 400},
  };
  for (const TCase& c : cases) {
    auto r = s.Post(c.key, c.body, c.token);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
  }
  EXPECT_EQ(s.Get("/v1/register", std::string(64, 'd'))->status, 401);
  EXPECT_EQ(s.Get("/metrics", "")->status, 401);
  // Keys asked for by path are held to the same rule.
  for (const std::string& key : std::vector<std::string>{std::string(129, 'k'), "a%01b", "a%7Fb", "%D0%BA"}) {
    auto r = s.Get("/v1/receipts/" + key);
    ASSERT_TRUE(r) << key;
    EXPECT_EQ(r->status, 400) << key << ": " << r->body;
  }
  // What a client library would not send: the bytes on the wire as an attacker writes them.
  const std::string auth = "Authorization: Bearer " + kToken + "\r\n";
  const std::string body = Sale("ХЛЕБ");
  const std::string post = "POST /v1/receipts HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
  std::string chunked;
  for (int i = 0; i < 80; ++i) chunked += "400\r\n" + std::string(1024, ' ') + "\r\n";
  struct TWire {
    const char* what;
    std::string bytes;
    int status;
  } wire[] = {
      // The body is announced and never sent: the answer may not wait for it.
      {"no token and a body announced beyond the limit", post + "Idempotency-Key: w1\r\nContent-Length: 100000000\r\n\r\n", 401},
      {"a body announced beyond the limit", post + auth + "Idempotency-Key: w2\r\nContent-Length: 100000000\r\n\r\n", 413},
      // The library turns away a chunked body past the limit as malformed, not as too large.
      {"a chunked body beyond the limit", post + auth + "Idempotency-Key: w3\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked + "0\r\n\r\n", 400},
      {"a key with a NUL byte", post + auth + "Idempotency-Key: w4" + std::string(1, '\0') + "x\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body, 400},
      {"a token with a NUL byte and more", post + "Authorization: Bearer " + kToken + std::string(1, '\0') + "x\r\n" +
           "Idempotency-Key: w5\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body, 401},
      {"the token twice", post + auth + auth + "Idempotency-Key: w6\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body, 401},
      {"two keys", post + auth + "Idempotency-Key: w7\r\nIdempotency-Key: w8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body, 400},
      {"a path beyond 8 KB", "GET /v1/receipts/" + std::string(9000, 'k') + " HTTP/1.1\r\nHost: x\r\n" + auth + "\r\n", 414},
      {"not HTTP at all", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15), 400},
  };
  for (const TWire& w : wire) EXPECT_EQ(RawStatus(s.port, w.bytes), w.status) << w.what;
  EXPECT_EQ(s.Receipts(), 0);
  EXPECT_TRUE(s.model.Tape.Lines().empty());
  EXPECT_TRUE(s.Journal().empty());  // nothing was even begun
}

TEST(Http, RefusalsCarryTheObjectsCodesAndTexts) {
  TService s;
  struct TCase {
    const char* what;
    std::string body;
    int status, code;
    const char* text;
  } cases[] = {
      {"a discount beyond 99", Sale("А", "10", R"("discount":150,)"), 422, 103,
       "Не верное значение скидки. Значение должно лежать в диапазоне -99..99"},
      {"a department beyond 8", R"({"kind":"sale","lines":[{"name":"А","price":1,"quantity":1,"department":9}]})", 422,
       12, nullptr},
      {"a price of nothing", Sale("А", "0"), 422, 14, nullptr},
  };
  int key = 0;
  for (const TCase& c : cases) {
    auto r = s.Post("r" + std::to_string(++key), c.body);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
    const json a = json::parse(r->body);
    EXPECT_EQ(a["status"], "refused") << c.what;
    EXPECT_EQ(a["code"], c.code) << c.what;
    if (c.text) {
      EXPECT_EQ(a["message"], c.text) << c.what;
    }
    // The first answer is the answer for the key.
    EXPECT_EQ(s.Post("r" + std::to_string(key), c.body)->body, r->body) << c.what;
  }
  EXPECT_EQ(s.Receipts(), 0);
}

TEST(Http, AReturnAnEmptyReceiptAndACardSale) {
  TService s;
  // A return is paid from the drawer: a cash sale fills it first.
  ASSERT_EQ(s.Post("cash", Sale("НАЛИЧНЫЕ", "100"))->status, 200);
  auto ret = s.Post("ret", R"({"kind":"return","lines":[{"name":"ВОЗВРАТ-1","price":10,"quantity":2,"department":1}]})");
  ASSERT_TRUE(ret);
  ASSERT_EQ(ret->status, 200) << ret->body;
  EXPECT_DOUBLE_EQ(json::parse(ret->body)["total"].get<double>(), 20.0);  // the sum, the kind says which way
  EXPECT_EQ(s.OnTape("ВОЗВРАТ"), 1);
  auto card = s.Post("card", R"({"kind":"sale","payment":"card","lines":[{"name":"КАРТОЙ","price":3.5,"quantity":1,"department":1}]})");
  ASSERT_TRUE(card);
  ASSERT_EQ(card->status, 200) << card->body;
  int nonCash = 0;
  for (const std::string& l : s.model.Tape.Utf8Lines()) nonCash += l.rfind("БЕЗНАЛИЧНЫМИ", 0) == 0;
  EXPECT_EQ(nonCash, 1);
  auto empty = s.Post("empty", R"({"kind":"empty","header":["ПУСТОЙ ЧЕК"]})");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->status, 200) << empty->body;
  EXPECT_EQ(s.Receipts(), 4);
}

TEST(Http, TheRegisterAndTheMetrics) {
  TService s;
  auto info = s.Get("/v1/register");
  ASSERT_TRUE(info);
  ASSERT_EQ(info->status, 200) << info->body;
  const json r = json::parse(info->body);
  EXPECT_EQ(r["serial"], 12345678);
  EXPECT_FALSE(r["model"].get<std::string>().empty());
  ASSERT_EQ(s.Post("m1", Sale("А"))->status, 200);
  ASSERT_EQ(s.Post("m2", Sale("Б", "10", R"("discount":150,)"))->status, 422);
  const std::string m = s.Get("/metrics")->body;
  EXPECT_NE(m.find("ztv_receipts_total{status=\"printed\"} 1\n"), std::string::npos) << m;
  EXPECT_NE(m.find("ztv_receipts_total{status=\"refused\"} 1\n"), std::string::npos) << m;
  EXPECT_NE(m.find("ztv_queue_length 0\n"), std::string::npos) << m;
  // The register's information and the two receipts each waited their turn once.
  EXPECT_NE(m.find("ztv_queue_wait_seconds_count 3\n"), std::string::npos) << m;
}

TEST(Http, NoRegisterOnTheLineIsAFailureWithItsCode) {
  TService s(16, false);
  auto r = s.Post("f1", Sale("А"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 502) << r->body;
  EXPECT_EQ(json::parse(r->body)["code"], 1);
  EXPECT_EQ(json::parse(r->body)["status"], "failed");
  EXPECT_EQ(s.Get("/v1/register")->status, 502);
  EXPECT_NE(s.Get("/metrics")->body.find("ztv_line_errors_total 2"), std::string::npos);
}

// The worker held at the start of the first receipt: the others wait in order, the queue's bound
// answers 503, and a client that gives up does not stop its receipt.
TEST(Http, QueueOrderBoundAndAClientThatGoesAway) {
  TService s(1);
  std::mutex m;
  std::condition_variable cv;
  bool held = false, release = false;
  s.desk->OnStep = [&](const char* step) {
    if (std::string(step) != "started") return;
    std::unique_lock<std::mutex> lock(m);
    if (held) return;
    held = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  };
  // The first client waits one second and goes away.
  std::thread first([&] {
    httplib::Client c("127.0.0.1", s.port);
    c.set_read_timeout(1, 0);
    auto r = c.Post("/v1/receipts", httplib::Headers{{"Authorization", "Bearer " + kToken}, {"Idempotency-Key", "q1"}},
                    Sale("ПЕРВЫЙ"), "application/json");
    EXPECT_FALSE(r);  // timed out
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return held; });
  }
  auto second = std::async(std::launch::async, [&] { return s.Post("q2", Sale("ВТОРОЙ")); });
  // Wait until the second is queued, then the third finds the queue full.
  for (int i = 0; i < 200 && s.Get("/metrics")->body.find("ztv_queue_length 1\n") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto third = s.Post("q3", Sale("ТРЕТИЙ"));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->status, 503);
  EXPECT_FALSE(third->get_header_value("Retry-After").empty());
  first.join();  // the first client is gone
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  auto r2 = second.get();
  ASSERT_TRUE(r2);
  EXPECT_EQ(r2->status, 200);
  auto r1 = s.Get("/v1/receipts/q1");
  EXPECT_EQ(r1->status, 200) << r1->body;
  EXPECT_EQ(json::parse(r1->body)["status"], "printed");
  EXPECT_LT(json::parse(r1->body)["number"].get<int>(), json::parse(r2->body)["number"].get<int>());
  EXPECT_EQ(s.Receipts(), 2);
  EXPECT_EQ(s.OnTape("ТРЕТИЙ"), 0);
  // The key turned away is free: its retry prints it.
  EXPECT_EQ(s.Post("q3", Sale("ТРЕТИЙ"))->status, 200);
  EXPECT_EQ(s.OnTape("ТРЕТИЙ"), 1);
  // The second waited behind the held first for over a second; the first and the retry did not.
  const std::string metrics = s.Get("/metrics")->body;
  EXPECT_NE(metrics.find("ztv_queue_wait_seconds_bucket{le=\"0.5\"} 2\n"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("ztv_queue_wait_seconds_count 3\n"), std::string::npos) << metrics;
}

// The status page is served to anyone and holds nothing; its data needs the token. The picture
// of a receipt as sent is the register's own tape of it, pixel for pixel.
TEST(Http, TheStatusPageItsDataAndThePictures) {
  TService s;
  httplib::Client c("127.0.0.1", s.port);
  for (const char* path : {"/", "/status"}) {
    auto page = c.Get(path);
    ASSERT_TRUE(page) << path;
    EXPECT_EQ(page->status, 200) << path;
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8") << path;
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos) << path;
    EXPECT_NE(page->body.find("sessionStorage"), std::string::npos) << path;
  }
  ASSERT_EQ(s.Post("pic-1", R"({"kind":"sale","header":["ООО РОМАШКА"],"footer":["СПАСИБО"],"lines":[)"
                            R"({"name":"МОЛОКО 3,2% 1 Л В ПАКЕТЕ","price":45.9,"quantity":1,"department":2},)"
                            R"({"name":"СЫР","price":450,"quantity":0.355,"department":3}]})")->status, 200);
  const std::vector<std::string> printed = s.model.Tape.Lines();
  for (const char* path : {"/v1/status", "/v1/pictures/pic-1"}) {
    EXPECT_EQ(s.Get(path, "")->status, 401) << path;
    EXPECT_EQ(s.Get(path, std::string(64, 'd'))->status, 401) << path;
  }

  const json status = json::parse(s.Get("/v1/status")->body);
  EXPECT_EQ(status["register"]["connected"], true) << status.dump();
  EXPECT_EQ(status["queue"]["length"], 0);
  ASSERT_EQ(status["receipts"].size(), 1u);
  const json& r = status["receipts"][0];
  EXPECT_EQ(r["key"], "pic-1");
  EXPECT_EQ(r["http"], 200);
  EXPECT_EQ(r["answer"]["status"], "printed");
  EXPECT_EQ(r["request"]["lines"][1]["name"], "СЫР");
  bool begun = false;
  for (const auto& line : r["trace"]) begun |= line.get<std::string>().find("Начало печати чека") != std::string::npos;
  EXPECT_TRUE(begun) << r["trace"].dump();

  auto picture = s.Get("/v1/pictures/pic-1");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
  TPaperTape tape;
  for (const std::string& line : printed) tape.Print(line);
  TTapeLayout layout;
  layout.Columns = 24;
  EXPECT_TRUE(picture->body == TapeToPng(tape, layout)) << "the picture is not the tape the register printed";
  EXPECT_EQ(s.Get("/v1/pictures/nobody")->status, 404);
  EXPECT_EQ(s.Get("/v1/pictures/a%01b")->status, 400);

  // The last twenty, newest first: refusals (department 9) cost the register nothing.
  for (int k = 1; k <= 21; ++k)
    ASSERT_EQ(s.Post("ref-" + std::to_string(k), R"({"kind":"sale","lines":[{"name":"А","price":1,"quantity":1,"department":9}]})")->status, 422);
  const json later = json::parse(s.Get("/v1/status")->body);
  ASSERT_EQ(later["receipts"].size(), 20u);
  EXPECT_EQ(later["receipts"][0]["key"], "ref-21");
  EXPECT_EQ(later["receipts"][19]["key"], "ref-2");
  EXPECT_EQ(later["receipts"][0]["answer"]["code"], 12);
}

}  // namespace
