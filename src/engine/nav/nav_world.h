#pragma once
// The navigation of the loaded arena: its mesh and the crowd that moves its agents.
namespace engine {

class World;

class NavWorld {
public:
    explicit NavWorld(World& world) : world_(world) {}

private:
    World& world_;
};

}  // namespace engine
