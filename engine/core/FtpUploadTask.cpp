/*
 * Uploads one local file to an FTP server through libcurl, on the calling thread or on a detached
 * one. FtpUploadTask copies its arguments into a heap-allocated request, the new thread runs
 * FtpPutFile on it, and the request then passes to the callback with the result: 1 for success, 0
 * for any failure. The callback runs on the upload thread, so whatever it touches must allow that.
 */
#include "engine/core/FtpUploadTask.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <thread>

#include "engine/core/CurlLibrary.h"
#include "platform/PathName.h"

namespace {

// Keeps at most fieldSize - 1 bytes, as a fixed field with a terminator would; fieldSize must be
// at least 1.
std::string CutToField(const std::string& text, size_t fieldSize) { return text.substr(0, fieldSize - 1); }

// A host name or an IPv4/IPv6 address: nothing that could reshape the URL.
bool IsPlainHost(const std::string& host) {
  if (host.empty()) return false;
  for (unsigned char c : host) {
    if (!std::isalnum(c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']') return false;
  }
  return true;
}

// The remote path with each segment percent-encoded; curl decodes it again,
// so the server receives the path bytes exactly.
std::string EncodedRemotePath(const CurlApi& api, CURL* curl, const std::string& path) {
  std::string encoded;
  size_t start = 0;
  // The <= lets a path ending in '/' finish with an empty segment. Slashes are copied unescaped,
  // so "a b/c" becomes "a%20b/c".
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string segment = path.substr(start, slash - start);
    char* escaped = api.easyEscape(curl, segment.c_str(), static_cast<int>(segment.size()));
    if (!escaped) return {};
    encoded += escaped;
    api.free(escaped);
    if (slash < path.size()) encoded += '/';
    start = slash + 1;
  }
  return encoded;
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

int FtpPutFile(const FtpUploadRequest& request) {
  const CurlApi* api = Curl();
  if (!api || !IsPlainHost(request.server)) return 0;
  std::unique_ptr<FILE, FileCloser> local(std::fopen(platform::ToDiskPath(request.localFile).c_str(), "rb"));
  if (!local) return 0;
  // The size is found by seeking to the end; the rewind matters because curl reads from the
  // current position.
  std::fseek(local.get(), 0, SEEK_END);
  long size = std::ftell(local.get());
  std::fseek(local.get(), 0, SEEK_SET);
  if (size < 0) return 0;

  // Declared after the file, so the curl handle is destroyed first and never outlives the FILE it
  // reads from.
  std::unique_ptr<CURL, CurlHandleCleanup> curl(api->easyInit());
  if (!curl) return 0;
  // The remote path is relative to the login folder, as FTP clients send it.
  std::string remote = platform::NormalizePath(request.remoteFolder + request.remoteFile);
  std::string url = "ftp://" + request.server + ":" + std::to_string(request.port) + "/" +
                    EncodedRemotePath(*api, curl.get(), remote);
  CURL* c = curl.get();
  api->easySetopt(c, CURLOPT_URL, url.c_str());
  api->easySetopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
  api->easySetopt(c, CURLOPT_USERNAME, request.user.c_str());
  api->easySetopt(c, CURLOPT_PASSWORD, request.password.c_str());
  api->easySetopt(c, CURLOPT_FTPPORT, "-");      // active mode
  api->easySetopt(c, CURLOPT_TRANSFERTEXT, 0L);  // image (binary) type
  api->easySetopt(c, CURLOPT_UPLOAD, 1L);
  // No read callback is set, so curl reads this FILE with fread.
  api->easySetopt(c, CURLOPT_READDATA, local.get());
  api->easySetopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  api->easySetopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // In active mode the server connects back for the data; this limits the wait for that connection
  // to 30 seconds.
  api->easySetopt(c, CURLOPT_ACCEPTTIMEOUT_MS, 30000L);
  // Keeps curl from using signals for timeouts, which do not suit a multi-threaded program.
  api->easySetopt(c, CURLOPT_NOSIGNAL, 1L);
  return api->easyPerform(c) == CURLE_OK ? 1 : 0;
}

void FtpUploadTask(const std::string& localFile, const std::string& server, const std::string& remoteFolder,
                   const std::string& remoteFile, const std::string& user, const std::string& password,
                   void* notifyWindow, uint32_t messageId, FtpUploadDone onDone, uint16_t port) {
  Curl();  // its set-up is done here, before the thread starts
  auto request = std::make_unique<FtpUploadRequest>();
  request->notifyWindow = notifyWindow;
  request->messageId = messageId;
  request->server = CutToField(server, FtpUploadRequest::kServerSize);
  request->port = port;
  request->remoteFolder = CutToField(remoteFolder, FtpUploadRequest::kPathSize);
  request->remoteFile = CutToField(remoteFile, FtpUploadRequest::kPathSize);
  request->localFile = CutToField(localFile, FtpUploadRequest::kPathSize);
  request->user = CutToField(user, FtpUploadRequest::kAccountSize);
  request->password = CutToField(password, FtpUploadRequest::kAccountSize);
  // The closure owns the request, so the caller's strings may go away at once. It is mutable
  // because the request is moved out to the callback; without a callback the request is freed with
  // the closure.
  std::thread([request = std::move(request), onDone = std::move(onDone)]() mutable {
    int result = FtpPutFile(*request);
    request->done = 1;
    if (onDone) onDone(std::move(request), result);
  }).detach();
}
