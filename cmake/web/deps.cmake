# What the browser build takes instead of the system's libraries: the header-only ones copied from
# the system's include folder (never the folder itself on the compiler's path: it would pull in the
# C library's headers), and Recast/Detour and Dear ImGui from source by pinned commit. With
# TA_THIRD_PARTY_DIR set, the sources come from its checked snapshots instead of the network.
include(FetchContent)

set(ta_web_include ${CMAKE_BINARY_DIR}/web-include)
foreach(dir glm nlohmann fmt stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing (run scripts/setup)")
  endif()
  file(COPY /usr/include/${dir} DESTINATION ${ta_web_include})
endforeach()
# Our own small headers for what this standard library lacks (see web/compat).
set(ta_web_compat ${PROJECT_SOURCE_DIR}/web/compat)

add_library(ta_web_headers INTERFACE)
target_include_directories(ta_web_headers SYSTEM INTERFACE ${ta_web_compat} ${ta_web_include})
target_compile_definitions(ta_web_headers INTERFACE FMT_HEADER_ONLY=1)
# The compat header maps the experimental coroutines, which this compiler marks as going away.
target_compile_options(ta_web_headers INTERFACE -Wno-deprecated-experimental-coroutine)
foreach(alias glm::glm nlohmann_json::nlohmann_json fmt::fmt Threads::Threads)
  add_library(${alias} ALIAS ta_web_headers)
endforeach()

# name, upstream repository, commit, snapshot file, its sha256
set(ta_web_sources
  "recastnavigation|https://github.com/recastnavigation/recastnavigation.git|e75adf86f91eb3082220085e42dda62679f9a3ea|recastnavigation-e75adf8.tar.gz|8ea6bcab550ce4a44b419959d888f5f03a64c8b2a3c45eec1a8965d045b4e2a5"
  "imgui|https://github.com/ocornut/imgui.git|512c54bbc062c41c74f8a8bd8ff1fd6bebd1e6d0|imgui-1.86.tar.gz|f4cb47d9ffb19b1fcd1a193e5e6c1b0cb13f603498014e33713e3792c1f3c95b")
foreach(entry ${ta_web_sources})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 repository)
  list(GET entry 2 commit)
  list(GET entry 3 snapshot)
  list(GET entry 4 sha256)
  string(TOUPPER ${name} upper)
  if(TA_THIRD_PARTY_DIR AND NOT FETCHCONTENT_SOURCE_DIR_${upper})
    set(archive ${TA_THIRD_PARTY_DIR}/${snapshot})
    file(SHA256 ${archive} got)
    if(NOT got STREQUAL sha256)
      message(FATAL_ERROR "${archive}: sha256 ${got}, expected ${sha256}")
    endif()
    set(unpacked ${CMAKE_BINARY_DIR}/third_party/${name})
    if(NOT EXISTS ${unpacked}/.${commit})
      file(REMOVE_RECURSE ${unpacked})
      file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${unpacked}.tmp)
      file(GLOB top LIST_DIRECTORIES true ${unpacked}.tmp/*)
      file(RENAME ${top} ${unpacked})
      file(REMOVE_RECURSE ${unpacked}.tmp)
      file(TOUCH ${unpacked}/.${commit})
    endif()
    set(FETCHCONTENT_SOURCE_DIR_${upper} ${unpacked})
  endif()
  FetchContent_Declare(${name} GIT_REPOSITORY ${repository} GIT_TAG ${commit})
  FetchContent_GetProperties(${name})
  if(NOT ${name}_POPULATED)
    FetchContent_Populate(${name})   # sources only: their own build files are not ours to run
  endif()
endforeach()

# Recast builds the mesh, Detour queries it, DetourCrowd moves the agents.
foreach(lib Recast Detour DetourCrowd)
  file(GLOB srcs ${recastnavigation_SOURCE_DIR}/${lib}/Source/*.cpp)
  add_library(recast_${lib} STATIC ${srcs})
  target_include_directories(recast_${lib} SYSTEM PUBLIC ${recastnavigation_SOURCE_DIR}/${lib}/Include)
  add_library(recast::${lib} ALIAS recast_${lib})
endforeach()
target_link_libraries(recast_Detour PUBLIC recast_Recast)
target_link_libraries(recast_DetourCrowd PUBLIC recast_Detour)

# Dear ImGui with its SDL2 and OpenGL ES 3 (WebGL2) backends.
add_library(ta_imgui STATIC ${imgui_SOURCE_DIR}/imgui.cpp ${imgui_SOURCE_DIR}/imgui_draw.cpp
  ${imgui_SOURCE_DIR}/imgui_tables.cpp ${imgui_SOURCE_DIR}/imgui_widgets.cpp
  ${imgui_SOURCE_DIR}/backends/imgui_impl_sdl.cpp ${imgui_SOURCE_DIR}/backends/imgui_impl_opengl3.cpp)
target_include_directories(ta_imgui SYSTEM PUBLIC ${imgui_SOURCE_DIR})
target_compile_definitions(ta_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3=1)
target_compile_options(ta_imgui PUBLIC -sUSE_SDL=2)

# Exceptions are caught where outside files are parsed; browsers' memory grows as a match fills.
# WebAssembly's own exceptions (every current browser and node have them) cost nothing until one
# is thrown; "js" ones wrap every call that may throw in a call out to JavaScript.
set(TA_WEB_EXCEPTIONS wasm CACHE STRING "How the browser build throws: wasm or js")
set_property(CACHE TA_WEB_EXCEPTIONS PROPERTY STRINGS wasm js)
if(TA_WEB_EXCEPTIONS STREQUAL "wasm")
  set(ta_exceptions -fwasm-exceptions)
elseif(TA_WEB_EXCEPTIONS STREQUAL "js")
  set(ta_exceptions -fexceptions)
else()
  message(FATAL_ERROR "TA_WEB_EXCEPTIONS is wasm or js, not ${TA_WEB_EXCEPTIONS}")
endif()
add_compile_options(${ta_exceptions})
add_link_options(${ta_exceptions} -sALLOW_MEMORY_GROWTH=1)

# The window's libraries: SDL2 (emscripten's port of it), WebGL2 with the ES 3.0 calls, ImGui, and
# stb's PNG writer for screenshots and its font reader for the check of the UI font.
add_library(ta_web_gfx STATIC ${PROJECT_SOURCE_DIR}/web/stb_image_write.cpp ${PROJECT_SOURCE_DIR}/web/stb_truetype.cpp)
target_include_directories(ta_web_gfx SYSTEM PUBLIC ${ta_web_include}/stb)
target_compile_options(ta_web_gfx PUBLIC -sUSE_SDL=2)
target_link_options(ta_web_gfx PUBLIC -sUSE_SDL=2 -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1)
target_link_libraries(ta_web_gfx PUBLIC ta_imgui)
