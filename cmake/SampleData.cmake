# The sample game's data folder, made from data-src/ at build time (target sample_data,
# part of ALL): SVG art rasterised with rsvg-convert (librsvg2-bin), the scene layers cut
# into objects by tools/objs_data, the level markings written by tools/level_marking, the
# scene animations by tools/a3d_anim, the sounds and music by tools/sound_synth,
# the VP8 clips by tools/video_clip, the image fonts by tools/image_font, and
# the XML copied into the layout the game reads. The result is ${CMAKE_BINARY_DIR}/data,
# the resource list copied beside them, and the same files packed into
# ${CMAKE_BINARY_DIR}/main.pak by tools/pak_packer.

find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(WARNING "rsvg-convert not found (package librsvg2-bin): the sample data is not built")
  return()
endif()

set(KORVO_DATA_SRC ${CMAKE_SOURCE_DIR}/data-src)
set(KORVO_DATA_DIR ${CMAKE_BINARY_DIR}/data CACHE INTERNAL "the built sample data")
set(work ${CMAKE_BINARY_DIR}/data-work)
set(objects_images ${KORVO_DATA_DIR}/Gui/Objects)
set(levels_dir ${KORVO_DATA_DIR}/Logic/levels)
set(outputs)
# Rasterised images are kept by the SHA-256 of their SVG and the rasteriser's arguments
# (cmake/RasteriseSvg.cmake), so a clean build of the data copies what an earlier one drew.
set(svg_cache ${CMAKE_BINARY_DIR}/svg-cache)
set(rasterise ${CMAKE_COMMAND} -DRSVG=${RSVG_CONVERT} -DCACHE=${svg_cache})
set(rasterise_script ${CMAKE_SOURCE_DIR}/cmake/RasteriseSvg.cmake)
# One picture drawn from its SVG at build time: at the size the SVG gives, or at the third
# argument's WIDTHxHEIGHT.
function(rasterise_svg svg png)
  set(size)
  if(ARGC GREATER 2)
    set(size -DSIZE=${ARGV2})
  endif()
  add_custom_command(OUTPUT ${png}
    COMMAND ${rasterise} -DSVG=${svg} -DPNG=${png} ${size} -P ${rasterise_script}
    DEPENDS ${svg} ${rasterise_script} VERBATIM)
endfunction()

