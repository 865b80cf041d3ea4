#pragma once
// The scene root on a headless engine with recording stand-ins around it: the
// main window, the application's server link, the request client, the page
// opener and the two children, so that a test drives the frame's screens on
// the manual clock and reads what each one sent, showed and played.

#include <memory>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "net/GameRequestClient.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/frame/GameView.h"
#include "shell/web/PageOpener.h"
#include "tests/game_frame/FrameFixture.h"
#include "tests/game_screens/ScreensFixture.h"

namespace screens_test {

// The frame with its parts readable by the tests.
struct ProbeFrame : shell::CDuoGameFrame {
  using CDuoGameFrame::CDuoGameFrame;
  using CGameFrame::autoPlayAnimation_;
  using CGameFrame::countdownTask_;
  using CGameFrame::countdownText_;
  using CGameFrame::detailBoard_;
  using CGameFrame::detailPinned_;
  using CGameFrame::eliminationText_;
  using CGameFrame::matchAnimation_;
  using CGameFrame::quitBoard_;
  using CGameFrame::resultDialog_;
  using CGameFrame::resultShade_;
  using CGameFrame::shownUserId_;
  using CGameFrame::signUpButton_;
  using CGameFrame::signUpFeeText_;
  using CGameFrame::systemBoard_;
  using CGameFrame::tablesLeftText_;
  using CGameFrame::waitingAnimation_;
  using CGameFrame::withdrawButton_;
  using CMahjongGameFrame::clearScoreButton_;
};

struct RecordingRequests : net::CGameRequestClient {
  int Request201161(std::string&) override { return Note(201161); }
  int Request201221() override { return Note(201221); }
  int Request201230(uint32_t userId) override { return Note(201230, userId); }
  int RequestExitReply(uint32_t requester, uint32_t agree) override { return Note(201213, requester, agree); }
  int RequestLeaveGame(std::string&, uint32_t userId, int32_t chair) override {
    Note(201180, userId, uint32_t(chair));
    return 0;
  }
  int Note(uint32_t id, uint32_t a = 0, uint32_t b = 0) {
    sent.push_back({id, a, b});
    return 1;
  }
  struct Sent {
    uint32_t id, a, b;
    bool operator==(const Sent&) const = default;
  };
  std::vector<Sent> sent;
};

struct RecordingPages : shell::PageOpener {
  void OpenUrlInHall(const std::string& url, int flag) override { hall.push_back(url + " " + std::to_string(flag)); }
  void OpenUrl(const std::string& url, int) override { direct.push_back(url); }
  void OpenWebRecharge() override { ++recharges; }
  std::string ShopHost() override { return "shop.example.test"; }
  std::string PayHost() override { return "pay.example.test"; }
  std::vector<std::string> hall, direct;
  int recharges = 0;
};

struct RecordingLink : shell::ServerLink {
  void LoadProxySettings(const std::string&) override {}
  void InitCodec() override {}
  void SetNotifyThread(uint32_t) override {}
  bool ConnectServer(const std::string&, const std::string&, int, bool&) override { return true; }
  std::string GetProxyHost() const override { return std::string(); }
  bool RequestCheckVersion(std::string&, int32_t&, int32_t&) override { return true; }
  bool RequestEnterGame(std::string&) override { return true; }
  bool RequestEnterMatch(std::string&) override {
    ++enterMatch;
    return true;
  }
  bool RequestQuitTable(int32_t, int32_t) override { return true; }
  void Disconnect() override {}
  int enterMatch = 0;
};

// The panels' dialogs, keeping every box they build and what each message box was asked for.
struct KeepingDialogs : panels::PanelDialogs {
  CEngineBlock* BuildMessageBox(CEngineActor* creator, const shell::MessageBoxSpec& spec) override {
    requested.push_back(spec);
    return Keep(PanelDialogs::BuildMessageBox(creator, spec));
  }
  CEngineBlock* BuildExitRequest(CEngineActor* creator, const std::string& name, const std::string& reason,
                                 const std::string& face, const EngineEvent& agree, const EngineEvent& refuse,
                                 int32_t seconds) override {
    exitRequestNames.push_back(name);
    return Keep(PanelDialogs::BuildExitRequest(creator, name, reason, face, agree, refuse, seconds));
  }
  CEngineBlock* Keep(CEngineBlock* box) {
    boxes.push_back(box);
    return box;
  }
  std::vector<CEngineBlock*> boxes;
  // Their events are the caller's and may be gone: only the other fields are read.
  std::vector<shell::MessageBoxSpec> requested;
  std::vector<std::string> exitRequestNames;
};

struct RecordingHall : shell::HallNotifier {
  void ReportStateToHall(uintptr_t) override {}
  void AnnounceGameWindow(uintptr_t) override {}
  void RelayToHall(uintptr_t, uint32_t) override {}
  void RequestPlayerDetail(int32_t userId) override { asked.push_back(userId); }
  std::vector<int32_t> asked;
};

struct ScreensApp : shell::CGameApp {
  ScreensApp() : shell::CGameApp("qomi", 21475, 1, 0) {}
  void SetOffline(bool on) { offline_ = on; }
  void WaitOnUiThread(int) override {}
  void CloseMainWindow() override { ++closed; }
  int closed = 0;
};

// A child that records the events the frame hands it.
// A chat line's text lives only during the call: it is copied.
template <typename Base>
struct RecordingChild : Base {
  int32_t HandleEvent(EngineEvent* ev) override {
    got->push_back(*ev);
    if (ev->eventId == shell::EVENT_CHAT_LINE) lines->emplace_back(reinterpret_cast<const char*>(ev->param1));
    return Base::HandleEvent(ev);
  }
  std::vector<EngineEvent>* got = nullptr;
  std::vector<std::string>* lines = nullptr;
};

// What the frame is linked to: built before the engine and released after
// it, as the frame (which the engine releases) reaches them to the last.
struct FrameLinks {
  ScreensApp app;
  RecordingLink link;
  RecordingRequests requests;
  RecordingPages pages;
  RecordingHall hall;
  KeepingDialogs dialogs;
  gameframe::FakeFrameWindow frameWindow;
};

class FrameScreensTest : protected FrameLinks, public ScreensFixture {
 protected:
  FrameScreensTest() {
    shell::InstallSkinDialogs(&dialogs);
    app.SetServerLink(&link);
    app.SetHallNotifier(&hall);
    frameWindow.workArea = MakeRect(0, 0, controls_test::kScreenWidth, controls_test::kScreenHeight);
    frameWindow.window = frameWindow.workArea;
  }
  ~FrameScreensTest() override {
    shell::InstallSkinDialogs(nullptr);
    shell::InstallTableViewFactory(nullptr);
    shell::InstallSidePanelFactory(nullptr);
  }
  // Builds the frame (after the test set the application's state).
  void Start(bool matchMode) {
    app.SetMatchMode(matchMode);
    shell::InstallTableViewFactory([this] {
      auto* view = new RecordingChild<shell::CGameView>;
      view->got = &mainGameGot;
      view->lines = &chatLines;
      return view;
    });
    shell::InstallSidePanelFactory([this] {
      auto* panel = new RecordingChild<CEngineArea>;
      panel->got = &subSystemGot;
      panel->lines = &chatLines;
      return panel;
    });
    frame = new ProbeFrame(shell::GameFrameLinks{&app, &requests, &frameWindow, &pages});
    objects->AddObject(frame, nullptr);
    frame->Layout();
    Tick();
  }
  // Registers a one-frame flat image of the given size under name.
  void Image(const std::string& name, int w, int h, uint32_t colour = 0xFF405060, int frames = 1) {
    AddFlat(name, w, h, colour, frames);
  }
  static std::vector<uint32_t> IdsOf(const std::vector<EngineEvent>& events) {
    std::vector<uint32_t> ids;
    for (const EngineEvent& e : events) ids.push_back(e.eventId);
    return ids;
  }
  static bool Shown(const CEngineObject* object) { return object != nullptr && object->IsShown() != 0; }
  EngineRect MainGameRect() const { return shell::CGameFrame::GetMainGameRect(); }
  size_t Closes() const {
    size_t n = 0;
    for (const std::string& call : frameWindow.calls) n += call == "PostClose" ? 1 : 0;
    return n;
  }

  ProbeFrame* frame = nullptr;  // owned by the engine
  std::vector<EngineEvent> mainGameGot, subSystemGot;
  std::vector<std::string> chatLines;
};

}  // namespace screens_test
