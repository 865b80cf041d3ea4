#pragma once
// A headless engine with the side panel's skin images (flat colours of known
// sizes) and a stand-in application that records what the panel asks of it.
// Tests build a real CDuoSubSystem, or a panel whose chat box and input bar
// record their calls, and drive it with the events of the client.

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/ResourceModule.h"
#include "panels/chat/ChatBox.h"
#include "panels/chat/InputBar.h"
#include "panels/side/SubSystem.h"
#include "tests/engine_controls/ControlsFixture.h"
#include "tests/panels/PlainSidePanelApp.h"

namespace panels_test {

using controls_test::ControlsFixture;
using controls_test::StripImage;

// Image sizes the hand-computed expectations use.
constexpr int kInputBarWidth = 250, kInputBarHeight = 60;
constexpr int kInputBoxWidth = 150, kInputBoxHeight = 24;
constexpr int kQuickChatWidth = 20, kSendWidth = 40, kButtonSide = 20;
constexpr int kUserListHeaderHeight = 22, kUserRowHeight = 20, kMatchListHeight = 150;
constexpr int kSystemBarFrameHeight = 10;
// Three different colours, so a pixel of a row tells which frame was drawn.
constexpr uint32_t kRowHover = 0xFF705050, kRowOdd = 0xFF507050, kRowEven = 0xFF505070;  // BGRA
constexpr int kScrollBarHeight = 16;
// The expected chat lines show these in decimal: 0x787800 is 7895040, 0xE6641E is 15098910 and
// 0x404040 is 4210752.
constexpr uint32_t kOwnColour = 0x787800, kNameColour = 0xE6641E, kTextColour = 0x404040;

// kStranger is the one id without an entry in StandInApp::names, so GetUserName gives an empty
// text for it.
constexpr int32_t kMe = 1001, kOther = 2002, kMember = 3003, kPrivileged = 4004, kStranger = 9999;

// What the panel asks of the application, one text a call.
class StandInApp : public PlainSidePanelApp {
 public:
  StandInApp() {
    silverRoom = false;
    offline = false;
    welcomeName = "二人麻将";
    locationText = "新手场";
    // Counted from 0: the lines name it as table 7.
    tableNo = 6;
    me = kMe;
    // Deposit records are matched against this: 7 in word 3 gives the line for this game, 8 the
    // line for another game.
    gameId = 7;
    // A silver record of kind 5 gives a line when its word 5 differs from this, as 200 does, and
    // none when it is 100.
    baseSilver = 100;
    myChair = 1;
    headerColour = 0x102030;
    textColour = 0x203040;
    matchText = "春季杯";
    serviceBase = "http://service.test/";
    advertUrl = "http://advert.test/advert/window/7/jq.htm";
    shopHost = "shop.test";
  }
  std::string GetUserName(int32_t user) const override {
    auto found = names.find(user);
    return found != names.end() ? found->second : "";
  }
  // Only kOther's display name differs from the plain name, so an expected line shows which of the
  // two the panel asked for: the enter and leave lines carry the suffix, the silver lines do not.
  std::string GetUserDisplayName(int32_t user) const override {
    const std::string name = GetUserName(user);
    return user == kOther ? name + "[小二]" : name;
  }
  bool IsMemberUser(int32_t user) const override { return user == kMember || (user == me && meMember); }
  bool IsPrivilegedUser(int32_t user) const override { return user == kPrivileged || (user == me && mePrivileged); }
  void ResetRoundHistory() override { calls.push_back("ResetRoundHistory"); }
  // Recorded twice: calls keeps the line in order among the other requests, lines keeps the bare
  // text.
  void AddChatLine(const std::string& line) override {
    calls.push_back("AddChatLine " + line);
    lines.push_back(line);
  }
  void SendChatRequest(const std::string& text) override {
    calls.push_back("SendChatRequest " + text);
    sent.push_back(text);
  }
  void RequestUserQuery(int32_t user) override { calls.push_back("RequestUserQuery " + std::to_string(user)); }
  // A user id of 0 marks an empty seat, which gives null just as a chair out of range does. The
  // pointer leads into seats, so later changes a test makes there show through it.
  const shell::PlayerRecord* GetSeatRecord(int chair) const override {
    return chair >= 0 && chair < shell::SEAT_COUNT && seats[size_t(chair)].userId != 0 ? &seats[size_t(chair)] : nullptr;
  }
  // Unlike GetSeatRecord, this returns empty records too; null means only that the index is out of
  // range.
  const shell::PlayerRecord* GetLookerOnRecord(int index) const override {
    return index >= 0 && index < shell::LOOKER_ON_COUNT ? &lookersOn[size_t(index)] : nullptr;
  }
  // Seats are searched before lookers-on, and a looker-on gives the chair stored in the record.
  // User 0 is refused because it would match the empty records; -1 means the user is in neither
  // list.
  int GetUserChair(int32_t user) const override {
    for (int chair = 0; chair < shell::SEAT_COUNT; ++chair)
      if (user != 0 && seats[size_t(chair)].userId == user) return chair;
    for (const shell::PlayerRecord& r : lookersOn)
      if (user != 0 && r.userId == user) return r.chair;
    return -1;
  }
  // A seat outweighs a looker-on record: a user found in both is not an only looker-on.
  bool IsOnlyLookerOn(int32_t user) const override {
    for (const shell::PlayerRecord& r : seats)
      if (r.userId == user) return false;
    for (const shell::PlayerRecord& r : lookersOn)
      if (user != 0 && r.userId == user) return true;
    return false;
  }
  const shell::MatchRecord* FindMatchRecord(int32_t user) const override {
    auto found = matchRecords.find(user);
    return found != matchRecords.end() ? &found->second : nullptr;
  }
  void CallPlayer(int32_t user) override { calls.push_back("CallPlayer " + std::to_string(user)); }
  // The request is recorded whether or not watchRequestsSucceed lets it succeed.
  bool RequestWatchPermission(int32_t user, bool allow) override {
    calls.push_back("RequestWatchPermission " + std::to_string(user) + (allow ? " allow" : " forbid"));
    return watchRequestsSucceed;
  }
  void ShowUserDetail(int32_t user) override { calls.push_back("ShowUserDetail " + std::to_string(user)); }
  void OpenUrlInHall(const std::string& url, int flag) override {
    calls.push_back("OpenUrlInHall " + url + " " + std::to_string(flag));
  }
  void OpenUrl(const std::string& url, bool withSign) override {
    calls.push_back("OpenUrl " + url + (withSign ? " signed" : ""));
  }
  bool OpenLocalPath(const std::string& path) override {
    calls.push_back("OpenLocalPath " + path);
    return true;
  }
  void StartNoticeDownload() override { calls.push_back("StartNoticeDownload"); }

