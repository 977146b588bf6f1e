#include "HttpApi.h"

#include "ReceiptDesk.h"
#include "ReceiptRequest.h"
#include "Token.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace svc {
namespace {

using json = nlohmann::json;

void Reply(httplib::Response& res, const TAnswer& a) {
  res.status = a.Http;
  if (a.RetryAfter > 0) res.set_header("Retry-After", std::to_string(a.RetryAfter));
  res.set_content(a.Body, "application/json");
}

void BadRequest(httplib::Response& res, const std::string& why) {
  Reply(res, TAnswer{400, json{{"status", "bad request"}, {"message", why}}.dump(-1, ' ', false, json::error_handler_t::replace), 0});
}

}  // namespace

void ServeApi(httplib::Server& server, TReceiptDesk& desk, const std::string& token) {
  server.set_payload_max_length(MaxBodyBytes);
  // Before any route and before the body is read: without the token nothing else happens.
  server.set_pre_routing_handler([&token](const httplib::Request& req, httplib::Response& res) {
    if (TokenMatches(req.get_header_value("Authorization"), token)) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 401;
    res.set_header("WWW-Authenticate", "Bearer");
    res.set_content("{\"status\":\"unauthorized\"}", "application/json");
    return httplib::Server::HandlerResponse::Handled;
  });

  server.Post("/v1/receipts", [&desk](const httplib::Request& req, httplib::Response& res) {
    if (!req.has_header("Idempotency-Key")) return BadRequest(res, "the header Idempotency-Key is missing");
    const std::string key = req.get_header_value("Idempotency-Key");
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

  server.Get("/metrics", [&desk](const httplib::Request&, httplib::Response& res) {
    res.set_content(desk.Metrics(), "text/plain; version=0.0.4");
  });
}

}  // namespace svc