# The catalogue and the levels share one "Logic" folder; the readers find it under any
# case. A "logic" folder left by an older build would be found first (an exact match
# wins), so it goes. The listing tells it apart from "Logic" on any file system.
file(GLOB data_top_folders LIST_DIRECTORIES true RELATIVE ${KORVO_DATA_DIR} ${KORVO_DATA_DIR}/*)
if("logic" IN_LIST data_top_folders)
  file(REMOVE_RECURSE ${KORVO_DATA_DIR}/logic)
endif()

# ---- object art: the image, its icon and its part picture --------------------------------
file(GLOB object_svgs CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/objects/*.svg)
foreach(svg IN LISTS object_svgs)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${objects_images}/${name}.png)
  set(icon ${objects_images}/Representations/Icons/${name}.png)
  set(part ${objects_images}/Representations/Parts/${name}.png)
  # Three commands, so that Ninja draws them side by side.
  rasterise_svg(${svg} ${png})
  rasterise_svg(${svg} ${icon} 48x48)
  rasterise_svg(${svg} ${part} 32x32)
  list(APPEND outputs ${png} ${icon} ${part})
endforeach()

# ---- scenes: layer images in three groups ------------------------------------------------
# back: plane 1 (behind everything); props: plane 0 under the hidden objects; front: plane 0
# over them. Each layer covers the whole screen and is cut to its visible pixels.
set(scene_groups "back:1:0" "props:0:1" "front:0:60")
file(GLOB scene_dirs LIST_DIRECTORIES true ${KORVO_DATA_SRC}/scenes/*)
foreach(dir IN LISTS scene_dirs)
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(scene ${dir} NAME)
  set(args_${scene})
  set(pngs_${scene})
  foreach(group IN LISTS scene_groups)
    string(REPLACE ":" ";" parts ${group})
    list(GET parts 0 folder)
    list(GET parts 1 plane)
    list(GET parts 2 level)
    file(GLOB layers CONFIGURE_DEPENDS ${dir}/${folder}/*.svg)
    if(NOT layers)
      continue()
    endif()
    list(APPEND args_${scene} --plane ${plane} --level ${level})
    foreach(svg IN LISTS layers)
      get_filename_component(name ${svg} NAME_WE)
      set(png ${work}/scenes/${scene}/${folder}/${name}.png)
      rasterise_svg(${svg} ${png})
      list(APPEND args_${scene} ${png})
      list(APPEND pngs_${scene} ${png})
    endforeach()
  endforeach()
  # The scene's cut images, written once; the levels below only read the layers.
  set(stamp ${work}/scenes/${scene}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND $<TARGET_FILE:objs_data> --prefix ${scene} --images ${objects_images}
            --objs ${work}/scenes/${scene}_objs.xml --shadows ${work}/scenes/${scene}_shadows.xml
            ${args_${scene}}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS objs_data ${pngs_${scene}} VERBATIM)
  list(APPEND outputs ${stamp})
endforeach()

# ---- levels: description, own lists and marking ---------------------------------------
file(GLOB level_sources CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/levels/*/*.xml)
foreach(source IN LISTS level_sources)
  get_filename_component(name ${source} NAME_WE)
  if(name MATCHES "_marking$")
    continue()
  endif()
  get_filename_component(folder ${source} DIRECTORY)
  get_filename_component(scene ${folder} NAME)
  # A level that a story dialog plays over lies in "dialogs/" and is named after the
  # scene whose art it shows.
  set(art ${scene})
  if(scene STREQUAL "dialogs")
    set(art ${name})
  endif()
  set(marking_src ${folder}/${name}_marking.xml)
  set(base ${levels_dir}/${scene}/${name})
  set(places ${work}/levels/${scene}/${name}_marking.xml)
  add_custom_command(OUTPUT ${base}.xml
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${base}.xml
    DEPENDS ${source} VERBATIM)
  list(APPEND outputs ${base}.xml)
  if(NOT EXISTS ${marking_src})
    continue()
  endif()
  add_custom_command(OUTPUT ${base}_objs.xml ${base}_shadows.xml ${places} ${base}_surfaces.xml
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work}/levels/${scene}
    COMMAND $<TARGET_FILE:objs_data> --prefix ${art} --images ${objects_images} --no-images --scenery
            --objs ${base}_objs.xml --shadows ${base}_shadows.xml
            --marking-in ${marking_src} --marking-out ${places} --surfaces-out ${base}_surfaces.xml ${args_${art}}
    DEPENDS objs_data ${marking_src} ${pngs_${art}} VERBATIM)
  add_custom_command(OUTPUT ${base}.dat
    COMMAND $<TARGET_FILE:level_marking> ${places} ${base}.dat
    DEPENDS level_marking ${places} VERBATIM)
  list(APPEND outputs ${base}_objs.xml ${base}_shadows.xml ${base}_surfaces.xml ${base}.dat)
endforeach()

