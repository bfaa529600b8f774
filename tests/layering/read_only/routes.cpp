// Every way a reader could change the world through what it finds there, written once. Through a
// writable world each line compiles (the build makes that form); through a read-only one every line
// marked `route` must fail to compile (check.cmake builds that form and reads the errors).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace read_only_probe {

struct Mark : engine::Component {
    const char* type_name() const override { return "Mark"; }
};

template <class W>
void routes(W& world, engine::ObjectRef ref, engine::ComponentRef<Mark> mark) {
    // moves
    world.find("runner")->transform().set_position({});                                // route
    world.find("runner")->children()[0]->transform().translate({});                    // route
    world.template find_first<Mark>()->transform().look_at({});                        // route
    world.find("runner")->template get_in_children<Mark>()->transform().rotate({});    // route
    // destroys
    world.destroy(*world.all_objects()[0]);                                            // route
    world.find_with_tag("Player")[0]->world().destroy(*world.find("runner"));          // route
    world.template find_first<Mark>()->world().destroy(*world.resolve(ref));           // route
    world.create_object("new");                                                        // route
    // deactivates, reparents, renames
    world.resolve(ref)->set_active(false);                                             // route
    world.resolve(mark)->object().set_active(false);                                   // route
    world.find("runner")->parent()->set_active(false);                                 // route
    world.find("runner")->child("A")->set_parent(nullptr);                             // route
    world.find("runner")->find_in_children("B")->name = "renamed";                     // route
    world.find("runner")->components()[0]->object().tag = "retagged";                  // route
    world.find("runner")->template get<Mark>()->start_routine({});                     // route
    for (auto* o : world.all_objects()) o->set_active(false);                          // route
}

}  // namespace read_only_probe

#ifdef TA_READ_ONLY
template void read_only_probe::routes(const engine::World&, engine::ObjectRef, engine::ComponentRef<read_only_probe::Mark>);
#else
template void read_only_probe::routes(engine::World&, engine::ObjectRef, engine::ComponentRef<read_only_probe::Mark>);
#endif
