// A walk over the whole window's states with the default skin: five
// screens; the side panel open, folded and toggled in the middle of each
// phase of a hand (by the splitter's arrow, as the player does); and in each
// state the boards and dialogs a player can open (from the table, or from the
// side panel while it is open), a message box of the frame and the own face's
// level tip where the face shows: one drawn by a printed seed, every one where
// the panel has just opened over the table, the safe box with its keypad, a
// pair drawn by the seed, and once every pair of the table's boards.
// WINDOW_WALK_EVERY=1 opens every board in every state. The rules a player's
// eye asks of every state are written once, in CheckWindow.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "activities/CBigWinnerPanel.h"
#include "engine/controls/CImageButton.h"
#include "panels/chat/CFacePicker.h"
#include "panels/chat/ChatBox.h"
#include "panels/chat/InputBar.h"
#include "panels/chat/SetDepositDlg.h"
#include "panels/safebox/DepositDialogs.h"
#include "panels/side/AdvertBar.h"
#include "panels/side/SubSystem.h"
#include "panels/users/CUserList.h"
#include "panels/users/UserListBar.h"
#include "platform/WinMessages.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "shell/frame/SkinDialogs.h"
#include "table/sprites/CMahjongDigits.h"
#include "tests/support/BoxChecks.h"
#include "tests/support/WebServer.h"
#include "tests/table/HandPhases.h"
#include "tests/table/TableWalkObjects.h"
#include "tests/table/WalkBreaks.h"
#include "tests/table/WalkScreens.h"
#include "tests/window_walk/WholeWindow.h"

