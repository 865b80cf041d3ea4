#pragma once
// Records of the table written at their documented offsets with the test
// server's own writer, and an application with two seated players.

#include <cstdint>
#include <string>
#include <vector>

#include "shell/app/GameApp.h"
#include "localgame/GameServer.h"

namespace tabletest {

using localgame::PayloadBuilder;

constexpr size_t kTableInfoBytes = 6304;
constexpr size_t kHandStartBytes = 264;
constexpr size_t kHandResultBytes = 1404;
constexpr size_t kChairResultBytes = 88;

// The view's seats of the two chairs: the own chair sits at seat 3, the other at seat 1.
constexpr int OWN = 3;
constexpr int TOP = 1;

// Tile ids of the first suit: face f (1-9) of copy c is c * 9 + f - 1; its shape is f.
constexpr int32_t Tile(int face, int copy = 0) { return copy * 9 + face - 1; }

// The application without start-up, own chair 0 at a table of "Alice" (0) and "Bob" (1).
struct TableApp : shell::CGameApp {
  TableApp() : shell::CGameApp("qomi", 21475, 8, 1) {
    Sit(0, 11, "Alice");
    Sit(1, 22, "Bob");
    CmdLine().chair = 0;
    CmdLine().userId = 11;
  }
  void Sit(int chair, int32_t userId, const std::string& name) {
    shell::PlayerRecord& seat = Seat(chair);
    seat.userId = userId;
    seat.chair = chair;
    shell::SetFieldText(seat.name, name);
  }
  void NotifyAdvertBar() override {
    ++advertBarNotices;
    shell::CGameApp::NotifyAdvertBar();
  }
  void RaiseMainWindow() override { ++mainWindowRaises; }
  int advertBarNotices = 0;
  int mainWindowRaises = 0;
};

inline uint32_t W(int32_t value) { return uint32_t(value); }

// A hand result with `chairs` chair records announced (word 145) and
// `extra` chair records' bytes present.
inline PayloadBuilder HandResult(int32_t chairs, size_t presentChairs) {
  PayloadBuilder result(kHandResultBytes + presentChairs * kChairResultBytes);
  result.Word(0x244, W(chairs));
  return result;
}

}  // namespace tabletest
