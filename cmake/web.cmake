# The web page, built with Emscripten (scripts/web): the game's libraries, the browser's host and
# the headless one (for the page's repeatable runs), linked into one program, packed into the
# page's three files in <build>/page: brimfrost.html, brimfrost.wasm and brimfrost.js (see apps/brimfrost-web/pack.mjs).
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
    apps/brimfrost-web/page_options.cpp
    apps/common/command_line.cpp)
  target_include_directories(brimfrost-web PRIVATE apps/brimfrost-web apps/common)
  target_link_libraries(brimfrost-web PRIVATE brimfrost_game brimfrost_host_web brimfrost_host_headless)
  set(glue_dir ${CMAKE_BINARY_DIR}/program)
  set_target_properties(brimfrost-web PROPERTIES
    OUTPUT_NAME brimfrost
    SUFFIX .js
    RUNTIME_OUTPUT_DIRECTORY ${glue_dir})
  # ASYNCIFY lets the game's blocking loop hand control to the browser at each picture and in
  # every wait; the page loads the program itself (Module.instantiateWasm), and the page's
  # script needs malloc for the strings it hands the program.
  target_link_options(brimfrost-web PRIVATE
    -sASYNCIFY
    -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH
    -sENVIRONMENT=web
    -sEXPORTED_FUNCTIONS=_main,_malloc)

  set(page_dir ${CMAKE_BINARY_DIR}/page)
  set(page_files ${page_dir}/brimfrost.html ${page_dir}/brimfrost.js ${page_dir}/brimfrost.wasm)
  add_custom_command(OUTPUT ${page_files}
    COMMAND ${BRIMFROST_NODE} ${CMAKE_SOURCE_DIR}/apps/brimfrost-web/pack.mjs
      ${CMAKE_SOURCE_DIR}/apps/brimfrost-web/page.html ${glue_dir}/brimfrost.js ${glue_dir}/brimfrost.wasm
      ${page_dir}
    DEPENDS brimfrost-web apps/brimfrost-web/page.html apps/brimfrost-web/pack.mjs
    COMMENT "Packing the page into ${page_dir}"
    VERBATIM)
  add_custom_target(brimfrost-page ALL DEPENDS ${page_files})
endfunction()
