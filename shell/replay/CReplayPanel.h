#pragma once
// The replay panel: records the notifications that reach a table into a
// replay image and plays an image back through the notification sink on the
// engine clock, with a small draggable board of controls (play/stop,
// restart, previous and next step, a progress bar that seeks, open file).
// The file layout is fixed by the two concrete classes: CGameReplay
// (outside match mode) and CMatchReplay (match mode).
//
// The image is the header followed by the uncompressed body (a loaded one's
// inflated as far as playback has read); its cursor is the read position
// during playback. A loaded image has passed every check of ReadReplayFile,
// and each read still stays inside the image, so an image being recorded can
// be stepped without harm.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/ByteBuffer.h"
#include "engine/scene/CEngineBlock.h"
#include "net/ReplayFormat.h"

class CEngineSprite;
class CImageButton;
class CProgressBar;

namespace net {
class IGameApp;
class IReplayHost;
}  // namespace net

namespace shell {


// The panel's own events.
constexpr uint32_t REPLAY_EVENT_PLAY_STOP = 80000001;
constexpr uint32_t REPLAY_EVENT_PLAY_TIMER = 80000002;
constexpr uint32_t REPLAY_EVENT_RESTART = 80000003;
constexpr uint32_t REPLAY_EVENT_PREV_STEP = 80000004;
constexpr uint32_t REPLAY_EVENT_NEXT_STEP = 80000005;
constexpr uint32_t REPLAY_EVENT_OPEN_FILE = 80000006;
constexpr uint32_t REPLAY_EVENT_HOVER = 80000007;
constexpr uint32_t REPLAY_EVENT_HOVER_END = 80000008;

constexpr uint32_t REPLAY_DEFAULT_MAX_GAP = 10000;
constexpr int64_t REPLAY_STEP_END = -1;
// How long the panel's message boxes count down.
constexpr int REPLAY_MESSAGE_SECONDS = 10;

enum ReplayButton { REPLAY_BUTTON_PLAY, REPLAY_BUTTON_RESTART, REPLAY_BUTTON_PREV, REPLAY_BUTTON_NEXT,
                    REPLAY_BUTTON_FILE, REPLAY_BUTTON_COUNT };

class CReplayPanel : public CEngineBlock {
public:
    CReplayPanel(net::IReplayHost* host, const net::ReplayLayout& layout);

    void OnCreate() override;
    int32_t HandleEvent(EngineEvent* ev) override;

    // Playback.
    virtual void TogglePlayStop();
    virtual void PrevStep();
    virtual void NextStep();
    // Reads, checks and loads the file, then enters replay mode paused at
    // the first record. False (and nothing changed but the message shown)
    // when the file cannot be read or is refused.
    virtual bool LoadFile(const std::string& path);
    // Why the last file was not loaded (GBK), empty when it was.
    const std::string& GetRefusal() const { return refusal_; }
    virtual void ChooseFile();
    virtual void Rewind();
    virtual void OnPlayTimer();
    virtual void SetMaxGap(uint32_t ms) { maxGap_ = ms; }

    // Recording.
    virtual void StartRecording();
    // The table block and then a player record for every seat.
    virtual void WriteTableInfo() = 0;
    virtual void WritePlayerRecord(int seat) = 0;
    virtual void RecordEvent(uint32_t type, const uint8_t* data, uint32_t length);
    // data is one whole event record (time, type, length, payload).
    virtual void RecordSnapshot(const uint8_t* data, uint32_t length);
    // Ends the recording and answers the replay file's path; the file is
    // written only when write is set. The image is empty afterwards.
    virtual std::string Save(bool write);

    // Checks and takes a whole file's bytes; shows the reason of a refusal.
    virtual bool LoadFromMemory(const uint8_t* data, size_t size);
    virtual void PrepareTable() = 0;

    // Queries on the image; null where it holds nothing there.
    const uint8_t* GetStreamData() const;
    const uint8_t* GetTableInfo() const;
    const uint8_t* GetPlayerRecord(int seat) const;
    const uint8_t* GetSnapshotRecord() const;
    size_t GetFirstEventOffset() const;
    virtual std::string BuildFilePath();

