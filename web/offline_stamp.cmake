# Writes the page's service worker from web/service-worker.js with the list of the page's
# files and a stamp of their contents and the worker's own, so any change to the page makes
# a new worker, and an unchanged page leaves the worker's file as it was.
#   cmake -DPAGE_DIR=build-web/page -DWORKER=web/service-worker.js -P offline_stamp.cmake
set(worker_name service-worker.js)
get_filename_component(PAGE_DIR ${PAGE_DIR} ABSOLUTE)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${PAGE_DIR} ${PAGE_DIR}/*)
list(REMOVE_ITEM files ${worker_name})
list(SORT files)
set(contents "")
set(quoted "")
foreach(file IN LISTS files)
  file(SHA256 ${PAGE_DIR}/${file} digest)
  string(APPEND contents "${file} ${digest}\n")
  list(APPEND quoted "\n  '${file}'")
endforeach()
file(SHA256 ${WORKER} digest)
string(APPEND contents "${worker_name} ${digest}\n")  # a change to the worker alone is a new version too
string(SHA256 stamp "${contents}")
string(SUBSTRING ${stamp} 0 16 NOVA_PAGE_VERSION)
list(JOIN quoted "," NOVA_PAGE_FILES)
string(APPEND NOVA_PAGE_FILES "\n")
configure_file(${WORKER} ${PAGE_DIR}/${worker_name} @ONLY)
