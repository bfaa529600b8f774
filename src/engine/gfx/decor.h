#pragma once
// Decor: what a presentation layer adds to a drawn frame without touching the world. The window
// draws the world as it is, then applies this: another eye, restyled objects, extra pieces, soft
// ground spots and floating labels. An empty Decor draws the world exactly as before.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/renderer.h"

namespace engine {
class Object;
}

namespace engine::gfx {

struct View {                      // replaces the active camera's placement (its lens stays)
    Vec3 eye{0.f};
    Vec3 target{0.f, 0.f, 1.f};
    Vec3 up{0.f, 0.f, 1.f};
};

enum class Surface { Plain, Floor, Wall };   // how a mesh's colour is patterned

struct Restyle {                   // for one object and everything below it
    Vec3 offset{0.f};              // drawn this far from where it is
    float flash = 0.f;             // 0..1 towards white
    Surface surface = Surface::Plain;
};

struct Piece {                     // a mesh with no object behind it (particles)
    MeshKind mesh = MeshKind::Cube;
    Vec3 position{0.f};
    Quat rotation = identity_rotation();
    Vec3 scale{1.f};
    Color color{1.f};
};

struct Spot {                      // a soft round disc flat on the ground: shadows, glows, rings
    Vec3 position{0.f};
    float radius = 1.f;
    Color color{0.f, 0.f, 0.f, 0.5f};
    float inner = 0.f;             // 0 a filled disc; towards 1 a thin ring
};

struct Label {                     // text floating over a world point, in the UI font
    Vec3 at{0.f};
    std::string text;
    Color color{1.f};
    bool marked = false;           // an arrow over it, on a plate that reads on any colour
    float scale = 1.f;             // of the usual name size
};

struct Chevron {                   // a flat arrow on the screen at a world point, pointing along `heading`
    Vec3 at{0.f};
    Vec3 heading{0.f, 0.f, 1.f};
    Color color{1.f};
};

struct Thumbnail {                 // a small picture of a model inside a widget's rectangle
    const Object* widget = nullptr;   // drawn over its image, under its texts
    int id = 0;                    // pictured once per id: an id always stands for the same model
    std::vector<Piece> model;      // the model's meshes, placed about its own origin
    bool dimmed = false;           // drawn darker: not to be had yet
    bool marked = false;           // framed and ticked: the one in use
};

struct Decor {
    std::optional<View> view;
    std::unordered_map<const Object*, Restyle> restyle;
    std::vector<Piece> pieces;
    std::vector<Spot> spots;
    std::vector<Label> labels;
    std::vector<Chevron> chevrons;
    std::vector<Thumbnail> thumbnails;
    std::vector<Label> warm;       // not drawn: texts and sizes a later frame may show, made ready now
    // Widgets drawn fainter, with everything below them (a panel fading in); their own colours stay.
    std::unordered_map<const Object*, float> ui_alpha;

    void clear() {
        view.reset();
        restyle.clear();
        pieces.clear();
        spots.clear();
        labels.clear();
        chevrons.clear();
        thumbnails.clear();
        warm.clear();
        ui_alpha.clear();
    }
};

}  // namespace engine::gfx
