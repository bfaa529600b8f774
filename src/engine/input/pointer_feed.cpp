#include "engine/input/pointer_feed.h"

#include <algorithm>

#include "engine/input/input.h"

namespace engine {

void PointerFeed::start_frame(Input& in) {
    edge_ = false;
    deferring_ = false;
    if (!virtual_) in.set_virtual_drag(false);
    std::vector<Event> waiting;
    waiting.swap(held_back_);
    for (const Event& e : waiting) feed(in, e.kind, e.at);
}

void PointerFeed::feed(Input& in, Kind kind, Vec2 at) {
    if (virtual_) {
        if (kind == Move && !real_held_) return;   // the mouse hovering does not move the keys' drag
        if (kind == Down) end_virtual(in);          // a real press takes over, next frame
    }
    const Event e{kind, at};
    if (!deferring_) {
        // A press waits behind an edge; a move behind an edge; a release behind an edge or a drag
        // already moved this frame, so that move steers before the runner is let go.
        switch (kind) {
        case Down: deferring_ = edge_; break;
        case Move: deferring_ = edge_; break;
        case Up: deferring_ = edge_ || (real_held_ && in.pointer().delta != Vec2{0.f}); break;
        }
    }
    if (deferring_) {
        held_back_.push_back(e);
        return;
    }
    apply(in, e);
}

void PointerFeed::apply(Input& in, const Event& e) {
    switch (e.kind) {
    case Down:
        in.set_virtual_drag(false);
        in.pointer_down(e.at);
        real_held_ = true;
        edge_ = true;
        break;
    case Move: in.pointer_move(e.at); break;
    case Up:
        if (!real_held_) break;
        in.pointer_up(e.at);
        real_held_ = false;
        edge_ = true;
        break;
    }
}

void PointerFeed::end_virtual(Input& in) {
    if (!virtual_) return;
    in.pointer_up(in.position());
    virtual_ = false;
    edge_ = true;
}

void PointerFeed::steer(Input& in, Vec2 direction, bool allowed) {
    const float len = glm::length(direction);
    const bool want = allowed && len > 1e-3f && !real_held_ && held_back_.empty();
    if (virtual_) {
        if (!want) {
            end_virtual(in);   // the flag stays on for this frame's release
            return;
        }
    } else {
        if (!want || edge_) return;
        const Vec2 centre = in.screen_size() * 0.5f;
        in.set_virtual_drag(true);
        in.pointer_down(centre);
        virtual_ = true;
        edge_ = true;
        return;   // the lean starts next frame: the press point is the centre itself
    }
    const Vec2 size = in.screen_size();
    const Vec2 centre = size * 0.5f;
    Vec2 to = centre + direction / len * (kLean * std::min(size.x, size.y));
    to = glm::clamp(to, Vec2{1.f}, glm::max(size - Vec2{1.f}, Vec2{1.f}));
    if (to != in.position()) in.pointer_move(to);
}

void PointerFeed::release(Input& in) {
    held_back_.clear();
    deferring_ = false;
    if (virtual_) {
        end_virtual(in);
        return;
    }
    if (real_held_) {
        in.pointer_up(in.position());
        real_held_ = false;
        edge_ = true;
    }
}

}  // namespace engine
