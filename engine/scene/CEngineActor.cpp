/*
 * Carries an actor's requests to the engine's modules. Each call starts from the actor's core,
 * finds the module or checks that the core is there, and passes the arguments on without keeping
 * anything in the actor. Requests travel in three ways: a direct call on a module, a message sent
 * through the core whose answer is returned, or a message posted to the object module, which
 * returns no answer. Task group and cancel requests take the posted way, so their callers cannot
 * tell from the call whether anything was found to cancel.
 */
#include "engine/scene/CEngineActor.h"

#include <string>

#include "engine/scene/CEngineImage.h"
#include "engine/core/EngineLog.h"
#include "engine/core/GameCore.h"
#include "engine/scene/InputModule.h"
#include "engine/scene/ObjectModule.h"
#include "engine/media/MusicModule.h"
#include "engine/media/PaintModule.h"
#include "engine/media/PpsCodec.h"
#include "engine/media/ResourceModule.h"
#include "platform/Cursor.h"

// The body stands in this source and not in the header, so other sources cannot instantiate it;
// they reach the modules through the five getters below.
template <class T>
T* CEngineActor::ModuleAs(uint32_t id) const {
  return GetCore() != nullptr ? GetCore()->FindModuleAs<T>(id) : nullptr;
}

// The getters are virtual, and the methods below that call a module directly go through them, so
// an override redirects those too. Methods that send or post a message address the module by id
// through the core and do not see the override.
ObjectModule* CEngineActor::GetObjectModule() const { return ModuleAs<ObjectModule>(MODULE_ID_OBJECT); }
PaintModule* CEngineActor::GetPaintModule() const { return ModuleAs<PaintModule>(MODULE_ID_PAINT); }
ResourceModule* CEngineActor::GetResourceModule() const { return ModuleAs<ResourceModule>(MODULE_ID_RESOURCE); }
MusicModule* CEngineActor::GetMusicModule() const { return ModuleAs<MusicModule>(MODULE_ID_MUSIC); }
InputModule* CEngineActor::GetInputModule() const { return ModuleAs<InputModule>(MODULE_ID_INPUT); }

// Only the core is checked. Without one the message is dropped and the caller is not told.
void CEngineActor::PostToObjects(uint32_t msg, uintptr_t p1) const {
  if (GetCore() != nullptr) GetCore()->PostMessage(MODULE_ID_OBJECT, msg, p1, 0);
}

// ---- Core values and the screen ----

void CEngineActor::NotifyCoreHandler(uintptr_t param1, uintptr_t param2) {
  const int32_t target = GetCoreInt(CORE_INT_NOTIFY_TARGET);
  const int32_t event = GetCoreInt(CORE_INT_NOTIFY_EVENT);
  // One test covers several cases: GetCoreInt answers -2 without a core and -1 for an absent id,
  // and 0 counts as not set. It also keeps the casts below sound, since -1 would become 4294967295
  // as an unsigned id.
  if (target <= 0 || event <= 0) return;
  EngineEvent ev{static_cast<uint32_t>(target), static_cast<uint32_t>(event), param1, param2};
  SendEvent(&ev);
}

int32_t CEngineActor::GetScreenWidth() const {
  const PaintModule* paint = GetPaintModule();
  return paint != nullptr ? paint->GetWidth() : 0;
}

int32_t CEngineActor::GetScreenHeight() const {
  const PaintModule* paint = GetPaintModule();
  return paint != nullptr ? paint->GetHeight() : 0;
}

// Writes *out in either case, so it must not be null, and returns it so that the call can stand
// inside an expression.
EngineRect* CEngineActor::GetViewport(EngineRect* out) const {
  const ObjectModule* objects = GetObjectModule();
  *out = objects != nullptr ? objects->GetViewport() : EngineRect{};
  return out;
}

uint32_t CEngineActor::GetTime() const { return GetCore() != nullptr ? GetCore()->GetTime() : 0; }

void CEngineActor::SetCoreInt(uint32_t id, int32_t value) {
  if (GetCore() != nullptr) GetCore()->SetCoreInt(id, value);
}

int32_t CEngineActor::GetCoreInt(uint32_t id) const { return GetCore() != nullptr ? GetCore()->GetCoreInt(id) : -2; }

