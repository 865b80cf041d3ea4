#pragma once
// Background upload of one file to an FTP server (binary transfer, active
// mode). The server, user and password come from the caller; nothing is
// built in.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct FtpUploadRequest {
  // Field sizes of the request record, terminator included: longer texts
  // are cut to fit.
  static constexpr size_t kServerSize = 64;
  static constexpr size_t kPathSize = 260;
  static constexpr size_t kAccountSize = 32;
  static constexpr uint16_t kDefaultPort = 21;

  void* notifyWindow = nullptr;   // who the caller reports the result to
  uint32_t messageId = 0;         // and with which message
  std::atomic<uint32_t> done{0};  // 1 once the upload ended
  std::string server;             // host name or address
  uint16_t port = kDefaultPort;
  std::string remoteFolder;  // the remote path is folder + file name
  std::string remoteFile;
  std::string localFile;  // GBK path
  std::string user;
  std::string password;
};

// Receives the finished request (and owns it from then on) and the result:
// nonzero when the file was uploaded. It runs on the upload thread; a caller
// with a window posts {messageId, request, result} to notifyWindow from it.
using FtpUploadDone = std::function<void(std::unique_ptr<FtpUploadRequest> request, int result)>;

// Fills a request and uploads on a new thread; returns at once. Without
// onDone the thread frees the request itself.
void FtpUploadTask(const std::string& localFile, const std::string& server, const std::string& remoteFolder,
                   const std::string& remoteFile, const std::string& user, const std::string& password,
                   void* notifyWindow, uint32_t messageId, FtpUploadDone onDone = {},
                   uint16_t port = FtpUploadRequest::kDefaultPort);

// The upload itself, on the calling thread: 1 on success, 0 on any failure
// (a bad host name, no connection, refused login, missing local file).
int FtpPutFile(const FtpUploadRequest& request);
