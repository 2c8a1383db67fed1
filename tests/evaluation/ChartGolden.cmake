# Runs glykodo-cli on a copy of a fixture diary and compares its output with a golden file.
# -DCLI=... -DFIXTURE=... -DWORK=... -DEXPECTED=... -DARGS="a|b|c"
string(REPLACE "|" ";" args "${ARGS}")
file(REMOVE_RECURSE "${WORK}")
file(COPY "${FIXTURE}/" DESTINATION "${WORK}")
execute_process(COMMAND "${CLI}" --home "${WORK}" ${args}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "glykodo-cli failed (${rc}): ${err}")
endif()
file(READ "${EXPECTED}" want)
if(NOT out STREQUAL want)
  file(WRITE "${WORK}.out" "${out}")
  message(FATAL_ERROR "output differs from ${EXPECTED}; got ${WORK}.out")
endif()
