# The web page, built with Emscripten (scripts/web): the game's libraries, the browser's host and
# the headless one (for the page's repeatable runs), linked into one program, packed into the
# page's files in <build>/page: brimfrost.html, brimfrost.wasm and brimfrost.js, the service worker,
# the manifest and the icons (see apps/brimfrost-web/pack.mjs).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "BRIMFROST_WEB builds with Emscripten: configure with emcmake cmake, as scripts/web does")
endif()

# The error trap catches the game's C++ exceptions, so they must be caught in the browser too.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

find_program(BRIMFROST_NODE NAMES node nodejs REQUIRED)
# Debian's Emscripten runs its linker's helpers on Debian's Node.js modules (acorn).
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

function(brimfrost_web_page)
  add_executable(brimfrost-web
    apps/brimfrost-web/main.cpp
    apps/brimfrost-web/page_host.cpp
    apps/brimfrost-web/page_options.cpp
    apps/common/command_line.cpp)
  target_include_directories(brimfrost-web PRIVATE apps/brimfrost-web apps/common)
  target_link_libraries(brimfrost-web PRIVATE brimfrost_game brimfrost_host_web brimfrost_host_headless
    brimfrost_host_replay)
  set(glue_dir ${CMAKE_BINARY_DIR}/program)
  set_target_properties(brimfrost-web PROPERTIES
    OUTPUT_NAME brimfrost
    SUFFIX .js
    RUNTIME_OUTPUT_DIRECTORY ${glue_dir})
  # ASYNCIFY lets the game's blocking loop hand control to the browser at each picture and in
  # every wait; the page loads the program itself (Module.instantiateWasm), the page's script
  # needs malloc for the strings and bytes it hands the program, and FS for the recording.
  target_link_options(brimfrost-web PRIVATE
    -sASYNCIFY
    -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH
    -sENVIRONMENT=web
    -sEXPORTED_FUNCTIONS=_main,_malloc
    -sEXPORTED_RUNTIME_METHODS=FS)

  set(page_dir ${CMAKE_BINARY_DIR}/page)
  set(page_files ${page_dir}/brimfrost.html ${page_dir}/brimfrost.js ${page_dir}/brimfrost.wasm
    ${page_dir}/brimfrost-sw.js ${page_dir}/brimfrost.webmanifest)
  # The icon is the desktop's, drawn by the native build's brimfrost-icon (scripts/web passes it).
  if(NOT BRIMFROST_ICON_PROGRAM)
    message(FATAL_ERROR "the page's icon needs BRIMFROST_ICON_PROGRAM, a native build's brimfrost-icon")
  endif()
  set(icon_files ${page_dir}/brimfrost-192.png ${page_dir}/brimfrost-512.png)
  add_custom_command(OUTPUT ${icon_files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${page_dir}
    COMMAND ${BRIMFROST_ICON_PROGRAM} ${page_dir}/brimfrost-192.png 192
    COMMAND ${BRIMFROST_ICON_PROGRAM} ${page_dir}/brimfrost-512.png 512
    DEPENDS ${BRIMFROST_ICON_PROGRAM}
    COMMENT "Drawing the page's icons"
    VERBATIM)
  add_custom_command(OUTPUT ${page_files}
    COMMAND ${BRIMFROST_NODE} ${CMAKE_SOURCE_DIR}/apps/brimfrost-web/pack.mjs
      ${CMAKE_SOURCE_DIR}/apps/brimfrost-web/page.html ${glue_dir}/brimfrost.js ${glue_dir}/brimfrost.wasm
      ${page_dir}
    DEPENDS brimfrost-web apps/brimfrost-web/page.html apps/brimfrost-web/pack.mjs
    COMMENT "Packing the page into ${page_dir}"
    VERBATIM)
  add_custom_target(brimfrost-page ALL DEPENDS ${page_files} ${icon_files})
endfunction()
