// The browser build has no stb library to link: the font reader that checks the UI font is compiled here.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
