//
// ServerHandlers.h
//
// The service handlers the BACnet server binds, for the stack of a test, a fuzz target or a benchmark that
// serves the test device table as the server serves its devices.
//

#ifndef BACnetStackNetTest_ServerHandlers_INCLUDED
#define BACnetStackNetTest_ServerHandlers_INCLUDED

namespace BACnetStackNetTest
{

/// Registers the service handlers the BACnet server registers (all but its time synchronisation) and drops
/// every COV subscription.
void registerServerHandlers();

} // namespace BACnetStackNetTest

#endif // BACnetStackNetTest_ServerHandlers_INCLUDED
