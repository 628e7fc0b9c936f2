//
// main.cpp
//
// zt-passthrough: relays a TCP client to the plug-in board's serial line.
//

#include "PassthroughServer.h"

#include <iostream>

POCO_SERVER_MAIN(PassthroughServer)
