# Helpers shared by the subsystem CMakeLists files.

# tkmv_core_library(<sub> [DEPENDS <targets>...])
# Builds every .cpp directly in src/<sub>/ (not in src/<sub>/ui/, which holds Qt code) into the
# static library tkmv_<sub>. Include paths are relative to src/ ("image/image.h").
function(tkmv_core_library sub)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(tkmv_${sub} STATIC ${sources})
  else()
    add_library(tkmv_${sub} INTERFACE)
  endif()
  get_target_property(type tkmv_${sub} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(tkmv_${sub} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tkmv_${sub} INTERFACE ${ARG_DEPENDS})
  else()
    target_include_directories(tkmv_${sub} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tkmv_${sub} PUBLIC ${ARG_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY TKMV_CORE_TARGETS tkmv_${sub})
endfunction()

# tkmv_test_suite(<name> [DEPENDS <targets>...] [ENV <var=value>...] [OWN_PCH])
# Builds every .cpp in the current test folder into the executable test_<name> and registers its
# cases with CTest.
function(tkmv_test_suite name)
  cmake_parse_arguments(ARG "OWN_PCH" "" "DEPENDS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(test_${name} PRIVATE
    TKMV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TKMV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  if(ARG_OWN_PCH)
    # Compile flags of its own (a library's -pthread, say) make the shared header unusable.
    tkmv_precompile(test_${name} TEST)
  elseif(TARGET tkmv_test_pch)
    # TKMV_TEST_DATA differs between the suites, but no header of the shared one names it.
    target_precompile_headers(test_${name} REUSE_FROM tkmv_test_pch)
  endif()
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${ARG_ENV}")
endfunction()

# tkmv_precompile(<target> [QT] [TEST])
# Precompiles the heavy headers nearly every file of the target includes: the standard library's
# containers, and with QT the Widgets classes the pages use, with TEST GoogleTest and GoogleMock.
# Parsing them once per target instead of once per file is most of a full build's time saved.
# -DTKMV_PCH=OFF builds without (every file still includes what it uses).
option(TKMV_PCH "Precompile the common headers of the window and the tests" ON)
function(tkmv_precompile target)
  if(NOT TKMV_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "QT;TEST" "" "" ${ARGN})
  set(headers <cstdint> <functional> <map> <memory> <optional> <string> <vector>)
  if(ARG_QT)
    list(APPEND headers <QApplication> <QCheckBox> <QComboBox> <QFrame> <QKeyEvent> <QLabel>
         <QLineEdit> <QListWidget> <QMouseEvent> <QPainter> <QPointer> <QPushButton>
         <QRegularExpression> <QTimer> <QWidget>)
  endif()
  if(ARG_TEST)
    list(APPEND headers <gmock/gmock.h> <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# The core libraries must never pull in Qt: the CLI and the core tests link them alone.
function(tkmv_check_core_has_no_qt)
  get_property(targets GLOBAL PROPERTY TKMV_CORE_TARGETS)
  foreach(t IN LISTS targets)
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${t} ${prop})
      if(libs)
        foreach(lib IN LISTS libs)
          if(lib MATCHES "Qt")
            message(FATAL_ERROR "${t} links ${lib}: the core libraries must not depend on Qt")
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
endfunction()

# _tkmv_library_of_include(<path> <out>)
# The library a header belongs to, named by the folders of its include path (relative to src/):
# "image/transfer/x.h" -> tkmv_transfer, "settings/host/x.h" -> tkmv_host, "<sub>/ui/x.h" and "app/x.h" -> tkmv_ui (the Qt window),
# "<sub>/x.h" -> tkmv_<sub> (so "resources/x.h" -> tkmv_resources, "image/x.h" -> tkmv_image).
# Empty for a path without a folder.
function(_tkmv_library_of_include path out)
  if(path MATCHES "^image/transfer/")
    set(lib tkmv_transfer)
  elseif(path MATCHES "^settings/host/")
    set(lib tkmv_host)
  elseif(path MATCHES "^app/" OR path MATCHES "^[^/]+/ui/")
    set(lib tkmv_ui)
  elseif(path MATCHES "^([^/]+)/")
    set(lib tkmv_${CMAKE_MATCH_1})
  else()
    set(lib "")
  endif()
  set(${out} "${lib}" PARENT_SCOPE)
endfunction()

# _tkmv_libraries_below(<target> <out>)
# Every tkmv_* library that <target> links, directly or through others (its own name included
# only when the links lead back to it).
function(_tkmv_libraries_below target out)
  set(below "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    set(links "")
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${t} ${prop})
      if(libs)
        list(APPEND links ${libs})
      endif()
    endforeach()
    foreach(lib IN LISTS links)
      if(lib MATCHES "^tkmv_" AND TARGET ${lib} AND NOT lib IN_LIST below)
        list(APPEND below ${lib})
        list(APPEND todo ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} "${below}" PARENT_SCOPE)
endfunction()

# _tkmv_includes_of(<file> <out>)
# The files a source includes, as paths relative to src/ with `..` resolved. A quoted include is
# looked up beside the file first, then below src/; an angle-bracket one below src/ only (where it
# is not found there it is a system or Qt header and left out). A quoted include found nowhere
# keeps its src/-relative spelling, so that a header that is not there yet is still judged by its
# folder. Includes that lead out of src/ are left out.
function(_tkmv_includes_of file out)
  set(src ${PROJECT_SOURCE_DIR}/src)
  get_filename_component(dir ${file} DIRECTORY)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  set(result "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
      continue()
    endif()
    set(quoted ${CMAKE_MATCH_1})
    set(path ${CMAKE_MATCH_2})
    set(found "")
    if(quoted STREQUAL "\"")
      cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE beside)
      if(EXISTS ${beside} AND NOT IS_DIRECTORY ${beside})
        set(found ${beside})
      endif()
    endif()
    if(NOT found)
      cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${src} NORMALIZE OUTPUT_VARIABLE below)
      if((EXISTS ${below} AND NOT IS_DIRECTORY ${below}) OR quoted STREQUAL "\"")
        set(found ${below})
      endif()
    endif()
    if(NOT found)
      continue()
    endif()
    file(RELATIVE_PATH rel ${src} ${found})
    if(NOT rel MATCHES "^\\.\\./")
      list(APPEND result ${rel})
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# _tkmv_ui_folder_of(<path> <out>)
# The window folder a src/-relative path lies in ("keys/ui", "app"), empty for core code.
function(_tkmv_ui_folder_of path out)
  if(path MATCHES "^app/")
    set(folder app)
  elseif(path MATCHES "^(.+/ui)/[^/]+$")
    set(folder ${CMAKE_MATCH_1})
  else()
    set(folder "")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# tkmv_check_layers([UI_LAYERS <folder>...])
# The libraries form layers: each may use only the libraries below it (the transitive closure of
# its DEPENDS), and no link list may lead back up. For every core library and tkmv_cli this
# checks the includes ("..." and <...>) of the sources and headers in its folder against its
# links, and its link list against the other libraries' (see the layer order in the top
# CMakeLists.txt).
#
# The window's folders (src/<sub>/ui and src/app) make one library, tkmv_ui, but have an order of
# their own: UI_LAYERS names them from the lowest up, and a file of one may include only its own
# folder, the folders before it and the core libraries (never tkmv_cli). Every src/*/ui folder
# must have its place in the list.
function(tkmv_check_layers)
  cmake_parse_arguments(ARG "" "" "UI_LAYERS" ${ARGN})
  get_property(core GLOBAL PROPERTY TKMV_CORE_TARGETS)
  set(errors "")
  foreach(t IN LISTS core ITEMS tkmv_cli)
    if(NOT TARGET ${t})
      continue()
    endif()
    _tkmv_libraries_below(${t} below)

    # The link list: only core libraries (or the generated resource table), none of them above.
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${t} LINK_LIBRARIES)
    endif()
    if(NOT links)
      set(links "")
    endif()
    foreach(lib IN LISTS links)
      if(NOT lib MATCHES "^tkmv_")
        continue()
      endif()
      if(NOT lib IN_LIST core AND NOT lib STREQUAL "tkmv_core" AND
         NOT lib STREQUAL "tkmv_resource_data")
        string(APPEND errors "\n  ${t} links ${lib}, which is not a core library below it")
        continue()
      endif()
      _tkmv_libraries_below(${lib} below_lib)
      if(t IN_LIST below_lib OR lib STREQUAL t)
        string(APPEND errors "\n  ${t} links ${lib}, which is not below it (${lib} already "
               "depends on ${t}): the libraries must not form a cycle")
      endif()
    endforeach()

    # The includes of its sources.
    get_target_property(dir ${t} SOURCE_DIR)
    # A changed or added source makes the next build configure again, so the check runs then.
    file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
    file(RELATIVE_PATH rel_dir ${PROJECT_SOURCE_DIR} ${dir})
    foreach(file IN LISTS files)
      get_filename_component(name ${file} NAME)
      _tkmv_includes_of(${file} paths)
      foreach(path IN LISTS paths)
        _tkmv_library_of_include(${path} lib)
        if(lib STREQUAL "" OR lib STREQUAL t)
          continue()
        endif()
        set(where "(${rel_dir}/${name})")
        if(lib STREQUAL "tkmv_ui")
          string(APPEND errors "\n  ${t} includes ${path}, which is Qt window code: the core "
                 "libraries and tkmv_cli never use a ui/ header ${where}")
        elseif(NOT TARGET ${lib})
          string(APPEND errors "\n  ${t} includes ${path}, which belongs to no library ${where}")
        elseif(NOT lib IN_LIST below)
          string(APPEND errors "\n  ${t} includes ${path} from ${lib}, which it does not depend "
                 "on: a library may only use the ones below it ${where}")
        endif()
      endforeach()
    endforeach()
  endforeach()

  # The window's folders.
  if(ARG_UI_LAYERS)
    file(GLOB ui_dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/src/*/ui ${PROJECT_SOURCE_DIR}/src/*/*/ui)
    foreach(d IN LISTS ui_dirs)
      file(RELATIVE_PATH rel_d ${PROJECT_SOURCE_DIR}/src ${d})
      if(IS_DIRECTORY ${d} AND NOT rel_d IN_LIST ARG_UI_LAYERS)
        string(APPEND errors "\n  src/${rel_d} has no place in the window's layers (UI_LAYERS)")
      endif()
    endforeach()
    set(rank 0)
    foreach(folder IN LISTS ARG_UI_LAYERS)
      file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp
           ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
      foreach(file IN LISTS files)
        get_filename_component(name ${file} NAME)
        set(where "(src/${folder}/${name})")
        _tkmv_includes_of(${file} paths)
        foreach(path IN LISTS paths)
          _tkmv_ui_folder_of(${path} other)
          if(other STREQUAL "")
            _tkmv_library_of_include(${path} lib)
            # The program's entry (app/main.cpp, not part of tkmv_ui) composes the window with
            # tkmvctl's runner of handed-over commands.
            if(lib STREQUAL "tkmv_cli" AND NOT "${folder}/${name}" STREQUAL "app/main.cpp")
              string(APPEND errors "\n  src/${folder} includes ${path}, which is the command "
                     "line: the window uses the core libraries only ${where}")
            endif()
            continue()
          endif()
          list(FIND ARG_UI_LAYERS ${other} other_rank)
          if(other_rank EQUAL -1)
            string(APPEND errors "\n  src/${folder} includes ${path} from src/${other}, which has "
                   "no place in the window's layers ${where}")
          elseif(other_rank GREATER rank)
            string(APPEND errors "\n  src/${folder} includes ${path} from src/${other}, which lies "
                   "above it in the window's layers ${where}")
          endif()
        endforeach()
      endforeach()
      math(EXPR rank "${rank} + 1")
    endforeach()
  endif()

  if(errors)
    message(FATAL_ERROR "The library layers are broken:${errors}")
  endif()
endfunction()