namespace windowwalk {
namespace {

using tabletest::At;
using tabletest::Box;
using tabletest::BoxOf;
using tabletest::DrawnOver;
using tabletest::HasSize;
using tabletest::Named;
using tabletest::Shown;
using testsupport::Inside;
using testsupport::Meet;


// The frame's 4-pixel edge under the table is the table's: the own player's face stands on it.
constexpr int32_t kBottomMargin = 4;

// --- the objects of a state

bool IsContainer(const CEngineObject* o) { return dynamic_cast<const CEngineActor*>(o) != nullptr; }
bool IsButton(const CEngineObject* o) { return dynamic_cast<const CImageButton*>(o) != nullptr; }

// The object is the root or was made by it or by what it made (or is linked below it).
bool Under(const CEngineObject* o, const CEngineObject* root) {
  for (const CEngineObject* p = o; p != nullptr; p = p->GetOwner() != nullptr ? p->GetOwner() : p->GetParent()) {
    if (p == root) return true;
  }
  return false;
}

// The window whose objects a failure names, set for each state checked.
const WholeWindow*& NamingWindow() {
  static const WholeWindow* window = nullptr;
  return window;
}

// An object as its maker knows it: its class, its engine name, the skin name of its picture.
std::string ClassAndName(const CEngineObject* o) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> type(abi::__cxa_demangle(typeid(*o).name(), nullptr, nullptr, &status),
                                                    &std::free);
  std::string text = status == 0 ? type.get() : typeid(*o).name();
  if (o->GetName() != nullptr && *o->GetName() != '\0') text += std::string(" \"") + o->GetName() + "\"";
  if (const std::string picture = NamingWindow() != nullptr ? NamingWindow()->PictureName(o) : ""; !picture.empty()) {
    text += " picture \"" + picture + "\"";
  }
  return text;
}

// The names a failure gives the objects a player knows, set for each state checked.
std::map<const CEngineObject*, std::string>& KnownNames() {
  static std::map<const CEngineObject*, std::string> names;
  return names;
}

// An object as a failure names it: what the player knows it as (or its class and engine name), its box,
// what it belongs to, and its layer.
std::string Describe(const CEngineObject* o) {
  for (const CEngineObject* named : {o, static_cast<const CEngineObject*>(o->GetParent())}) {
    const auto found = named != nullptr ? KnownNames().find(named) : KnownNames().end();
    if (found != KnownNames().end()) {
      return found->second + (named != o ? "'s picture" : "") + At(o) + " z " + std::to_string(int64_t(o->GetZ())) +
             " layer " + std::to_string(o->GetDrawOrder());
    }
  }
  std::string text = ClassAndName(o) + At(o);
  if (const CEngineObject* owner = o->GetOwner() != nullptr ? o->GetOwner() : o->GetParent()) {
    text += " (of " + ClassAndName(owner) + ")";
  }
  text += " z " + std::to_string(int64_t(o->GetZ())) + " layer " + std::to_string(o->GetDrawOrder());
  return text;
}

// A tile, or a part of one (its face, its shadow): tiles lie over tiles as their rows are drawn.
bool TileOrPart(const CEngineObject* o) {
  for (const CEngineObject* p = o; p != nullptr; p = p->GetOwner() != nullptr ? p->GetOwner() : p->GetParent()) {
    if (dynamic_cast<const table::CMahjongTileSprite*>(p) != nullptr) return true;
  }
  return false;
}

// Whose an object is: the frame's own pieces (the splitter's arrow on its bar among them), the side
// panel's (its parts lie in its own layer or raise themselves to the dialogs'), or the table's.
enum class Area { kFrame, kPanel, kTable };

Area AreaOf(const WholeWindow& w, const CEngineObject* o, const std::vector<const CEngineObject*>& framePieces,
            const Box& splitter) {
  if (Inside(BoxOf(o), splitter)) return Area::kFrame;
  for (const CEngineObject* piece : framePieces) {
    if (piece != nullptr && Under(o, piece)) return Area::kFrame;
  }
  if (o->GetDrawOrder() == DRAW_ORDER_OVERLYING_AREA || Under(o, w.panel)) return Area::kPanel;
  return Area::kTable;
}

// --- the boards and dialogs a player opens

// An opened board's parts: what shows after it opened that did not before.
// Where a board stands: opened from the side panel (only while it is open), at the table's middle (one
// of those at a time shows), elsewhere on the table (the big winners' list in its corner, a tip by its
// target), or anywhere in the window over whatever is open (the frame's message box).
enum class Place { kPanel, kMiddle, kCorner, kWindow };

struct Opened {
  std::string name;
  Place place;
  std::vector<const CEngineObject*> parts;
  // The panel's dialogs and the window's boxes may stand anywhere in the window.
  bool InWindowRoom() const { return place == Place::kPanel || place == Place::kWindow; }
};

struct OpenedBoard {
  const char* name;
  Place place;
  std::function<void(WholeWindow&)> open;
  std::function<void(WholeWindow&, const Opened&)> close;
  // Whether the state offers it (a tip only where its target shows); null: in every state.
  std::function<bool(const WholeWindow&)> offered = nullptr;
};

// The big winners' ranking (its switch on), which shows their list's button.
std::vector<uint8_t> BigWinnerRanking() {
  std::vector<uint8_t> record(176, 0);
  const auto put = [&](size_t word, int32_t value) { std::memcpy(record.data() + 4 * word, &value, 4); };
  put(0, 1);
  for (int32_t i = 0; i < 20; ++i) put(2 + 2 * size_t(i), 90000 - 1000 * i);
  put(42, 4);
  put(43, 12345);
  return record;
}

void ToggleBigWinners(WholeWindow& w) {
  activities::CBigWinnerPanel* panel = w.Activities()->GetBigWinnerPanel();
  EngineEvent press{panel->GetId(), activities::CMD_BIG_WINNER_TOGGLE, 0, 0};
  panel->HandleEvent(&press);
}

// A press and release of the mouse's left button at the middle of the board's button that sends the
// command, as the player closes it; where another board the player opened lies over that button, the
// command as the button sends it. False where the board shows no such button.
bool ClickButton(WholeWindow& w, const Opened& board, uint32_t command) {
  for (const CEngineObject* o : board.parts) {
    const auto* button = dynamic_cast<const CImageButton*>(o);
    if (button == nullptr || button->GetClickEvent().eventId != command) continue;
    const auto x = int32_t((o->GetLeft() + o->GetRight()) / 2), y = int32_t((o->GetTop() + o->GetBottom()) / 2);
    const CEngineObject* hit = w.engine.objects->HitTest(x, y);
    if (hit == nullptr || !Under(hit, o)) {
      EngineEvent click = button->GetClickEvent();
      if (CEngineObject* target = w.engine.objects->FindObject(click.targetId)) target->HandleEvent(&click);
      return true;
    }
    w.engine.input->OnMouseMove(x, y, 0);
    w.engine.Tick(20);
    w.engine.input->OnLButtonDown(x, y, 0);
    w.engine.Tick(20);
    w.engine.input->OnLButtonUp(x, y, 0);
    w.engine.Tick(20);
    w.engine.input->OnMouseMove(0, 0, 0);
    return true;
  }
  return false;
}

void OpenUserMenu(WholeWindow& w) {
  panels::CUserList* list = &UserList(w);
  list->SelectRow(0);
  const CEngineObject* surface = list->GetSurface();
  list->ShowPopupMenu(true, int32_t(surface->GetLeft() + 40), int32_t(surface->GetTop() + list->GetRowHeight() / 2));
}

// The user menu's "查看详细" on the list's first row: the hall's answer opens the board at the mouse.
void OpenPlayerDetail(WholeWindow& w) {
  const CEngineObject* surface = UserList(w).GetSurface();
  w.window.cursorX = int32_t(surface->GetLeft() + 40);
  w.window.cursorY = int32_t(surface->GetTop() + 8);
  w.frame->ShowHallPlayerDetail(w.app.Seat(tablewindow::kOwnChair));
}

// The side panel's page: another program's window, laid over every picture of the scene.
panels::AdvertBar& PageBar(const WholeWindow& w) {
  return *dynamic_cast<panels::AdvertBar*>(w.panel->FindObjectByName(shell::ADVERT_BAR_NAME));
}


const CEngineObject* OwnFace(const WholeWindow& w) { return tabletest::PlayerBoard(*w.view, table::CDuoTableView::OWN_SEAT).m_pFace; }

// The mouse on the own face (its level tip fades in), or off it to the title bar's left end.
void HoverFace(WholeWindow& w, bool on) {
  const CEngineObject* face = OwnFace(w);
  const auto x = int32_t(on ? (face->GetLeft() + face->GetRight()) / 2 : 0);
  const auto y = int32_t(on ? (face->GetTop() + face->GetBottom()) / 2 : 0);
  w.engine.input->OnMouseMove(x, y, 0);
  for (int step = 0; step < 10; ++step) w.engine.Tick(100);
}

const std::vector<OpenedBoard>& Boards() {
  static const std::vector<OpenedBoard> boards = {
      {"the lottery box", Place::kMiddle, [](WholeWindow& w) { w.Activities()->ShowLotteryBox(); },
       [](WholeWindow& w, const Opened&) { w.Activities()->HideLotteryBox(); }},
      {"the sign-in board", Place::kMiddle, [](WholeWindow& w) { w.view->ToggleSignInPanel(); },
       [](WholeWindow& w, const Opened& b) {
         EXPECT_TRUE(ClickButton(w, b, activities::SignInPanel::EVENT_HIDE)) << "the sign-in board's close box";
       }},
      {"the chest board", Place::kMiddle, [](WholeWindow& w) { w.view->ToggleLotteryBoard(); },
       [](WholeWindow& w, const Opened&) { w.view->HideLotteryBoard(); }},
      {"the ranking board", Place::kMiddle, [](WholeWindow& w) { w.view->ToggleRankingBoard(); },
       [](WholeWindow& w, const Opened&) { w.view->HideRankingBoard(); }},
      {"the big winners' list", Place::kCorner, ToggleBigWinners, [](WholeWindow& w, const Opened&) { ToggleBigWinners(w); }},
      {"the settings board", Place::kMiddle, [](WholeWindow& w) { w.view->ToggleSettingsBoard(); },
       [](WholeWindow& w, const Opened&) {
         // A board opened after it closed it already.
         if (w.view->m_pSettingsBoard->IsShown() != 0) w.view->ToggleSettingsBoard();
       }},
      {"the refill box", Place::kMiddle, [](WholeWindow& w) { w.view->ShowAutoRefillBox(); },
       [](WholeWindow& w, const Opened&) {
         w.view->m_pAutoRefillBox->Hide();
         w.view->m_pAutoRefillBox->Invalidate();
       }},
      {"the safe box", Place::kPanel, [](WholeWindow& w) { w.Bar()->OpenSafeBox(); },
       [](WholeWindow& w, const Opened& b) { EXPECT_TRUE(ClickButton(w, b, panels::CMD_SAFEBOX_CLOSE)) << "the safe box's close box"; }},
      {"the keypad", Place::kPanel, [](WholeWindow& w) { w.Bar()->ShowKeyPad(1, 0, panels::KEYPAD_RECEIVER_INPUT_BAR); },
       [](WholeWindow& w, const Opened& b) { EXPECT_TRUE(ClickButton(w, b, panels::CMD_KEYPAD_CLOSE)) << "the keypad's close box"; }},
      {"the quick-set dialog", Place::kPanel, [](WholeWindow& w) { w.Bar()->OpenSetDepositDlg(); },
       [](WholeWindow& w, const Opened& b) { EXPECT_TRUE(ClickButton(w, b, panels::CMD_QUICKSET_CANCEL)) << "the quick-set dialog's cancel"; }},
      {"the face picker", Place::kPanel, [](WholeWindow& w) { w.panel->ToggleFacePicker(); },
       [](WholeWindow& w, const Opened&) {
         // It also closes by itself when another board takes the focus.
         const panels::ChatBox* chat = dynamic_cast<panels::ChatBox*>(w.panel->FindObjectByName(panels::CHAT_BOX_NAME));
         if (chat->GetFacePicker() != nullptr && chat->GetFacePicker()->IsShown() != 0) w.panel->ToggleFacePicker();
       }},
      {"the user menu", Place::kPanel, OpenUserMenu, [](WholeWindow& w, const Opened&) { UserList(w).ShowPopupMenu(false, -1, -1); }},
      {"the player's detail board", Place::kPanel, OpenPlayerDetail,
       [](WholeWindow& w, const Opened& b) {
         EXPECT_TRUE(ClickButton(w, b, shell::EVENT_DETAIL_CLOSE)) << "the detail board's close box";
       }},
      {"the message box", Place::kWindow,
       [](WholeWindow& w) {
         w.frame->shell::CGameFrame::ShowMessageBox("确定要从【二人麻将】划出【100两】银子到保险箱?", nullptr, nullptr, 0,
                                                    shell::BOX_STYLE_TWO_BUTTONS, "");
       },
       [](WholeWindow& w, const Opened&) { PressKey(w, platform::VK_ESCAPE); }},
      {"the own face's level tip", Place::kCorner, [](WholeWindow& w) { HoverFace(w, true); },
       [](WholeWindow& w, const Opened&) { HoverFace(w, false); },
       [](const WholeWindow& w) { return tabletest::Shown(OwnFace(w)); }},
  };
  return boards;
}

// A board the player can open in the state: the panel's while it is open, each where the state offers it.
bool Offered(const WholeWindow& w, const OpenedBoard& board) {
  return (board.place != Place::kPanel || w.PanelOpen()) && (!board.offered || board.offered(w));
}

const OpenedBoard& BoardNamed(const std::string& name) {
  return *std::find_if(Boards().begin(), Boards().end(), [&](const OpenedBoard& b) { return b.name == name; });
}

// The test command's walk opens one board drawn by the seed in each state, a pair drawn by the seed,
// and the safe box with its keypad after each toggle that opens the panel; WINDOW_WALK_EVERY=1 opens
// every board in every state, from both starts of the panel.
const bool kEveryBoard = std::getenv("WINDOW_WALK_EVERY") != nullptr;

class WindowLayoutWalk : public WholeWindowTest {
 protected:
  // A broken rule is noted with the state and what broke it; the walk goes on and lists them all at its end.
  void Broken(const std::string& state, const std::string& what) { breaks_.Add(state, what); }

