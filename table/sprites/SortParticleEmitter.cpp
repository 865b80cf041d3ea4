/*
 * Runs a spray of short-lived images around one source object, creating, finding and destroying
 * them through the owner. Spawn adds entries to a map, Update moves and fades their images, and
 * Reap erases the expired ones, each on the caller's millisecond clock. The map holds image ids,
 * not pointers, so an image that is already gone is simply skipped. Once finished_ is set, Spawn
 * adds nothing and the next Reap empties the map.
 */
#include "table/sprites/SortParticleEmitter.h"

#include <algorithm>

#include "engine/scene/CEngineActor.h"
#include "engine/scene/CEngineImage.h"

namespace table {

SortParticleEmitter::SortParticleEmitter(CEngineActor& owner, uint32_t sourceId, const ImagePlacement& particle,
                                         std::minstd_rand& random, uint32_t now)
    : owner_(owner), sourceId_(sourceId), placement_(particle), random_(random), lastSpawn_(now) {}

CEngineObject* SortParticleEmitter::Source() const { return owner_.FindObject(sourceId_); }

void SortParticleEmitter::Spawn(uint32_t now) {
  const CEngineObject* source = Source();
  if (finished_ || source == nullptr) return;
  // Only whole intervals are taken off the clock, so the rest carries over: 12 ms after the last
  // spawn gives 2 sparks and leaves 2 ms for the next call.
  const uint32_t due = (now - lastSpawn_) / SPAWN_EVERY_MS;
  lastSpawn_ += due * SPAWN_EVERY_MS;
  // After a stall, sparks born more than a life ago would be gone already: at most one life's worth.
  const uint32_t count = std::min(due, LIFE_LIMIT_MS / SPAWN_EVERY_MS);
  for (uint32_t i = 0; i < count; ++i) {
    // The remainder 0 to 49 becomes an offset of -25 to 24; without the signed casts the
    // subtraction would wrap.
    const double x = source->GetX() + double(int32_t(random_() % SCATTER) - int32_t(SCATTER / 2));
    const double y = source->GetY() + double(int32_t(random_() % SCATTER) - int32_t(SCATTER / 2));
    const double speed = (BASE_RISE - double(random_() % SPEED_SPREAD)) * RISE_SCALE;
    const uint32_t life = uint32_t(random_() % LIFE_LIMIT_MS);
    CEngineImage* image = owner_.CreateImage(&placement_);
    if (image == nullptr) return;
    image->SetPosition(x, y);
    image->SetZ(PARTICLE_DEPTH);
    image->SetAlpha(source->GetAlpha());
    image->Show();
    image->Invalidate();
    particles_.emplace(counter_++, Particle{image->GetId(), y, speed, now, life});
  }
}

void SortParticleEmitter::Update(uint32_t now) {
  const CEngineObject* source = Source();
  // A source that is gone counts as fully transparent, which also sets finished_ below.
  const double sourceAlpha = source != nullptr ? source->GetAlpha() : 0.0;
  for (const auto& [number, particle] : particles_) {
    CEngineObject* image = owner_.FindObject(particle.imageId);
    if (image == nullptr) continue;
    const uint32_t elapsed = now - particle.born;
    // The test against life also keeps a life of 0, which Spawn can draw, out of the division.
    const double alpha = elapsed < particle.life ? 1.0 - double(elapsed) / double(particle.life) : 0.0;
    image->SetPosition(image->GetX(), particle.startY + double(elapsed) * particle.speed);
    image->SetAlpha(std::min(alpha, sourceAlpha));
    image->Invalidate();
  }
  // The sort image fading out ends the sparks.
  if (sourceAlpha < FINISH_BELOW_ALPHA) finished_ = true;
}

void SortParticleEmitter::Reap(uint32_t now) {
  for (auto it = particles_.begin(); it != particles_.end();) {
    if (finished_ || now - it->second.born >= it->second.life) {
      Destroy(it->second);
      it = particles_.erase(it);
    } else {
      ++it;
    }
  }
}

void SortParticleEmitter::Clear() {
  for (const auto& [number, particle] : particles_) Destroy(particle);
  particles_.clear();
}

void SortParticleEmitter::Destroy(const Particle& particle) {
  if (CEngineObject* image = owner_.FindObject(particle.imageId)) owner_.DestroyObject(image, false);
}

}  // namespace table
