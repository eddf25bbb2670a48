# JSON translation of contract objects, part of norvale_utils.
target_sources(norvale_utils PRIVATE ${CMAKE_CURRENT_LIST_DIR}/uTradutorMQ.cpp)
target_link_libraries(norvale_utils PUBLIC norvale_contrato_base norvale_json)