  Opened Open(WholeWindow& w, const OpenedBoard& board) {
    const std::vector<const CEngineObject*> before = ShownObjects(w);
    const std::set<const CEngineObject*> was(before.begin(), before.end());
    board.open(w);
    Opened opened{board.name, board.place, {}};
    const std::vector<const CEngineObject*> after = ShownObjects(w);
    for (const CEngineObject* o : after) {
      if (was.count(o) == 0) opened.parts.push_back(o);
    }
    // Parts made shown (and empty) before are the board's too: below one of its new parts, or, the side
    // panel's menu rows, lying within one in the panel's layer and drawn over it.
    const std::vector<const CEngineObject*> fresh = opened.parts;
    for (const CEngineObject* o : after) {
      if (was.count(o) == 0) continue;
      const bool part = std::any_of(fresh.begin(), fresh.end(), [&](const CEngineObject* p) {
        return Under(o, p) || (!IsContainer(p) && o->GetDrawOrder() == DRAW_ORDER_OVERLYING_AREA &&
                               p->GetDrawOrder() == DRAW_ORDER_OVERLYING_AREA && Inside(BoxOf(o), BoxOf(p)) && DrawnOver(*o, *p));
      });
      if (part) opened.parts.push_back(o);
    }
    return opened;
  }
  void Close(WholeWindow& w, const OpenedBoard& board, const Opened& opened, const std::string& state) {
    board.close(w, opened);
    // A board closed leaves nothing of it on the screen.
    const std::vector<const CEngineObject*> after = ShownObjects(w);
    const std::set<const CEngineObject*> still(after.begin(), after.end());
    for (const CEngineObject* part : opened.parts) {
      if (still.count(part) != 0) Broken(state, opened.name + " closed, its part " + Describe(part) + " still shown");
    }
  }

