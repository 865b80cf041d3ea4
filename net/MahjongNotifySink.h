#pragma once
#include <cstdint>

#include "net/GameNotifySink.h"

namespace net {

// Table notification ids of the mahjong family.
constexpr uint32_t NTF_PLAYER_STARTED = 201160;
constexpr uint32_t NTF_PLAYER_OFFLINE = 211240;
constexpr uint32_t NTF_211300 = 211300;
constexpr uint32_t NTF_TILE_DISCARDED = 222170;
constexpr uint32_t NTF_TILE_DRAWN = 229160;
constexpr uint32_t NTF_TABLE_229165 = 229165;
constexpr uint32_t NTF_PUNG = 229170;
constexpr uint32_t NTF_CHOW = 229175;
constexpr uint32_t NTF_TABLE_229180 = 229180;
constexpr uint32_t NTF_TABLE_229185 = 229185;
constexpr uint32_t NTF_TABLE_229190 = 229190;
constexpr uint32_t NTF_KONG_229195 = 229195;
constexpr uint32_t NTF_KONG_229197 = 229197;
constexpr uint32_t NTF_KONG_229199 = 229199;
constexpr uint32_t NTF_FLOWER = 229210;
constexpr uint32_t NTF_TABLE_MESSAGE = 229500;
constexpr uint32_t NTF_SEE_CARDS_ASKED = 229550;
constexpr uint32_t NTF_SEE_CARDS_ANSWERED = 229570;
constexpr uint32_t NTF_HANDS_SHOWN = 229580;

// The mahjong family level of the sink: hands the table notifications of a
// hand to the table view and every other id to the framework level.
class CMahjongNotifySink : public CGameNotifySink {
public:
    bool Dispatch(uint32_t notificationId, const uint8_t* data, uint32_t size) override;
    // As the framework's, with the inner message id of a table message.
    void RecordNotify(uint32_t notificationId, const uint8_t* data, uint32_t size) override;

    virtual bool OnPlayerStarted(const Payload& data);
    virtual bool OnTileDiscarded(const Payload& data);
    virtual bool OnTileDrawn(const Payload& data);
    virtual bool On229165(const Payload& data);
    virtual bool OnPung(const Payload& data);
    virtual bool On229185(const Payload& data);
    virtual bool OnChow(const Payload& data);
    virtual bool On229190(const Payload& data);
    virtual bool On229180(const Payload& data);
    virtual bool OnKong(uint32_t notificationId, const Payload& data);
    virtual bool OnFlower(const Payload& data);
    virtual bool OnTableMessage(const Payload& data);
    virtual bool OnPlayerOffline(const Payload& data);
    virtual bool OnSeeCardsAsked(const Payload& data);
    virtual bool OnSeeCardsAnswered(const Payload& data);
    virtual bool OnHandsShown(const Payload& data);
    virtual bool On211300(const Payload& data);

protected:
    IMahjongTableView* TableView() const;
};

} // namespace net
