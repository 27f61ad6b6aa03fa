# The MQTT tests talk to real brokers through libmosquitto and follow the
# state with nlohmann::json's patches.
if(TARGET test_mqtt)
  target_link_libraries(test_mqtt PRIVATE PkgConfig::MOSQUITTO)
endif()
