# Fails when a workbench text has no finished English translation, when the translation
# holds texts the sources no longer have, or when a non-ASCII text of the workbench bypasses
# the translation. Run with -DLUPDATE -DSOURCES -DTS -DWORK.

# Texts meant to stay as they are: font family names, each language's name in itself, and
# the string the screenshot tool writes into its sample.
set(untranslatable "\"宋体\"" "\"中文\"" "\"已修改\"")
file(GLOB sources ${SOURCES}/workbench/*.cpp ${SOURCES}/workbench/*.h)
set(bypassing "")
foreach(source ${sources})
  file(STRINGS ${source} lines ENCODING UTF-8 REGEX "(QStringLiteral|fromUtf8|QLatin1String)\\(\"[^\"]*[^ -~\"]")
  foreach(line ${lines})
    string(REGEX MATCHALL "\"[^\"]*[^ -~\"][^\"]*\"" texts "${line}")
    foreach(text ${texts})
      list(FIND untranslatable "${text}" at)
      # The sign between a picture's width and height reads alike in every language.
      string(REPLACE "×" "" words "${text}")
      if(at EQUAL -1 AND words MATCHES "[^ -~]")
        list(APPEND bypassing "${source}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(bypassing)
  string(REPLACE ";" "\n" list "${bypassing}")
  message(FATAL_ERROR "texts shown without tr() or QT_TRANSLATE_NOOP:\n${list}")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${TS} NAME)
set(copy ${WORK}/${name})
file(COPY_FILE ${TS} ${copy})
# The same options as the quillmarsh_lupdate target.
execute_process(
  COMMAND ${LUPDATE} -silent -locations none -no-obsolete -I ${SOURCES} ${SOURCES}/workbench -ts ${copy}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${status})")
endif()
file(READ ${copy} updated)
string(REGEX MATCHALL "<source>[^<]*</source>[ \t\r\n]*<translation type=\"unfinished\">" untranslated "${updated}")
if(untranslated)
  string(REPLACE ";" "\n" list "${untranslated}")
  message(FATAL_ERROR "texts without an English translation in ${TS}:\n${list}")
endif()
file(READ ${TS} committed)
if(NOT committed STREQUAL updated)
  message(FATAL_ERROR "${TS} is not up to date with the sources: build the target quillmarsh_lupdate, "
                      "translate what it adds and commit the file")
endif()
