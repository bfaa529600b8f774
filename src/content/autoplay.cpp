#include "content/autoplay.h"

#include "engine/core/world.h"

namespace content {

namespace {
ContentOptions options;
bool finished = false;
int status = 0;
}  // namespace

void configure(engine::World&, const ContentOptions& o) {
    options = o;
    finished = false;
    status = 0;
}

void before_frame(engine::World&) {}

bool autoplay_finished() { return finished; }
int autoplay_status() { return status; }

}  // namespace content