void CEngineActor::SetCoreText(uint32_t id, const char* text) {
  // A null text is ignored; it does not clear the stored value.
  if (GetCore() != nullptr && text != nullptr) GetCore()->SetCoreText(id, text);
}

const char* CEngineActor::GetCoreText(uint32_t id) const {
  return GetCore() != nullptr ? GetCore()->GetCoreText(id) : nullptr;
}

// ---- Resources and images ----

uint32_t CEngineActor::LoadResourceFile(const char* path, const char* name) {
  ResourceModule* resources = GetResourceModule();
  if (resources == nullptr || path == nullptr) return 0;
  NameKey key;
  // The key comes back through the first argument, and its first word is the only result the
  // caller sees. A null path was turned away above, while name is passed on as given.
  resources->LoadFile(&key, path, name);
  return key.rs;
}

int32_t CEngineActor::LoadResourceFolder(const char* folder) {
  if (GetCore() == nullptr || folder == nullptr) return 0;
  // The folder pointer travels as an integer in the first parameter, and the receiver's answer
  // becomes the result.
  return GetCore()->SendMessage(MODULE_ID_RESOURCE, RES_MSG_LOAD_FOLDER, reinterpret_cast<uintptr_t>(folder), 0);
}

int32_t CEngineActor::LoadResourcePackage(const char* path) {
  if (GetCore() == nullptr || path == nullptr) return 0;
  return GetCore()->SendMessage(MODULE_ID_RESOURCE, RES_MSG_LOAD_PACKAGE, reinterpret_cast<uintptr_t>(path), 0);
}

int32_t CEngineActor::LoadResourcePackageFromMemory(const uint8_t* block, size_t size) {
  if (GetCore() == nullptr || block == nullptr) return 0;
  // A raw block has no terminator to mark its end, so its size goes along in the second parameter.
  return GetCore()->SendMessage(MODULE_ID_RESOURCE, RES_MSG_LOAD_PACKAGE_MEMORY, reinterpret_cast<uintptr_t>(block),
                                size);
}

ImagePlacement* CEngineActor::GetImage(ImagePlacement* out, const char* name, int32_t frame) {
  ImagePlacement placement;
  if (PaintModule* paint = GetPaintModule(); paint != nullptr && name != nullptr) {
    paint->GetImagePlacement(&placement, name, frame);
  }
  // A missing paint module, a null name and an unknown image all end here with a null image
  // pointer. The empty text stands in for a null name because %s must not be given a null pointer.
  if (placement.image == nullptr) WriteRunLog("res \"%s\" does not exists!", name != nullptr ? name : "");
  *out = placement;
  return out;
}

void CEngineActor::ReleaseImage(const char* name, bool freeData) {
  PaintModule* paint = GetPaintModule();
  if (paint == nullptr || name == nullptr) return;
  if (freeData) {
    // The resource key is found by asking the paint module for the image's name, so this has to
    // happen before UnloadImage below. It asks the module directly and so bypasses GetImage and
    // its log line.
    ImagePlacement placement;
    paint->GetImagePlacement(&placement, name, 0);
    if (ResourceModule* resources = GetResourceModule()) resources->FreeResource(placement.key);
  }
  paint->UnloadImage(name);
}

int32_t CEngineActor::SaveImage(const char* name, const char* path) {
  ImagePlacement placement;
  GetImage(&placement, name, 0);
  // The order matters: the image pointer is tested before it is used, and WantPixels comes last so
  // that pixels are not asked for when there is no path to write to. Encoding goes ahead only once
  // WantPixels has answered true.
  if (placement.image == nullptr || path == nullptr || !placement.image->WantPixels()) return 0;
  const uint8_t extra[PPS_EXTRA_BLOCK_SIZE] = {};
  // Frame 0 was requested only to reach the image: the encoder receives the image itself, not the
  // frame's placement.
  const std::vector<uint8_t> pps = EncodePps(placement.image, extra, PPS_MODE_BEST);
  if (pps.empty()) return 0;
  return WritePpsFile(pps.data(), pps.size(), path) != 0 ? 1 : 0;
}

uint8_t* CEngineActor::GetResourceData(const char* keyString) {
  ResourceModule* resources = GetResourceModule();
  if (resources == nullptr || keyString == nullptr) return nullptr;
  const NameKey key = NameKey::FromName(keyString);
  // HasResource is asked first, so an unknown key answers null without a data request.
  return resources->HasResource(key) ? resources->GetResourceData(key) : nullptr;
}

