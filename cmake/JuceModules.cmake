# The JUCE modules are compiled once, into two static libraries:
#   tavo_juce_core  juce_core and juce_audio_basics (all the sound engine may use)
#   tavo_juce       every other module the product uses, on top of tavo_juce_core
# Debian's module targets are interface libraries that drag their dependencies'
# sources along, so each library takes only its own modules' sources here.

set(TAVO_JUCE_CONFIG
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_JACK=1
    JUCE_ALSA=1
    "JUCE_JACK_CLIENT_NAME=\"TAVO BRUM\""
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

function(tavo_add_juce_library target)
    cmake_parse_arguments(ARG "" "" "MODULES;DEPENDS" ${ARGN})
    add_library(${target} STATIC)
    set(module_targets)
    foreach(module IN LISTS ARG_MODULES)
        list(APPEND module_targets juce::${module} ${module})
    endforeach()
    foreach(module IN LISTS ARG_MODULES)
        get_target_property(sources juce::${module} INTERFACE_JUCE_MODULE_SOURCES)
        target_sources(${target} PRIVATE ${sources})

        get_target_property(defs juce::${module} INTERFACE_COMPILE_DEFINITIONS)
        if(defs)
            target_compile_definitions(${target} PUBLIC ${defs})
        endif()
        get_target_property(dirs juce::${module} INTERFACE_INCLUDE_DIRECTORIES)
        if(dirs)
            target_include_directories(${target} SYSTEM PUBLIC ${dirs})
        endif()
        get_target_property(libs juce::${module} INTERFACE_LINK_LIBRARIES)
        foreach(lib IN LISTS libs)
            if(lib AND NOT lib MATCHES "^(juce::)?juce_(core|events|data_structures|graphics|gui_basics|gui_extra|audio_basics|audio_devices|audio_formats|audio_processors|audio_utils|dsp|opengl|cryptography)$")
                target_link_libraries(${target} PUBLIC ${lib})
            endif()
        endforeach()
    endforeach()
    target_compile_definitions(${target} PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>
        ${TAVO_JUCE_CONFIG})
    target_compile_features(${target} PUBLIC cxx_std_17)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # Module code is not ours: keep its warnings out of the build log.
    target_compile_options(${target} PRIVATE -w)
    if(ARG_DEPENDS)
        target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    endif()
endfunction()

tavo_add_juce_library(tavo_juce_core MODULES juce_core juce_audio_basics)
target_compile_definitions(tavo_juce_core PUBLIC
    JUCE_MODULE_AVAILABLE_juce_core=1 JUCE_MODULE_AVAILABLE_juce_audio_basics=1)
find_package(Threads REQUIRED)
target_link_libraries(tavo_juce_core PUBLIC Threads::Threads ${CMAKE_DL_LIBS} rt)

tavo_add_juce_library(tavo_juce
    MODULES juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
            juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils
    DEPENDS tavo_juce_core)
target_link_libraries(tavo_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
