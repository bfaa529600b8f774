# The site as a phone app: the data folder in the browser's storage (IDBFS) and the profile's
# export and import (the two pre-js files), the web app manifest with the icons we draw, the UI font
# cut down to the characters the game can show, and a service worker stamped with the build.

# Debian's python, which has fonttools (another python3 first on the path may not).
find_program(TA_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT TA_PYTHON3)
  find_program(TA_PYTHON3 NAMES python3 REQUIRED)
endif()

set(ta_pre_js ${CMAKE_CURRENT_SOURCE_DIR}/storage.pre.js ${CMAKE_CURRENT_SOURCE_DIR}/phone_app.pre.js)
foreach(js ${ta_pre_js})
  target_link_options(trail-arena-site PRIVATE "SHELL:--pre-js ${js}")
endforeach()
target_link_options(trail-arena-site PRIVATE -lidbfs.js)

# The font: Latin, the punctuation and symbols our texts use and all of Hangul, about a fifth of
# the whole. A cut-down font is a modified version under its licence, so it has a name of its own.
set(ta_ui_font_subset ${CMAKE_BINARY_DIR}/fonts/TrailArenaGothic.ttf)
file(GLOB_RECURSE ta_text_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h)
add_custom_command(OUTPUT ${ta_ui_font_subset}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
  COMMAND ${TA_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/subset_font.py ${TA_UI_FONT} ${ta_ui_font_subset}
          "Trail Arena Gothic" ${ta_text_sources}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/subset_font.py ${TA_UI_FONT} ${ta_text_sources}
  COMMENT "Cutting the UI font down to the characters the game shows")
add_custom_target(ui_font_subset DEPENDS ${ta_ui_font_subset})
add_dependencies(trail-arena-site ui_font_subset)
target_link_options(trail-arena-site PRIVATE "SHELL:--preload-file ${ta_ui_font_subset}@/trail-arena/fonts/TrailArenaGothic.ttf")
set_property(TARGET trail-arena-site APPEND PROPERTY LINK_DEPENDS ${ta_pre_js} ${ta_ui_font_subset})

# The icons, drawn by the same drawer as the desktop's, run under node.
add_executable(draw_icon_node ${PROJECT_SOURCE_DIR}/install/draw_icon.cpp ${PROJECT_SOURCE_DIR}/web/stb_image_write.cpp)
target_include_directories(draw_icon_node SYSTEM PRIVATE ${ta_web_include}/stb)
target_link_libraries(draw_icon_node PRIVATE ta_warnings)
target_link_options(draw_icon_node PRIVATE ${ta_node_link})
set(ta_icons)
foreach(size 192 512)
  list(APPEND ta_icons ${site}/icons/${size}.png)
endforeach()
add_custom_command(OUTPUT ${ta_icons}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:draw_icon_node> ${CMAKE_CURRENT_BINARY_DIR}/icons 192 512
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/icons/192x192/apps/trail-arena.png ${site}/icons/192.png
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/icons/512x512/apps/trail-arena.png ${site}/icons/512.png
  DEPENDS draw_icon_node
  COMMENT "Drawing the page's icons")

# The manifest and the font's licence, beside the page.
set(ta_app_files)
foreach(pair "manifest.webmanifest=${CMAKE_CURRENT_SOURCE_DIR}/manifest.webmanifest"
             "font-licence.txt=/usr/share/doc/fonts-nanum/copyright")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 from)
  add_custom_command(OUTPUT ${site}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${from} ${site}/${name} DEPENDS ${from})
  list(APPEND ta_app_files ${site}/${name})
endforeach()

# The service worker caches every file of the site under a name made from their contents, so any
# change is a new build that replaces the old one whole.
set(ta_cached index.html page.js trail-arena.js trail-arena.wasm trail-arena.data manifest.webmanifest
    icons/192.png icons/512.png)
set(ta_cached_paths)
foreach(f ${ta_cached})
  list(APPEND ta_cached_paths ${site}/${f})
endforeach()
add_custom_command(OUTPUT ${site}/service-worker.js
  COMMAND ${TA_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/stamp_service_worker.py
          ${CMAKE_CURRENT_SOURCE_DIR}/service-worker.js ${site} ${ta_cached}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/service-worker.js ${CMAKE_CURRENT_SOURCE_DIR}/stamp_service_worker.py
          ${ta_icons} ${ta_app_files} trail-arena-site site_page $<TARGET_FILE:trail-arena-site>
  COMMENT "Stamping the service worker with the build")
add_custom_target(site_app ALL DEPENDS ${site}/service-worker.js)
