// A core file whose include is split over two lines.
#  include \
    "engine/nav/nav_world.h"
