#include "HttpApi.h"

#include "ReceiptDesk.h"
#include "ReceiptPicture.h"
#include "ReceiptRequest.h"
#include "StatusPage.h"
#include "Token.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <iterator>

namespace svc {
namespace {

using json = nlohmann::json;

void Reply(httplib::Response& res, const TAnswer& a) {
  res.status = a.Http;
  if (a.RetryAfter > 0) res.set_header("Retry-After", std::to_string(a.RetryAfter));
  res.set_content(a.Body, "application/json");
}

// The one value of a header, whole. The library's own getter stops at a NUL byte, which would
// let "k\0x" pass as the key "k"; a header given twice is not one value either.
enum class THeader { Missing, One, Many };
THeader HeaderValue(const httplib::Request& req, const char* name, std::string& value) {
  const auto range = req.headers.equal_range(name);
  if (range.first == range.second) return THeader::Missing;
  if (std::next(range.first) != range.second) return THeader::Many;
  value = range.first->second;
  return THeader::One;
}

void BadRequest(httplib::Response& res, const std::string& why) {
  Reply(res, TAnswer{400, json{{"status", "bad request"}, {"message", why}}.dump(-1, ' ', false, json::error_handler_t::replace), 0});
}

}  // namespace

void ServeApi(httplib::Server& server, TReceiptDesk& desk, const std::string& token) {
  server.set_payload_max_length(MaxBodyBytes);
  // Before any route and before the body is read: without the token nothing else happens.
  server.set_pre_routing_handler([&token](const httplib::Request& req, httplib::Response& res) {
    // The status page itself holds no data: it asks for it with the token the user gives it.
    if (req.method == "GET" && (req.path == "/" || req.path == "/status")) return httplib::Server::HandlerResponse::Unhandled;
    std::string authorization;
    if (HeaderValue(req, "Authorization", authorization) == THeader::One && TokenMatches(authorization, token)) {
      // A body announced beyond the bound is refused now: the library would first wait to skip it
      // all, holding a worker for as long as the client cares to send nothing.
      std::string length;
      if (HeaderValue(req, "Content-Length", length) == THeader::One &&
          (length.size() > 9 || std::strtoul(length.c_str(), nullptr, 10) > MaxBodyBytes)) {
        res.status = 413;
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    }
    res.status = 401;
    res.set_header("WWW-Authenticate", "Bearer");
    res.set_content("{\"status\":\"unauthorized\"}", "application/json");
    return httplib::Server::HandlerResponse::Handled;
  });

  server.Post("/v1/receipts", [&desk](const httplib::Request& req, httplib::Response& res) {
    std::string key;
    switch (HeaderValue(req, "Idempotency-Key", key)) {
      case THeader::Missing: return BadRequest(res, "the header Idempotency-Key is missing");
      case THeader::Many: return BadRequest(res, "the header Idempotency-Key is given more than once");
      case THeader::One: break;
    }
    if (!ValidKey(key)) return BadRequest(res, "Idempotency-Key: 1 to 128 visible ASCII characters");
    TReceiptRequest request;
    std::string why;
    if (!ParseReceiptRequest(req.body, request, why)) return BadRequest(res, why);
    Reply(res, desk.Submit(key, request));
  });

  server.Get(R"(/v1/receipts/(.*))", [&desk](const httplib::Request& req, httplib::Response& res) {
    const std::string key = req.matches[1];
    if (!ValidKey(key)) return BadRequest(res, "the key: 1 to 128 visible ASCII characters");
    Reply(res, desk.Lookup(key));
  });

  server.Get("/v1/register", [&desk](const httplib::Request&, httplib::Response& res) { Reply(res, desk.RegisterInfo()); });

  const auto page = [](const httplib::Request&, httplib::Response& res) {
    // Nothing from elsewhere, and no frame around it: the page's data goes only to this service.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src blob:; "
                   "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cache-Control", "no-store");
    res.set_content(StatusPageHtml(), "text/html; charset=utf-8");
  };
  server.Get("/", page);
  server.Get("/status", page);
  server.Get("/v1/status", [&desk](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(desk.Status(), "application/json");
  });
  server.Get(R"(/v1/pictures/(.*))", [&desk](const httplib::Request& req, httplib::Response& res) {
    const std::string key = req.matches[1];
    if (!ValidKey(key)) return BadRequest(res, "the key: 1 to 128 visible ASCII characters");
    std::string canonical, why;
    TReceiptRequest request;
    if (!desk.RequestOf(key, canonical) || !ParseReceiptRequest(canonical, request, why))
      return Reply(res, TAnswer{404, json{{"key", key}, {"status", "unknown key"}}.dump(-1, ' ', false, json::error_handler_t::replace), 0});
    res.set_header("Cache-Control", "no-store");
    res.set_content(ReceiptPicturePng(request), "image/png");
  });

  server.Get("/metrics", [&desk](const httplib::Request&, httplib::Response& res) {
    res.set_content(desk.Metrics(), "text/plain; version=0.0.4");
  });
}

}  // namespace svc