  // With WINDOW_WALK_SHOTS=folder and WINDOW_WALK_SHOT=words, the states whose names hold the words
  // are written there as pictures (PPM), for people to look at.
  static void MaybeSaveScreen(WholeWindow& w, const std::string& state) {
    const char* folder = std::getenv("WINDOW_WALK_SHOTS");
    const char* words = std::getenv("WINDOW_WALK_SHOT");
    if (folder == nullptr || words == nullptr || state.find(words) == std::string::npos) return;
    w.engine.objects->RedrawAll();
    const std::span<const uint32_t> shown = w.engine.paint->GetPresentBuffer();
    std::string file = state;
    for (char& c : file) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    std::ofstream out(std::string(folder) + "/" + file + ".ppm", std::ios::binary);
    out << "P6\n" << w.screen.right << " " << w.screen.bottom << "\n255\n";
    for (size_t i = 0; i < shown.size() && i < size_t(w.screen.right) * size_t(w.screen.bottom); ++i) {
      out.put(char((shown[i] >> 16) & 0xFF)).put(char((shown[i] >> 8) & 0xFF)).put(char(shown[i] & 0xFF));
    }
  }

  // Every word, digit and button a board shows lies on the board's picture.
  void CheckBoardContents(const WholeWindow& w, const std::string& state, const std::vector<const CEngineObject*>& drawn) {
    for (const Named& board : tabletest::BoardsWithContents(*w.view)) {
      for (const CEngineObject* o : drawn) {
        if (o != board.object && Under(o, board.object) && !Inside(BoxOf(o), BoxOf(board.object))) {
          Broken(state, Describe(o) + " out of " + board.name + At(board.object));
        }
      }
    }
  }
  // The win hint shown over the state with its widest figures holds them and cuts no river tile; the
  // state's other rules are the state's own.
  void CheckWinHintContents(WholeWindow& w, const std::string& state) {
    // The values light the win button; it is put back as the state had it.
    const int32_t offered = w.view->m_WinOption.bEnabled;
    w.view->ShowWinHint(1);
    w.view->SetWinHintValues(9999, 9999999);
    MaybeSaveScreen(w, state + ", the win hint shown");
    std::vector<const CEngineObject*> drawn = ShownObjects(w);
    std::erase_if(drawn, IsContainer);
    NamingWindow() = &w;
    CheckBoardContents(w, state + ", the win hint at its widest figures", drawn);
    for (const std::string& cut : tabletest::RiverTilesCutByWinHint(*w.view)) Broken(state + ", the win hint shown", cut);
    w.view->ShowWinHint(0);
    w.view->m_WinOption.bEnabled = offered;
    w.view->EnableClaimButton(table::CDuoTableView::CLAIM_KIND_WIN, offered);
  }

