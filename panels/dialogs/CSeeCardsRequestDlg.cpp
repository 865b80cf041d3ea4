/*
 * Fills the asking text into BuildRequest, passing null and zero for the parts left out.
 */
#include "panels/dialogs/CSeeCardsRequestDlg.h"

namespace panels {

void CSeeCardsRequestDlg::ShowRequest(const char* name, const char* face, const EngineEvent* accept,
                                      const EngineEvent* refuse) {
  BuildRequest(name, "请求看牌!", nullptr, face, accept, refuse, 0);
}

}  // namespace panels
