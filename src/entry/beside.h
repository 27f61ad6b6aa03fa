// What runs beside the show, made once the host exists: the state model with
// its stream (TAHLOS_STATE), the web server (TAHLOS_WEB), the publisher to
// an MQTT broker (TAHLOS_MQTT) and the operator's window (TAHLOS_PRESENTER).
// Nothing is made when none is asked for.
#pragma once

namespace tahlos {

class HostBase;
struct Settings;

void MakeBeside(HostBase& host, const Settings& settings);

}  // namespace tahlos
