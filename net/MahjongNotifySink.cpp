/*
 * Routes the table notifications of a hand to the table view and leaves other ids to the
 * framework's sink. Dispatch wraps the raw bytes in a payload and picks a handler by id. The
 * handler tests the length where it reads words itself, then calls the view. Its answer tells
 * whether the payload fitted, not whether anyone received it, and a misfit is logged. RecordNotify
 * separately keeps a note of the latest notification.
 */
#include "net/MahjongNotifySink.h"

#include "net/GameAppServices.h"
#include "platform/MonotonicClock.h"

namespace net {

// Asked anew for each notification, so no pointer to the view is held here. Null means there is no
// app or no view yet; the handlers then drop the notification but still answer true, so it is not
// logged as unfit.
IMahjongTableView* CMahjongNotifySink::TableView() const {
    return GetApp() ? GetApp()->GetMainGame() : nullptr;
}

bool CMahjongNotifySink::Dispatch(uint32_t notificationId, const uint8_t* data, uint32_t size) {
    // A null pointer counts as an empty payload whatever size claims, so the handlers that test a
    // length refuse it.
    const Payload payload(data, data ? size : 0);
    bool fits;
    switch (notificationId) {
    case NTF_PLAYER_STARTED: fits = OnPlayerStarted(payload); break;
    case NTF_PLAYER_OFFLINE: fits = OnPlayerOffline(payload); break;
    case NTF_211300: fits = On211300(payload); break;
    case NTF_TILE_DISCARDED: fits = OnTileDiscarded(payload); break;
    case NTF_TILE_DRAWN: fits = OnTileDrawn(payload); break;
    case NTF_TABLE_229165: fits = On229165(payload); break;
    case NTF_PUNG: fits = OnPung(payload); break;
    case NTF_CHOW: fits = OnChow(payload); break;
    case NTF_TABLE_229180: fits = On229180(payload); break;
    case NTF_TABLE_229185: fits = On229185(payload); break;
    case NTF_TABLE_229190: fits = On229190(payload); break;
    // The three kong ids share a handler, which passes the id on so that the view can tell them
    // apart.
    case NTF_KONG_229195:
    case NTF_KONG_229197:
    case NTF_KONG_229199: fits = OnKong(notificationId, payload); break;
    case NTF_FLOWER: fits = OnFlower(payload); break;
    case NTF_TABLE_MESSAGE: fits = OnTableMessage(payload); break;
    case NTF_SEE_CARDS_ASKED: fits = OnSeeCardsAsked(payload); break;
    case NTF_SEE_CARDS_ANSWERED: fits = OnSeeCardsAnswered(payload); break;
    case NTF_HANDS_SHOWN: fits = OnHandsShown(payload); break;
    // Returns straight away with the framework's verdict, so the log call below covers just the
    // ids listed above.
    default: return CGameNotifySink::Dispatch(notificationId, data, size);
    }
    if (!fits) LogUnfit(notificationId, size);
    return fits;
}

void CMahjongNotifySink::RecordNotify(uint32_t notificationId, const uint8_t* data, uint32_t size) {
    uint32_t innerId = 0;
    // The offset counts bytes, so 8 is the third word, the same one OnTableMessage requires. Other
    // ids are recorded with an inner id of 0.
    if (notificationId == NTF_TABLE_MESSAGE) innerId = PayloadReader(data, data ? size : 0).Word(8);
    SetLastNotify({notificationId, innerId, size, platform::GetTickCount()});
}

bool CMahjongNotifySink::OnPlayerStarted(const Payload& data) {
    // The chair is the word at byte 12, so 16 bytes are the least that hold it. A shorter payload
    // reaches neither the store nor the view.
    if (!data.Has(16)) return false;
    // The store is marked before the view is told, so a view that consults the store finds the
    // chair already started.
    if (IGameData* store = GetApp() ? GetApp()->GetGameData() : nullptr) store->MarkChairStarted(data.Span());
    if (IMahjongTableView* view = TableView()) view->OnPlayerStarted(data.Int(12));
    return true;
}

bool CMahjongNotifySink::OnPlayerOffline(const Payload& data) {
    if (!data.Has(4)) return false;
    if (IMahjongTableView* view = TableView()) view->OnPlayerOffline(data.Word(0));
    return true;
}

bool CMahjongNotifySink::On211300(const Payload&) {
    // The boards are left alone while a game runs. The notification still counts as handled, and
    // its payload is not read.
    if (GetApp() && GetApp()->IsGameRunning()) return true;
    if (IMahjongTableView* view = TableView()) view->RefreshPlayerBoards();
    return true;
}

bool CMahjongNotifySink::OnTileDiscarded(const Payload& data) {
    // No length is tested at this level: even an empty payload goes through, and the view has the
    // span's size to judge it by. The other handlers that merely forward their data work the same
    // way.
    if (IMahjongTableView* view = TableView()) view->OnTileDiscarded(data.Span());
    return true;
}

bool CMahjongNotifySink::OnTileDrawn(const Payload& data) {
    if (IMahjongTableView* view = TableView()) view->OnTileDrawn(data.Span());
    return true;
}

bool CMahjongNotifySink::On229165(const Payload& data) {
    if (IMahjongTableView* view = TableView()) view->On229165(data.Span());
    return true;
}

bool CMahjongNotifySink::OnPung(const Payload& data) {
    if (IMahjongTableView* view = TableView()) view->OnPung(data.Span());
    return true;
}

bool CMahjongNotifySink::OnChow(const Payload& data) {
    if (IMahjongTableView* view = TableView()) view->OnChow(data.Span());
    return true;
}

bool CMahjongNotifySink::On229180(const Payload& data) {
    if (IMahjongTableView* view = TableView()) view->On229180(data.Span());
    return true;
}

bool CMahjongNotifySink::On229185(const Payload& data) {
    if (IMahjongTableView* view = TableView()) view->On229185(data.Span());
    return true;
}

bool CMahjongNotifySink::On229190(const Payload& data) {
    if (IMahjongTableView* view = TableView()) view->On229190(data.Span());
    return true;
}

bool CMahjongNotifySink::OnKong(uint32_t notificationId, const Payload& data) {
    if (IMahjongTableView* view = TableView()) view->OnKong(notificationId, data.Span());
    return true;
}

bool CMahjongNotifySink::OnFlower(const Payload& data) {
    if (IMahjongTableView* view = TableView()) view->OnFlower(data.Span());
    return true;
}

// Word 2 covers bytes 8 to 11, so 12 bytes are enough, even when nothing follows the inner id.
bool CMahjongNotifySink::OnTableMessage(const Payload& data) {
    // The inner message id is word 2.
    if (!data.Has(12)) return false;
    if (IMahjongTableView* view = TableView()) view->OnTableMessage(data.Span());
    return true;
}

bool CMahjongNotifySink::OnSeeCardsAsked(const Payload& data) {
    if (!data.Has(4)) return false;
    IGameApp* app = GetApp();
    // The question is dropped when there is no app, when the app rejects such questions, or when
    // the asking user's word 41 is not zero. Answering true keeps this choice from being logged as
    // an unfit payload; no refusal is sent from here.
    if (!app || app->IsRejectKanPaiAsk() || app->GetUserWord41(data.Word(0)) != 0) return true;
    if (IMahjongTableView* view = TableView()) view->OnSeeCardsAsked(data.Span());
    return true;
}

bool CMahjongNotifySink::OnSeeCardsAnswered(const Payload& data) {
    // The rejection tests of OnSeeCardsAsked do not apply to an answer, which goes to the view
    // regardless of them.
    if (IMahjongTableView* view = TableView()) view->OnSeeCardsAnswered(data.Span());
    return true;
}

bool CMahjongNotifySink::OnHandsShown(const Payload& data) {
    if (IMahjongTableView* view = TableView()) view->OnHandsShown(data.Span());
    return true;
}

} // namespace net
