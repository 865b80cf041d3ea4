#pragma once
// The application as the request client and the notification sink see it:
// their accessors and writers answered from the application's state, their
// records handed to its writers, and the scene root's share of each
// notification and reply, which does nothing while no scene root exists.

#include <string>

#include "net/GameAppServices.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrame.h"

namespace shell {

class GameAppServices : public net::IGameApp {
 public:
  // `store` is the game-data store, which keeps the start data and the table
  // record; without one both are empty.
  GameAppServices(CGameApp& app, net::CGameRequestClient* client, net::CGameNotifySink* sink,
                  net::IGameData* store = nullptr)
      : app_(app), client_(client), sink_(sink), store_(store) {}

  // Identity, room and table.
  uint32_t GetMyUserId() const override { return uint32_t(app_.GetMyUserId()); }
  int32_t GetMyChair() const override { return app_.GetMyChair(); }
  uint32_t GetRoomId() const override { return uint32_t(app_.GetRoomId()); }
  uint32_t GetTableNo() const override { return uint32_t(app_.GetTableNo()); }
  uint32_t GetGameId() const override { return uint32_t(app_.GetGameId()); }
  std::string GetMachineUniqueId() const override;
  std::string GetWindowTitle() const override { return app_.GetWindowTitle(); }
  bool IsLookerOn() const override { return app_.IsLookerOn(); }
  bool IsQuickCatchOn() const override { return app_.IsQuickCatchOn(); }
  uint32_t GetRoomOptions() const override { return uint32_t(app_.GetRoomOptions()); }
  uint32_t GetRoomWord334() const override { return uint32_t(app_.Room().enterWord334); }
  uint32_t GetRoomWord33C() const override { return uint32_t(app_.Room().enterWord33C); }
  uint32_t GetMatchWord1() const override { return uint32_t(app_.GetMatchWord1()); }
  bool IsSafeBoxRoom() const override { return app_.IsSafeBoxRoom(); }
  bool IsGameRunning() const override { return app_.IsGameRunning(); }
  int GetChairCount() const override { return app_.GetChairCount(); }
  int GetVersionMajor() const override { return app_.GetVersionMajor(); }
  int GetVersionMinor() const override { return app_.GetVersionMinor(); }

  // Users and seats.
  uint8_t* FindUser(uint32_t userId) override;
  uint8_t* GetSeatRecord(int chair) override;
  bool IsSeatTaken(int chair) const override { return app_.IsSeatTaken(chair); }
  int GetPlayerCount() const override { return app_.GetTablePlayerCount(); }
  void SetPlayerCount(int count) override { app_.Table().playerCount = count; }
  std::string GetUserName(uint32_t userId) const override { return app_.GetUserName(int32_t(userId)); }
  std::string GetUserDisplayName(uint32_t userId) const override {
    return app_.GetUserDisplayName(int32_t(userId));
  }
  std::string GetSeatDisplayName(int chair) const override;
  int32_t GetUserChair(uint32_t userId) const override { return app_.GetUserChair(int32_t(userId)); }
  uint32_t GetUserWord41(uint32_t userId) const override;
  bool IsRejectKanPaiAsk() const override { return app_.IsRejectKanPaiAsk(); }
  void CopyUserRecordOut(const uint8_t* record, uint8_t* out) override;
  void FillUserRecord(uint8_t* seatRecord, net::Bytes compact) override;
  uint8_t* FindMatchRecord(uint32_t userId) override;

  // Records written in place, the store's.
  std::span<uint8_t> GetStartData() override { return store_ != nullptr ? store_->GetStartData() : std::span<uint8_t>(); }
  std::span<uint8_t> GetTableInfo() override { return store_ != nullptr ? store_->GetTableInfo() : std::span<uint8_t>(); }
  std::span<uint8_t> GetUserListBlock() override;

  // State writers.
  void SetRoomTypeWord(uint32_t value) override { app_.Room().roomType = int32_t(value); }
  void SetWord118(uint32_t value) override { app_.SetEnterResult(int32_t(value)); }
  void SetGameRunning() override { app_.SetGameRunning(); }
  void SetMatchState(int state) override { app_.SetMatchState(state); }
  void SetNoticeText(const std::string& text) override { app_.SetNoticeText(text); }
  void SortUserList() override { app_.SortUserList(); }
  void AddChatLine(const std::string& markup) override;

