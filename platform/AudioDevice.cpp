#include "platform/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/FluidSynthMidiSink.h"
#include "platform/SharedLibrary.h"

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 1024;
// A second of silence closes the output.
constexpr uint32_t kIdleFrames = kFrequency;

std::atomic<bool> realOutput{false};

// The mixer's functions the device calls; its library (and the decoders it
// pulls in) loads when the first sound plays.
struct MixerApi {
  decltype(&Mix_OpenAudioDevice) openAudioDevice;
  decltype(&Mix_Init) init;
  decltype(&Mix_HookMusic) hookMusic;
  decltype(&Mix_LoadWAV_RW) loadWavRw;
  decltype(&Mix_FreeChunk) freeChunk;
  decltype(&Mix_CloseAudio) closeAudio;
  decltype(&Mix_Quit) quit;
};

// Null when the library or one of its functions is missing: no sound then.
const MixerApi* Mixer() {
  static const MixerApi* const loaded = []() -> const MixerApi* {
    static SharedLibrary library("libSDL2_mixer-2.0.so.0", "sound");
    static MixerApi api;
    const bool bound = library.Bind(api.openAudioDevice, "Mix_OpenAudioDevice") && library.Bind(api.init, "Mix_Init") &&
                       library.Bind(api.hookMusic, "Mix_HookMusic") && library.Bind(api.loadWavRw, "Mix_LoadWAV_RW") &&
                       library.Bind(api.freeChunk, "Mix_FreeChunk") && library.Bind(api.closeAudio, "Mix_CloseAudio") &&
                       library.Bind(api.quit, "Mix_Quit");
    return bound ? &api : nullptr;
  }();
  return loaded;
}

// The sound library of the system writes each step of a search for a device
// that is not there to the error stream (eight lines without a sound card);
// the device says in one line what that means instead. SDL opens the same
// library, which stays loaded.
void IgnoreSoundLibraryError(const char*, int, const char*, int, const char*, ...) {}

void QuietSystemSoundLibrary() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  auto setHandler = reinterpret_cast<int (*)(ErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler != nullptr) setHandler(&IgnoreSoundLibraryError);
}

}  // namespace

// What the MIDI player sends to the synthesiser: a message after a silence
// first opens the output again, so that the note it starts is heard whole.
class AudioDevice::SynthInput final : public MidiSink {
 public:
  SynthInput(AudioDevice& device, FluidSynthMidiSink& synth) : device_(device), synth_(synth) {}
  void ShortMessage(uint32_t message) override {
    {
      std::lock_guard output(device_.outputMutex_);
      device_.RunOutput();
    }
    synth_.ShortMessage(message);
  }
  void AllNotesOff() override { synth_.AllNotesOff(); }

 private:
  AudioDevice& device_;
  FluidSynthMidiSink& synth_;
};

void AudioDevice::UseRealOutput(bool real) { realOutput = real; }

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice() { Shutdown(); }

bool AudioDevice::OpenOutput(const char* driver) {
  if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
  const bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!ok) return false;
  if (!OpenMixer()) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

bool AudioDevice::OpenMixer() {
  // No format changes allowed: SDL converts, and the mix is always 16-bit stereo.
  if (Mixer()->openAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, kChunkFrames, nullptr, 0) != 0) return false;
  Mixer()->hookMusic(&AudioDevice::MixCallback, this);
  outputRunning_ = true;
  return true;
}

bool AudioDevice::Init() {
  if (open_) return true;
  if (!Mixer()) return false;
  if (realOutput) QuietSystemSoundLibrary();
  std::lock_guard output(outputMutex_);
  {
    std::lock_guard lock(mutex_);
    mix_.assign(kChunkFrames * kChannels, 0.0f);
    silentFrames_ = 0;
    silent_ = stopKeeper_ = false;
  }
  if (!realOutput || !OpenOutput(nullptr)) {
    if (realOutput) std::fprintf(stderr, "sound is off: no sound device (%s)\n", SDL_GetError());
    if (!OpenOutput("dummy")) return false;
  }
  Mixer()->init(MIX_INIT_OGG | MIX_INIT_MP3);
  {
    std::lock_guard lock(mutex_);
    open_ = true;
  }
  keeper_ = std::thread(&AudioDevice::CloseOutputsAfterSilence, this);
  return true;
}

