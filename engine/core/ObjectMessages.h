#pragma once
// Messages of the object module (module 1002). Objects send some of them
// straight to the module's OnMessage: events, invalidation and the release
// of owned children.

#include <cstdint>

// p1: the object, p2: its id when sent (ids are never reused: a release
// posted long ago finds the object by its id and only if it is still there).
constexpr uint32_t OBJECT_MSG_RELEASE_OBJECT = 1015;
constexpr uint32_t OBJECT_MSG_DELIVER_POOLED = 1016;       // p1: an event copy from the event pool
constexpr uint32_t OBJECT_MSG_SEND_EVENT = 1017;           // p1: EngineEvent*
constexpr uint32_t OBJECT_MSG_POST_EVENT = 1018;           // p1: EngineEvent*
constexpr uint32_t OBJECT_MSG_DELIVER_AND_RELEASE = 1019;  // p1: heap EngineEvent*, p2: release callback or 0
constexpr uint32_t OBJECT_MSG_INPUT_EVENT = 1020;          // p1: an input module event record
constexpr uint32_t OBJECT_MSG_OBJECT_CHANGED = 1021;       // p1: the object
constexpr uint32_t OBJECT_MSG_ADD_TASK = 1023;             // p1: EngineTask*
constexpr uint32_t OBJECT_MSG_BEGIN_GROUP = 1024;          // p1: TaskGroup*
constexpr uint32_t OBJECT_MSG_NEXT_GROUP = 1025;           // p1: TaskGroup*
constexpr uint32_t OBJECT_MSG_END_GROUP = 1026;
constexpr uint32_t OBJECT_MSG_CANCEL_TASK = 1027;          // p1: task handle
constexpr uint32_t OBJECT_MSG_CANCEL_GROUP = 1028;         // p1: TaskGroup*
constexpr uint32_t OBJECT_MSG_CANCEL_OBJECT_TASKS = 1029;  // p1: object id
constexpr uint32_t OBJECT_MSG_REDRAW_ALL = 1030;
