/*
 * Keeps a native browser window in step with the scene: where it lies, whether it shows, and what
 * is drawn when its page has ended. Two flags decide whether it shows, the bar's wish set by
 * WantBrowser and the covering reported by the object module's watch, and both changes end in
 * ApplyBrowserShown. Layout sends the place through PlaceBrowser, which passes the same rectangle
 * to the watch and the window. The tab's events come back through HandleEvent to ShowAdvertTab. A
 * missing window or tab is tolerated, so the bar still works in part when creating either fails.
 */
#include "panels/side/AdvertBar.h"

#include <algorithm>
#include <cstring>

#include "engine/controls/CImageButton.h"
#include "engine/core/EngineLog.h"
#include "engine/core/GameCore.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectModule.h"
#include "panels/side/SidePanelApp.h"
#include "panels/dialogs/SkinPieces.h"
#include "platform/WindowApi.h"
#include "shell/app/ClientUtils.h"
#include "shell/frame/GameFrameEvents.h"

namespace panels {

namespace {

// Until the first layout places it.
constexpr platform::RECT FIRST_BROWSER_RECT{0, 0, 10, 10};
constexpr int32_t TAB_INSET = 1;
// Added to the bar's own z for both the tab and the page-gone line.
constexpr double TAB_Z = 0.005;
constexpr int32_t PAGE_GONE_FONT_SIZE = 12;
constexpr int32_t PAGE_GONE_MARGIN = 4;
constexpr const char* PAGE_GONE_FACE = "宋体";
// In this colour and the next the three channel bytes are equal, so their order does not matter.
constexpr uint32_t PAGE_GONE_BACKGROUND = 0x00FFFFFF;
constexpr uint32_t PAGE_GONE_COLOUR = 0x00404040;

}  // namespace

// The bar acts first and the base class then gets the same event, handled here or not.
int32_t AdvertBar::HandleEvent(EngineEvent* ev) {
  if (ev == nullptr) return CEngineBlock::HandleEvent(ev);
  switch (ev->eventId) {
    case CMD_SHOW_ADVERT_TAB: ShowAdvertTab(); break;
    case CMD_SHOW_SCORE_TAB: ShowScoreTab(); break;
    case EVENT_ADVERT_RETURN_TIMER: OnAutoReturnTimer(); break;
    case shell::EVENT_ROUND_HISTORY_CHANGED: OnScoreHistoryChanged(); break;
    case EVENT_HISTORY_SCROLLED: OnHistoryScrolled(ev->param1); break;
    case CMD_HISTORY_LEFT: ScrollHistoryLeft(); break;
    case CMD_HISTORY_RIGHT: ScrollHistoryRight(); break;
    default: break;
  }
  return CEngineBlock::HandleEvent(ev);
}

void AdvertBar::LoadAdvertPage() {
  if (!App().IsOffline()) {
    Navigate(App().GetAdvertWindowUrl());
    return;
  }
  const std::string shop = App().GetShopHost();
  if (shop.empty()) {
    WriteRunLog("advert bar: no shop host set; no page shown offline");
    return;
  }
  Navigate("http://" + shop + "/");
}

bool AdvertBar::Navigate(std::string_view address) {
  // The limit counts the closing zero: 259 bytes pass, 260 are refused before the browser is
  // asked, so the present page stays.
  if (address.size() >= ADVERT_URL_BUFFER) {
    WriteRunLog("advert bar: an address of %zu bytes refused (at most %zu)", address.size(), ADVERT_URL_BUFFER - 1);
    return false;
  }
  return browser_.Navigate(std::string(address));
}

void AdvertBar::ClickPageElement(const std::string& text) {
  if (HasBrowserWindow()) browser_.ClickLink(text);
}

// Without a tab this is false, and ShowBrowser then leaves the bar's wish as it was.
bool AdvertBar::IsAdvertShown() { return advertTab_ != nullptr && advertTab_->IsShown() && activeTab_ == ADVERT_TAB; }

AdvertBar::~AdvertBar() {
  // The watch's callback holds this bar's pointer, so it must end before the bar does.
  if (ObjectModule* objects = GetObjectModule()) objects->EndNativeWindowWatch(coverWatch_);
}

void AdvertBar::HideBrowser() { WantBrowser(false); }

void AdvertBar::ShowBrowser() {
  if (IsAdvertShown()) WantBrowser(true);
}

void AdvertBar::WantBrowser(bool shown) {
  // The wish is kept even while the browser is covered; when the covering ends, the watch applies
  // it.
  browserWanted_ = shown;
  ApplyBrowserShown();
}

void AdvertBar::ApplyBrowserShown() {
  // Shown again while it shows, the page's program would be asked to show it again each time.
  if (!HasBrowserWindow() || (platform::IsWindowVisible(browser_.GetSafeHwnd()) != 0) == IsBrowserShown()) return;
  platform::ShowWindow(browser_.GetSafeHwnd(), IsBrowserShown() ? platform::SW_SHOW : platform::SW_HIDE);
  platform::UpdateWindow(browser_.GetSafeHwnd());
}

void AdvertBar::WatchBrowserCovering() {
  ObjectModule* objects = GetObjectModule();
  if (objects == nullptr) return;
  // The panel lies in the overlying area's layer; what the player opens stands above it.
  coverWatch_ = objects->WatchNativeWindow(DRAW_ORDER_OVERLYING_AREA, [this](bool covered) {
    // Only the covering flag changes here, so uncovering cannot show a browser the bar wants
    // hidden.
    browserCovered_ = covered;
    ApplyBrowserShown();
  });
}

void AdvertBar::PlaceBrowser(const EngineRect& place) {
  // Kept even without a browser window, because the page-gone line is centred on it.
  browserPlace_ = place;
  if (ObjectModule* objects = GetObjectModule()) objects->PlaceNativeWindow(coverWatch_, place);
  if (HasBrowserWindow()) {
    // MoveWindow takes a width and a height, not the far corner: a place of 10, 50, 210, 350
    // becomes 200 by 300.
    platform::MoveWindow(browser_.GetSafeHwnd(), place.left, place.top, place.right - place.left,
                         place.bottom - place.top, 1);
  }
  ShowWhetherPageGone();
}

// Runs after each layout and when the browser reports its page gone, so the line follows both the
// place and the page's state.
void AdvertBar::ShowWhetherPageGone() {
  if (!browser_.PageGone()) {
    if (pageGone_ != nullptr) pageGone_->Hide();
    return;
  }
  if (pageGone_ == nullptr) {
    // Each GBK character of the line is two bytes wide in half advances.
    const auto width = static_cast<int32_t>(std::strlen(ADVERT_PAGE_GONE_TEXT)) * PAGE_GONE_FONT_SIZE / 2;
    // The text's 15 characters are 30 bytes in GBK: 30 * 12 / 2 = 180, and with the margins the
    // sprite is 188 by 20.
    pageGone_ = CreateSprite(width + 2 * PAGE_GONE_MARGIN, PAGE_GONE_FONT_SIZE + 2 * PAGE_GONE_MARGIN,
                             SPRITE_DEFAULT_COLOUR_KEY);
    // The pointer stays null on failure, so the next call tries again.
    if (pageGone_ == nullptr) return;
    pageGone_->SetBackgroundColour(PAGE_GONE_BACKGROUND);
    pageGone_->Clear();
    pageGone_->SetFont(PAGE_GONE_FONT_SIZE, 400, PAGE_GONE_FACE);
    pageGone_->SetTextColour(PAGE_GONE_COLOUR, 1.0);
    pageGone_->DrawText(PAGE_GONE_MARGIN, PAGE_GONE_MARGIN, ADVERT_PAGE_GONE_TEXT);
    pageGone_->SetZ(GetZ() + TAB_Z);
  }
  // A position is the object's centre, so the midpoint of the place centres the line over it.
  pageGone_->SetPosition((browserPlace_.left + browserPlace_.right) / 2, (browserPlace_.top + browserPlace_.bottom) / 2);
  pageGone_->Show();
  pageGone_->Invalidate();
}

void CMahjongAdvertBar::LayoutBrowser() {
  // Small tables still get the minimum number of rows, so the browser does not shrink below that
  // height.
  const int32_t rows = std::max(App().GetChairCount(), MIN_ADVERT_ROWS);
  const int32_t tabStrip = GetCoreInt(CORE_ADVERT_TAB_HEIGHT);
  const int32_t strips = rows * GetCoreInt(CORE_ADVERT_ROW_HEIGHT) + GetCoreInt(CORE_ADVERT_PART_HEIGHT);
  const auto left = static_cast<int32_t>(GetLeft()), top = static_cast<int32_t>(GetTop());
  if (advertTab_ != nullptr) {
    // One pixel lower when the strips below add up to an odd height.
    const int32_t bottom = top + tabStrip + (strips % 2 != 0 ? 1 : 0);
    // From edges to centre: with left 100 and a tab 60 wide, x is 100 + 1 + 30 = 131.
    advertTab_->SetPosition(left + TAB_INSET + advertTab_->GetWidth() / 2, bottom - advertTab_->GetHeight() / 2);
    advertTab_->Invalidate();
  }
  const auto width = static_cast<int32_t>(GetWidth());
  // With a tab strip of 20, strips of 135 and a scroll bar of 10, the browser reaches from top +
  // 20 to top + 165. The tab's odd-pixel shift does not move it.
  PlaceBrowser(EngineRect{left, top + tabStrip, left + width, top + tabStrip + strips + GetCoreInt(CORE_SCROLL_BAR_HEIGHT)});
}

void CDuoAdvertBar::OnCreate() {
  SetName(ADVERT_BAR_NAME);
  Show();
  // A covering reported before the window exists is only remembered, since ApplyBrowserShown
  // returns early without a window.
  WatchBrowserCovering();
  CreateBrowser();
  CreateAdvertTab();
}

void CDuoAdvertBar::CreateBrowser() {
  // The scene's window is the main window.
  const auto main = static_cast<platform::HWND>(GetCore() != nullptr ? GetCore()->GetWindow() : nullptr);
  if (main == nullptr || !browser_.Create(main, FIRST_BROWSER_RECT, false)) {
    WriteRunLog("advert bar: no browser window");
    return;
  }
  browser_.SetFilterOn(true);
  browser_.SetAllowListFile(shell::GetAdvertDomainFile());
  // The listener holds this bar's pointer; the browser is a member of the bar and does not outlive
  // it.
  browser_.SetPageGoneListener([this] { ShowWhetherPageGone(); });
}

void CDuoAdvertBar::CreateAdvertTab() {
  auto* tab = new CImageButton;
  AddObject(tab);
  // A tab that was not registered has no other owner, so it is freed here and advertTab_ stays
  // null.
  if (!tab->IsRegistered()) {
    delete tab;
    return;
  }
  advertTab_ = tab;
  const ImagePlacement image = SkinImage(*this, ADVERT_TAB_IMAGE);
  // Addressed to the bar's own id, so a click or a hover arrives in HandleEvent as the show
  // command.
  const EngineEvent show{GetId(), CMD_SHOW_ADVERT_TAB, 0, 0};
  tab->Create(&image, &show, 0, 0);
  // Hovering the tab selects it as a click does.
  tab->BindEvent(EVENT_MOUSE_ENTER, &show);
  tab->SetZ(GetZ() + TAB_Z);
  tab->Show();
  // Matches activeTab_, which starts as the advert tab.
  tab->SetLatched(true);
  tab->Invalidate();
}

void CDuoAdvertBar::ShowAdvertTab() {
  // The tab brings back a page whose browser has ended.
  if (browser_.PageGone()) LoadAdvertPage();
  if (advertTab_ != nullptr) {
    advertTab_->Show();
    advertTab_->SetLatched(true);
    advertTab_->Invalidate();
  }
  activeTab_ = ADVERT_TAB;
  // Goes past ShowBrowser and its tab check, so the page shows even when the tab could not be
  // made.
  WantBrowser(true);
}

}  // namespace panels
