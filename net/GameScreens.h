#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace net {

// What the request client and the notification sink need of the screens that
// the scene root builds: the scene root itself, its two children (the table
// view "MainGame" and the side panel "SubSystem") and the game-data store. The
// real classes implement these; the client and the sink only call them.
//
// Data handed on from a notification is a view of the notification's bytes:
// it lives until the call returns, and a receiver copies what it keeps.

using Bytes = std::span<const uint8_t>;

// A receiver of engine events (HandleEvent of an engine object). param1 is
// the data pointer or a value as each event says; param2 carries the data's
// size where param1 is a data pointer, so that the receiver can check its own
// layout against it (0 otherwise).
class IEventTarget {
public:
    virtual ~IEventTarget() = default;
    virtual void HandleEvent(uint32_t eventId, uintptr_t param1, uintptr_t param2) = 0;
};

// The table view "MainGame": events plus the handlers of the table notifications.
class IMahjongTableView : public IEventTarget {
public:
    virtual void OnPlayerStarted(int32_t chair) = 0;
    virtual void RefreshPlayerBoards() = 0;
    virtual void OnSeeCardsAsked(Bytes data) = 0;
    virtual void OnSeeCardsAnswered(Bytes data) = 0;
    virtual void OnTileDiscarded(Bytes data) = 0;
    virtual void OnTileDrawn(Bytes data) = 0;
    virtual void OnPung(Bytes data) = 0;
    virtual void OnChow(Bytes data) = 0;
    virtual void OnFlower(Bytes data) = 0;
    virtual void OnHandsShown(Bytes data) = 0;
    virtual void OnTableMessage(Bytes data) = 0;
    virtual void OnKong(uint32_t notificationId, Bytes data) = 0;
    virtual void OnPlayerOffline(uint32_t userId) = 0;
    virtual void On229165(Bytes data) = 0;
    virtual void On229180(Bytes data) = 0;
    virtual void On229185(Bytes data) = 0;
    virtual void On229190(Bytes data) = 0;
    // Runs the start action the view keeps pending, if any.
    virtual void RunPendingAction() = 0;
};

// The game-data store.
class IGameData {
public:
    virtual ~IGameData() = default;
    // Sets the started bit of the chair named in the data of notification 201160.
    virtual void MarkChairStarted(Bytes data) = 0;
    // Tick count of my last exit request (0: none pending).
    virtual void SetLastExitRequestTime(uint32_t ticks) = 0;
    // The records the replies and notifications write in place: the start
    // data and the table record (empty where a store keeps none).
    virtual std::span<uint8_t> GetStartData() = 0;
    virtual std::span<uint8_t> GetTableInfo() = 0;
};

// The scene root "GameFrame".
class IGameFrame {
public:
    virtual ~IGameFrame() = default;
    virtual void PlaySound(const std::string& name) = 0;
    virtual void ShowExitRequestDialog(Bytes data) = 0;
    // Seat and user records are the application's 320-byte player records.
    virtual void OnLookerOnLeft(uint8_t* userRecord) = 0;
    virtual void OnTableAssigned() = 0;
    virtual void OnPlayerSeated(uint8_t* seatRecord) = 0;
    virtual void OnPlayerLeftSeat(uint8_t* seatRecord) = 0;
    virtual void OnMatchRound() = 0;
    virtual void OnMatchEndedNotice(Bytes data) = 0;
    virtual void OnMatchResultNotice(Bytes data) = 0;
    virtual void OnMatchBegin(Bytes data) = 0;
    virtual void ShowBoardSystemCancel() = 0;
    virtual void OnSignUpResult() = 0;
    virtual void OnWithdrawResult() = 0;
    virtual void ShowSystemTextBoard(const std::string& text, uint32_t colour, int fontSize) = 0;
    virtual void OnTablesLeft(Bytes data) = 0;
    virtual void OnMatchUserDetail(Bytes data) = 0;
    virtual void OnTableChanged() = 0;
};

} // namespace net
