# The page: the game compiled to WebAssembly with Emscripten, and the files a web server
# hands out with it. Built by
#   emcmake cmake -S . -B build-web -G Ninja && cmake --build build-web
# into build-web/page/.

set(NOVA_PAGE_DIR ${CMAKE_BINARY_DIR}/page)

# page/: the page's front-end and its sound through Web Audio; its keys are built for
# every build (CMakeLists.txt). The page's main is with the other entry points, in run/.
add_library(nova_page STATIC
  src/platform/page/page_audio.cpp
  src/platform/page/page_front_end.cpp)
target_link_libraries(nova_page PUBLIC nova_live nova_pixels nova_page_keys)
add_executable(nova-page src/platform/run/page_main.cpp)
target_link_libraries(nova-page PRIVATE nova_page nova_command_line)
set_target_properties(nova-page PROPERTIES
  OUTPUT_NAME nova-gate
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${NOVA_PAGE_DIR})
target_link_options(nova-page PRIVATE
  # The game's waits (pauses, key waits, tune waits) sleep; Asyncify turns each sleep into
  # a return to the browser and back, so the game code stays as it is.
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH
  -sENVIRONMENT=web
  -sMODULARIZE
  -sEXPORT_NAME=createNovaGate
  -sINVOKE_RUN=0
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  -sEXPORTED_RUNTIME_METHODS=[callMain,FS,stringToUTF8,lengthBytesUTF8,UTF8ToString]
  -sFORCE_FILESYSTEM
  # A smaller download: the link optimizes for size (the code is compiled at -O2, since
  # Asyncify's copies of the less inlined code at -Os and -Oz came out larger), and the
  # small allocator does, as the game allocates little once running.
  -Oz
  -sMALLOC=emmalloc
  # The script hands the module its hooks, print and printErr only, and every browser that
  # has an AudioWorklet decodes text itself.
  -sINCOMING_MODULE_JS_API=[print,printErr]
  -sTEXTDECODER=2)

# Asyncify instruments every function that might be beneath a sleep when it unwinds; since
# any virtual call or call that may throw might lead to one, it takes in most of the
# program. These never are, so they are left as they are (a smaller download): the C and
# C++ libraries' own work, reading and writing demos, the command line and setting a run
# up (no wait in them), drawing on the canvas and the pause menu and reading the pad, and
# the functions the page's script calls, which it calls while the game sleeps. A function
# listed here that does reach a sleep breaks the page, so list only what cannot: names as
# the WebAssembly names them, `*` any text, brackets balanced.
set(NOVA_PAGE_NEVER_ASLEEP
  # the libraries
  "operator new*" "__cxxabiv1::*" "__dynamic_cast" "std::terminate*" "std::logic_error*"
  "std::__2::__throw_*" "byn$mgfn-shared$std::__2::__throw*" "std::__2::__do_message*"
  "std::__2::basic_string*" "std::__2::mutex*" "std::__2::__function::__value_func*swap*"
  "printf_core" "fmt_fp" "__vfprintf_internal" "out" "*printf" "__fwritex" "fflush" "fclose"
  "__ftello_unlocked"
  # demos, runs and the command line
  "nova::parseDemo*" "nova::loadDemoFile*" "nova::(anonymous namespace)::buildScript*"
  "nova::(anonymous namespace)::ScriptBuilder::*" "nova::DemoScript::*" "nova::parsePollToken*"
  "nova::DemoWriter::*" "nova::Recording::*" "nova::(anonymous namespace)::lastNameOfLinks*"
  "nova::replayTimeline*" "nova::howFarItGot*" "nova::HeadlessRig::*" "nova::speedText*"
  "nova::printable*" "nova::parseCommandLine*" "nova::(anonymous namespace)::numberValue*"
  "nova::liveOptionsFor*" "nova::(anonymous namespace)::LiveRun::LiveRun*"
  # the canvas, the pause menu (drawn over a copy of the screen that nothing watches), the pad
  "nova::ShownCells::*" "nova::PageFrontEnd::draw*" "nova::PauseMenu::*" "nova::PadReader::*"
  "nova::addPadPresses*" "nova::padCard*" "nova::padKeys*"
  # called by the page's script
  "nova_page_*")
list(JOIN NOVA_PAGE_NEVER_ASLEEP "\n" never_asleep)
set(never_asleep_file ${CMAKE_BINARY_DIR}/never_asleep.txt)
file(CONFIGURE OUTPUT ${never_asleep_file} CONTENT "${never_asleep}\n" @ONLY)
target_link_options(nova-page PRIVATE -sASYNCIFY_REMOVE=@${never_asleep_file})
set_property(TARGET nova-page APPEND PROPERTY LINK_DEPENDS ${never_asleep_file})
# With the checks, Asyncify traps when a sleep unwinds through a function left out, so the
# browser checks played on such a page find a wrong entry in the list above.
option(NOVA_PAGE_CHECKED "Build the page with Emscripten's checks, Asyncify's included" OFF)
if(NOVA_PAGE_CHECKED)
  target_link_options(nova-page PRIVATE -sASSERTIONS)
endif()

# Debian's Emscripten runs its JavaScript optimizer with whatever `node` is on the path;
# one that is not Debian's own does not look where Debian keeps the optimizer's modules.
if(EXISTS /usr/share/nodejs)
  set_target_properties(nova-page PROPERTIES
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
endif()

foreach(file index.html page.js page_store.js touch.js pad.js share.js position_bar.js page.css sound_worklet.js)
  configure_file(web/${file} ${NOVA_PAGE_DIR}/${file} COPYONLY)
endforeach()
include(web/offline.cmake)
