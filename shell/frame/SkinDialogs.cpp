/*
 * Keeps two process-wide hooks, the box factory and the link signer, and opens box links, signed
 * where asked.
 */
#include "shell/frame/SkinDialogs.h"

#include "engine/core/EngineLog.h"
#include "platform/BrowserLauncher.h"

namespace shell {

namespace {

SkinDialogFactory* installedFactory = nullptr;
LinkSigner installedSigner;

}  // namespace

void InstallSkinDialogs(SkinDialogFactory* factory) { installedFactory = factory; }

SkinDialogFactory* GetSkinDialogs() { return installedFactory; }

void SetLinkSigner(LinkSigner signer) { installedSigner = std::move(signer); }

void OpenBoxLink(const std::string& link, int32_t kind) {
  // Kind 0 goes out unsigned even with a signer set.
  const std::string address = kind != 0 && installedSigner ? installedSigner(link, kind) : link;
  if (platform::OpenWebAddress(address)) return;
  std::string shown = address.substr(0, 200);
  // A line break in the address would split the log entry.
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  WriteRunLog("box link not opened (only http and https addresses are): %s", shown.c_str());
}

}  // namespace shell
