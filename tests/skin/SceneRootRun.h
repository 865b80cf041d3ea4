#pragma once
// A headless run of the scene root over the default skin: the frame is
// created in its own program folder (the skin's packages and the hall's
// default character beside it) on a screen of the given size, with the
// game's own table view as "MainGame", laid out at two window sizes, and
// shown its boards, boxes, detail board and, in match mode, every
// tournament screen.
// A recorder attached before the frame exists hears every skin name the
// run asks for. Without the skin the same run shows what the client does
// when its skin files are missing.

#include <memory>

#include "tests/game_frame/FrameFixture.h"
#include "tests/shell/ScratchFolder.h"
#include "shell/app/AppReplayHost.h"
#include "shell/app/DuoApp.h"
#include "shell/app/GameAppServices.h"
#include "table/data/CDuoGameData.h"
#include "table/data/CDuoNotifySink.h"
#include "table/data/CDuoRequestClient.h"
#include "tests/skin/SkinNameRecorder.h"

namespace panels {
class SidePanelApp;
}

namespace skin_test {

class SceneRootRun {
 public:
  // The screen of a full-HD notebook's work area unless told.
  static constexpr EngineRect kWorkArea{0, 0, 1366, 728};

  SceneRootRun(bool matchMode, bool withSkin = true, EngineRect screen = kWorkArea);
  ~SceneRootRun();

  // Creates the frame and drives every screen the run covers.
  void Run();
  const SkinNameRecorder& Recorder() const { return *recorder_; }
  // Faces the side panel's picker read from the skin's face list.
  size_t FaceCount() const { return faceCount_; }
  // The run's GameRun.log.
  std::string RunLog() const;
  // Redraws the whole window and writes what it shows as a PPM picture, for
  // people to look at the skin in use.
  void SaveScreen(const std::string& path);

 private:
  void ShowBoxesAndBoards();
  void ShowTournamentScreens();
  // The welcome line, a chat line with a face, the face picker and its preview.
  void ShowSidePanel();
  void Tick(int times = 3);

  ScratchFolder program_;
  gameframe::FakeFrameWindow window_;
  gameframe::TestApp app_;
  // The settings the table's settings board edits.
  shell::CDuoApp panelsApp_;
  // What the table view reaches outside itself, as the program links it.
  table::CDuoRequestClient requests_;
  table::CDuoNotifySink notifications_{app_};
  table::CDuoGameData store_{app_};
  shell::GameAppServices services_{app_, &requests_, &notifications_, &store_};
  shell::AppReplayHost replayHost_{app_, services_};
  EngineRect screen_;
  std::unique_ptr<HeadlessEngine> engine_;
  std::unique_ptr<SkinNameRecorder> recorder_;
  std::unique_ptr<panels::SidePanelApp> panelApp_;
  size_t faceCount_ = 0;
  shell::CDuoGameFrame* frame_ = nullptr;  // owned by the engine
};

}  // namespace skin_test