# ---- scene animations: written by tools/a3d_anim, their textures and cue sounds beside ----
file(GLOB animation_svgs CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/animations/*.svg)
foreach(svg IN LISTS animation_svgs)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${KORVO_DATA_DIR}/Gui/Animations/${name}.png)
  rasterise_svg(${svg} ${png})
  list(APPEND outputs ${png})
endforeach()
file(GLOB animation_sources CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/animations/*.xml)
foreach(source IN LISTS animation_sources)
  get_filename_component(name ${source} NAME_WE)
  set(a3d ${KORVO_DATA_DIR}/Gui/Animations/${name}.a3d)
  add_custom_command(OUTPUT ${a3d}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVO_DATA_DIR}/Gui/Animations
    COMMAND $<TARGET_FILE:a3d_anim> ${source} ${a3d}
    DEPENDS a3d_anim ${source} VERBATIM)
  list(APPEND outputs ${a3d})
endforeach()
# data-src/animations/main_menu/ is the main menu's background by day and by night:
# written to Gui/Screens/MainMenu/ with their textures beside them.
set(menu_anim_dir ${KORVO_DATA_DIR}/Gui/Screens/MainMenu)
file(GLOB menu_anim_svgs CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/animations/main_menu/*.svg)
foreach(svg IN LISTS menu_anim_svgs)
  get_filename_component(name ${svg} NAME_WE)
  rasterise_svg(${svg} ${menu_anim_dir}/${name}.png)
  list(APPEND outputs ${menu_anim_dir}/${name}.png)
endforeach()
file(GLOB menu_anim_sources CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/animations/main_menu/*.xml)
foreach(source IN LISTS menu_anim_sources)
  get_filename_component(name ${source} NAME_WE)
  add_custom_command(OUTPUT ${menu_anim_dir}/${name}.a3d
    COMMAND ${CMAKE_COMMAND} -E make_directory ${menu_anim_dir}
    COMMAND $<TARGET_FILE:a3d_anim> ${source} ${menu_anim_dir}/${name}.a3d
    DEPENDS a3d_anim ${source} VERBATIM)
  list(APPEND outputs ${menu_anim_dir}/${name}.a3d)
endforeach()


# The campaign's scene animations (its "animation_a3d" actions): each of data-src's
# level_actions/<name>/ becomes Gui/LevelsActions/AnimationsA3D/<name>/animation.a3d, its
# textures rasterised beside it.
file(GLOB level_action_dirs LIST_DIRECTORIES true ${KORVO_DATA_SRC}/level_actions/*)
foreach(dir IN LISTS level_action_dirs)
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(name ${dir} NAME)
  set(scene_dir ${KORVO_DATA_DIR}/Gui/LevelsActions/AnimationsA3D/${name})
  file(GLOB scene_svgs CONFIGURE_DEPENDS ${dir}/*.svg)
  foreach(svg IN LISTS scene_svgs)
    get_filename_component(texture ${svg} NAME_WE)
    rasterise_svg(${svg} ${scene_dir}/${texture}.png)
    list(APPEND outputs ${scene_dir}/${texture}.png)
  endforeach()
  add_custom_command(OUTPUT ${scene_dir}/animation.a3d
    COMMAND ${CMAKE_COMMAND} -E make_directory ${scene_dir}
    COMMAND $<TARGET_FILE:a3d_anim> ${dir}/animation.xml ${scene_dir}/animation.a3d
    DEPENDS a3d_anim ${dir}/animation.xml VERBATIM)
  list(APPEND outputs ${scene_dir}/animation.a3d)
endforeach()

# The game's loading screen plays its animation from a fixed place, with its textures beside.
set(load_a3d ${KORVO_DATA_DIR}/Gui/load_a3d)
add_custom_command(OUTPUT ${load_a3d}/loading.a3d ${load_a3d}/spinner.png ${load_a3d}/loading_bar.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${load_a3d}
  COMMAND $<TARGET_FILE:a3d_anim> ${KORVO_DATA_SRC}/animations/loading.xml ${load_a3d}/loading.a3d
  COMMAND ${CMAKE_COMMAND} -E copy ${KORVO_DATA_DIR}/Gui/Animations/spinner.png ${load_a3d}/spinner.png
  COMMAND ${CMAKE_COMMAND} -E copy ${KORVO_DATA_DIR}/Gui/Animations/loading_bar.png ${load_a3d}/loading_bar.png
  DEPENDS a3d_anim ${KORVO_DATA_SRC}/animations/loading.xml ${KORVO_DATA_DIR}/Gui/Animations/spinner.png
    ${KORVO_DATA_DIR}/Gui/Animations/loading_bar.png VERBATIM)
list(APPEND outputs ${load_a3d}/loading.a3d ${load_a3d}/spinner.png ${load_a3d}/loading_bar.png)

# The tip's loupe plays its animation from a fixed place, with its rim and the lens's
# stand-in picture (the game puts the scene on it) beside.
set(loupe_dir ${KORVO_DATA_DIR}/Gui/Game/Tip/Loupe)
foreach(name rim PRINTSCREEN)
  rasterise_svg(${KORVO_DATA_SRC}/tip_loupe/${name}.svg ${loupe_dir}/${name}.png)
  list(APPEND outputs ${loupe_dir}/${name}.png)
endforeach()
add_custom_command(OUTPUT ${loupe_dir}/animation.a3d
  COMMAND ${CMAKE_COMMAND} -E make_directory ${loupe_dir}
  COMMAND $<TARGET_FILE:a3d_anim> ${KORVO_DATA_SRC}/tip_loupe/animation.xml ${loupe_dir}/animation.a3d
  DEPENDS a3d_anim ${KORVO_DATA_SRC}/tip_loupe/animation.xml VERBATIM)
list(APPEND outputs ${loupe_dir}/animation.a3d)
# The start sounds of the loupe and of a tip's bursts, each the first of its variants.
foreach(pair "loupe_start:loupe" "stars_start:stars_by_contour")
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 source)
  list(GET pair 1 folder)
  set(ogg ${KORVO_DATA_DIR}/sound/game/Tip/${folder}/start_0.ogg)
  add_custom_command(OUTPUT ${ogg}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVO_DATA_DIR}/sound/game/Tip/${folder}
    COMMAND $<TARGET_FILE:sound_synth> ${KORVO_DATA_SRC}/tip_loupe/${source}.txt ${ogg}
    DEPENDS sound_synth ${KORVO_DATA_SRC}/tip_loupe/${source}.txt VERBATIM)
  list(APPEND outputs ${ogg})
endforeach()

# ---- sounds and music: note lists synthesised to Ogg Vorbis by tools/sound_synth ----------
# Sounds go to Sounds/, the music pieces and their playlist to Music/.
# The animations' cue sounds go beside the animations.
file(GLOB sound_sources CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/sounds/*.txt ${KORVO_DATA_SRC}/music/*.txt
     ${KORVO_DATA_SRC}/animations/*.txt ${KORVO_DATA_SRC}/sounds/game/*.txt ${KORVO_DATA_SRC}/sounds/level_button/*.txt
     ${KORVO_DATA_SRC}/sounds/game/*/*.txt ${KORVO_DATA_SRC}/sounds/game/MiniGames/*/*.txt)
foreach(source IN LISTS sound_sources)
  get_filename_component(name ${source} NAME_WE)
  get_filename_component(folder ${source} DIRECTORY)
  get_filename_component(kind ${folder} NAME)
  get_filename_component(parent ${folder} DIRECTORY)
  get_filename_component(parent ${parent} NAME)
  if(parent STREQUAL "MiniGames")
    # A mini-game's own sounds (sounds/game/MiniGames/CombinationLock: the lock's rollers,
    # RestorePlaces: the marks set).
    set(to ${KORVO_DATA_DIR}/sound/game/MiniGames/${kind})
  elseif(kind STREQUAL "music")
    set(to ${KORVO_DATA_DIR}/Music)
  elseif(kind STREQUAL "animations")
    set(to ${KORVO_DATA_DIR}/Gui/Animations)
  elseif(kind STREQUAL "level_button")
    # The campaign map's level buttons play their states' sounds from Gui/sound.
    set(to ${KORVO_DATA_DIR}/Gui/sound)
  elseif(parent STREQUAL "game")
    # A folder of the level's sounds played by one actor (sounds/game/Purse: the coins).
    set(to ${KORVO_DATA_DIR}/sound/game/${kind})
  elseif(kind STREQUAL "game")
    # The level screen's sounds, by the names the level plays them by.
    set(to ${KORVO_DATA_DIR}/sound/game)
  else()
    set(to ${KORVO_DATA_DIR}/Sounds)
  endif()
  if(name STREQUAL "playlist")
    add_custom_command(OUTPUT ${to}/${name}.txt
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${to}/${name}.txt
      DEPENDS ${source} VERBATIM)
    list(APPEND outputs ${to}/${name}.txt)
    continue()
  endif()
  add_custom_command(OUTPUT ${to}/${name}.ogg
    COMMAND ${CMAKE_COMMAND} -E make_directory ${to}
    COMMAND $<TARGET_FILE:sound_synth> ${source} ${to}/${name}.ogg
    DEPENDS sound_synth ${source} VERBATIM)
  list(APPEND outputs ${to}/${name}.ogg)
endforeach()

# Each level's ambience, by the level's name: which of the sounds above it plays, and how
# often (sounds/game/amb/*.xml, beside the sounds they name).
file(GLOB ambience_lists CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/sounds/game/amb/*.xml)
foreach(source IN LISTS ambience_lists)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${KORVO_DATA_DIR}/sound/game/amb/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${KORVO_DATA_DIR}/sound/game/amb/${name}
    DEPENDS ${source} VERBATIM)
  list(APPEND outputs ${KORVO_DATA_DIR}/sound/game/amb/${name})
endforeach()

# ---- videos: VP8 clips (with alpha companions) rendered by tools/video_clip --------------
# Each source holds the tool's arguments: size, frame count, rate and --alpha.
file(GLOB video_sources CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/videos/*.txt)
foreach(source IN LISTS video_sources)
  get_filename_component(name ${source} NAME_WE)
  file(READ ${source} video_args)
  separate_arguments(video_args UNIX_COMMAND "${video_args}")
  set(ivf ${KORVO_DATA_DIR}/Gui/Videos/${name}.ivf)
  set(ivf_outputs ${ivf})
  if("--alpha" IN_LIST video_args)
    list(APPEND ivf_outputs ${KORVO_DATA_DIR}/Gui/Videos/_${name}.ivf)
  endif()
  add_custom_command(OUTPUT ${ivf_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVO_DATA_DIR}/Gui/Videos
    COMMAND $<TARGET_FILE:video_clip> ${ivf} ${video_args}
    DEPENDS video_clip ${source} VERBATIM)
  list(APPEND outputs ${ivf_outputs})
endforeach()

# ---- interface art: skin images, drawn cursors and logos from SVG ------------------------
# data-src/gui/<folder>/*.svg go to Gui/<Folder>/ (first letter raised: cursors to
# Gui/Cursors); data-src/logo/*.svg to the "fsdata" folder beside the data (not packed),
# where the logo screen finds its two splash images; data-src/fouls/*.svg to
# Gui/Game/Fouls/FoulBlot/: the blots a bad click may leave, numbered from blot_0 without
# gaps (the game counts them by trying the next number).
file(GLOB gui_svgs CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/gui/*/*.svg ${KORVO_DATA_SRC}/logo/*.svg
     ${KORVO_DATA_SRC}/fouls/*.svg)
foreach(svg IN LISTS gui_svgs)
  get_filename_component(name ${svg} NAME_WE)
  get_filename_component(folder ${svg} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  if(folder STREQUAL "logo")
    set(to ${CMAKE_BINARY_DIR}/fsdata)
  elseif(folder STREQUAL "fouls")
    set(to ${KORVO_DATA_DIR}/Gui/Game/Fouls/FoulBlot)
  else()
    string(SUBSTRING ${folder} 0 1 first)
    string(SUBSTRING ${folder} 1 -1 rest)
    string(TOUPPER ${first} first)
    set(to ${KORVO_DATA_DIR}/Gui/${first}${rest})
  endif()
  rasterise_svg(${svg} ${to}/${name}.png)
  list(APPEND outputs ${to}/${name}.png)
endforeach()

# data-src/gui/trophy/items/*.svg are the trophies of the trophy room: each drawn at its
# size to Gui/Trophy/ (where it stands in the room) and as the shop's icon to
# Gui/Trophy/Icons/.
file(GLOB trophy_svgs CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/gui/trophy/items/*.svg)
foreach(svg IN LISTS trophy_svgs)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${KORVO_DATA_DIR}/Gui/Trophy/${name}.png)
  set(icon ${KORVO_DATA_DIR}/Gui/Trophy/Icons/${name}.png)
  rasterise_svg(${svg} ${png})
  rasterise_svg(${svg} ${icon} 80x80)
  list(APPEND outputs ${png} ${icon})
endforeach()

# data-src/gui/comics/<story>/*.svg go to Gui/Comics/<story>/: the panels of one comics,
# numbered from image0 without gaps (the comics ends at the first missing one).
file(GLOB comics_svgs CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/gui/comics/*/*.svg)
foreach(svg IN LISTS comics_svgs)
  get_filename_component(name ${svg} NAME_WE)
  get_filename_component(story ${svg} DIRECTORY)
  get_filename_component(story ${story} NAME)
  set(to ${KORVO_DATA_DIR}/Gui/Comics/${story})
  rasterise_svg(${svg} ${to}/${name}.png)
  list(APPEND outputs ${to}/${name}.png)
