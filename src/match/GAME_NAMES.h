#pragma once
// GAME_NAMES: the fixed list of bot team names. A static class with no behaviour of its own.
#include <string>
#include <vector>

class GAME_NAMES {
public:
    GAME_NAMES() = delete;

    static const std::vector<std::string> Name_List;  // 674 entries in the game's fixed order
};
