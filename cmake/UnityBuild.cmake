# Unity builds: the presets compile each target's sources in batches (CMAKE_UNITY_BUILD, batch size in
# CMakePresets.json), one compile per batch. GCC and Clang then read the Qt, standard library and googletest
# headers once per batch instead of once per file: a cold build takes about a quarter of the CPU time.
# Every preset builds this way, so a developer's build sees the same batches as CI, and a file-local name
# that clashes with another file's in its batch fails there first.
#
# The files below are compiled on their own: each defines a file-local name (in an unnamed namespace or
# static) that another file of its batch defines as well. Merging such names into one shared component
# takes a file off this list; a new clash is mended the same way or listed here.
set(zeph_unity_skip
  tests/device/editor_menus_test.cpp
  tests/device/live_screen_device_test.cpp
  tests/device/scan_pattern_device_test.cpp
  tests/device/settings_menus_test.cpp
  tests/device/speech_menu_test.cpp
  tests/device/startup_probe_test.cpp
  tests/device/store_device_test.cpp
  tests/device/user_area_device_test.cpp
  tests/device/vocreview_rows_test.cpp
  tests/device/vocreview_test.cpp
  tests/engine/os_pipe_test.cpp
  tests/engine/platform_audio_test.cpp
  tests/engine/tts_engine_test.cpp
  tests/menus/progress_test.cpp
  tests/pctools/shell_test.cpp
  tests/pctools/vocbuilder_test.cpp
  tests/pctools/wordlists_test.cpp
  tests/phone/phone_menus_test.cpp
  tests/phone/phone_screens_test.cpp
  tests/phone/phone_sound_test.cpp
  tests/platform/window_msgpump_test.cpp
  tests/serial/serialkeys_test.cpp
  tests/support/phone_peer.cpp
  tests/support/testsupport.cpp
  tests/tutor/tutorfile_fuzz_test.cpp
)

# zeph_apply_unity_skips(): marks the listed files in every folder that makes targets.
function(zeph_apply_unity_skips)
  set(folders ${PROJECT_SOURCE_DIR})
  set(queue ${PROJECT_SOURCE_DIR})
  while(queue)
    list(POP_FRONT queue folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    list(APPEND queue ${children})
  endwhile()
  list(TRANSFORM zeph_unity_skip PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  if(files)
    set_source_files_properties(${files} DIRECTORY ${folders} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