endforeach()

# data-src/gui/buttons/levels/*.svg go to Gui/Buttons/Levels/: the campaign map's level
# pictures, each as "<name>-normal" and "<name>-normal-active".
file(GLOB level_button_svgs CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/gui/buttons/levels/*.svg)
foreach(svg IN LISTS level_button_svgs)
  get_filename_component(name ${svg} NAME_WE)
  set(to ${KORVO_DATA_DIR}/Gui/Buttons/Levels)
  rasterise_svg(${svg} ${to}/${name}.png)
  list(APPEND outputs ${to}/${name}.png)
endforeach()

# data-src/logo/small/*.svg go to Logo/: the small marks of the publisher and the
# developer in the main menu.
file(GLOB small_logo_svgs CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/logo/small/*.svg)
foreach(svg IN LISTS small_logo_svgs)
  get_filename_component(name ${svg} NAME_WE)
  rasterise_svg(${svg} ${KORVO_DATA_DIR}/Logo/${name}.png)
  list(APPEND outputs ${KORVO_DATA_DIR}/Logo/${name}.png)
endforeach()

# data-src/regions_without_dark/ holds the pictures of what the tutorial's dark overlay
# leaves bright where the lessons look them up: a task-list cell's in
# Gui/Game/Tutor/RegionsWithoutDark/, the radio's transmitting steps (radio/*.svg) in
# Gui/MiniGames/Radio/. The HUD's own stand in data-src/gui/images/.
file(GLOB region_svgs CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/regions_without_dark/*.svg
     ${KORVO_DATA_SRC}/regions_without_dark/radio/*.svg)
foreach(svg IN LISTS region_svgs)
  get_filename_component(name ${svg} NAME_WE)
  get_filename_component(folder ${svg} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  if(folder STREQUAL "radio")
    set(to ${KORVO_DATA_DIR}/Gui/MiniGames/Radio)
  else()
    set(to ${KORVO_DATA_DIR}/Gui/Game/Tutor/RegionsWithoutDark)
  endif()
  rasterise_svg(${svg} ${to}/${name}.png)
  list(APPEND outputs ${to}/${name}.png)
endforeach()

# data-src/gui/carving/Instrument_<n>/*.svg go to Gui/Carving/Instrument_<n>/: each
# carving instrument's cursor, cut, cut shadow and button looks.
file(GLOB carving_instrument_svgs CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/gui/carving/*/*.svg)
foreach(svg IN LISTS carving_instrument_svgs)
  get_filename_component(name ${svg} NAME_WE)
  get_filename_component(instrument ${svg} DIRECTORY)
  get_filename_component(instrument ${instrument} NAME)
  set(to ${KORVO_DATA_DIR}/Gui/Carving/${instrument})
  rasterise_svg(${svg} ${to}/${name}.png)
  list(APPEND outputs ${to}/${name}.png)
