#include "match/GAME_SUPER.h"
#include "platform/data_folder.h"

int32_t GAME_SUPER::SelectPlayer_num = 1;
int32_t GAME_SUPER::TopScore = 0;
int32_t GAME_SUPER::Total_Score = 0;
std::optional<std::string> GAME_SUPER::Real_Player_name;

std::string GAME_SUPER::SelectPlayer_path;
std::string GAME_SUPER::TopSocre_path;
std::string GAME_SUPER::Total_Socre_path;
std::string GAME_SUPER::PlayerName_path;

void GAME_SUPER::init_profile() {
    SelectPlayer_num = 1;
    TopScore = 0;
    Total_Score = 0;
    Real_Player_name.reset();

    const std::string& dir = platform::persistent_data_path();
    SelectPlayer_path = dir + "/selectplayer.dat";
    TopSocre_path = dir + "/TobScore.dat";
    Total_Socre_path = dir + "/Total_Score.dat";
    PlayerName_path = dir + "/PlayerName.dat";
}
