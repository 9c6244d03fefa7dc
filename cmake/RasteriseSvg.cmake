# Rasterises one SVG with rsvg-convert through a cache of earlier results, run as
#   cmake -DRSVG=<rsvg-convert> -DSVG=<in.svg> -DPNG=<out.png> -DCACHE=<folder>
#         [-DSIZE=<w>x<h>] -P RasteriseSvg.cmake
# The cache holds one PNG per SHA-256 of the SVG's bytes and the rasteriser's arguments,
# so a clean build (or a switch back to older art) copies the images instead of
# drawing them again; filtered scenes take librsvg seconds each. A cache entry is
# written under a temporary name and renamed, so parallel commands never see half a file.
foreach(required RSVG SVG PNG CACHE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "RasteriseSvg: ${required} is not given")
  endif()
endforeach()
if(NOT EXISTS ${SVG})
  message(FATAL_ERROR "RasteriseSvg: no such SVG: ${SVG}")
endif()
set(args)
if(DEFINED SIZE AND NOT SIZE STREQUAL "")
  string(REPLACE "x" ";" wh ${SIZE})
  list(GET wh 0 w)
  list(GET wh 1 h)
  list(APPEND args -w ${w} -h ${h})
endif()
file(SHA256 ${SVG} svg_digest)
string(SHA256 key "${svg_digest} ${args}")
set(entry ${CACHE}/${key}.png)
get_filename_component(out_dir ${PNG} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir} ${CACHE})
if(NOT EXISTS ${entry})
  string(RANDOM LENGTH 8 tag)
  set(fresh ${CACHE}/${key}.${tag}.tmp)
  execute_process(COMMAND ${RSVG} ${args} -o ${fresh} ${SVG} RESULT_VARIABLE failed ERROR_VARIABLE why)
  if(failed)
    file(REMOVE ${fresh})
    message(FATAL_ERROR "RasteriseSvg: rsvg-convert failed on ${SVG}: ${why}")
  endif()
  file(RENAME ${fresh} ${entry})
endif()
file(COPY_FILE ${entry} ${PNG} ONLY_IF_DIFFERENT)
