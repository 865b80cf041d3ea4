#pragma once
// The prize panel ("Game_TicketDealing") where exchange tickets are spent:
// up to eight prizes, four to a page, each a CPrizeCell with its picture, text
// and exchange button; the rules, the latest exchanges of all players and the
// player's ticket count beside them. Choosing an affordable prize hands over
// to the contact form, whose commit comes back here; the server's answer
// shows as a success or failure panel in the panel's place.

#include <cstdint>
#include <string>
#include <vector>

#include "activities/TicketRecords.h"
#include "engine/scene/CEngineBlock.h"

class CEngineImage;
class CEngineSprite;
class CImageButton;

namespace activities {

class CExchangeFailurePanel;
class CExchangeSuccessPanel;
class CPrizeCell;
class CTicketContactForm;

constexpr const char* TICKET_PANEL_NAME = "Game_TicketDealing";
constexpr const char* MESSAGE_BOX_NAME = "Game_MessageBox";
// The panels' own events: a choice (exchange, page, continue, commit) and a close.
constexpr uint32_t EVENT_TICKET_CHOICE = 80001221;
constexpr uint32_t EVENT_TICKET_CLOSE = 80001222;
// Bytes each contact text takes in the exchange request.
constexpr size_t CONTACT_PHONE_BYTES = 11;
constexpr size_t CONTACT_SECOND_BYTES = 11;
constexpr size_t CONTACT_THIRD_BYTES = 49;

// The three contact texts of an exchange, in the request's order.
struct ContactFields {
  std::string phone;
  std::string second;
  std::string third;
};

// What the panel reads and where an exchange goes.
class ITicketPanelOwner {
 public:
  virtual ~ITicketPanelOwner() = default;
  virtual int32_t GetTicketCount() const = 0;
  virtual std::vector<PrizeRecord> GetPrizes() const = 0;
  virtual std::vector<RecentExchange> GetRecentExchanges() const = 0;
  // The stored contact texts the contact form starts from.
  virtual ContactFields GetStoredContacts() const = 0;
  virtual void SendTicketExchange(int32_t prizeIndex, const ContactFields& fields) = 0;
};

class CTicketDealingPanel : public CEngineBlock {
 public:
  static constexpr int CELLS_PER_PAGE = 4;
  static constexpr int PAGES = 2;
  static constexpr double DEPTH = 100000;

  // The cells are made from the prizes stored at this moment.
  explicit CTicketDealingPanel(ITicketPanelOwner& owner);

  void OnCreate() override;
  // Shows the panel refreshed from the stored data.
  void Show() override;
  int32_t HandleEvent(EngineEvent* ev) override;

  void ShowCentered();
  void Refresh();
  void ShowPage(int page);
  // Prices, texts and stock follow the latest list.
  void UpdateCells();
  void ShowRecentExchanges();
  void DrawTicketCount();
  // Enough tickets for cell i; otherwise a box says how many are needed.
  bool CanAfford(int i);
  void OnDealClicked(int i);
  // Nothing for no prize or an empty phone text.
  void SubmitExchange(int32_t prizeIndex, const ContactFields& fields);
  void ShowSuccessPanel();
  void ShowFailurePanel(const std::string& reason);
  // At most one box at a time, centred on `object`.
  void ShowMessage(CEngineObject& object, double z, const std::string& text);
  void CloseMessageBox();

  int GetCurrentPage() const { return page_; }
  const std::vector<CPrizeCell*>& GetCells() const { return cells_; }
  CImageButton* GetPageButton(int page) const { return pageButtons_[size_t(page)]; }
  CEngineSprite* GetRecentSprite() const { return recent_; }
  CEngineSprite* GetCountSprite() const { return count_; }
  CTicketContactForm* GetContactForm() const { return form_; }
  CExchangeSuccessPanel* GetSuccessPanel() const { return success_; }
  CExchangeFailurePanel* GetFailurePanel() const { return failure_; }

 private:
  CEngineSprite* MakeTextSprite(int32_t width, int32_t height, int32_t fontSize, uint32_t colour, double left,
                                double top);
  CImageButton* CreatePageButton(int page);
  void PlaceCell(CPrizeCell& cell, int row, int column);
  void SwitchPage(int page);
  // A result panel in the prize panel's place.
  void ShowInPlace(CEngineBlock& result);

  ITicketPanelOwner& owner_;
  CEngineImage* background_ = nullptr;
  std::vector<PrizeRecord> prizes_;
  std::vector<CPrizeCell*> cells_;
  CImageButton* pageButtons_[PAGES] = {};
  CEngineSprite* rules_ = nullptr;
  CEngineSprite* recent_ = nullptr;
  CEngineSprite* count_ = nullptr;
  CTicketContactForm* form_ = nullptr;
  CExchangeSuccessPanel* success_ = nullptr;
  CExchangeFailurePanel* failure_ = nullptr;
  int page_ = 0;
};

// The panel in the scene, or null.
CTicketDealingPanel* FindTicketPanel(const CEngineActor& actor);

}  // namespace activities