  std::map<int32_t, std::string> names{{kMe, "我自己"}, {kOther, "张三"}, {kMember, "会员甲"}, {kPrivileged, "管理员"}};
  bool meMember = false, mePrivileged = false;
  std::array<shell::PlayerRecord, shell::SEAT_COUNT> seats{};
  std::array<shell::PlayerRecord, shell::LOOKER_ON_COUNT> lookersOn{};
  bool watchRequestsSucceed = true;
  std::vector<std::string> calls, lines, sent;
  std::map<int32_t, shell::MatchRecord> matchRecords;
};

// A chat box and an input bar that record the panel's calls into one list.
class RecordingChatBox : public panels::CMahjongChatBox {
 public:
  // The log is held by reference, so it has to outlive the box.
  RecordingChatBox(panels::SidePanelApp& app, panels::SubSystem& panel, std::vector<std::string>& log)
      : CMahjongChatBox(app, panel), log_(log) {}
  void ToggleFacePicker() override { log_.push_back("chat.ToggleFacePicker"); }
  void ClearText() override { log_.push_back("chat.ClearText"); }
  void AppendRawText(const std::string& text) override { log_.push_back("chat.AppendRawText " + text); }
  void AppendLine(const std::string& text) override { log_.push_back("chat.AppendLine " + text); }
  void AppendText(const std::string& text) override { log_.push_back("chat.AppendText " + text); }

 private:
  std::vector<std::string>& log_;
};

// The overrides do not call the base class, so these requests leave a line in the log and change
// nothing in the bar.
class RecordingInputBar : public panels::CMahjongInputBar {
 public:
  RecordingInputBar(uint32_t panelId, std::vector<std::string>& log) : CMahjongInputBar(panelId), log_(log) {}
  void SetInputText(const std::string& text) override { log_.push_back("input.SetInputText " + text); }
  void ClearInput() override { log_.push_back("input.ClearInput"); }
  void SubmitInput() override { log_.push_back("input.SubmitInput"); }
  void ToggleQuickChatList() override { log_.push_back("input.ToggleQuickChatList"); }
  void ToggleDepositMenu(int32_t open) override { log_.push_back("input.ToggleDepositMenu " + std::to_string(open)); }
  void LoadQuickSetAmounts() override { log_.push_back("input.LoadQuickSetAmounts"); }
  void UpdateDepositMenu() override { log_.push_back("input.UpdateDepositMenu"); }
  void CreateDepositMenu(int32_t w, int32_t h) override {
    log_.push_back("input.CreateDepositMenu " + std::to_string(w) + " " + std::to_string(h));
  }

