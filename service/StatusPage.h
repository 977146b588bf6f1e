#pragma once
// The service's status page: one HTML document with its style and script inline (it loads
// nothing from anywhere). It holds no data: it asks the user for the token once, keeps it in the
// browser's sessionStorage for the tab's life, and fetches /v1/status, /v1/register and the
// receipts' pictures with it, refreshing every few seconds.

namespace svc {

// UTF-8 HTML.
const char* StatusPageHtml();

}  // namespace svc
