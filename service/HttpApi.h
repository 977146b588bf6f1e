#pragma once
// The service's HTTP contract, version 1, on a cpp-httplib server: the token check before
// anything else, the bounds of a request, and the routes.
//   POST /v1/receipts          (Idempotency-Key)  print a receipt once
//   GET  /v1/receipts/{key}                       its stored answer
//   GET  /v1/register                             the register's model, serial, clock, counters
//   GET  /metrics                                 Prometheus text
//   GET  /v1/status                               the register, the queue, the last receipts
//   GET  /v1/pictures/{key}                       the receipt as sent, drawn as a PNG
//   GET  / and /status                            the status page (no token: it holds no data)
#include <cstddef>
#include <string>

namespace httplib {
class Server;
}

namespace svc {

class TReceiptDesk;

constexpr std::size_t MaxBodyBytes = 64 * 1024;
constexpr std::size_t MaxKeyBytes = 128;

// Sets the handlers. `token` is compared with each request's bearer token; `desk` and the token
// outlive the server.
void ServeApi(httplib::Server& server, TReceiptDesk& desk, const std::string& token);

}  // namespace svc
