/*
 * Records game notifications into an image in memory, saves it as a replay file, and plays a
 * loaded file by dispatching its records to the notify sink again. StartRecording lays down the
 * header, the subclass adds table and player data, RecordEvent appends events, and Save completes
 * the header and empties the image. Loading replaces the image and calls PrepareTable to restore
 * the table. From there Step dispatches the record at the image's cursor and moves on, while
 * index_ counts the records passed. The timer, the buttons and the slider share that position, so
 * going back means resetting it and dispatching forward again.
 */
#include "shell/replay/CReplayPanel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CProgressBar.h"
#include "engine/controls/CScrollBar.h"
#include "engine/core/EngineFiles.h"
#include "engine/core/EngineText.h"
#include "engine/core/ObjectGeometry.h"
#include "engine/scene/CEngineSprite.h"
#include "net/GameAppServices.h"
#include "net/GameNotifySink.h"
#include "net/ReplayHost.h"
#include "platform/FileChooser.h"
#include "platform/LittleEndian.h"
#include "platform/LocalTime.h"

namespace shell {
namespace {

constexpr uint32_t kBoardBackground = 0xFF00FF;  // the engine's transparent colour
// The board's size when the skin has no "Rep_bitBoard".
constexpr int32_t kFallbackBoardWidth = 360;
constexpr int32_t kFallbackBoardHeight = 40;
// Offsets added to the board's z; the tip's is the larger, so tip and controls keep their order
// whatever z the board has.
constexpr double kControlDepth = 0.01;
constexpr double kTipDepth = 0.1;
constexpr uint32_t kImageButtonObjectFlags = OBJECT_FLAG_PIXEL_HIT;
constexpr int32_t kTipHeight = 18;

// ShowButtonTip indexes this by button number, so the order must follow the REPLAY_BUTTON_
// constants.
const char* const kButtonTips[REPLAY_BUTTON_COUNT] = {"播放", "停止", "上一步", "下一步", "选择录像"};

// Restores "playback off" (or what it was) however the dispatch ends.
class PlaybackScope {
public:
    // The old state is read in the initialisers, before the body turns playback on. A scope opened
    // inside another therefore leaves playback on when it ends.
    explicit PlaybackScope(net::CGameNotifySink& sink) : sink_(sink), was_(sink.IsPlayback()) { sink_.SetPlayback(true); }
    ~PlaybackScope() { sink_.SetPlayback(was_); }
    PlaybackScope(const PlaybackScope&) = delete;
    PlaybackScope& operator=(const PlaybackScope&) = delete;

private:
    net::CGameNotifySink& sink_;
    bool was_;
};

}  // namespace

CReplayPanel::CReplayPanel(net::IReplayHost* host, const net::ReplayLayout& layout) : host_(host), layout_(layout) {}

// A non-null result also proves that host_ is set, which several callers rely on.
net::IGameApp* CReplayPanel::App() const { return host_ ? host_->GetGameApp() : nullptr; }

// Anything shorter than a whole header counts as empty, so header words may be read whenever this
// is false.
bool CReplayPanel::IsEmpty() const { return image_.GetSize() < layout_.headerBytes; }

bool CReplayPanel::ReachImage(size_t end) const { return pending_.Reach(image_.GetData(), end); }

// Gives a view of the record at offset, or false if its head or payload does not fit in the image.
// The head is reached first, because the length in it says how much more must be reached. The
// payload pointer leads into the image and is no copy.
bool CReplayPanel::RecordAt(size_t offset, EventRecordView& out) const {
    const size_t size = image_.GetSize();
    if (offset > size || size - offset < net::REPLAY_EVENT_HEAD_BYTES) return false;
    if (!ReachImage(offset + net::REPLAY_EVENT_HEAD_BYTES)) return false;
    const uint8_t* at = image_.GetData() + offset;
    out.elapsed = platform::ReadLe32(at);
    out.type = platform::ReadLe32(at + 4);
    out.length = platform::ReadLe32(at + 8);
    // Subtracting from the size avoids the overflow that adding a huge length could cause. With
    // 100 bytes, a record at 80 and its head of 12, 8 bytes are left, so a length of 9 is refused.
    if (out.length > size - offset - net::REPLAY_EVENT_HEAD_BYTES) return false;
    if (!ReachImage(offset + net::REPLAY_EVENT_HEAD_BYTES + out.length)) return false;
    out.payload = at + net::REPLAY_EVENT_HEAD_BYTES;
    return true;
}

// Zero for an empty image, which makes the record count and the last time zero as well.
uint32_t CReplayPanel::HeaderWord(size_t offset) const {
    return IsEmpty() ? 0 : platform::ReadLe32(image_.GetData() + offset);
}

void CReplayPanel::SetHeaderWord(size_t offset, uint32_t value) {
    if (!IsEmpty()) platform::WriteLe32(image_.GetData() + offset, value);
}

void CReplayPanel::AppendWord(uint32_t value) {
    uint8_t bytes[4];
    platform::WriteLe32(bytes, value);
    image_.Write(bytes, sizeof bytes);
}

// A negative chair count becomes 0, so the unsigned result can be used as a loop bound.
uint32_t CReplayPanel::GetSeatLimit() const {
    net::IGameApp* app = App();
    return app ? uint32_t(std::clamp(app->GetChairCount(), 0, net::kSeatCount)) : 0;
}

uint32_t CReplayPanel::GetRecordCount() const { return HeaderWord(layout_.recordCount); }

uint32_t CReplayPanel::GetLastTime() const { return HeaderWord(layout_.lastTime); }

// Recording.

void CReplayPanel::StartRecording() {
    net::IGameApp* app = App();
    if (!app || !host_) return;
    recording_ = true;
    startTick_ = GetTime();
    image_.Clear();
    pending_ = {};
    std::vector<uint8_t> header(layout_.headerBytes, 0);
    std::memcpy(header.data(), net::REPLAY_MAGIC, std::strlen(net::REPLAY_MAGIC));
    net::WriteReplayText(&header[layout_.nameOffset], layout_.nameBytes, host_->GetAppName());
    // The full header must be in the image before the calls below, since SetHeaderWord drops its
    // value while the image is shorter than a header.
    image_.Write(header.data(), header.size());
    const platform::LocalTime now = platform::GetLocalTime();
    SetHeaderWord(layout_.versionMajor, uint32_t(app->GetVersionMajor()));
    SetHeaderWord(layout_.versionMinor, uint32_t(app->GetVersionMinor()));
    // The header starts as zeros, and a zero here would be taken for an offset, so the absence of
    // a snapshot is marked explicitly.
    SetHeaderWord(layout_.snapshotOffset, net::REPLAY_NO_SNAPSHOT);
    SetHeaderWord(layout_.userId, app->GetMyUserId());
    SetHeaderWord(layout_.chair, uint32_t(app->GetMyChair()));
    SetHeaderWord(layout_.startDate, net::ReplayDateWord(now.year, now.month, now.day));
    SetHeaderWord(layout_.startTime, net::ReplayTimeWord(now.hour, now.minute, now.second));
    WriteOwnHeaderFields();
}

void CReplayPanel::RecordEvent(uint32_t type, const uint8_t* data, uint32_t length) {
    if (!recording_ || IsEmpty()) return;
    // The unsigned difference stays right if the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32 ms.
    const uint32_t elapsed = GetTime() - startTick_;
    SetHeaderWord(layout_.recordCount, GetRecordCount() + 1);
    SetHeaderWord(layout_.lastTime, elapsed);
    // These three words are the head RecordAt reads, in the same order. The payload follows
    // without padding, as the next record is found from the length alone.
    AppendWord(elapsed);
    AppendWord(type);
    AppendWord(length);
    if (length > 0) image_.Write(data, length);
}

// The data must begin with an event head of its own, because playback reads it through RecordAt.
// It is not added to the record count, so Step has to pass over it without counting it.
void CReplayPanel::RecordSnapshot(const uint8_t* data, uint32_t length) {
    if (!recording_ || IsEmpty()) return;
    SetHeaderWord(layout_.snapshotOffset, uint32_t(image_.GetSize()));
    image_.Write(data, length);
}

std::string CReplayPanel::Save(bool write) {
    recording_ = false;
    // The path is built even if nothing gets written, and building it creates the folders, the
    // user's name file and, when missing, the icon.
    const std::string path = BuildFilePath();
    if (!IsEmpty()) {
        const platform::LocalTime now = platform::GetLocalTime();
        SetHeaderWord(layout_.endDate, net::ReplayDateWord(now.year, now.month, now.day));
        SetHeaderWord(layout_.endTime, net::ReplayTimeWord(now.hour, now.minute, now.second));
        SetHeaderWord(layout_.bodyLength, uint32_t(image_.GetSize() - layout_.headerBytes));
        // A loaded replay may still have part of its body pending, so the whole image is reached
        // before it is turned into a file.
        if (write && ReachImage(image_.GetSize())) {
            const std::vector<uint8_t> file = net::BuildReplayFile(layout_, {image_.GetData(), image_.GetSize()});
            WriteWholeFile(path, file.data(), file.size());
        }
    }
    image_.Clear();
    pending_ = {};
    AfterSave(path);
    return path;
}

std::string CReplayPanel::BuildFilePath() {
    net::IGameApp* app = App();
    if (!app || !host_) return {};
    const std::string replays = host_->GetHallDir() + "replays/";
    const std::string user = std::to_string(app->GetMyUserId());
    // The title becomes both a folder name and part of the icon's file name, so it goes through
    // ReplaySafeName first.
    const std::string title = net::ReplaySafeName(app->GetWindowTitle());
    const std::string folder = replays + user + "/" + title + "/";
    MakeDirectoryChain(folder, true);
    MakeDirectoryChain(replays + "skins/", true);
    const std::string userName = app->GetUserName(app->GetMyUserId());
    WriteWholeFile(replays + user + "/user.text", userName.data(), userName.size());
    const std::string icon = replays + "skins/ico_" + title + ".pps";
    if (!FileExists(icon)) SaveImage("GameIcon", icon.c_str());

    const platform::LocalTime now = platform::GetLocalTime();
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "_%d年%d月%d日%d时%d分%d秒", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    // The stamp ends at whole seconds, so two saves under the same name within one second get the
    // same path.
    return folder + net::ReplaySafeName(GetReplayName()) + stamp + net::REPLAY_FILE_EXTENSION;
}

// Loading.

bool CReplayPanel::LoadFile(const std::string& path) {
    // A file passed on by another player may be anything (a link to a
    // device, a FIFO, a huge file): only a regular file a game can fill is read.
    std::optional<std::string> file = ReadRegularFile(path, size_t(net::ReplayMaxFileBytes(layout_)));
    if (!file) {
        refusal_ = "it is not a readable regular file of at most " + std::to_string(net::ReplayMaxFileBytes(layout_)) +
                   " bytes";
        return false;
    }
    // Replay mode is switched on only after a successful load; a refused file leaves it and the
    // position alone.
    if (!LoadFileBytes(std::move(*file))) return false;
    host_->SetReplayMode(true);
    Rewind();
    if (progress_) progress_->EnableDrag(true);
    return true;
}

// Unlike LoadFile, this neither switches on replay mode nor shows the first record; it stops once
// the table is prepared.
bool CReplayPanel::LoadFromMemory(const uint8_t* data, size_t size) {
    return LoadFileBytes(std::string(reinterpret_cast<const char*>(data), size));
}

bool CReplayPanel::LoadFileBytes(std::string file) {
    net::IGameApp* app = App();
    if (!app || !host_) return false;
    net::ReplayImage loaded;
    const net::ReplayFault fault =
        ReadReplayFile(layout_, std::move(file), host_->GetAppName(), GetSeatLimit(), loaded);
    // Set on success too, so the text of an earlier refusal does not linger.
    refusal_ = net::ReplayFaultText(fault);
    if (fault != net::ReplayFault::Ok) {
        // The replay loaded before (if any) stays as it was.
        ShowRefusal(fault);
        return false;
    }
    WarnOnVersion(loaded);
    // The timer is stopped before the image changes, or a tick meant for the old replay would step
    // through the new one.
    CancelPlayTimer();
    playing_ = false;
    image_.Adopt(std::move(loaded.bytes));
    pending_ = std::move(loaded.body);
    // Both words are read from the new image, so this has to come after Adopt; the user is set
    // before PrepareTable fills the seats.
    host_->SetMyUser(HeaderWord(layout_.userId), int32_t(HeaderWord(layout_.chair)));
    PrepareTable();
    return true;
}

void CReplayPanel::ShowRefusal(net::ReplayFault fault) { host_->ShowMessageBox(net::ReplayFaultText(fault), REPLAY_MESSAGE_SECONDS); }

void CReplayPanel::WarnOnVersion(const net::ReplayImage& loaded) {
    net::IGameApp* app = App();
    const auto major = uint32_t(app->GetVersionMajor());
    const auto minor = uint32_t(app->GetVersionMinor());
    // A different version only brings up a warning, and loading goes on.
    if (loaded.fileMajor == major && loaded.fileMinor == minor) return;
    char text[160];
    std::snprintf(text, sizeof text, "当前游戏版本:%d,%d，录像版本:%d,%d,可能出现无法预料的观看错误!", int(major),
                  int(minor), int(loaded.fileMajor), int(loaded.fileMinor));
    host_->ShowMessageBox(text, REPLAY_MESSAGE_SECONDS);
}

// Queries.

const uint8_t* CReplayPanel::GetStreamData() const { return IsEmpty() ? nullptr : image_.GetData(); }

const uint8_t* CReplayPanel::GetTableInfo() const {
    if (image_.GetSize() < layout_.FirstPlayerOffset()) return nullptr;
    return image_.GetData() + layout_.TableBlockOffset();
}

const uint8_t* CReplayPanel::GetPlayerRecord(int seat) const {
    const uint8_t* table = GetTableInfo();
    if (!table || seat < 0) return nullptr;
    // The count and the record's end are both checked, so a count larger than the image holds
    // gives null for the seats that do not fit.
    const uint32_t count = platform::ReadLe32(table + layout_.tablePlayerCount);
    if (uint32_t(seat) >= count) return nullptr;
    const size_t at = layout_.FirstPlayerOffset() + size_t(seat) * layout_.playerRecordBytes;
    if (at + layout_.playerRecordBytes > image_.GetSize()) return nullptr;
    return image_.GetData() + at;
}

const uint8_t* CReplayPanel::GetSnapshotRecord() const {
    const uint32_t offset = HeaderWord(layout_.snapshotOffset);
    EventRecordView record;
    if (IsEmpty() || offset == net::REPLAY_NO_SNAPSHOT || !RecordAt(offset, record)) return nullptr;
    // Points at the snapshot's event head, not its payload; RecordAt above has checked that the
    // whole record fits.
    return image_.GetData() + offset;
}

// Events start right after the last player record, so this depends on the player count stored in
// the table block.
size_t CReplayPanel::GetFirstEventOffset() const {
    const uint8_t* table = GetTableInfo();
    return layout_.FirstEventOffset(table ? platform::ReadLe32(table + layout_.tablePlayerCount) : 0);
}

// Playback.

size_t CReplayPanel::SkipSnapshot(size_t offset) const {
    // The snapshot sits among the events but is not one of those index_ counts. If it starts at
    // 500 with an 88-byte payload, a cursor landing on 500 moves to 600 (12 for the head); any
    // other offset comes back unchanged.
    EventRecordView snapshot;
    if (offset != HeaderWord(layout_.snapshotOffset) || !RecordAt(offset, snapshot)) return offset;
    return offset + net::REPLAY_EVENT_HEAD_BYTES + snapshot.length;
}

void CReplayPanel::ResetReadPosition() {
    image_.Seek(SkipSnapshot(GetFirstEventOffset()));
    index_ = 0;
    currentTime_ = 0;
}

int64_t CReplayPanel::RecordTimeAt(size_t offset) const {
    EventRecordView record;
    // Widened to 64 bits so that one return value can carry either a 32-bit time or
    // REPLAY_STEP_END.
    return RecordAt(offset, record) ? int64_t(record.elapsed) : REPLAY_STEP_END;
}

void CReplayPanel::DispatchRecord(uint32_t type, const uint8_t* data, uint32_t length) {
    net::IGameApp* app = App();
    net::CGameNotifySink* sink = app ? app->GetNotifySink() : nullptr;
    if (!sink) return;
    PlaybackScope playback(*sink);
    sink->Dispatch(type, data, length);
}

// Dispatches one record and returns the time of the one after it. REPLAY_STEP_END also comes back
// when the last record has just gone out, so it does not mean that nothing was dispatched.
int64_t CReplayPanel::Step() {
    if (IsEmpty() || index_ < 0 || uint32_t(index_) >= GetRecordCount()) return REPLAY_STEP_END;
    const size_t at = image_.GetCursor();
    EventRecordView record;
    if (!RecordAt(at, record)) return REPLAY_STEP_END;
    DispatchRecord(record.type, record.payload, record.length);
    currentTime_ = record.elapsed;
    EventRecordView snapshot;
    const uint32_t snapshotOffset = HeaderWord(layout_.snapshotOffset);
    // The snapshot goes out directly after the round start, wherever it lies in the image, and
    // does not advance index_.
    if (record.type == net::NTF_ROUND_START && snapshotOffset != net::REPLAY_NO_SNAPSHOT &&
        RecordAt(snapshotOffset, snapshot)) {
        DispatchRecord(snapshot.type, snapshot.payload, snapshot.length);
    }
    // The next position is worked out from the offset saved before the dispatch, not from wherever
    // the cursor is now.
    image_.Seek(SkipSnapshot(at + net::REPLAY_EVENT_HEAD_BYTES + record.length));
    const uint32_t last = GetLastTime();
    // A last time of 0 would divide by zero; otherwise 3000 of 12000 ms sets the bar to 0.25.
    if (last != 0 && progress_) progress_->SetValue(double(record.elapsed) / double(last));
    ++index_;
    if (uint32_t(index_) >= GetRecordCount()) return REPLAY_STEP_END;
    return RecordTimeAt(image_.GetCursor());
}

void CReplayPanel::SeekToRecord(int32_t index) {
    // Records cannot be undone, so going from 10 to 9 resets to the start and dispatches nine
    // again. Going forward carries on from the current record.
    if (index_ > index) ResetReadPosition();
    while (index_ < index && Step() != REPLAY_STEP_END) {
    }
}

void CReplayPanel::SeekToTime(uint32_t ms) {
    // At the end there is no record to compare with: start again.
    const int64_t here = uint32_t(index_) < GetRecordCount() ? RecordTimeAt(image_.GetCursor()) : REPLAY_STEP_END;
    if (here == REPLAY_STEP_END || uint32_t(here) >= ms) StartAgain();
    EnableSound(true);
    // Stops before the first record at or after ms: with records at 1000, 2000 and 3000, a seek to
    // 2500 dispatches two and leaves the third as next.
    while (uint32_t(index_) < GetRecordCount()) {
        const int64_t next = RecordTimeAt(image_.GetCursor());
        if (next == REPLAY_STEP_END || uint32_t(next) >= ms || Step() == REPLAY_STEP_END) break;
    }
    EnableSound(false);
}

void CReplayPanel::StepBack() {
    if (index_ <= 0) return;
    EnableSound(true);
    SeekToRecord(index_ - 1);
    EnableSound(false);
}

void CReplayPanel::CancelPlayTimer() {
    if (timerTask_ != 0) CancelTask(timerTask_);
    timerTask_ = 0;
}

void CReplayPanel::SchedulePlayTimer(uint32_t gap) {
    CancelPlayTimer();
    // Counted from when the record shown now was due, not from when the
    // engine got round to it, so that lateness does not add up over a game.
    dueAt_ += std::min(gap, maxGap_);
    const uint32_t now = GetTime();
    // Compared as a signed difference, so it holds across a tick wrap. If a record was due at 1500
    // and it is now 1520, the wait is 0; a further gap of 500 makes the next due at 2000, not
    // 2020.
    const uint32_t wait = int32_t(dueAt_ - now) > 0 ? dueAt_ - now : 0;
    const EngineEvent tick{GetId(), REPLAY_EVENT_PLAY_TIMER, 0, 0};
    timerTask_ = StartTimer(wait, &tick);
}

// The tick's record goes out first, and the time Step returns decides when the following one is
// due. lastScheduled_ holds the time of the record that the coming tick will dispatch.
void CReplayPanel::OnPlayTimer() {
    for (int dispatched = 1;; ++dispatched) {
        const int64_t t = Step();
        if (t == REPLAY_STEP_END) return;
        // Records of the same millisecond (or out of order) go out at once,
        // a bounded number a tick: the rest follow on the next tick.
        if (t <= lastScheduled_) {
            // Taken over even when time runs backwards: after 5000 and then 4990, a record at 5100
            // waits 110 ms.
            lastScheduled_ = t;
            if (dispatched < net::REPLAY_RECORDS_PER_TICK) continue;
            // A zero gap leaves dueAt_ where it was, so splitting a burst over several ticks does
            // not delay the records after it.
            SchedulePlayTimer(0);
            return;
        }
        SchedulePlayTimer(uint32_t(t - lastScheduled_));
        lastScheduled_ = t;
        return;
    }
}

void CReplayPanel::TogglePlayStop() {
    playing_ = !playing_;
    if (!playing_) {
        CancelPlayTimer();
        SetPlayImage("Rep_btnPlay");
        return;
    }
    SetPlayImage("Rep_btnStop");
    // The next record keeps its own gap after the one shown now.
    const int64_t next = uint32_t(index_) < GetRecordCount() ? RecordTimeAt(image_.GetCursor()) : REPLAY_STEP_END;
    if (next == REPLAY_STEP_END) return;
    lastScheduled_ = next;
    // The old due time may date from before a pause, so the count starts afresh from now.
    dueAt_ = GetTime();
    // Such a record is already due. Sending it at once also keeps the unsigned subtraction below
    // from wrapping; with 4000 shown and 4600 next, that gives a wait of 600.
    if (next <= int64_t(currentTime_)) {
        OnPlayTimer();
        return;
    }
    SchedulePlayTimer(uint32_t(next) - currentTime_);
}

void CReplayPanel::Rewind() {
    CancelPlayTimer();
    playing_ = false;
    SetPlayImage("Rep_btnPlay");
    if (GetTableInfo()) {
        PrepareTable();
        // PrepareTable has put the cursor on the first event, so this step shows it and leaves
        // index_ at 1.
        lastScheduled_ = Step();
    }
    UpdateButtons();
}

void CReplayPanel::StartAgain() {
    // A seek only moves the position: playing goes on from there, and the
    // records before the target are what it dispatches.
    if (GetTableInfo()) PrepareTable();
    // Needed when there is no table, or when PrepareTable returned early without resetting the
    // position.
    ResetReadPosition();
}

void CReplayPanel::PrevStep() {
    // Playing stops first, or the pending tick would move the replay on again after the step.
    if (playing_) TogglePlayStop();
    StepBack();
    UpdateButtons();
}

void CReplayPanel::NextStep() {
    if (playing_) TogglePlayStop();
    Step();
    UpdateButtons();
}

void CReplayPanel::EnableStepBack(bool enable) {
    // Remembered as well as applied, because a later UpdateButtons sets the button anew and
    // CGameReplay consults this flag there.
    stepBackForbidden_ = !enable;
    if (CImageButton* prev = buttons_[REPLAY_BUTTON_PREV]) {
        prev->Enable(enable);
        prev->Invalidate();
    }
}

void CReplayPanel::ChooseFile() {
    platform::OpenFileRequest request;
    request.title = "打开";
    request.folder = MakeProgramPath("replays/");
    request.filterName = "Rep file(*.kvrep)";
    request.pattern = "*.kvrep";
    // A cancelled dialog gives no path, and the current replay stays as it is.
    if (std::optional<std::string> chosen = platform::ChooseOpenFile(request)) LoadFile(*chosen);
}

// The board.

void CReplayPanel::OnCreate() {
    // The controls come first, since the two calls after it skip whatever has not been created.
    CreateControls();
    UpdateButtons();
    DrawBoard();
}

void CReplayPanel::PlaceOnBoard(CEngineObject* control) {
    control->SetZ(board_->GetZ() + kControlDepth);
}

CImageButton* CReplayPanel::CreateButton(const char* image, uint32_t clickEvent, double centreX) {
    auto* button = new CImageButton;
    AddObject(button);
    ImagePlacement placement;
    GetImage(&placement, image, 0);
    // The events carry the panel's id as target, so they arrive in HandleEvent. The hover events
    // also carry the button's id, by which ShowButtonTip finds the text.
    const EngineEvent click{GetId(), clickEvent, 0, 0};
    button->Create(&placement, &click, 0, kImageButtonObjectFlags);
    button->SetPosition(centreX, board_->GetY());
    PlaceOnBoard(button);
    AddChild(button, CHILD_LINK_FOLLOW_ALL);
    const EngineEvent hover{GetId(), REPLAY_EVENT_HOVER, button->GetId(), 0};
    const EngineEvent hoverEnd{GetId(), REPLAY_EVENT_HOVER_END, button->GetId(), 0};
    button->BindEvent(EVENT_HOVER, &hover);
    button->BindEvent(EVENT_HOVER_END, &hoverEnd);
    return button;
}

void CReplayPanel::CreateControls() {
    ImagePlacement boardImage;
    GetImage(&boardImage, "Rep_bitBoard", 0);
    const bool skinned = boardImage.width > 0 && boardImage.height > 0;
    board_ = CreateSprite(skinned ? boardImage.width : kFallbackBoardWidth,
                          skinned ? boardImage.height : kFallbackBoardHeight, kBoardBackground);
    // Without a board no control is made; the other methods test these pointers before using them.
    if (!board_) return;
    SetBody(board_, CHILD_LINK_FOLLOW_ALL);
    SetDraggable(true);
    AddFlags(OBJECT_FLAG_PIXEL_HIT);

    // Each following button is placed from the right edge of the one before it, so the order of
    // creation matters. With that edge at 100 the next centre is 115, and a button 20 wide covers
    // 105 to 125.
    buttons_[REPLAY_BUTTON_PLAY] = CreateButton("Rep_btnPlay", REPLAY_EVENT_PLAY_STOP, board_->GetLeft() + 30);
    buttons_[REPLAY_BUTTON_RESTART] =
        CreateButton("Rep_btnReset", REPLAY_EVENT_RESTART, buttons_[REPLAY_BUTTON_PLAY]->GetRight() + 15);
    buttons_[REPLAY_BUTTON_PREV] =
        CreateButton("Rep_btnPreStep", REPLAY_EVENT_PREV_STEP, buttons_[REPLAY_BUTTON_RESTART]->GetRight() + 15);
    buttons_[REPLAY_BUTTON_NEXT] =
        CreateButton("Rep_btnNextStep", REPLAY_EVENT_NEXT_STEP, buttons_[REPLAY_BUTTON_PREV]->GetRight() + 15);

    ImagePlacement back, bar, thumb;
    GetImage(&back, "Rep_Rrogressbar", 0);
    GetImage(&bar, "Rep_Rrogressbar", 1);
    GetImage(&thumb, "Rep_btnSlider", 0);
    progress_ = new CProgressBar;
    AddObject(progress_);
    progress_->Create(back, bar, 0.0);
    // The thumb makes the bar a slider: it reports drags and presses here.
    progress_->SetThumbImage(thumb, GetId());
    // The position is the bar's centre: after a button ending at 200, a bar 120 wide is centred on
    // 270 and starts at 210, a gap of 10.
    progress_->SetPosition(buttons_[REPLAY_BUTTON_NEXT]->GetRight() + back.width / 2.0 + 10, board_->GetY());
    PlaceOnBoard(progress_);
    AddChild(progress_, CHILD_LINK_FOLLOW_ALL);

    buttons_[REPLAY_BUTTON_FILE] = CreateButton("Rep_btnOpenFile", REPLAY_EVENT_OPEN_FILE, board_->GetRight() - 30);
}

void CReplayPanel::SetPlayImage(const char* image) {
    CImageButton* play = buttons_[REPLAY_BUTTON_PLAY];
    // A replay may be loaded before the controls exist.
    if (!play) return;
    ImagePlacement placement;
    GetImage(&placement, image, 0);
    play->SetImage(&placement, false);
    play->Invalidate();
}

void CReplayPanel::UpdateButtons() {
    const bool loaded = !IsEmpty();
    const uint32_t count = GetRecordCount();
    // Listed in button order: play, restart, previous, next, file. Previous needs a record already
    // passed, next needs one still to come, and choosing a file stays possible with nothing
    // loaded.
    const bool enable[REPLAY_BUTTON_COUNT] = {loaded, loaded, loaded && index_ != 0,
                                              loaded && index_ >= 0 && uint32_t(index_) < count, true};
    for (int b = 0; b < REPLAY_BUTTON_COUNT; ++b) {
        if (buttons_[b]) buttons_[b]->Enable(enable[b]);
    }
}

void CReplayPanel::DrawBoard() {
    if (!board_) return;
    board_->Clear();
    ImagePlacement boardImage;
    GetImage(&boardImage, "Rep_bitBoard", 0);
    board_->DrawImage(&boardImage, 0, 0, boardImage.width, boardImage.height, 0, 1.0);
    if (!IsEmpty() && progress_) {
        const uint32_t total = GetLastTime();
        // Taken from the bar rather than currentTime_, so the text agrees with the position the
        // bar shows.
        const auto current = uint32_t(progress_->GetValue() * total);
        const std::string text = FormatDuration(current) + "/" + FormatDuration(total);
        board_->SetFont(10, 400, "宋体");
        board_->SetTextColour(0xFFFFFF, 1.0);
        // Subtracting the board's edges turns the bar's position into board coordinates. Five
        // pixels are allowed per character, so a text of 11 starts 55 left of the bar's right
        // edge.
        const auto x = int32_t(progress_->GetRight() - board_->GetLeft()) - 5 * int32_t(text.size());
        const auto y = int32_t(progress_->GetBottom() - board_->GetTop());
        board_->DrawText(x, y, text.c_str());
    }
    board_->Invalidate();
}

void CReplayPanel::ShowButtonTip(uint32_t buttonId) {
    const char* text = nullptr;
    for (int b = 0; b < REPLAY_BUTTON_COUNT; ++b) {
        if (buttons_[b] && buttons_[b]->GetId() == buttonId) text = kButtonTips[b];
    }
    if (!text || !board_) return;
    // Made on the first hover and reused; later hovers resize it and draw it again.
    if (!tip_) {
        tip_ = CreateSprite(10, 10, 0xFFFFFF);
        if (!tip_) return;
        tip_->SetZ(board_->GetZ() + kTipDepth);
        tip_->SetFont(12, 400, "宋体");
        tip_->SetTextColour(0, 1.0);
    }
    CEngineObject* button = FindObject(buttonId);
    if (!button) return;
    // strlen counts bytes, and these characters take three each in UTF-8: a two-character tip has
    // 6 bytes and gets a width of 42.
    const auto width = int32_t(6 * std::strlen(text) + 6);
    tip_->ResizeCanvasCleared(width, kTipHeight);
    tip_->Resize(width, kTipHeight);
    tip_->DrawText(3, 3, text);
    tip_->Show();
    tip_->SetPosition(button->GetRight(), board_->GetTop() - kTipHeight / 2.0 + 10);
    tip_->DrawBorder(0, 1);
    tip_->Invalidate();
}

// Cases that break out of the switch share the redraw at the end, which updates the time text. The
// hover cases return early because they change only the tip, and unknown events go to the base
// class.
int32_t CReplayPanel::HandleEvent(EngineEvent* ev) {
    switch (ev->eventId) {
    case REPLAY_EVENT_PLAY_STOP: TogglePlayStop(); break;
    case REPLAY_EVENT_PLAY_TIMER: OnPlayTimer(); break;
    case REPLAY_EVENT_RESTART: Rewind(); break;
    case REPLAY_EVENT_PREV_STEP: PrevStep(); break;
    case REPLAY_EVENT_NEXT_STEP: NextStep(); break;
    case REPLAY_EVENT_OPEN_FILE: ChooseFile(); break;
    case REPLAY_EVENT_HOVER: ShowButtonTip(uint32_t(ev->param1)); return 1;
    case REPLAY_EVENT_HOVER_END:
        if (tip_) {
            tip_->Hide();
            tip_->Invalidate();
        }
        return 1;
    case EVENT_SLIDER_MOVED:
        if (!IsEmpty() && ev->param1 != 0) {
            const double fraction = *reinterpret_cast<const double*>(ev->param1);
            // The clamp keeps the target within the recording: a fraction of 0.5 in a 60000 ms
            // replay seeks to 30000.
            SeekToTime(uint32_t(GetLastTime() * std::clamp(fraction, 0.0, 1.0)));
        }
        break;
    case EVENT_SCROLL_CHANGED: break;
    default: return CEngineBlock::HandleEvent(ev);
    }
    DrawBoard();
    return 1;
}

}  // namespace shell
