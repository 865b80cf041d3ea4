#include "engine/controls/DialogKeys.h"

#include <algorithm>
#include <memory>

#include "engine/controls/CImageButton.h"
#include "engine/core/GameCore.h"
#include "engine/scene/CEngineObject.h"
#include "engine/scene/ObjectModule.h"
#include "platform/WinMessages.h"

namespace {

// The object is the board or one of its parts: linked below it, or made by it or by its parts.
bool PartOf(const CEngineObject* object, const CEngineObject& board) {
  for (const CEngineObject* o = object; o != nullptr; o = o->GetParent() != nullptr ? o->GetParent() : o->GetOwner()) {
    if (o == &board) return true;
  }
  return false;
}

bool Showing(const CEngineObject& o) { return o.IsShown() != 0 && o.IsVisible(); }

}  // namespace

DialogKeys* DialogKeys::Of(const GameCore* core) {
  auto* input = core != nullptr ? core->FindModuleAs<InputModule>(MODULE_ID_INPUT) : nullptr;
  return input != nullptr ? dynamic_cast<DialogKeys*>(input->GetKeyAnswerer()) : nullptr;
}

DialogKeys* DialogKeys::Made(CEngineObject& board) {
  GameCore* core = board.GetCore();
  auto* input = core != nullptr ? core->FindModuleAs<InputModule>(MODULE_ID_INPUT) : nullptr;
  if (input == nullptr) return nullptr;
  if (DialogKeys* keys = Of(core)) return keys;
  input->SetKeyAnswerer(std::unique_ptr<DialogKeys>(new DialogKeys(*core)));
  return Of(core);
}

void DialogKeys::AnswerWith(CEngineObject& board, const CImageButton* enter, const CImageButton* escape) {
  DialogKeys* keys = Made(board);
  if (keys == nullptr) return;
  Board answers{board.GetId(), {}, {}};
  if (enter != nullptr) answers.enter.button = enter->GetId();
  if (escape != nullptr) answers.escape.button = escape->GetId();
  keys->Set(answers);
}

void DialogKeys::AnswerEscapeByLosingFocus(CEngineObject& board) {
  DialogKeys* keys = Made(board);
  if (keys == nullptr) return;
  Board answers{board.GetId(), {}, {}};
  answers.escape.dropFocus = true;
  keys->Set(answers);
}

void DialogKeys::Set(const Board& board) {
  const auto same = std::find_if(boards_.begin(), boards_.end(), [&](const Board& b) { return b.id == board.id; });
  if (same != boards_.end()) {
    *same = board;
  } else {
    boards_.push_back(board);
  }
}

const DialogKeys::Board* DialogKeys::OnTop(uint32_t code) const {
  const auto* objects = core_.FindModuleAs<ObjectModule>(MODULE_ID_OBJECT);
  if (objects == nullptr) return nullptr;
  const Board* top = nullptr;
  const CEngineObject* topObject = nullptr;
  for (const Board& board : boards_) {
    const CEngineObject* o = objects->FindObject(board.id);
    if (o == nullptr || !Showing(*o)) continue;
    // Drawn later: in a higher layer, or higher in the same one.
    if (topObject != nullptr && (o->GetDrawOrder() < topObject->GetDrawOrder() ||
                                 (o->GetDrawOrder() == topObject->GetDrawOrder() && o->GetZ() <= topObject->GetZ()))) {
      continue;
    }
    top = &board;
    topObject = o;
  }
  if (top == nullptr) return nullptr;
  const Answer& answer = code == uint32_t(platform::VK_RETURN) ? top->enter : top->escape;
  return answer.Given() ? top : nullptr;
}

uint32_t DialogKeys::AnsweringBoard(uint32_t code, uint32_t focus) const {
  if (code != uint32_t(platform::VK_RETURN) && code != uint32_t(platform::VK_ESCAPE)) return 0;
  const Board* board = OnTop(code);
  if (board == nullptr) return 0;
  const auto* objects = core_.FindModuleAs<ObjectModule>(MODULE_ID_OBJECT);
  if (code != uint32_t(platform::VK_RETURN)) return board->id;
  // A box that does not show keeps no keys: nobody types into it.
  const CEngineObject* focused = focus != 0 ? objects->FindObject(focus) : nullptr;
  if (focused != nullptr && Showing(*focused) && !PartOf(focused, *objects->FindObject(board->id))) return 0;
  return board->id;
}

bool DialogKeys::AnswerKey(uint32_t code, uint32_t focus) {
  const uint32_t id = AnsweringBoard(code, focus);
  if (id == 0) return false;
  const Board& board = *std::find_if(boards_.begin(), boards_.end(), [id](const Board& b) { return b.id == id; });
  Press(code == uint32_t(platform::VK_RETURN) ? board.enter : board.escape);
  return true;
}

void DialogKeys::Press(const Answer& answer) const {
  auto* objects = core_.FindModuleAs<ObjectModule>(MODULE_ID_OBJECT);
  if (answer.dropFocus) {
    // Hidden at once, it would keep the focus, and the focus's loss, seen later, would close it
    // again after the player opened it anew.
    if (auto* input = core_.FindModuleAs<InputModule>(MODULE_ID_INPUT)) input->SetFocusObject(0);
    return;
  }
  const auto* button = dynamic_cast<const CImageButton*>(objects->FindObject(answer.button));
  // A button that does not show or take input is not pressed; the key is answered all the same.
  if (button == nullptr || !Showing(*button) || !button->IsInputEnabled()) return;
  objects->PostEvent(&button->GetClickEvent());
}
