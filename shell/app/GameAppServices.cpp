/*
 * Adapts byte-oriented record calls to the application's typed state. Finders return pointers
 * straight into that state, so a write through them takes effect at once, while incoming records
 * are cut into words or copied into structs and passed to the application's writers. Screen
 * effects take one of two routes, the application's prompt target or the current scene root, and
 * each is looked up again on every call. Handlers that do both update the application first, so a
 * screen that reacts finds the new state.
 */
#include "shell/app/GameAppServices.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/LittleEndian.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "shell/app/ClientUtils.h"
#include "shell/frame/GameFrame.h"
#include "shell/frame/GameFrameWnd.h"
#include "shell/frame/GameView.h"

namespace shell {

namespace {

// The client and the sink read and write the records as little-endian bytes
// at fixed offsets (the sizes below pin them); our records hold the same bytes only where
// the machine stores words that way and the sizes agree.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(PlayerRecord) == net::kPlayerRecordBytes);
// At least as large is enough here: code that works on the first kMatchRecordBytes stays inside
// the struct, which may carry further fields of its own behind them.
static_assert(sizeof(MatchRecord) >= net::kMatchRecordBytes);
static_assert(sizeof(UserListBlock) ==
              net::kUserListHeadBytes + net::kUserListEntryBytes * net::kUserListEntries);
static_assert(sizeof(CompactPlayerRecord) == net::kServerPlayerBytes);

template <class Record>
uint8_t* BytesOf(const Record* record) {
  // The state object is ours to change: only the finder hands out a const view.
  return record != nullptr ? reinterpret_cast<uint8_t*>(const_cast<Record*>(record)) : nullptr;
}

// The whole words of a record; a trailing part of a word is left out.
std::vector<int32_t> Words(net::Bytes data) {
  // The division rounds down: 14 bytes give 3 words and the last 2 bytes are dropped.
  std::vector<int32_t> words(data.size() / 4);
  for (size_t i = 0; i < words.size(); ++i) words[i] = int32_t(platform::ReadLe32(data.data() + 4 * i));
  return words;
}

// {user id, chair, value} at the head of a record; false when it is shorter.
bool UserChairValue(net::Bytes data, int32_t& userId, int& chair, int32_t& value) {
  const std::vector<int32_t> words = Words(data);
  // A record of 8 bytes has only 2 words and is refused before any output is written. Longer
  // records pass, their extra words ignored.
  if (words.size() < 3) return false;
  userId = words[0];
  chair = words[1];
  value = words[2];
  return true;
}

// The user-result record: 12 words, then the level name.
constexpr size_t RESULT_WORDS_BYTES = 48;

}  // namespace

// The shell:: prefix picks the free function; without it the name would mean this method. An empty
// answer is not remembered, so the next call asks again.
std::string GameAppServices::GetMachineUniqueId() const {
  // Asked for by every request head; the adapters do not change meanwhile.
  if (machineId_.empty()) machineId_ = shell::GetMachineUniqueId();
  return machineId_;
}

uint8_t* GameAppServices::FindUser(uint32_t userId) { return BytesOf(app_.FindUser(int32_t(userId))); }

// An empty seat still yields its record, so null means only a chair outside 0 to SEAT_COUNT - 1.
uint8_t* GameAppServices::GetSeatRecord(int chair) {
  if (chair < 0 || chair >= SEAT_COUNT) return nullptr;
  return BytesOf(&app_.Seat(chair));
}

std::string GameAppServices::GetSeatDisplayName(int chair) const {
  if (!app_.IsSeatTaken(chair)) return {};
  return app_.GetUserDisplayName(app_.Seat(chair).userId);
}

// 0 stands both for an unknown user and for a word that is 0; callers that must tell them apart
// need FindUser.
uint32_t GameAppServices::GetUserWord41(uint32_t userId) const {
  const PlayerRecord* user = app_.FindUser(int32_t(userId));
  return user != nullptr ? uint32_t(user->word41) : 0;
}

// The record is copied to a local because a byte pointer promises no alignment. The compact record
// starts zeroed, so fields the application leaves alone go out as 0. `out` must have room for
// kCompactPlayerBytes.
void GameAppServices::CopyUserRecordOut(const uint8_t* record, uint8_t* out) {
  PlayerRecord player;
  std::memcpy(&player, record, sizeof player);
  CompactPlayerRecord compact{};
  app_.CopyUserRecordOut(player, compact);
  std::memcpy(out, &compact, net::kCompactPlayerBytes);
}

void GameAppServices::FillUserRecord(uint8_t* seatRecord, net::Bytes compact) {
  CompactPlayerRecord server{};
  // Short input leaves the remaining fields 0 and longer input is cut at the struct's size. The
  // empty test keeps a possibly null data pointer away from memcpy.
  if (!compact.empty()) std::memcpy(&server, compact.data(), std::min(compact.size(), sizeof server));
  PlayerRecord player;
  app_.FillUserRecord(server, player);
  std::memcpy(seatRecord, &player, sizeof player);
}

uint8_t* GameAppServices::FindMatchRecord(uint32_t userId) {
  return BytesOf(app_.FindMatchRecord(int32_t(userId)));
}

// The span covers the live block, not a copy; the size assertion above ties its length to the head
// plus the fixed number of entries.
std::span<uint8_t> GameAppServices::GetUserListBlock() {
  return {reinterpret_cast<uint8_t*>(&app_.UserList()), sizeof(UserListBlock)};
}

void GameAppServices::AddChatLine(const std::string& markup) {
  if (PromptTarget* target = app_.GetPromptTarget()) target->AddChatLine(markup);
}

// Only a chair of -1 becomes 0; a chair already named stays. Unlike the next two replies, this one
// does not mark the game as running.
void GameAppServices::OnEnterReplyStart(net::Bytes) {
  if (app_.CmdLine().chair == -1) app_.CmdLine().chair = 0;
  ToSceneRoot(&CGameFrame::OnEnterReplyStart);
}

void GameAppServices::OnEnterReplyPlayers(net::Bytes) {
  if (app_.CmdLine().chair == -1) app_.CmdLine().chair = 0;
  app_.SetGameRunning();
  ToSceneRoot(&CGameFrame::OnEnterReplyPlayers);
}

void GameAppServices::OnEnterReplyTable(net::Bytes) {
  if (app_.CmdLine().chair == -1) app_.CmdLine().chair = 0;
  app_.SetGameRunning();
  ToSceneRoot(&CGameFrame::OnEnterReplyTable);
}

void GameAppServices::OnMatchEntered(net::Bytes data) {
  // My match record and the state block first: the screens read them.
  app_.OnMatchEntered(data);
  ToSceneRoot(&CGameFrame::OnMatchEntered);
}

// Takes the notice as a member pointer, so one null check serves all the parameterless scene root
// calls.
void GameAppServices::ToSceneRoot(void (CGameFrame::*notice)()) {
  if (CGameFrame* frame = CGameFrame::Current()) (frame->*notice)();
}

void GameAppServices::ShowTwoButtonBox(const std::string& message, const std::string& link, int linkKind,
                                       int seconds, uint32_t style, const std::string& okImage,
                                       const std::string& cancelImage) {
  if (CGameFrame* frame = CGameFrame::Current())
    frame->ShowTwoButtonBox(message, link, linkKind, seconds, style, "", okImage, cancelImage);
}

void GameAppServices::ShowServerMessageBox(const std::string& text) {
  if (app_.GetMainWindow() == 0) return;
  platform::MessageBox(reinterpret_cast<void*>(app_.GetMainWindow()), text, "", platform::MB_OK);
}

// A handle that leads to no CGameFrameWnd makes the cast null, and the call does nothing.
void GameAppServices::ClearActiveTableFlag() {
  const auto window = reinterpret_cast<platform::HWND>(app_.GetMainWindow());
  if (auto* mainWindow = dynamic_cast<CGameFrameWnd*>(platform::Window::FromHandle(window)))
    mainWindow->ClearActiveTableFlag();
}

// The word vector is a temporary that dies when the call returns, so the receiver must copy
// whatever it wants to keep. The same holds for the other handlers that pass Words.
void GameAppServices::OnSilverTooLow(net::Bytes data) { app_.OnSilverTooLow(Words(data)); }

void GameAppServices::OnSilverTooHigh(net::Bytes data) { app_.OnSilverTooHigh(Words(data)); }

// True only when the record has its three words and the application answers exactly 1; a short
// record never reaches the application.
bool GameAppServices::SetUserState(net::Bytes data) {
  int32_t userId = 0, character = 0;
  int chair = 0;
  return UserChairValue(data, userId, chair, character) && app_.SetUserState(userId, chair, character) == 1;
}

// Any non-zero third word counts as ready.
bool GameAppServices::SetUserReady(net::Bytes data) {
  int32_t userId = 0, on = 0;
  int chair = 0;
  return UserChairValue(data, userId, chair, on) && app_.SetMemberFlag(userId, chair, on != 0) == 1;
}

void GameAppServices::OnUserResult(net::Bytes data) {
  // Clamping keeps both slices in range: 60 bytes split into 12 words and a 12-byte name, 20 bytes
  // into 5 words and an empty name.
  const size_t wordBytes = std::min(data.size(), RESULT_WORDS_BYTES);
  const net::Bytes levelName = data.subspan(wordBytes);
  app_.OnUserResult(Words(data.first(wordBytes)), reinterpret_cast<const char*>(levelName.data()),
                    levelName.size());
}

void GameAppServices::OnUserSilver(net::Bytes data) { app_.OnUserSilver(Words(data)); }

void GameAppServices::OnUserScore(net::Bytes data) { app_.OnUserScore(Words(data)); }

void GameAppServices::OnUserDepositChange(net::Bytes data) { app_.OnUserDepositChange(Words(data)); }

void GameAppServices::OnUserDepositChangeEx(net::Bytes data) { app_.OnUserDepositChangeEx(Words(data)); }

void GameAppServices::ShowQuitBox(const std::string& text, int seconds, uint32_t style, const std::string& face) {
  if (PromptTarget* target = app_.GetPromptTarget()) target->ShowQuitBox(text, seconds, style, face);
}

net::IGameFrame* GameAppServices::GetGameFrame() { return CGameFrame::Current(); }

// Null has three causes: no scene root, no game view yet, or a view that does not implement the
// interface.
net::IMahjongTableView* GameAppServices::GetMainGame() {
  CGameFrame* frame = CGameFrame::Current();
  return frame != nullptr ? dynamic_cast<net::IMahjongTableView*>(frame->GetMainGame()) : nullptr;
}

net::IEventTarget* GameAppServices::GetSubSystem() {
  CGameFrame* frame = CGameFrame::Current();
  return frame != nullptr ? dynamic_cast<net::IEventTarget*>(frame->GetSubSystem()) : nullptr;
}

}  // namespace shell