void CEngineActor::DrawImageToScreen(const ImagePlacement* placement, int32_t x, int32_t y, int32_t width,
                                     int32_t height, double angle) {
  PaintModule* paint = GetPaintModule();
  if (paint == nullptr) return;
  // Width and height are replaced independently, and negative values count as missing too. On a
  // 1024 by 768 screen, width 0 with height 200 gives 1024 by 200. The position is not subtracted:
  // with x at 100 the width is still 1024.
  if (width < 1) width = GetScreenWidth();
  if (height < 1) height = GetScreenHeight();
  paint->DrawImage(placement, x, y, width, height, angle);
}

void CEngineActor::SetScreenColour(uint32_t colour) {
  if (PaintModule* paint = GetPaintModule()) paint->Clear(colour);
}

void CEngineActor::RedrawAll() {
  if (ObjectModule* objects = GetObjectModule()) objects->RedrawAll();
}

// ---- Input ----

void CEngineActor::BindListenerEvent(uint32_t sourceEventId, const EngineEvent* target) {
  if (InputModule* input = GetInputModule(); input != nullptr && target != nullptr) {
    input->BindListenerEvent(sourceEventId, target);
  }
}

void CEngineActor::UnbindListenerEvent(uint32_t sourceEventId) {
  if (InputModule* input = GetInputModule()) input->UnbindListenerEvent(sourceEventId);
}

uint32_t CEngineActor::SetInputListener(uint32_t id) {
  InputModule* input = GetInputModule();
  return input != nullptr ? input->SetInputListener(id) : 0;
}

void CEngineActor::SetModalObject(uint32_t id) {
  if (InputModule* input = GetInputModule()) input->SetModalObject(id);
}

void CEngineActor::RefreshHover() {
  if (InputModule* input = GetInputModule()) input->RefreshMouse();
}

uint32_t CEngineActor::SetFocus(uint32_t id) {
  InputModule* input = GetInputModule();
  return input != nullptr ? input->SetFocusObject(id) : 0;
}

InputState* CEngineActor::GetInputState(InputState* out) const {
  // Without an input module the caller's state is still overwritten, so no stale values are left
  // in it.
  if (const InputModule* input = GetInputModule()) return input->GetInputState(out);
  *out = InputState{};
  return out;
}

void CEngineActor::SetCursor(platform::HCURSOR cursor) {
  if (InputModule* input = GetInputModule()) input->SetCursorHandle(cursor);
}

void CEngineActor::SetCursorFile(const char* path) {
  // A null path hands a null handle to SetCursor; it does not leave the call without effect.
  SetCursor(path != nullptr ? platform::LoadCursorFromFile(path) : nullptr);
}

void CEngineActor::ShowCursor(bool show) {
  if (InputModule* input = GetInputModule()) input->ShowMouseCursor(show);
}

// ---- Objects ----

CEngineObject* CEngineActor::CreateObject() {
  ObjectModule* objects = GetObjectModule();
  return objects != nullptr ? objects->CreateObject(this) : nullptr;
}

CEngineImage* CEngineActor::CreateImage(const ImagePlacement* placement) {
  ObjectModule* objects = GetObjectModule();
  return objects != nullptr ? objects->CreateImage(placement, this) : nullptr;
}

CEngineSprite* CEngineActor::CreateSprite(int32_t width, int32_t height, uint32_t background) {
  ObjectModule* objects = GetObjectModule();
  return objects != nullptr ? objects->CreateSprite(width, height, background, this) : nullptr;
}

CEngineSprite* CEngineActor::CreateSharingSprite(const CEngineSprite& model) {
  ObjectModule* objects = GetObjectModule();
  return objects != nullptr ? objects->CreateSharingSprite(model, this) : nullptr;
}

CEngineObject* CEngineActor::FindObjectByName(const char* name) const {
  ObjectModule* objects = GetObjectModule();
  return objects != nullptr ? objects->FindObjectByName(name) : nullptr;
}

CEngineObject* CEngineActor::FindObject(uint32_t id) const {
  const ObjectModule* objects = GetObjectModule();
  return objects != nullptr ? objects->FindObject(id) : nullptr;
}

