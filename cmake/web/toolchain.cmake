# Builds with Debian's emscripten through a config, a cache and ports of this build folder's own:
# the packaged config freezes a cache that is read-only, and the SDL2 port would be downloaded at
# every compile that names it. Every emscripten tool is called through a small wrapper here that
# sets that up, so a plain `cmake --build` works from any shell.
set(TA_EMSCRIPTEN_ROOT "/usr/share/emscripten" CACHE PATH "Emscripten's own folder (Debian's package)")
set(TA_THIRD_PARTY_DIR "" CACHE PATH "Local snapshots of the pinned third-party sources, when upstream cannot be reached")

if(NOT CMAKE_CXX_COMPILER)   # first configure only; try_compile projects reuse the wrappers
  set(em ${CMAKE_BINARY_DIR}/emscripten)
  if(NOT EXISTS ${TA_EMSCRIPTEN_ROOT}/emcc.py)
    message(FATAL_ERROR "emscripten not found in ${TA_EMSCRIPTEN_ROOT} (run scripts/setup --web)")
  endif()
  # The cache: a tree of links into the packaged one (its prebuilt system libraries), which the
  # compiler may add to (ports, libraries it builds on first use).
  if(NOT EXISTS ${em}/cache/sysroot_install.stamp)
    file(MAKE_DIRECTORY ${em})
    execute_process(COMMAND cp -rs ${TA_EMSCRIPTEN_ROOT}/cache/. ${em}/cache RESULT_VARIABLE copied)
    if(copied)
      message(FATAL_ERROR "cannot seed the emscripten cache from ${TA_EMSCRIPTEN_ROOT}/cache")
    endif()
    file(REMOVE ${em}/cache/cache.lock)
  endif()
  file(READ ${TA_EMSCRIPTEN_ROOT}/.emscripten config)
  string(REGEX REPLACE "FROZEN_CACHE *= *True" "FROZEN_CACHE = False" config "${config}")
  string(APPEND config "\nCACHE = '${em}/cache'\n")
  file(WRITE ${em}/config "${config}")

  set(ports "")
  if(TA_THIRD_PARTY_DIR)
    set(sdl ${TA_THIRD_PARTY_DIR}/SDL-release-2.0.20.tar.gz)
    if(NOT EXISTS ${sdl})
      message(FATAL_ERROR "${sdl} is missing")
    endif()
    if(NOT EXISTS ${em}/ports/SDL-release-2.0.20)
      file(ARCHIVE_EXTRACT INPUT ${sdl} DESTINATION ${em}/ports)
    endif()
    set(ports "export EMCC_LOCAL_PORTS=sdl2=${em}/ports/SDL-release-2.0.20\n")
  endif()
  foreach(tool emcc em++ emar emranlib)
    file(WRITE ${em}/bin/${tool} "#!/bin/sh
export EM_CONFIG='${em}/config'
export NODE_PATH=/usr/share/nodejs
${ports}exec python3 '${TA_EMSCRIPTEN_ROOT}/${tool}.py' \"$@\"
")
    file(CHMOD ${em}/bin/${tool} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
  # Build steps run the wasm tools under node, with the host's files.
  file(WRITE ${em}/bin/node "#!/bin/sh
exec node --no-experimental-fetch \"$@\"
")
  file(CHMOD ${em}/bin/node PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_C_COMPILER ${em}/bin/emcc CACHE FILEPATH "")
  set(CMAKE_CXX_COMPILER ${em}/bin/em++ CACHE FILEPATH "")
  set(CMAKE_AR ${em}/bin/emar CACHE FILEPATH "")
  set(CMAKE_RANLIB ${em}/bin/emranlib CACHE FILEPATH "")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${em}/bin/node CACHE FILEPATH "")
endif()

set(EMSCRIPTEN_ROOT_PATH ${TA_EMSCRIPTEN_ROOT})
include(${TA_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
