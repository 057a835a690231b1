# The page around a web program: drumkit_web_page(TARGET t DIR page_dir ICONS icon_dir
#                                                 [FILES extra.js ...])
# links TARGET as DIR/index.html with the page's shell, and after every link (or change of a
# page file or an extra file) completes DIR with the style, script, manifest, icons,
# the extra files and the service worker that lists them all (web/page/finish_page.py).
# DIR holds the page only, since the service worker keeps every file in it.
set(DRUMKIT_WEB_PAGE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(drumkit_web_page)
  cmake_parse_arguments(PAGE "" "TARGET;DIR;ICONS" "FILES" ${ARGN})
  set(src ${DRUMKIT_WEB_PAGE_DIR})
  set_target_properties(${PAGE_TARGET} PROPERTIES
    OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${PAGE_DIR})
  # MINIFY_HTML=0: this emscripten's HTML minifier (run from -O1 up) passes its options to
  # htmlmin as a nested list and fails the link.
  target_link_options(${PAGE_TARGET} PRIVATE "--shell-file=${src}/shell.html" "-sMINIFY_HTML=0")
  set_property(TARGET ${PAGE_TARGET} APPEND PROPERTY LINK_DEPENDS ${src}/shell.html)

  set(copies)
  foreach(f ${PAGE_FILES})
    list(APPEND copies --copy ${f})
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${PAGE_TARGET}-page.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND python3 ${src}/finish_page.py ${PAGE_DIR} --icons ${PAGE_ICONS} ${copies}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${PAGE_TARGET} ${src}/finish_page.py ${src}/page.css ${src}/page.js
            ${src}/manifest.webmanifest ${src}/sw.js ${PAGE_FILES}
    COMMENT "Completing the page in ${PAGE_DIR}: icons, manifest, service worker"
    VERBATIM)
  add_custom_target(${PAGE_TARGET}_page ALL DEPENDS ${stamp})
endfunction()
