#pragma once

#include <curl/curl.h>

// The transfer library's functions the program calls. The library (and the
// TLS, Kerberos, LDAP ... libraries it pulls in) loads and is set up with the
// first transfer, not with the program.
struct CurlApi {
  decltype(&curl_easy_init) easyInit;
  decltype(&curl_easy_setopt) easySetopt;
  decltype(&curl_easy_perform) easyPerform;
  decltype(&curl_easy_cleanup) easyCleanup;
  decltype(&curl_easy_escape) easyEscape;
  decltype(&curl_free) free;
  decltype(&curl_slist_append) slistAppend;
  decltype(&curl_slist_free_all) slistFreeAll;
};

// Null when the library or one of its functions is missing, or its set-up
// fails: no transfers then. Safe from any thread.
const CurlApi* Curl();

// Ends a transfer handle made through Curl().
struct CurlHandleCleanup {
  void operator()(CURL* curl) const { Curl()->easyCleanup(curl); }
};

// Frees a header list made through Curl().
struct CurlListFree {
  void operator()(curl_slist* list) const { Curl()->slistFreeAll(list); }
};
