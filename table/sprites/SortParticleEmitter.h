#pragma once
// The sparks that trail the sort image over the own hand: one every 5 ms at
// the image's centre, scattered, rising and fading over a life of up to a
// second; they all go once the image has started to fade out. The random
// source is the view's own, so that the effect leaves the process's
// generator alone.

#include <cstdint>
#include <map>
#include <random>

#include "engine/core/ImagePlacement.h"

class CEngineActor;
class CEngineObject;

namespace table {

class SortParticleEmitter {
 public:
  static constexpr uint32_t SPAWN_EVERY_MS = 5;
  static constexpr uint32_t LIFE_LIMIT_MS = 1000;
  static constexpr uint32_t SCATTER = 50;
  static constexpr uint32_t SPEED_SPREAD = 50;
  static constexpr double BASE_RISE = -100.0;
  static constexpr double RISE_SCALE = 0.001;
  static constexpr double PARTICLE_DEPTH = 1000000.0;
  static constexpr double FINISH_BELOW_ALPHA = 0.9;

  // The sparks are images of `particle` made by `owner`; they follow the object `sourceId`.
  SortParticleEmitter(CEngineActor& owner, uint32_t sourceId, const ImagePlacement& particle, std::minstd_rand& random,
                      uint32_t now);
  SortParticleEmitter(const SortParticleEmitter&) = delete;
  SortParticleEmitter& operator=(const SortParticleEmitter&) = delete;

  void Spawn(uint32_t now);
  void Update(uint32_t now);
  void Reap(uint32_t now);
  // Every spark destroyed at once.
  void Clear();
  bool IsFinished() const { return finished_; }
  size_t Count() const { return particles_.size(); }

 private:
  struct Particle {
    uint32_t imageId;
    double startY;
    double speed;  // pixels per ms, negative: rising
    uint32_t born;
    uint32_t life;
  };
  CEngineObject* Source() const;
  void Destroy(const Particle& particle);

  CEngineActor& owner_;
  uint32_t sourceId_;
  ImagePlacement placement_;
  std::minstd_rand& random_;
  uint32_t lastSpawn_;
  uint32_t counter_ = 0;
  // By spawn order.
  std::map<uint32_t, Particle> particles_;
  bool finished_ = false;
};

}  // namespace table