  // The rules of every state. `state` names it; `opened` are the boards the player opened, in order.
  void CheckWindow(WholeWindow& w, const std::string& state, const std::vector<Opened>& opened);
  // The side panel's page window covers nothing the player opened or needs, and hides only for them.
  void CheckPageWindow(WholeWindow& w, const std::string& state, const std::vector<const CEngineObject*>& shown,
                       const std::vector<Opened>& opened, const std::vector<Named>& needed);

  // The boards opened one after the other over the state, checked, and closed in turn.
  void Visit(WholeWindow& w, const std::string& state, const std::vector<const OpenedBoard*>& boards) {
    std::vector<Opened> opened;
    std::string names;
    for (const OpenedBoard* board : boards) {
      opened.push_back(Open(w, *board));
      names += (names.empty() ? ", " : " and ") + std::string(board->name);
    }
    for (size_t i = 0; i < opened.size(); ++i) {
      if (opened[i].parts.empty()) Broken(state, opened[i].name + " opened shows nothing");
    }
    CheckWindow(w, state + names + " opened", opened);
    for (size_t i = boards.size(); i-- > 0;) Close(w, *boards[i], opened[i], state);
    ++states_;
  }

  tabletest::WalkBreaks breaks_;
  int states_ = 0;
};

void WindowLayoutWalk::CheckWindow(WholeWindow& w, const std::string& state, const std::vector<Opened>& openedBoards) {
  // The screen shows the scene as it now is (before a picture of it draws it whole).
  if (const std::string undrawn = tabletest::FrameUnlikeWhole(w.engine); !undrawn.empty()) Broken(state, undrawn);
  MaybeSaveScreen(w, state);
  const std::vector<const CEngineObject*> shown = ShownObjects(w);
  // What draws: the containers (blocks, actors) draw through their parts.
  std::vector<const CEngineObject*> drawn;
  std::copy_if(shown.begin(), shown.end(), std::back_inserter(drawn), [](const CEngineObject* o) { return !IsContainer(o); });
  EngineRect tableRect{}, panelRect{};
  w.view->GetAreaRect(&tableRect);
  w.panel->GetAreaRect(&panelRect);
  // The frame's edges stand half a pixel out: a pixel's grace.
  const Box window{-1, -1, double(w.screen.right + 1), double(w.screen.bottom + 1)};
  const Box table{double(tableRect.left), double(tableRect.top), double(tableRect.right),
                  double(tableRect.bottom + kBottomMargin)};
  const Box panel{double(panelRect.left), double(panelRect.top), double(panelRect.right), double(panelRect.bottom)};
  const bool panelOpen = w.PanelOpen();
  // The panel's parts lie in its own layer, or raise themselves to the dialogs'; the frame's pieces are
  // its own; the rest is the table's.
  const std::vector<const CEngineObject*> framePieces = w.FramePieces();
  // The splitter's arrow stands on its bar.
  const Box splitter = BoxOf(w.Splitter());
  std::map<const CEngineObject*, Area> areas;
  for (const CEngineObject* o : shown) areas.emplace(o, AreaOf(w, o, framePieces, splitter));
  const auto areaOf = [&](const CEngineObject* o) {
    const auto found = areas.find(o);
    return found != areas.end() ? found->second : AreaOf(w, o, framePieces, splitter);
  };
  const auto inFrame = [&](const CEngineObject* o) { return areaOf(o) == Area::kFrame; };
  const auto inPanel = [&](const CEngineObject* o) { return areaOf(o) == Area::kPanel; };
  const auto inTable = [&](const CEngineObject* o) { return areaOf(o) == Area::kTable; };

  std::vector<Opened> opened;
  // A board another one closed has nothing left to check.
  const std::set<const CEngineObject*> showing(shown.begin(), shown.end());
  for (Opened board : openedBoards) {
    board.parts.erase(std::remove_if(board.parts.begin(), board.parts.end(),
                                     [&](const CEngineObject* part) { return showing.count(part) == 0; }),
                      board.parts.end());
    opened.push_back(board);
  }
  // One board at a time at the table's middle: of those opened, the last one opened shows, alone.
  const Opened* lastMiddle = nullptr;
  for (const Opened& board : opened) {
    if (board.place == Place::kMiddle) lastMiddle = &board;
  }
  for (const Opened& board : opened) {
    if (board.place != Place::kMiddle) continue;
    if (&board == lastMiddle && board.parts.empty()) Broken(state, board.name + " opened last does not show");
    if (&board != lastMiddle && !board.parts.empty()) Broken(state, board.name + " still shows under " + lastMiddle->name);
  }
  std::map<const CEngineObject*, size_t> openedIndex;
  for (size_t i = 0; i < opened.size(); ++i) {
    for (const CEngineObject* part : opened[i].parts) openedIndex.emplace(part, i);
  }
  const auto openedPart = [&](const CEngineObject* o) { return openedIndex.count(o) != 0; };

  // What a player needs: the table's (tiles, clocks, lit buttons, player boards), every lit button of
  // the table and the panel, the user list's rows and the chat input.
  std::vector<Named> needed = tabletest::Needed(*w.view);
  std::set<const CEngineObject*> neededSet;
  for (const Named& n : needed) neededSet.insert(n.object);
  for (const CEngineObject* o : shown) {
    if (!IsButton(o) || !o->IsInputEnabled() || openedPart(o) || neededSet.count(o) != 0 || inFrame(o)) continue;
    if (inTable(o) || (panelOpen && inPanel(o))) needed.push_back({"the button " + Describe(o), o});
  }
  if (panelOpen) {
    if (panels::InputBar* bar = w.Bar(); bar != nullptr && bar->GetInputBox() != nullptr) {
      needed.push_back({"the chat input", bar->GetInputBox()});
    }
    // The user list draws its rows on one surface: the names are its pixels.
    if (const CEngineObject* rows = UserList(w).GetSurface(); rows != nullptr && Shown(rows)) needed.push_back({"the user list's rows", rows});
  }
  CheckPageWindow(w, state, shown, opened, needed);
  for (const std::string& amiss : tabletest::TableEdgesAmiss(*w.view)) Broken(state, amiss);
  const std::vector<Named> tableBoards = tabletest::TableBoards(*w.view);
  KnownNames().clear();
  NamingWindow() = &w;
  for (const std::vector<Named>* list : {static_cast<const std::vector<Named>*>(&needed), &tableBoards}) {
    for (const Named& n : *list) {
      if (n.name.rfind("the button ", 0) != 0) KnownNames().emplace(n.object, n.name);
    }
  }
  activities::CDuoActivities* activities = w.Activities();
  for (const auto& [name, o] : std::initializer_list<std::pair<const char*, const CEngineObject*>>{
           {"the ready hint board's close box", w.view->m_pBtnTingClose},
           {"the 活动 button", w.view->m_pBtnShowAct},
           {"the 抽大奖 button", w.view->m_pBtnTenRoundLottery},
           {"the subsidy button", w.view->m_pBtnSubsidy},
           {"the 充值 button", w.view->m_pBtnRecharge},
           {"the ranking button", w.view->m_pBtnRanking},
           {"the 抽奖 entry", activities->GetLotteryEntry()},
           {"the 大赢家 button", activities->GetBigWinnerPanel()->GetRankingButton()},
           {"the 签到 icon", activities->SignIn().Panel().GetIcon()},
           {"the splitter", w.Splitter()}}) {
    if (o != nullptr) KnownNames().emplace(o, name);
  }

  // Nothing lies outside the window or outside its area: the table's parts on the table, the open
  // panel's parts on the panel, the opened boards on the table (or, the panel's dialogs, in the window).
  // A board wider than the table (beside the open panel) stands from the table's left edge.
  std::vector<Box> rooms;
  for (const Opened& board : opened) {
    double width = 0;
    for (const CEngineObject* part : board.parts) width = std::max(width, BoxOf(part).right - BoxOf(part).left);
    rooms.push_back({table.left, table.top, std::max(table.right, table.left + width + 1), table.bottom});
  }
  for (const CEngineObject* o : drawn) {
    const auto found = openedIndex.find(o);
    const bool dialog = found != openedIndex.end();
    const std::string what = dialog ? opened[found->second].name + "'s part " : std::string();
    if (dialog && opened[found->second].InWindowRoom()) {
      if (!Inside(BoxOf(o), window)) Broken(state, what + Describe(o) + " out of the window");
    } else if (inTable(o)) {
      if (!Inside(BoxOf(o), dialog ? rooms[found->second] : table)) Broken(state, what + Describe(o) + " out of the table");
    } else if (inPanel(o) && !dialog) {
      // The user list's rows scroll sideways under the window's right edge.
      const Box sideways{panel.left, panel.top, std::max(panel.right, BoxOf(o).right), panel.bottom};
      if (panelOpen && !Inside(BoxOf(o), sideways)) Broken(state, Describe(o) + " out of the side panel");
    } else if (!Inside(BoxOf(o), window)) {
      Broken(state, what + Describe(o) + " out of the window");
    }
  }

  // Nothing the player did not open covers what a player needs; a settlement's board may lie over river
  // tiles, each whole, where its rule lets it.
  std::map<const CEngineObject*, const Named*> tableBoard;
  for (const Named& b : tableBoards) tableBoard.emplace(b.object, &b);
  // What may come over a need: the table's boards and buttons (the activities' entries among them),
  // the panel's parts and the frame's pieces; how the table lays its tiles and its boards' insides out
  // is the table's own walk's.
  const auto mayCover = [&](const CEngineObject* o) {
    return tableBoard.count(o) != 0 || IsButton(o) || IsButton(o->GetParent()) || !inTable(o);
  };
  std::vector<Box> drawnBoxes;
  for (const CEngineObject* o : drawn) drawnBoxes.push_back(BoxOf(o));
  for (const Named& n : needed) {
    const Box need = BoxOf(n.object);
    for (size_t k = 0; k < drawn.size(); ++k) {
      const CEngineObject* o = drawn[k];
      if (!Meet(drawnBoxes[k], need) || !DrawnOver(*o, *n.object)) continue;
      if (openedPart(o) || o == n.object || Under(o, n.object) || !mayCover(o)) continue;
      if (TileOrPart(o) && TileOrPart(n.object)) continue;
      // The clock's digits stand on its face.
      if (dynamic_cast<const table::CMahjongDigits*>(o->GetParent()) != nullptr && Inside(BoxOf(o), BoxOf(n.object))) continue;
      // The panel's bars are laid out together; the rule is about what comes over them from elsewhere.
      if (inPanel(o) && inPanel(n.object)) continue;
      const auto board = tableBoard.find(o);
      if (board != tableBoard.end() && board->second->overRiversWhole && tabletest::RiverTile(n.object) &&
          tabletest::UnderBoards(BoxOf(n.object), tableBoards)) {
        continue;
      }
      Broken(state, Describe(o) + " on " + n.name + At(n.object));
    }
  }

  CheckBoardContents(w, state, drawn);

  // A settlement's board covers a tile wholly or not at all.
  for (const std::string& cut : tabletest::TilesCutByBoards(*w.view)) Broken(state, cut);

  // Two of the table's own boards do not meet: each shows whole. The two boards of a won round, where
  // the table is too short for both, may meet by their frames only: nothing either shows meets the other.
  const auto settlementBoard = [](const Named& b) { return b.name == "the winner's board" || b.name == "the loser's board"; };
  for (size_t i = 0; i < tableBoards.size(); ++i) {
    for (size_t j = i + 1; j < tableBoards.size(); ++j) {
      const Named &a = tableBoards[i], &b = tableBoards[j];
      if (!Meet(BoxOf(a.object), BoxOf(b.object))) continue;
      if (!settlementBoard(a) || !settlementBoard(b)) {
        Broken(state, a.name + At(a.object) + " meets " + b.name + At(b.object));
        continue;
      }
      for (const auto& [board, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        for (const CEngineObject* part : drawn) {
          if (part != board->object && Under(part, board->object) && Meet(BoxOf(part), BoxOf(other->object))) {
            Broken(state, board->name + "'s part " + Describe(part) + " on " + other->name + At(other->object));
          }
        }
      }
    }
  }

  // A board the player opened is drawn whole above what it meets that nobody opened.
  for (size_t i = 0; i < opened.size(); ++i) {
    for (const CEngineObject* part : opened[i].parts) {
      if (IsContainer(part)) continue;
      const Box box = BoxOf(part);
      for (size_t k = 0; k < drawn.size(); ++k) {
        const CEngineObject* o = drawn[k];
        if (!Meet(box, drawnBoxes[k]) || DrawnOver(*part, *o) || openedPart(o)) continue;
        Broken(state, opened[i].name + "'s part " + Describe(part) + " under " + Describe(o));
      }
    }
  }
  // Two opened boards that meet lie one whole above the other: their parts do not mix.
  for (size_t i = 0; i < opened.size(); ++i) {
    for (size_t j = i + 1; j < opened.size(); ++j) {
      const CEngineObject *iOver = nullptr, *jOver = nullptr, *iUnder = nullptr, *jUnder = nullptr;
      for (const CEngineObject* a : opened[i].parts) {
        for (const CEngineObject* b : opened[j].parts) {
          if (IsContainer(a) || IsContainer(b) || !Meet(BoxOf(a), BoxOf(b))) continue;
          if (DrawnOver(*a, *b)) {
            iOver = a;
            jUnder = b;
          } else {
            jOver = b;
            iUnder = a;
          }
        }
      }
      if (iOver != nullptr && jOver != nullptr) {
        Broken(state, opened[i].name + " and " + opened[j].name + " mix: " + Describe(iOver) + " over " + Describe(jUnder) +
                          ", " + Describe(jOver) + " over " + Describe(iUnder));
      }
    }
  }

  // The middle of every lit button reaches it, unless another board the player opened lies over it
  // (which of two boards lies above is the rule above's).
  const auto coveredByOther = [&](const CEngineObject* button, size_t own) {
    for (size_t i = 0; i < opened.size(); ++i) {
      if (i == own) continue;
      for (const CEngineObject* part : opened[i].parts) {
        if (Meet(BoxOf(part), BoxOf(button)) && DrawnOver(*part, *button)) return true;
      }
    }
    return false;
  };
  std::vector<std::pair<std::string, const CEngineObject*>> buttons;
  for (const Named& n : needed) {
    if (IsButton(n.object) && n.object->IsInputEnabled() && !coveredByOther(n.object, opened.size())) {
      buttons.emplace_back(n.name, n.object);
    }
  }
  for (size_t i = 0; i < opened.size(); ++i) {
    for (const CEngineObject* part : opened[i].parts) {
      if (IsButton(part) && part->IsInputEnabled() && !coveredByOther(part, i)) {
        buttons.emplace_back(opened[i].name + "'s button " + Describe(part), part);
      }
    }
  }
  for (const auto& [name, button] : buttons) {
    const int32_t x = int32_t((button->GetLeft() + button->GetRight()) / 2);
    const int32_t y = int32_t((button->GetTop() + button->GetBottom()) / 2);
    const CEngineObject* hit = w.engine.objects->HitTest(x, y);
    if (hit == nullptr || !Under(hit, button)) {
      Broken(state, name + " reached by " + (hit != nullptr ? Describe(hit) : std::string("nothing")));
    }
  }
}

void WindowLayoutWalk::CheckPageWindow(WholeWindow& w, const std::string& state,
                                        const std::vector<const CEngineObject*>& shown, const std::vector<Opened>& opened,
                                        const std::vector<Named>& needed) {
  // The window follows the frame the scene has drawn.
  w.engine.objects->Render();
  const panels::AdvertBar& bar = PageBar(w);
  const EngineRect& place = bar.GetBrowserPlace();
  const Box page{double(place.left), double(place.top), double(place.right), double(place.bottom)};
  if (bar.IsBrowserShown()) {
    for (const Opened& board : opened) {
      for (const CEngineObject* part : board.parts) {
        if (!IsContainer(part) && Meet(BoxOf(part), page)) {
          Broken(state, "the page's window" + At(page) + " over " + board.name + "'s part " + Describe(part));
        }
      }
    }
    for (const Named& n : needed) {
      if (Meet(BoxOf(n.object), page)) Broken(state, "the page's window" + At(page) + " over " + n.name + At(n.object));
    }
    return;
  }
  // Hidden where the panel shows it: only while something drawn above the panel meets it.
  if (!bar.IsBrowserWanted()) return;
  const bool under = std::any_of(shown.begin(), shown.end(), [&](const CEngineObject* o) {
    return !IsContainer(o) && o->GetDrawOrder() > DRAW_ORDER_OVERLYING_AREA && Meet(BoxOf(o), page);
  });
  if (!under) Broken(state, "the page's window" + At(page) + " hidden with nothing over it");
}

TEST_F(WindowLayoutWalk, EveryStateKeepsWhatAPlayerNeedsSeenInItsPlace) {
  const unsigned seed = testing::UnitTest::GetInstance()->random_seed();
  std::printf("the walk's seed %u (--gtest_random_seed=N repeats it)\n", seed);
  std::mt19937 pick(seed);
  for (const tabletest::WalkScreen& size : tabletest::WalkScreens()) {
    // The panel's state carries from phase to phase, each toggled once: from either start every phase
    // is seen open and folded, and toggled both ways. The start is drawn by the seed (both with
    // WINDOW_WALK_EVERY=1).
    std::vector<bool> starts = {true, false};
    if (!kEveryBoard) starts = {pick() % 2 == 0};
    for (const bool startsOpen : starts) {
      WholeWindow w(size.w, size.h);
      ASSERT_NE(w.view, nullptr);
      ASSERT_NE(w.panel, nullptr);
      ASSERT_TRUE(w.SwitchSignInOn(server->Base() + "/days30")) << "no calendar from the sign-in's worker";
      if (w.PanelOpen() != startsOpen) w.TogglePanel();
      w.LevelArrives(0, 3);
      w.LevelArrives(1, 7);
      w.view->OnBigWinnerRowsDone(BigWinnerRanking());
      for (const tabletest::HandPhase<WholeWindow>& phase : tabletest::HandPhases<WholeWindow>()) {
        phase.enter(w);
        for (const char* moment : {"", " after the panel's toggle"}) {
          if (*moment != '\0') w.TogglePanel();
          const std::string state = std::to_string(size.w) + "x" + std::to_string(size.h) + " panel " +
                                    (w.PanelOpen() ? "open" : "folded") + ", " + phase.name + moment;
          std::vector<const OpenedBoard*> openable;
          for (const OpenedBoard& board : Boards()) {
            if (Offered(w, board)) openable.push_back(&board);
          }
          CheckWindow(w, state, {});
          ++states_;
          CheckWinHintContents(w, state);
          // Every board where the panel has just opened on the narrowest screen, where the boards reach
          // the panel (and everywhere with WINDOW_WALK_EVERY=1); else one drawn by the seed.
          std::vector<const OpenedBoard*> singles = openable;
          const bool narrowestOpened = &size == &tabletest::WalkScreens().front() && w.PanelOpen() && *moment != '\0';
          if (!kEveryBoard && !narrowestOpened) singles = {openable[pick() % openable.size()]};
          for (const OpenedBoard* board : singles) Visit(w, state, {board});
          if (w.PanelOpen() && (kEveryBoard || *moment != '\0')) {
            Visit(w, state, {&BoardNamed("the safe box"), &BoardNamed("the keypad")});
          }
          // The frame's box and a panel's dialog each stand at their own depth in the dialogs' layer and
          // mix where they meet: the box is paired with the table's boards only, below.
          std::vector<const OpenedBoard*> pairable = openable;
          std::erase_if(pairable, [](const OpenedBoard* board) { return board->place == Place::kWindow; });
          const size_t a = pick() % pairable.size(), b = (a + 1 + pick() % (pairable.size() - 1)) % pairable.size();
          Visit(w, state, {pairable[a], pairable[b]});
          // Every pair of the boards opened on the table, once: their stacking is the same on every screen.
          if (size.w == 1366 && &phase == &tabletest::HandPhases<WholeWindow>().front() && *moment == '\0') {
            for (auto first = Boards().begin(); first != Boards().end(); ++first) {
              for (auto second = first + 1; second != Boards().end(); ++second) {
                const auto onTable = [&](const OpenedBoard& b) { return b.place != Place::kPanel && Offered(w, b); };
                if (onTable(*first) && onTable(*second)) Visit(w, state, {&*first, &*second});
              }
            }
          }
        }
        phase.leave(w);
      }
    }
  }
  std::printf("%d states walked\n", states_);
  breaks_.Report(states_);
}

}  // namespace
}  // namespace windowwalk
