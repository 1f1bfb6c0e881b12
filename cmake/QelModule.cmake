# qel_add_module(NAME [SHARED] [FOLDER folder] [GUI_TESTS] [PUBLIC deps...] [PRIVATE deps...])
# One library per module, built from every source file below its folder (the
# module's name unless FOLDER gives a path from the repository root). A subfolder
# with a CMakeLists.txt of its own holds another target and is left to it.
# GUI_TESTS: the module's tests run inside a QApplication.
# Headers are included from the repository root: #include "Platform/Log/Log.h".
function(qel_add_module name)
  cmake_parse_arguments(ARG "SHARED;GUI_TESTS" "FOLDER" "PUBLIC;PRIVATE" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${name})
  endif()
  qel_sources_of_folder(sources ${PROJECT_SOURCE_DIR}/${ARG_FOLDER} ${PROJECT_SOURCE_DIR}/${ARG_FOLDER} "*.cpp;*.c")
  set_property(GLOBAL APPEND PROPERTY QEL_MODULES ${name})
  set_property(GLOBAL PROPERTY QEL_MODULE_FOLDER_${name} ${ARG_FOLDER})
  set_property(GLOBAL PROPERTY QEL_MODULE_GUI_TESTS_${name} ${ARG_GUI_TESTS})
  if(NOT sources)
    # Headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
    return()
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# The files matching `patterns` below `folder`, leaving out subfolders that hold
# another target: those whose counterpart below `targetFolder` has a CMakeLists.txt.
function(qel_sources_of_folder result folder targetFolder patterns)
  set(globs)
  foreach(pattern IN LISTS patterns)
    list(APPEND globs ${folder}/${pattern})
  endforeach()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${globs})
  file(GLOB_RECURSE targetFiles LIST_DIRECTORIES false RELATIVE ${targetFolder} ${targetFolder}/*/CMakeLists.txt)
  set(kept)
  foreach(file IN LISTS files)
    set(keep TRUE)
    foreach(other IN LISTS targetFiles)
      get_filename_component(otherFolder ${other} DIRECTORY)
      string(FIND ${file} ${folder}/${otherFolder}/ position)
      if(position EQUAL 0)
        set(keep FALSE)
      endif()
    endforeach()
    if(keep)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${result} ${kept} PARENT_SCOPE)
endfunction()

# Registers each test of a GoogleTest program with ctest, discovered when ctest
# runs. GUI: the program starts a QApplication. Its X platform hands the
# keyboard library bounded strings without an end mark, which AddressSanitizer's
# strict string checks take for overruns, so those checks are off there.
function(qel_discover_tests target)
  cmake_parse_arguments(ARG "GUI" "" "" ${ARGN})
  set(properties ENVIRONMENT "QEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_GUI)
    list(APPEND properties ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::strict_string_checks=0")
  endif()
  if(QEL_THREAD_SANITIZER)
    list(APPEND properties LABELS threads)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# One test executable per module from the .cpp files below tests/<module folder>/
# (mirroring the source tree), plus any extra definitions in that folder's
# CMakeLists.txt (tools, scripted tests). Under ThreadSanitizer the executable
# holds only the test files that run threads (the rule of tests/ThreadTests.cmake),
# and the target ThreadTests builds every such executable.
function(qel_add_module_tests name)
  get_property(folder GLOBAL PROPERTY QEL_MODULE_FOLDER_${name})
  if(NOT folder)
    set(folder ${name})
  endif()
  get_property(guiTests GLOBAL PROPERTY QEL_MODULE_GUI_TESTS_${name})
  set(dir ${PROJECT_SOURCE_DIR}/tests/${folder})
  if(NOT EXISTS ${dir})
    return()
  endif()
  qel_sources_of_folder(sources ${dir} ${PROJECT_SOURCE_DIR}/${folder} "*.cpp")
  if(QEL_THREAD_SANITIZER)
    qel_thread_test_sources(threaded "${sources}")
    if(NOT threaded)
      return()
    endif()
    set(sources ${threaded})
    if(NOT TARGET ThreadTests)
      add_custom_target(ThreadTests)
    endif()
    add_dependencies(ThreadTests ${name}Tests)
  endif()
  if(sources)
    add_executable(${name}Tests ${sources})
    if(guiTests)
      set(main QelQtTestMain)
    else()
      set(main GTest::gtest_main)
    endif()
    target_link_libraries(${name}Tests PRIVATE ${name} GTest::gtest GTest::gmock ${main})
    target_include_directories(${name}Tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_options(${name}Tests PRIVATE ${QEL_TEST_CODE_OPTIONS})
    # Test files are compiled six to a unit: most of their compile time goes
    # to reading the same headers and instantiating the same templates, which
    # a unit does once for its files. Names a test file keeps to itself must
    # therefore differ from those of the other test files of its module. A
    # fixture in an anonymous namespace is then no longer in the unit's main
    # file, which GCC would warn of for every test made from it.
    set_target_properties(${name}Tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
    target_compile_options(${name}Tests PRIVATE -Wno-subobject-linkage)
    if(guiTests)
      qel_discover_tests(${name}Tests GUI)
    else()
      qel_discover_tests(${name}Tests)
    endif()
  endif()
  if(EXISTS ${dir}/CMakeLists.txt)
    add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/tests/${folder})
  endif()
endfunction()