  // Records handed over whole.
  void OnEnterReplyStart(net::Bytes data) override;
  void OnEnterReplyPlayers(net::Bytes data) override;
  void OnEnterReplyTable(net::Bytes data) override;
  void OnPlayersUpdate(net::Bytes data) override { app_.OnPlayersUpdate(data); }
  void OnMatchEntered(net::Bytes data) override;
  void ShowTextAndQuit(const std::string& text) override { app_.ShowTextAndQuit(text); }
  void OnSilverTooLow(net::Bytes data) override;
  void OnSilverTooHigh(net::Bytes data) override;
  void OnTablePlayers(net::Bytes data) override { app_.OnTablePlayers(data); }
  bool OnMatchTableInfo(net::Bytes data) override { return app_.OnMatchTableInfo(data); }
  bool SetUserState(net::Bytes data) override;
  bool SetUserReady(net::Bytes data) override;
  void OnUserResult(net::Bytes data) override;
  void OnUserSilver(net::Bytes data) override;
  void OnUserScore(net::Bytes data) override;
  void OnTableEntered(net::Bytes data) override { app_.OnTableEntered(data); }
  void SetSeatNames(net::Bytes data) override { app_.SetSeatNames(data); }
  void OnUserDepositChange(net::Bytes data) override;
  void OnUserDepositChangeEx(net::Bytes data) override;

  // The match notices go to the scene root's boards: nothing while there is none.
  void OnMatchNoSignUp(net::Bytes) override { ToSceneRoot(&CGameFrame::ShowBoardNoSignUp); }
  void OnMatchWashout(net::Bytes) override { ToSceneRoot(&CGameFrame::ShowBoardWashout); }
  void OnMatchEnd(net::Bytes) override { ToSceneRoot(&CGameFrame::ShowBoardMatchEnd); }
  void OnMatchLate(net::Bytes) override { ToSceneRoot(&CGameFrame::ShowBoardMatchLate); }
  void OnMatchStarted(net::Bytes) override { ToSceneRoot(&CGameFrame::ShowBoardMatchStarted); }
  void OnMatchSystemCancel(net::Bytes) override { ToSceneRoot(&CGameFrame::ShowBoardSystemCancel); }
  void OnMatchSelfCancel(net::Bytes) override { ToSceneRoot(&CGameFrame::ShowBoardSelfCancel); }
  void OnMatchWaitSignUpCheck(net::Bytes) override { ToSceneRoot(&CGameFrame::ShowBoardWaitSignUpCheck); }
  void OnMatchSystemRejected(net::Bytes) override { ToSceneRoot(&CGameFrame::ShowBoardSystemRejected); }
  // The scene root's skinned box, without a face; nothing without a scene root.
  void ShowTwoButtonBox(const std::string& message, const std::string& link, int linkKind, int seconds,
                        uint32_t style, const std::string& okImage, const std::string& cancelImage) override;
  // The main window's standard box: no caption, an OK button; nothing without the window.
  void ShowServerMessageBox(const std::string& text) override;
  void ClearActiveTableFlag() override;
  net::IGameData* GetGameData() override { return store_; }
  // The scene root and those of its children that take the sink's calls.
  net::IGameFrame* GetGameFrame() override;
  net::IMahjongTableView* GetMainGame() override;
  net::IEventTarget* GetSubSystem() override;

  // The main window and the hall.
  bool HasMainWindow() const override { return app_.GetMainWindow() != 0; }
  void ShowQuitBox(const std::string& text, int seconds, uint32_t style, const std::string& face) override;
  // An empty text hides the wait dialog.
  void SetStatusText(const std::string& text) override { app_.SetStatusText(text, !text.empty()); }
  void CloseServerConnection() override { app_.CloseServerConnection(); }
  void PostHallRelay(uint32_t value) override { app_.RelayToHall(value); }

  net::CGameRequestClient* GetRequestClient() override { return client_; }
  net::CGameNotifySink* GetNotifySink() override { return sink_; }

 private:
  void ToSceneRoot(void (CGameFrame::*notice)());

  CGameApp& app_;
  net::CGameRequestClient* client_;
  net::CGameNotifySink* sink_;
  net::IGameData* store_;
  mutable std::string machineId_;
};

}  // namespace shell