endforeach()
# The pick lock's door handle is loaded by path, where no resource list gives its grid:
# its frame data says that its 20 frames of 160 by 160 run down its image.
set(door_handle_frames ${KORVO_DATA_DIR}/Gui/PickLock/door_handle_anim.dat)
add_custom_command(OUTPUT ${door_handle_frames}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVO_DATA_DIR}/Gui/PickLock
  COMMAND $<TARGET_FILE:frame_data> ${door_handle_frames} 160 3200 1 20
  DEPENDS frame_data VERBATIM)
list(APPEND outputs ${door_handle_frames})

# The walk's walls and its gardeners' paths (docs/formats/walk-scene.md), written by
# tools/walk_scene from data-src/minigames/walk/scene.txt beside its art in Gui/Walk.
set(walk_dir ${KORVO_DATA_DIR}/Gui/Walk)
set(walk_scene_source ${KORVO_DATA_SRC}/minigames/walk/scene.txt)
add_custom_command(OUTPUT ${walk_dir}/obstacles.dat ${walk_dir}/enemies.dat
  COMMAND ${CMAKE_COMMAND} -E make_directory ${walk_dir}
  COMMAND $<TARGET_FILE:walk_scene> ${walk_scene_source} ${walk_dir}
  DEPENDS walk_scene ${walk_scene_source} VERBATIM)
