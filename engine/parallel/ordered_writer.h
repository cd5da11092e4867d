#pragma once

#include <functional>
#include <string>

#include "engine/parallel/task_pool.h"
#include "engine/text_sink.h"

namespace ky {

// Makes a text of `count` chunks on up to `threads` threads and hands the chunks to sink in order,
// each as soon as it and those before it are complete. produce(i, buffer) appends chunk i's text
// to buffer (empty on entry). At most `inFlight` chunks exist at a time (being made, or made and
// waiting for their turn), so memory stays bounded whatever the count; their buffers are reused.
// sink is called by one thread at a time, in chunk order. The first exception thrown by produce or
// by sink stops the work and is rethrown here; nothing is written after it. The threads are pool's
// when there is one.
void writeInOrder(int threads, int count, int inFlight,
                  const std::function<void(int, std::string&)>& produce, TextSink& sink,
                  TaskPool* pool = nullptr);

}  // namespace ky