void CEngineActor::DestroyObject(CEngineObject* object, bool deferred) {
  if (object == nullptr || GetCore() == nullptr) return;
  // The object stays allocated until the queued task releases it, so it is hidden and invalidated
  // here to leave the screen first. The task handle is dropped; a caller that may want to cancel
  // by handle has to use QueueDestroy itself.
  if (deferred) {
    object->Hide();
    object->Invalidate();
    QueueDestroy(object, nullptr);
    return;
  }
  // The id is read while the object still exists. After an immediate release the caller must not
  // use the pointer again.
  GetCore()->SendMessage(MODULE_ID_OBJECT, OBJECT_MSG_RELEASE_OBJECT, reinterpret_cast<uintptr_t>(object),
                         object->GetId());
}

// ---- Sounds ----

uint32_t CEngineActor::PlaySound(const char* name, int32_t loops, const EngineEvent* event) {
  MusicModule* music = GetMusicModule();
  if (music == nullptr || name == nullptr) return 0;
  // A negative loop count wraps in the cast: -1 reaches the music module as 4294967295.
  return music->PlaySoundByName(name, static_cast<uint32_t>(loops), event);
}

void CEngineActor::StopSound(uint32_t channel) {
  if (MusicModule* music = GetMusicModule()) music->StopChannel(channel);
}

void CEngineActor::ResumeSound(uint32_t channel, bool restart) {
  if (MusicModule* music = GetMusicModule()) music->ResumeChannel(channel, restart);
}

void CEngineActor::PauseSound(uint32_t channel) {
  if (MusicModule* music = GetMusicModule()) music->PauseChannel(channel);
}

void CEngineActor::UnloadSound(const char* name) {
  if (MusicModule* music = GetMusicModule(); music != nullptr && name != nullptr) music->UnloadSound(name);
}

void CEngineActor::StopAllSounds() {
  if (MusicModule* music = GetMusicModule()) music->StopAll();
}

void CEngineActor::SetSoundMuted(bool muted) {
  if (MusicModule* music = GetMusicModule()) music->SetMuted(muted);
}

// ---- Task groups ----

TaskGroup* CEngineActor::BeginTaskGroup() {
  ObjectModule* objects = GetObjectModule();
  TaskGroup* group = objects != nullptr ? objects->AllocTaskGroup() : nullptr;
  // The group is posted only if one was allocated, so a null result means that no group was begun
  // and tasks started next will not join a new one.
  if (group != nullptr) PostToObjects(OBJECT_MSG_BEGIN_GROUP, reinterpret_cast<uintptr_t>(group));
  return group;
}

// Works as BeginTaskGroup does but posts the step message. If no group can be allocated, nothing
// is posted, and later tasks are not made to wait for the step before.
TaskGroup* CEngineActor::NextTaskGroup() {
  ObjectModule* objects = GetObjectModule();
  TaskGroup* group = objects != nullptr ? objects->AllocTaskGroup() : nullptr;
  if (group != nullptr) PostToObjects(OBJECT_MSG_NEXT_GROUP, reinterpret_cast<uintptr_t>(group));
  return group;
}

// The message names no group, so callers have to keep their begin and end calls in order
// themselves.
void CEngineActor::EndTaskGroup() { PostToObjects(OBJECT_MSG_END_GROUP, 0); }

void CEngineActor::CancelTaskGroup(TaskGroup* group) {
  // The null test lets a caller pass on the result of a BeginTaskGroup that failed.
  if (group != nullptr) PostToObjects(OBJECT_MSG_CANCEL_GROUP, reinterpret_cast<uintptr_t>(group));
}

// The object is named by its id, so no pointer to it is needed or followed here.
void CEngineActor::CancelObjectTasks(uint32_t id) { PostToObjects(OBJECT_MSG_CANCEL_OBJECT_TASKS, id); }

void CEngineActor::CancelTask(uint64_t handle) {
  // With a 32-bit parameter the cast below would cut handle 0x100000002 down to 2 and could cancel
  // another task, so such a build is stopped at compile time. Handle 0, the answer of a start that
  // failed, is posted like any other.
  static_assert(sizeof(uintptr_t) >= sizeof(uint64_t), "task handles travel whole in a message parameter");
  PostToObjects(OBJECT_MSG_CANCEL_TASK, static_cast<uintptr_t>(handle));
}
