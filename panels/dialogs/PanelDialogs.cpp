/*
 * Turns each request from the shell into a registered, filled and raised dialog. The builders
 * share one path: Register creates the box and hands it to the creator, the box's own build call
 * fills it, and RaiseToDialogLayer follows once it is complete. A null result means that no box
 * was made and that none of the caller's events will come from it. The answer arrives later as an
 * event, not as a return value.
 */
#include "panels/dialogs/PanelDialogs.h"

#include "panels/dialogs/CDuoMessageBox.h"
#include "panels/dialogs/CExitRequestDlg.h"
#include "panels/dialogs/CForceQuitReasonDlg.h"
#include "panels/dialogs/CSeeCardsRequestDlg.h"
#include "panels/dialogs/CSkinMessageBox.h"

namespace panels {

namespace {

// A new box registered with the creator, null when it could not be.
template <typename Box>
Box* Register(CEngineActor* creator) {
  if (creator == nullptr) return nullptr;
  auto* box = new Box;
  creator->AddObject(box);
  // Only a registered box belongs to the creator; one that was refused is deleted here, so callers
  // have nothing to release.
  if (!box->IsRegistered()) {
    delete box;
    return nullptr;
  }
  return box;
}

// Turns an empty name into the null that the boxes take as "use the default". The pointer is valid
// only as long as the string it came from is alive and unchanged.
const char* NameOrNull(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

}  // namespace

CEngineBlock* PanelDialogs::BuildMessageBox(CEngineActor* creator, const shell::MessageBoxSpec& spec) {
  CSkinMessageBox* box = nullptr;
  if (spec.recharge != nullptr) {
    auto* duo = Register<CDuoMessageBox>(creator);
    // Handed over before Build runs, so the record is already there when the buttons are made.
    if (duo != nullptr) duo->SetRechargeEvent(*spec.recharge);
    box = duo;
  } else {
    box = Register<CSkinMessageBox>(creator);
  }
  if (box == nullptr) return nullptr;
  box->Build(spec.text.c_str(), spec.ok, spec.cancel, spec.seconds, spec.style, NameOrNull(spec.face),
             NameOrNull(spec.okImage), NameOrNull(spec.cancelImage));
  // Setting the link after Build is early enough, since it is read only when the box is confirmed.
  if (!spec.link.empty()) box->SetLink(spec.link.c_str(), spec.linkKind);
  box->RaiseToDialogLayer();
  return box;
}

CEngineBlock* PanelDialogs::BuildExitRequest(CEngineActor* creator, const std::string& name,
                                             const std::string& reason, const std::string& face,
                                             const EngineEvent& agree, const EngineEvent& refuse, int32_t seconds) {
  auto* box = Register<CExitRequestDlg>(creator);
  if (box == nullptr) return nullptr;
  box->ShowRequest(name.c_str(), reason.c_str(), NameOrNull(face), &agree, &refuse, seconds);
  box->RaiseToDialogLayer();
  return box;
}

CEngineBlock* PanelDialogs::BuildSeeCardsRequest(CEngineActor* creator, const std::string& name,
                                                 const std::string& face, const EngineEvent& accept,
                                                 const EngineEvent& refuse) {
  auto* box = Register<CSeeCardsRequestDlg>(creator);
  if (box == nullptr) return nullptr;
  box->ShowRequest(name.c_str(), NameOrNull(face), &accept, &refuse);
  box->RaiseToDialogLayer();
  return box;
}

CEngineBlock* PanelDialogs::BuildForcedQuitReason(CEngineActor* creator, const std::string& message,
                                                  const EngineEvent& ok, const EngineEvent& cancel,
                                                  int32_t inputLines, int32_t maxBytes, const std::string& title) {
  auto* box = Register<CForceQuitReasonDlg>(creator);
  if (box == nullptr) return nullptr;
  box->ShowPrompt(message.c_str(), &ok, &cancel, inputLines);
  box->SetMaxLength(maxBytes);
  // Follows ShowPrompt, so a title set while the box is being built cannot replace this one.
  box->SetTitle(title.c_str());
  box->RaiseToDialogLayer();
  return box;
}

void InstallPanelDialogs() {
  // The factory is installed by pointer, so it must live on after this call; as a static it does,
  // and a repeated call installs the same object.
  static PanelDialogs dialogs;
  shell::InstallSkinDialogs(&dialogs);
}

}  // namespace panels