list(APPEND outputs ${walk_dir}/obstacles.dat ${walk_dir}/enemies.dat)

# data-src/minigames/<Game>/Elements/*.svg go to Gui/<Game>/Elements/ (first letter raised):
# the mini-games' pieces, one image per piece and state.
file(GLOB minigame_svgs CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/minigames/*/Elements/*.svg)
foreach(svg IN LISTS minigame_svgs)
  get_filename_component(name ${svg} NAME_WE)
  get_filename_component(game ${svg} DIRECTORY)
  get_filename_component(game ${game} DIRECTORY)
  get_filename_component(game ${game} NAME)
  string(SUBSTRING ${game} 0 1 first)
  string(SUBSTRING ${game} 1 -1 rest)
  string(TOUPPER ${first} first)
  set(to ${KORVO_DATA_DIR}/Gui/${first}${rest}/Elements)
  rasterise_svg(${svg} ${to}/${name}.png)
  list(APPEND outputs ${to}/${name}.png)
endforeach()

# data-src/minigames/<Game>/*.xml are a mini-game's scene animations, written by
# tools/a3d_anim to Gui/<Game>/ (first letter raised), and the SVG beside them their
# textures, drawn to the same folder, where the animations find them.
file(GLOB minigame_animation_files CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/minigames/*/*.xml
     ${KORVO_DATA_SRC}/minigames/*/*.svg)
foreach(source IN LISTS minigame_animation_files)
  get_filename_component(name ${source} NAME_WE)
  get_filename_component(extension ${source} EXT)
  get_filename_component(game ${source} DIRECTORY)
  get_filename_component(game ${game} NAME)
  string(SUBSTRING ${game} 0 1 first)
  string(SUBSTRING ${game} 1 -1 rest)
  string(TOUPPER ${first} first)
  set(to ${KORVO_DATA_DIR}/Gui/${first}${rest})
  if(extension STREQUAL ".xml")
    add_custom_command(OUTPUT ${to}/${name}.a3d
      COMMAND ${CMAKE_COMMAND} -E make_directory ${to}
      COMMAND $<TARGET_FILE:a3d_anim> ${source} ${to}/${name}.a3d
      DEPENDS a3d_anim ${source} VERBATIM)
    list(APPEND outputs ${to}/${name}.a3d)
  else()
    rasterise_svg(${source} ${to}/${name}.png)
    list(APPEND outputs ${to}/${name}.png)
  endif()
endforeach()

# ---- image fonts: made by tools/image_font from installed faces (fonts-dejavu-core) ------
# Each source holds the face name on its first line and the point size on its second.
file(GLOB font_sources CONFIGURE_DEPENDS ${KORVO_DATA_SRC}/fonts/*.txt)
foreach(source IN LISTS font_sources)
  get_filename_component(name ${source} NAME_WE)
  file(STRINGS ${source} font_lines)
  list(GET font_lines 0 face)
  list(GET font_lines 1 points)
  set(stem ${KORVO_DATA_DIR}/Gui/Fonts/${name})
  add_custom_command(OUTPUT ${stem}.txt ${stem}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVO_DATA_DIR}/Gui/Fonts
    COMMAND $<TARGET_FILE:image_font> ${face} ${points} ${stem}
    DEPENDS image_font ${source} VERBATIM)
  list(APPEND outputs ${stem}.txt ${stem}.png)
endforeach()

# ---- plain copies --------------------------------------------------------------------
set(copies
  "catalogue/Static.xml:Logic/Objects/Static.xml"
  "catalogue/Animated.xml:Logic/Objects/Animated.xml"
  "catalogue/Compound.xml:Logic/Objects/Compound.xml"
  "catalogue/shadows.xml:Logic/Objects/shadows.xml"
  "catalogue/light_sources.xml:Logic/Objects/light_sources.xml"
  "levels/campaign.xml:Logic/levels/campaign.xml"
  "levels/mini_games.xml:Logic/levels/mini_games.xml"
  "levels/dialogs.xml:Logic/levels/dialogs.xml"
  "lang/en.xml:en.xml"
  "skins/common_skin.xml:common_skin.xml"
  "skins/skin_en.xml:skin_en.xml"
  "resources.xml:resources.xml"
  "resources_en.xml:resources_en.xml"
  "game/properties.xml:properties.xml"
  "game/properties_en.xml:properties_en.xml"
  "game/publisher.xml:publisher.xml")
foreach(copy IN LISTS copies)
  string(REPLACE ":" ";" parts ${copy})
  list(GET parts 0 from)
  list(GET parts 1 to)
  add_custom_command(OUTPUT ${KORVO_DATA_DIR}/${to}
    COMMAND ${CMAKE_COMMAND} -E copy ${KORVO_DATA_SRC}/${from} ${KORVO_DATA_DIR}/${to}
    DEPENDS ${KORVO_DATA_SRC}/${from} VERBATIM)
  list(APPEND outputs ${KORVO_DATA_DIR}/${to})
endforeach()

# ---- the same data as one archive: the game reads "main.pak" or the loose folder alike ----
set(KORVO_MAIN_PAK ${CMAKE_BINARY_DIR}/main.pak CACHE INTERNAL "the sample data packed")
add_custom_command(OUTPUT ${KORVO_MAIN_PAK}
  COMMAND $<TARGET_FILE:pak_packer> ${KORVO_MAIN_PAK} ${KORVO_DATA_DIR} data/
  DEPENDS pak_packer ${outputs} VERBATIM)

add_custom_target(sample_data ALL DEPENDS ${outputs} ${KORVO_MAIN_PAK})
