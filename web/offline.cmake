# The page as an app that plays offline: its manifest, its icons, the committed demos beside
# it, and the service worker that keeps all of them (web/service-worker.js). Included by
# web/page.cmake once the page's own files are there.

foreach(file manifest.webmanifest offline.js)
  configure_file(web/${file} ${NOVA_PAGE_DIR}/${file} COPYONLY)
endforeach()
file(GLOB NOVA_COMMITTED_DEMOS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demos/*.demo)
foreach(demo IN LISTS NOVA_COMMITTED_DEMOS)
  get_filename_component(name ${demo} NAME)
  configure_file(${demo} ${NOVA_PAGE_DIR}/demos/${name} COPYONLY)
endforeach()

# The icons: the logo drawn by the game's own renderer (app_icon.h), by a tool built here
# with Emscripten as the page is and run by node, so no compiler of the machine's own is needed.
find_program(NOVA_NODE NAMES node nodejs REQUIRED)
add_executable(nova-page-icons tools/page_icons.cpp)
target_link_libraries(nova-page-icons PRIVATE nova_pixels)
target_link_options(nova-page-icons PRIVATE -sENVIRONMENT=node -sNODERAWFS -sALLOW_MEMORY_GROWTH
  -sSINGLE_FILE)  # node's own fetch cannot load a .wasm file beside the script
set_target_properties(nova-page-icons PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
get_target_property(launcher nova-page CXX_LINKER_LAUNCHER)
if(launcher)
  set_target_properties(nova-page-icons PROPERTIES CXX_LINKER_LAUNCHER "${launcher}")
endif()
set(NOVA_PAGE_ICONS_MADE ${CMAKE_BINARY_DIR}/page-icons.stamp)
add_custom_command(OUTPUT ${NOVA_PAGE_ICONS_MADE}
  COMMAND ${NOVA_NODE} $<TARGET_FILE:nova-page-icons> ${NOVA_PAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${NOVA_PAGE_ICONS_MADE}
  DEPENDS nova-page-icons
  COMMENT "Drawing the page's icons")
add_custom_target(nova-page-icons-made ALL DEPENDS ${NOVA_PAGE_ICONS_MADE})

# The worker is written anew at every build, after everything else in the page's folder;
# its file changes only when a file of the page does.
add_custom_target(nova-page-worker ALL
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${NOVA_PAGE_DIR} -DWORKER=${CMAKE_SOURCE_DIR}/web/service-worker.js
          -P ${CMAKE_SOURCE_DIR}/web/offline_stamp.cmake
  BYPRODUCTS ${NOVA_PAGE_DIR}/service-worker.js
  COMMENT "Stamping the page's service worker")
add_dependencies(nova-page-worker nova-page nova-page-icons-made)