    virtual void SeekToRecord(int32_t index);
    virtual void SeekToTime(uint32_t ms);
    // Dispatches one record: the next record's time, or REPLAY_STEP_END.
    virtual int64_t Step();
    virtual void StepBack();
    uint32_t GetCurrentTime() const { return currentTime_; }
    virtual void UpdateButtons();
    virtual void DrawBoard();
    virtual void ShowButtonTip(uint32_t buttonId);
    // Through the application's sink with the live-only side effects off.
    virtual void DispatchRecord(uint32_t type, const uint8_t* data, uint32_t length);
    bool IsRecording() const { return recording_; }
    virtual void EnableStepBack(bool enable);

    bool IsPlaying() const { return playing_; }
    bool IsEmpty() const;
    int32_t GetRecordIndex() const { return index_; }
    uint32_t GetRecordCount() const;
    uint32_t GetLastTime() const;
    CImageButton* GetButton(ReplayButton which) const { return buttons_[which]; }
    CProgressBar* GetProgressBar() const { return progress_; }
    CEngineSprite* GetBoard() const { return board_; }
    CEngineSprite* GetTip() const { return tip_; }

protected:
    // The words of the header that only one layout has.
    virtual void WriteOwnHeaderFields() = 0;
    // What follows a save (the match upload); nothing by default.
    virtual void AfterSave(const std::string&) {}
    // The name the replay file is named after.
    virtual std::string GetReplayName() const = 0;

    net::IReplayHost* Host() const { return host_; }
    net::IGameApp* App() const;
    const net::ReplayLayout& Layout() const { return layout_; }
    ByteBuffer& Image() { return image_; }
    uint32_t HeaderWord(size_t offset) const;
    void SetHeaderWord(size_t offset, uint32_t value);
    void AppendWord(uint32_t value);
    // The seats a replay may name: the table's chairs, at most kSeatCount.
    uint32_t GetSeatLimit() const;
    // Read position to the first event record, index and time to 0.
    void ResetReadPosition();
    // The table prepared again and the read position at the first event
    // record, nothing dispatched and the playing state kept.
    void StartAgain();
    bool stepBackForbidden_ = false;

private:
    void CreateControls();
    CImageButton* CreateButton(const char* image, uint32_t clickEvent, double centreX);
    // Puts a control just above the board.
    void PlaceOnBoard(CEngineObject* control);
    void SetPlayImage(const char* image);
    void CancelPlayTimer();
    // The playback timer for the next record, gap ms (at most the maximal
    // gap) after the record shown now was due.
    void SchedulePlayTimer(uint32_t gap);
    // One event record inside the image.
    struct EventRecordView {
        uint32_t elapsed = 0;
        uint32_t type = 0;
        uint32_t length = 0;
        const uint8_t* payload = nullptr;
    };
    // The event record at offset; false when none fits there.
    bool RecordAt(size_t offset, EventRecordView& out) const;
    // Whether the image's first `end` bytes are there (see pending_).
    bool ReachImage(size_t end) const;
    // The snapshot record lies among the event records but is none of them:
    // the offset after it when it starts at offset, else offset.
    size_t SkipSnapshot(size_t offset) const;
    // The time of the event record at the read position, or REPLAY_STEP_END.
    int64_t RecordTimeAt(size_t offset) const;
    // Dispatches the record at offset; false when none fits there.
    bool DispatchAt(size_t offset, uint32_t* type, uint32_t* length);
    // LoadFromMemory's work, the file's bytes kept by the loaded image.
    bool LoadFileBytes(std::string file);
    void ShowRefusal(net::ReplayFault fault);
    void WarnOnVersion(const net::ReplayImage& loaded);

    net::IReplayHost* host_;
    const net::ReplayLayout& layout_;
    // The image, and the body of a loaded file still to inflate into it. The
    // bytes of a loaded image are fixed from the load on, only inflated as
    // far as reads reach (const ones too).
    mutable ByteBuffer image_;
    mutable net::ReplayBodyInflater pending_;
    std::string refusal_;
    int32_t index_ = 0;
    uint32_t currentTime_ = 0;
    uint32_t startTick_ = 0;
    bool recording_ = false;
    bool playing_ = false;
    int64_t lastScheduled_ = 0;
    uint64_t timerTask_ = 0;
    uint32_t dueAt_ = 0;  // engine time the record shown last was due
    uint32_t maxGap_ = REPLAY_DEFAULT_MAX_GAP;

    CEngineSprite* board_ = nullptr;
    std::array<CImageButton*, REPLAY_BUTTON_COUNT> buttons_{};
    CProgressBar* progress_ = nullptr;
    CEngineSprite* tip_ = nullptr;
};

}  // namespace shell
