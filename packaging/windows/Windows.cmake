# The Windows build: trazo.exe and the headless programs (trazo-verify, trazo-robot), cross-compiled
# with MinGW-w64 (packaging/windows/mingw-w64.cmake) against SDL2, libjpeg-turbo and libxmp that
# scripts/lib/windows-libs.sh built, static, into TRAZO_WIN_PREFIX. Every program is linked statically
# (C and C++ runtime, threads): a player needs nothing beside trazo.exe but the archives.
enable_language(RC)
set(TRAZO_WIN_PREFIX "" CACHE PATH "Where scripts/lib/windows-libs.sh put the Windows libraries")
set(TRAZO_WIN_ICON "" CACHE FILEPATH "The program's icon (.ico), drawn by makedata --icons")
if(NOT TRAZO_WIN_PREFIX OR NOT EXISTS ${TRAZO_WIN_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "No Windows libraries in TRAZO_WIN_PREFIX: build with scripts/windows.sh")
endif()
foreach(lib SDL2 XMP JPEG)
  add_library(win_${lib} STATIC IMPORTED)
endforeach()
# SDL's own list of the Windows system libraries it calls.
set_target_properties(win_SDL2 PROPERTIES IMPORTED_LOCATION ${TRAZO_WIN_PREFIX}/lib/libSDL2.a
  INTERFACE_INCLUDE_DIRECTORIES ${TRAZO_WIN_PREFIX}/include/SDL2
  INTERFACE_COMPILE_DEFINITIONS SDL_MAIN_HANDLED
  INTERFACE_LINK_LIBRARIES "m;kernel32;user32;gdi32;winmm;imm32;ole32;oleaut32;version;uuid;advapi32;setupapi;shell32;dinput8")
set_target_properties(win_XMP PROPERTIES IMPORTED_LOCATION ${TRAZO_WIN_PREFIX}/lib/libxmp.a
  INTERFACE_INCLUDE_DIRECTORIES ${TRAZO_WIN_PREFIX}/include
  INTERFACE_COMPILE_DEFINITIONS BUILDING_STATIC)  # this libxmp's word for a static library
set_target_properties(win_JPEG PROPERTIES IMPORTED_LOCATION ${TRAZO_WIN_PREFIX}/lib/libjpeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${TRAZO_WIN_PREFIX}/include)
add_library(PkgConfig::SDL2 ALIAS win_SDL2)
add_library(PkgConfig::XMP ALIAS win_XMP)
add_library(JPEG::JPEG ALIAS win_JPEG)
set(TRAZO_TESTS OFF)
set(TRAZO_BENCHMARKS OFF)
# Stripped, and no link time in the programs' headers: one commit builds the same bytes.
add_link_options(-static -s -Wl,--no-insert-timestamp)

# The platform's Windows folders: src/platform/windows/ goes into the game's library (in place of
# the POSIX one), the desktop and src/platform/windows/sdl/ into the SDL back end.
set(TRAZO_SYSTEM_FOLDERS platform/windows)
set(TRAZO_SDL_TARGET_FOLDERS platform/desktop platform/windows/sdl)

# trazo.exe: a windowed program (no console of its own); the checker and the robot beside it,
# console programs. Each has the icon, version information and manifest.
function(trazo_windows_resources target description)
  set(TRAZO_ICON_PATH ${TRAZO_WIN_ICON})
  set(TRAZO_MANIFEST ${CMAKE_SOURCE_DIR}/packaging/windows/trazo.manifest)
  set(TRAZO_RC_NAME ${target})
  set(TRAZO_RC_DESCRIPTION ${description})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/trazo.rc.in
                 ${CMAKE_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/${target}.rc)
endfunction()
function(trazo_windows_programs)
  trazo_windows_resources(trazo "Trazo, a territory-claiming arcade game")
  target_link_options(trazo PRIVATE -mwindows)
  # The wide-character file calls, known folders and the command line need these.
  target_link_libraries(trazo_game PUBLIC shell32 ole32)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tools/verify ${CMAKE_BINARY_DIR}/tools/verify)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tools/robot ${CMAKE_BINARY_DIR}/tools/robot)
  trazo_windows_resources(trazo-verify "Trazo's checker of recorded games")
  trazo_windows_resources(trazo-robot "Trazo's robot player")
endfunction()