 private:
  std::vector<std::string>& log_;
};

// Swaps in the recording children through the two creation methods; the rest of the behaviour is
// the real panel's.
class RecordingPanel : public panels::CDuoSubSystem {
 public:
  RecordingPanel(panels::SidePanelApp& app, std::vector<std::string>& log) : CDuoSubSystem(app), log_(log) {}
  void CreateChatBox() override { AddObject(new RecordingChatBox(App(), *this, log_)); }
  // Replaces the base method whole, so the work that goes with a new bar is done here too. The bar
  // is added before the system buttons are made on it, and a safe box room then reloads its quick
  // set amounts.
  void CreateInputBar() override {
    auto* bar = new RecordingInputBar(GetId(), log_);
    AddObject(bar);
    CreateSystemButtons(*bar);
    if (App().IsSafeBoxRoom()) ReloadQuickSetAmounts();
  }

 private:
  std::vector<std::string>& log_;
};

class SidePanelFixture : public ControlsFixture {
 protected:
  SidePanelFixture() {
    AddFlat(panels::INPUT_BAR_IMAGE, kInputBarWidth, kInputBarHeight, 0xFF203040, 1);
    AddFlat(panels::INPUT_BOX_IMAGE, kInputBoxWidth, kInputBoxHeight, 0xFFE0E0E0, 1);
    AddFlat(panels::QUICK_CHAT_IMAGE, kQuickChatWidth, kButtonSide, 0xFF00A000, 4);
    AddFlat(panels::SEND_CHAT_IMAGE, kSendWidth, kButtonSide, 0xFF0000A0, 4);
    for (const char* name : {"btnFace", "kv清屏按钮", "kv截屏按钮", "kv投诉按钮", "kv保险箱按钮"}) {
      AddFlat(name, kButtonSide, kButtonSide, 0xFFA0A000, 4);
    }
    AddFlat("SystemChatBox1", 40, 8, 0xFF101010, 1);
    AddFlat("SystemChatBox2", 40, 8, 0xFFF0F0F0, 1);
    AddFlat("SystemChatBox3", 40, 8, 0xFF101010, 1);
    AddFlat("bit_SystemBar", 40, kSystemBarFrameHeight, 0xFF405060, 3);
    AddFlat("SystemUserListBar", 200, kUserListHeaderHeight, 0xFF606060, 1);
    // Row frames: highlighted, odd rows, even rows.
    AddFrames("UserListBlock", 200, kUserRowHeight, {kRowHover, kRowOdd, kRowEven});
    // In the match room layout this height puts the list's bottom at 30 + 150 = 180, which is
    // where the chat box starts.
    AddFlat("SystemMatchListBar", 200, kMatchListHeight, 0xFF808080, 1);
    AddFlat("jqf打牌", 24, 24, 0xFFC0C000, 2);
    AddFlat("jqfs打牌", 32, 32, 0xFFC0C000, 1);
    AddFlat("jqf向前翻页", 30, 30, 0xFF0000FF, 4);
    AddFlat("jqf向后翻页", 30, 30, 0xFF00FF00, 4);
    AddFlat("kv系统通知", 16, 16, 0xFFFF0000, 1);
    AddFlat("kv蓝钻", 16, 16, 0xFF0000FF, 1);
    // The layout test's rectangles are worked out with 25, 22, 26 and the scroll bar's 16, so a
    // change here means computing them again.
    core->SetCoreInt(50007, 25);
    core->SetCoreInt(50008, 22);
    core->SetCoreInt(50009, 26);
    core->SetCoreInt(50011, kScrollBarHeight);
    core->SetCoreInt(50013, int32_t(kOwnColour));
    core->SetCoreInt(50014, int32_t(kNameColour));
    core->SetCoreInt(50015, int32_t(kTextColour));
  }