void AudioDevice::RunOutput() {
  {
    std::lock_guard lock(mutex_);
    silentFrames_ = 0;
    silent_ = false;
  }
  if (outputRunning_ || !open_) return;
  // A device gone since it last ran: the sounds go on, on the silent driver.
  if (!OpenMixer()) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    OpenOutput("dummy");
  }
}

void AudioDevice::CloseOutputsAfterSilence() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      silence_.wait(lock, [this] { return silent_ || stopKeeper_; });
      if (stopKeeper_) return;
    }
    // Looked at again with the output held: a sound made meanwhile keeps it.
    std::lock_guard output(outputMutex_);
    {
      std::lock_guard lock(mutex_);
      if (stopKeeper_) return;
      if (!silent_) continue;
      silent_ = false;
      silentFrames_ = 0;
    }
    if (outputRunning_) {
      Mixer()->closeAudio();
      outputRunning_ = false;
    }
  }
}

void AudioDevice::StopKeeper() {
  {
    std::lock_guard lock(mutex_);
    stopKeeper_ = true;
  }
  silence_.notify_all();
  if (keeper_.joinable()) keeper_.join();
}

bool AudioDevice::IsOutputRunning() const {
  std::lock_guard output(outputMutex_);
  return outputRunning_;
}

// Chunks are freed without the stream lock: Mix_FreeChunk takes SDL's audio
// lock, under which the mixing callback takes the stream lock.
void AudioDevice::Shutdown() {
  if (!open_) return;
  StopKeeper();
  std::lock_guard output(outputMutex_);
  Mixer()->hookMusic(nullptr, nullptr);
  std::map<uint32_t, Stream> streams;
  {
    std::lock_guard lock(mutex_);
    streams.swap(streams_);
    synthInput_.reset();
    synth_.reset();
    synthTried_ = false;
    open_ = false;
  }
  for (auto& [handle, stream] : streams) Mixer()->freeChunk(stream.chunk);
  if (outputRunning_) Mixer()->closeAudio();
  outputRunning_ = false;
  Mixer()->quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::SetVolume(float volume) {
  std::lock_guard lock(mutex_);
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

float AudioDevice::GetVolume() const {
  std::lock_guard lock(mutex_);
  return volume_;
}

uint32_t AudioDevice::CreateStream(const uint8_t* data, uint32_t size) {
  if (!open_ || !data || size == 0 || size > INT32_MAX) return 0;
  // Decoding converts to the format of the running output.
  std::lock_guard output(outputMutex_);
  RunOutput();
  SDL_RWops* source = SDL_RWFromConstMem(data, int(size));
  if (!source) return 0;
  Mix_Chunk* chunk = Mixer()->loadWavRw(source, 1);
  if (!chunk) return 0;
  std::lock_guard lock(mutex_);
  uint32_t handle = nextHandle_;
  while (handle == 0 || streams_.count(handle)) ++handle;
  nextHandle_ = handle + 1;
  Stream& stream = streams_[handle];
  stream.chunk = chunk;
  stream.frames = chunk->alen / (kChannels * sizeof(int16_t));
  return handle;
}

void AudioDevice::FreeStream(uint32_t handle) {
  Mix_Chunk* chunk;
  {
    std::lock_guard lock(mutex_);
    auto it = streams_.find(handle);
    if (it == streams_.end()) return;
    chunk = it->second.chunk;
    streams_.erase(it);
  }
  // Not while the keeper closes the output: the mixer's channels go then.
  std::lock_guard output(outputMutex_);
  Mixer()->freeChunk(chunk);
}

// The stream stands still until the output mixes it: a sound that opens the
// output again after a silence loses nothing of its start.
bool AudioDevice::Play(uint32_t handle, bool restart) {
  std::lock_guard output(outputMutex_);
  {
    std::lock_guard lock(mutex_);
    auto it = streams_.find(handle);
    if (it == streams_.end()) return false;
    Stream& stream = it->second;
    if (restart || stream.position >= stream.frames) stream.position = 0;
    stream.state = AUDIO_PLAYING;
  }
  RunOutput();
  return true;
}

bool AudioDevice::Pause(uint32_t handle) {
  std::lock_guard lock(mutex_);
  auto it = streams_.find(handle);
  if (it == streams_.end() || it->second.state != AUDIO_PLAYING) return false;
  it->second.state = AUDIO_PAUSED;
  return true;
}

bool AudioDevice::Stop(uint32_t handle) {
  std::lock_guard lock(mutex_);
  auto it = streams_.find(handle);
  if (it == streams_.end()) return false;
  it->second.state = AUDIO_STOPPED;
  return true;
}

uint32_t AudioDevice::IsActive(uint32_t handle) const {
  std::lock_guard lock(mutex_);
  auto it = streams_.find(handle);
  return it == streams_.end() ? AUDIO_STOPPED : it->second.state;
}

bool AudioDevice::SetAttribute(uint32_t handle, uint32_t attribute, float value) {
  std::lock_guard lock(mutex_);
  auto it = streams_.find(handle);
  if (it == streams_.end() || attribute != AUDIO_ATTRIB_VOL) return false;
  it->second.volume = std::clamp(value, 0.0f, 1.0f);
  return true;
}

// The SoundFont is loaded when MIDI music first needs it.
MidiSink& AudioDevice::MidiOutput() {
  if (open_ && !synthTried_) {
    synthTried_ = true;
    std::unique_ptr<FluidSynthMidiSink> synth = FluidSynthMidiSink::Create(kFrequency);
    std::lock_guard lock(mutex_);
    synth_ = std::move(synth);
    if (synth_) synthInput_ = std::make_unique<SynthInput>(*this, *synth_);
  }
  if (synthInput_) return *synthInput_;
  return silentSink_;
}

void AudioDevice::SetMidiVolume(float volume) {
  std::lock_guard lock(mutex_);
  midiVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioDevice::MixCallback(void* device, uint8_t* stream, int length) {
  static_cast<AudioDevice*>(device)->Mix(reinterpret_cast<int16_t*>(stream), length / int(kChannels * sizeof(int16_t)));
}

void AudioDevice::Mix(int16_t* out, int frames) {
  std::lock_guard lock(mutex_);
  const size_t samples = size_t(frames) * kChannels;
  if (mix_.size() < samples) mix_.resize(samples);
  std::fill_n(mix_.begin(), samples, 0.0f);
  bool sounding = false;
  for (auto& [handle, stream] : streams_) {
    if (stream.state != AUDIO_PLAYING) continue;
    sounding = true;
    const auto* pcm = reinterpret_cast<const int16_t*>(stream.chunk->abuf);
    const uint32_t count = std::min<uint32_t>(frames, stream.frames - stream.position);
    const float gain = stream.volume / 32768.0f;
    for (size_t i = 0; i < size_t(count) * kChannels; ++i)
      mix_[i] += pcm[size_t(stream.position) * kChannels + i] * gain;
    stream.position += count;
    if (stream.position >= stream.frames) stream.state = AUDIO_STOPPED;
  }
  if (synth_) synth_->AddTo(mix_.data(), frames, midiVolume_);
  for (size_t i = 0; i < samples; ++i) out[i] = int16_t(std::clamp(mix_[i] * volume_, -1.0f, 1.0f) * 32767.0f);
  if (tap_) tap_(out, frames);
  // The synthesiser's notes sound until their samples fall to zero.
  sounding = sounding || std::any_of(out, out + samples, [](int16_t sample) { return sample != 0; });
  NoteSilence(sounding, uint32_t(frames));
}

void AudioDevice::NoteSilence(bool sounding, uint32_t frames) {
  silentFrames_ = sounding ? 0 : std::min(silentFrames_ + frames, kIdleFrames);
  if (silentFrames_ < kIdleFrames || silent_) return;
  silent_ = true;
  silence_.notify_one();
}

void AudioDevice::SetOutputTap(std::function<void(const int16_t*, int)> tap) {
  std::lock_guard lock(mutex_);
  tap_ = std::move(tap);
}
