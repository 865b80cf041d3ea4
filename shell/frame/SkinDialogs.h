#pragma once
// The skinned boxes the scene root shows (message boxes, the exit-request
// dialog, the forced-quit reason box) belong to the side panels' library,
// which builds on this one. The scene root reaches them through this
// factory, which that library installs at program start (and tests install
// too). Without a factory the scene root shows no box.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/EngineEvent.h"

class CEngineActor;
class CEngineBlock;

namespace shell {

// Style bits of the skinned message boxes.
constexpr uint32_t BOX_STYLE_TWO_BUTTONS = 0x01;
constexpr uint32_t BOX_STYLE_TIMEOUT_CANCELS = 0x04;
constexpr uint32_t BOX_STYLE_FACE = 0x10;
constexpr uint32_t BOX_STYLE_FACE_LOOPS = 0x20;
// Every one of these bits: the recharge box's OK button recharges too, and it
// has no close button.
constexpr uint32_t BOX_STYLE_RECHARGE_ONLY = 0x4C4B8B9;

// Everything a message box is built from. Null events send nothing; empty
// image names take the box's defaults.
struct MessageBoxSpec {
  std::string text;
  const EngineEvent* ok = nullptr;
  const EngineEvent* cancel = nullptr;
  int32_t seconds = 0;
  uint32_t style = 0;
  std::string face;
  std::string okImage;
  std::string cancelImage;
  // Opened when the box is confirmed; empty: none.
  std::string link;
  int32_t linkKind = 0;
  // Not null: the game's recharge box, whose second button (with the
  // two-button style) sends this record and then cancels the box.
  const EngineEvent* recharge = nullptr;
};

// Each operation creates a box, registers it with `creator` (AddObject) and
// builds it; the caller shows, places and layers it. Null when no box could
// be made.
class SkinDialogFactory {
 public:
  virtual ~SkinDialogFactory() = default;
  virtual CEngineBlock* BuildMessageBox(CEngineActor* creator, const MessageBoxSpec& spec) = 0;
  // Agree sends `agree`, refuse or the countdown running out sends `refuse`.
  virtual CEngineBlock* BuildExitRequest(CEngineActor* creator, const std::string& name, const std::string& reason,
                                         const std::string& face, const EngineEvent& agree,
                                         const EngineEvent& refuse, int32_t seconds) = 0;
  // A looker-on asks to see the own tiles: accept sends `accept`, refuse sends `refuse`. None
  // without a factory that makes it.
  virtual CEngineBlock* BuildSeeCardsRequest(CEngineActor* /*creator*/, const std::string& /*name*/,
                                             const std::string& /*face*/, const EngineEvent& /*accept*/,
                                             const EngineEvent& /*refuse*/) {
    return nullptr;
  }
  // OK sends `ok` with a heap copy of the typed text in param1 (the receiver
  // frees it with FreeEventBlock); Cancel and the close button send `cancel`.
  virtual CEngineBlock* BuildForcedQuitReason(CEngineActor* creator, const std::string& message,
                                              const EngineEvent& ok, const EngineEvent& cancel, int32_t inputLines,
                                              int32_t maxBytes, const std::string& title) = 0;
};

// The installed factory (not owned), null before installation.
void InstallSkinDialogs(SkinDialogFactory* factory);
SkinDialogFactory* GetSkinDialogs();

// Opens a box's link on confirmation. The link kind asks for the hall's
// signature; without a signer installed the address goes out as it is. Only
// http and https addresses are opened (through the browser launcher); any
// other is refused and logged.
using LinkSigner = std::function<std::string(const std::string& link, int32_t kind)>;
void SetLinkSigner(LinkSigner signer);
void OpenBoxLink(const std::string& link, int32_t kind);

}  // namespace shell