  // The frames all have the same colour, so pixels cannot tell which of them was drawn; use
  // AddFrames where that matters.
  void AddFlat(const std::string& name, int w, int h, uint32_t colour, int frames) {
    AddFrames(name, w, h, std::vector<uint32_t>(size_t(frames), colour));
  }
  // The ten pictures of the skin's scroll bars, which a list with more rows than it shows needs.
  void AddScrollBarPictures() {
    // The constructor does not add these, so a test whose list overflows calls this itself.
    for (const char* name : {"ScrollBar_VertBack", "ScrollBar_VertBtn", "ScrollBar_VertPattern", "ScrollBar_VertUpBtn",
                             "ScrollBar_VertDownBtn", "ScrollBar_HorzBack", "ScrollBar_HorzBtn",
                             "ScrollBar_HorzPattern", "ScrollBar_HorzLeftBtn", "ScrollBar_HorzRightBtn"}) {
      AddFlat(name, kScrollBarHeight, kScrollBarHeight, 0xFF909090, 3);
    }
  }
  // The number of colours is the number of frames. skins keeps the picture alive after AddImage
  // has taken a reference to it, and the unique_ptr keeps its address fixed while the vector
  // grows.
  void AddFrames(const std::string& name, int w, int h, std::vector<uint32_t> colours) {
    auto image = std::make_unique<StripImage>(w, h, std::move(colours));
    AddImage(name.c_str(), *image);
    skins.push_back(std::move(image));
  }
  // A skin text resource (its bytes kept by the test).
  void AddText(const std::string& name, std::string text) {
    texts.push_back(std::move(text));
    auto* resources = dynamic_cast<ResourceModule*>(core->FindModule(MODULE_ID_RESOURCE));
    NameKey key;
    resources->AddMemoryResource(&key, name, reinterpret_cast<const uint8_t*>(texts.back().data()),
                                 uint32_t(texts.back().size()));
  }

  // The real panel of the program, registered (its bars built) and placed.
  panels::CDuoSubSystem* MakePanel(EngineRect area = {550, 30, 800, 600}) {
    auto* panel = new panels::CDuoSubSystem(app);
    Register(panel, area);
    return panel;
  }
  RecordingPanel* MakeRecordingPanel(EngineRect area = {550, 30, 800, 600}) {
    auto* panel = new RecordingPanel(app, log);
    Register(panel, area);
    return panel;
  }
  // The name is set first, so that Find can look the panel up. The area follows once the panel has
  // joined the owner and its bars exist to be placed.
  void Register(panels::SubSystem* panel, const EngineRect& area) {
    panel->SetName(panels::SUBSYSTEM_NAME);
    owner->AddObject(panel);
    panel->SetAreaRect(&area);
    Tick();
  }
  // Calls the handler directly, so its work is done when Send returns and the test can check the
  // records at once.
  static void Send(panels::SubSystem* panel, uint32_t id, uintptr_t p1 = 0, uintptr_t p2 = 0) {
    EngineEvent ev{panel->GetId(), id, p1, p2};
    panel->HandleEvent(&ev);
  }
  // Gives null both when no object has the name and when the object is of another type.
  template <typename T>
  T* Find(const char* name) const {
    return dynamic_cast<T*>(owner->FindObjectByName(name));
  }

  StandInApp app;
  // Filled by the children of a RecordingPanel; a panel from MakePanel does not write to it.
  std::vector<std::string> log;
  std::vector<std::unique_ptr<StripImage>> skins;
  std::vector<std::string> texts;
};

// A record of whole 32-bit words with texts at byte offsets.
struct Record {
  // Starts as zeros, so words that are not set read as 0 and a text shorter than its room is
  // already terminated.
  explicit Record(size_t bytes) : data(bytes, 0) {}
  // The index counts words, not bytes: Word(35, 3) fills bytes 140 to 143. The word has to lie
  // within the record. Returning the record lets calls be chained.
  Record& Word(size_t index, int32_t value) {
    std::memcpy(data.data() + index * 4, &value, 4);
    return *this;
  }
  // The offset counts bytes and must not lie past the end, because the room left is an unsigned
  // difference. A longer text is cut at the record's end, and no terminator is written.
  Record& Text(size_t offset, const std::string& text) {
    std::memcpy(data.data() + offset, text.data(), std::min(text.size(), data.size() - offset));
    return *this;
  }
  // Good for as long as the Record lives, since nothing here resizes data.
  uintptr_t Address() { return reinterpret_cast<uintptr_t>(data.data()); }
  std::vector<uint8_t> data;
};

}  // namespace panels_test
