/*
 * Loads the transfer library on the first call, binds its functions into one table and runs the
 * global set-up; later calls get the same pointer.
 */
#include "engine/core/CurlLibrary.h"

#include "platform/SharedLibrary.h"

const CurlApi* Curl() {
  // A function-local static is made once even when threads race for it,
  // which the library's global set-up needs.
  static const CurlApi* const loaded = []() -> const CurlApi* {
    static SharedLibrary library("libcurl.so.4", "notice downloads or replay uploads");
    // Static because the returned pointer refers to it after the lambda has ended.
    static CurlApi api;
    decltype(&curl_global_init) globalInit = nullptr;
    const bool bound = library.Bind(globalInit, "curl_global_init") && library.Bind(api.easyInit, "curl_easy_init") &&
                       library.Bind(api.easySetopt, "curl_easy_setopt") &&
                       library.Bind(api.easyPerform, "curl_easy_perform") &&
                       library.Bind(api.easyCleanup, "curl_easy_cleanup") &&
                       library.Bind(api.easyEscape, "curl_easy_escape") && library.Bind(api.free, "curl_free") &&
                       library.Bind(api.slistAppend, "curl_slist_append") &&
                       library.Bind(api.slistFreeAll, "curl_slist_free_all");
    // The set-up runs only once every name is bound. A failure is kept as null too, so later calls
    // do not try again.
    return bound && globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK ? &api : nullptr;
  }();
  return loaded;
}
