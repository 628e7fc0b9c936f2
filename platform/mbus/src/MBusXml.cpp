#include <mbus/mbus-protocol.h>

char* mbus_frame_xml(mbus_frame*) { return nullptr; }
